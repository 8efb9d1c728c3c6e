#pragma once

#include "core/FrameRenderer.hpp" // detail::Pixels

#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_surface.h>
#include <cstdint>

namespace eng::detail {

// Pixels of a kept copy laid straight into a frame as SDL's own blit lays them, without the
// renderer's round trip for each piece: a plain copy, or a blend by the pixels' alpha with the
// very arithmetic of the blitter SDL picks for that pair of pixel orders, four pixels at a
// time. Each blend is checked once a run against SDL_BlitSurface on every alpha over a spread
// of colours; where the two differ (another SDL, another processor) there is no blend here.

// Whether `from`-ordered pixels blend into a frame of `frame`'s order here (checked).
[[nodiscard]] bool canBlend(std::uint32_t from, const SDL_Surface& frame);
// The part `part` of `from` blended (or, with `copy`, copied) into `frame` at `to`; the caller
// keeps both within bounds.
void blendInto(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to);
void copyInto(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to);

// SDL's blend of a 0xAARRGGBB pixel onto one of 0x(AA)RRGGBB, a channel at a time in sixteen
// bits (BlitRGBtoRGBPixelAlphaMMX): the alpha channel takes the source's at full weight. What
// blendInto() does to each pixel of such a picture where canBlend() takes the frame.
[[nodiscard]] inline std::uint32_t argbOver(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s;
    }
    // Two channels to a multiplication, eight bits apart: no product reaches the next, and no
    // channel's sum passes 255.
    const std::uint32_t keep = 255 - a;
    const std::uint32_t rb =
        ((s & 0xff00ffu) * a >> 8 & 0xff00ffu) + ((d & 0xff00ffu) * keep >> 8 & 0xff00ffu);
    const std::uint32_t ag = (d >> 8 & 0xff00ffu) * keep >> 8 & 0xff00ffu;
    const std::uint32_t g = ((s >> 8 & 0xffu) * a >> 8) + (ag & 0xffu);
    const std::uint32_t alpha = (a * 255 >> 8) + (ag >> 16);
    return rb | g << 8 | alpha << 24;
}

} // namespace eng::detail
