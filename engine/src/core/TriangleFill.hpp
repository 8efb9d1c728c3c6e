#pragma once

#include <SDL_render.h>
#include <span>

namespace eng::detail {

// Untextured triangles (the line drawer's pieces) blended straight into a frame's pixels,
// pixel for pixel as SDL's software renderer draws them, without its scratch picture, fill and
// blit for every triangle: each corner cut to a whole pixel, the pixels whose middles a
// triangle covers by the top-left rule, each pixel's colour weighed from the corners in whole
// numbers, and every triangle blended in turn by SDL's own blend (PixelBlend, checked).

// Whether such triangles blend into `frame` here.
[[nodiscard]] bool canFillTriangles(const SDL_Surface& frame);
// Whether SDL draws these triangles (`indices` into `vertices`) one by one, as
// fillTriangles() does: not a pair of them as an upright rectangle of one colour, which it
// fills by other arithmetic, and no corner so far out that its whole numbers overflow.
[[nodiscard]] bool fillsAsTriangles(std::span<const SDL_Vertex> vertices,
                                    std::span<const int> indices);
// The triangles blended into `frame` within `clip`, one after another (fillsAsTriangles, into
// a frame canFillTriangles takes).
void fillTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                   SDL_Surface& frame, const SDL_Rect& clip);

} // namespace eng::detail
