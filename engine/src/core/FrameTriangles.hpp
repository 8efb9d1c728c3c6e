#pragma once

#include <SDL_render.h>
#include <span>

namespace eng::detail {

// Triangles drawn straight into a frame's pixels, where SDL's software renderer would visit
// each triangle's whole box with a slow pass over every pixel. Each pixel is worked out from
// its own centre with whole-number sums, so a clipped draw gives exactly the pixels of a whole
// one, and a pixel centre on an edge that two triangles share goes to one of them only (the
// top-left rule): no gaps between neighbours, none drawn twice.

// A frame of four bytes a pixel, a byte for each colour: one these draw into.
[[nodiscard]] bool canDrawTrianglesInto(const SDL_Surface& frame);

// Triangles (`indices` into `vertices`) of `picture`, which is in the frame's pixel order
// (texture coordinates 0..1 across it), laid opaque within `clip`: the nearest texel to each
// pixel centre, darkened by the vertices' red (grey shades) as it runs across the triangle.
void drawShadedTriangles(const SDL_Surface& picture, std::span<const SDL_Vertex> vertices,
                         std::span<const int> indices, SDL_Surface& frame, const SDL_Rect& clip);

// Black laid over the frame within `clip` at the vertices' alpha as it runs across each
// triangle (a shadow).
void darkenTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     SDL_Surface& frame, const SDL_Rect& clip);

} // namespace eng::detail
