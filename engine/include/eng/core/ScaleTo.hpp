#pragma once

#include "eng/core/Action.hpp"

namespace eng {

// Scales the node to a value (x and y).
class ScaleTo : public Action {
public:
    [[nodiscard]] static RefPtr<ScaleTo> create(float duration, float scale);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float duration, float sx, float sy);
    float startX_ = 1.0f;
    float startY_ = 1.0f;
    float endX_;
    float endY_;
};

} // namespace eng
