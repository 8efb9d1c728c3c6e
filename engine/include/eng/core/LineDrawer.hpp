#pragma once

#include "eng/base/Color.hpp"
#include "eng/base/Transform.hpp"
#include "eng/base/Vec2.hpp"

namespace eng {

class Renderer;

// Drawing handed to a CustomCommand's callback: points are in the queuing node's coordinates
// (design units), widths in design units. Each primitive becomes triangles in the frame's
// draw queue, so a frame that draws the same lines again counts as unchanged and one that
// moves them redraws what they covered before and cover now.
class LineDrawer {
public:
    // Made by the engine for a command's callback, over its own draw queue.
    LineDrawer(Renderer& renderer, const Transform& nodeToPixels, float pixelsPerUnit);

    // A straight line of that width with smooth (one-pixel feathered) sides and square ends.
    void drawLine(Vec2 from, Vec2 to, float width, Color4B color);

private:
    Renderer& renderer_;
    Transform toPixels_;
    float pixelsPerUnit_;
};

} // namespace eng
