#include "eng/core/LineDrawer.hpp"

#include "core/FrameRenderer.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Width in pixels over which an edge fades out: one pixel gives smooth edges at any scale.
constexpr float kFeather = 1.0f;
// A line goes out in pieces at most this long (pixels): SDL's software rasteriser visits the
// whole bounding box of a triangle, which for a long slanted line is most of the screen, and
// each piece is damage of its own, so a changed line redraws a band rather than a box.
constexpr float kPieceLength = 32.0f;

SDL_Vertex vertex(Vec2 p, SDL_Color c) {
    return {{p.x, p.y}, c, {0.0f, 0.0f}};
}

// Line drawers are made by the engine's own draw queue only, for a command's callback.
FrameRenderer& queueOf(Renderer& renderer) {
    return static_cast<FrameRenderer&>(renderer);
}

} // namespace

LineDrawer::LineDrawer(Renderer& renderer, const Transform& nodeToPixels, float pixelsPerUnit)
    : renderer_(renderer), toPixels_(nodeToPixels), pixelsPerUnit_(pixelsPerUnit) {}

void LineDrawer::drawLine(Vec2 from, Vec2 to, float width, Color4B color) {
    const Vec2 a = toPixels_.apply(from);
    const Vec2 b = toPixels_.apply(to);
    const Vec2 d = b - a;
    const float len = d.length();
    if (len <= 0.0f || width <= 0.0f) {
        return;
    }
    // The solid core is the width less the feather, so that the feathered edges (half in,
    // half out) add up to the full width; a line thinner than the feather keeps its
    // coverage by fading its alpha instead.
    const float widthPx = width * pixelsPerUnit_;
    const float core = std::max(0.0f, widthPx - kFeather) * 0.5f;
    const float outer = core + kFeather;
    const float coverage = std::min(1.0f, widthPx / kFeather);
    const Vec2 u{-d.y / len, d.x / len};
    const SDL_Color solid{color.r, color.g, color.b,
                          static_cast<Uint8>(std::lround(static_cast<float>(color.a) * coverage))};
    const SDL_Color clear{color.r, color.g, color.b, 0};
    const Vec2 ci = u * core;
    const Vec2 co = u * outer;
    // Rows across the line: outer edge, core edge, core edge, outer edge. Without a core the
    // two inner rows coincide and their quad is empty.
    const int idx[18] = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 4, 5, 7, 4, 7, 6};
    const int pieces = std::max(1, static_cast<int>(std::ceil(len / kPieceLength)));
    // Neighbouring pieces share their end points exactly, so no pixel of a seam is drawn
    // twice or missed (the rasteriser's fill rule takes a shared edge once).
    Vec2 p = a;
    for (int i = 1; i <= pieces; ++i) {
        const Vec2 q =
            i == pieces ? b : a + d * (static_cast<float>(i) / static_cast<float>(pieces));
        const SDL_Vertex v[8] = {vertex(p + co, clear), vertex(q + co, clear),
                                 vertex(p + ci, solid), vertex(q + ci, solid),
                                 vertex(p - ci, solid), vertex(q - ci, solid),
                                 vertex(p - co, clear), vertex(q - co, clear)};
        queueOf(renderer_).addShape(v, idx);
        p = q;
    }
}

} // namespace eng
