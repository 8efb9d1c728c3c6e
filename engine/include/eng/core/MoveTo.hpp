#pragma once

#include "eng/base/Vec2.hpp"
#include "eng/core/Action.hpp"

namespace eng {

// Moves the node's position to a point.
class MoveTo : public Action {
public:
    [[nodiscard]] static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, Vec2 position);
    Vec2 start_;
    Vec2 end_;
};

} // namespace eng
