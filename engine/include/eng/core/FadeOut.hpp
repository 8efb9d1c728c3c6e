#pragma once

#include "eng/core/Action.hpp"

#include <cstdint>

namespace eng {

// Fades the node's opacity from its current value to 0.
class FadeOut : public Action {
public:
    [[nodiscard]] static RefPtr<FadeOut> create(float duration);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    explicit FadeOut(float duration);
    std::uint8_t start_ = 255;
};

} // namespace eng
