#pragma once

#include "eng/core/Action.hpp"

namespace eng {

// Rotates the node to an angle (degrees clockwise) the short way round; ends exactly on it.
class RotateTo : public Action {
public:
    [[nodiscard]] static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees);
    float start_ = 0.0f;
    float delta_ = 0.0f;
    float end_;
};

} // namespace eng
