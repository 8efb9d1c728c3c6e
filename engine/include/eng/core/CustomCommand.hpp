#pragma once

#include "eng/base/Transform.hpp"

#include <functional>

namespace eng {

class LineDrawer;

// A drawing callback queued during the draw pass, run later in the same frame in global
// z-order (equal global z: the order queued). Keep it as a member of the node that queues it;
// set `func` once (e.g. in the constructor) and call init() in every draw(), so steady frames
// do not allocate.
class CustomCommand {
public:
    std::function<void(LineDrawer& drawer)> func;

    // `transform` is the node-to-world transform the node's draw() received.
    void init(float globalZOrder, const Transform& transform) {
        globalZ_ = globalZOrder;
        transform_ = transform;
    }
    [[nodiscard]] float getGlobalZOrder() const { return globalZ_; }
    [[nodiscard]] const Transform& getTransform() const { return transform_; }

private:
    float globalZ_ = 0.0f;
    Transform transform_;
};

} // namespace eng
