#pragma once

#include "eng/core/Action.hpp"

namespace eng {

// Does nothing for a while (a pause inside a Sequence).
class DelayTime : public Action {
public:
    [[nodiscard]] static RefPtr<DelayTime> create(float duration);
    [[nodiscard]] RefPtr<Action> clone() const override;

private:
    explicit DelayTime(float duration) : Action(duration) {}
};

} // namespace eng
