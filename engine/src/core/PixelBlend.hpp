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
// The blend of `n` pixels in `from`'s order onto a row of `frame`'s pixels; null where
// canBlend() is false.
using BlendRow = void (*)(const std::uint32_t* from, std::uint32_t* to, int n);
[[nodiscard]] BlendRow blendRowFor(std::uint32_t from, const SDL_Surface& frame);
// The part `part` of `from` blended (or, with `copy`, copied) into `frame` at `to`; the caller
// keeps both within bounds.
void blendInto(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to);
void copyInto(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to);

// SDL's blend of a 0xAARRGGBB pixel onto one of 0x(AA)RRGGBB, a channel at a time in sixteen
// bits (BlitRGBtoRGBPixelAlphaMMX): the alpha channel takes the source's at full weight. What
// blendRowFor(SDL_PIXELFORMAT_ARGB8888, frame) does to each pixel, where it is not null.
[[nodiscard]] inline std::uint32_t argbOver(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s;
    }
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t weight = shift == 24 ? 255 : a;
        const std::uint32_t sc = (s >> shift) & 0xff;
        const std::uint32_t dc = (d >> shift) & 0xff;
        out |= ((((sc * weight) & 0xffff) >> 8) + (((dc * (255 - a)) & 0xffff) >> 8)) << shift;
    }
    return out;
}

} // namespace eng::detail
