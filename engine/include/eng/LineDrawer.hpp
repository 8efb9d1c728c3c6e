#pragma once

#include "eng/Color.hpp"
#include "eng/Transform.hpp"
#include "eng/Vec2.hpp"

struct SDL_Renderer;

namespace eng {

// Immediate drawing handed to a CustomCommand's callback: points are in the queuing node's
// coordinates (design units), widths in design units.
class LineDrawer {
public:
    LineDrawer(SDL_Renderer* renderer, const Transform& nodeToPixels, float pixelsPerUnit);

    // A straight line of that width with smooth (one-pixel feathered) sides and square ends.
    void drawLine(Vec2 from, Vec2 to, float width, Color4B color);
    // A filled axis-aligned rectangle in node coordinates.
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4B color);

private:
    SDL_Renderer* renderer_;
    Transform toPixels_;
    float pixelsPerUnit_;
};

} // namespace eng
