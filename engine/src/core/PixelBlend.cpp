/*
 * Blends or copies rectangles of 32-bit pixels straight into a frame, a blend giving the bits
 * SDL's own blit gives. canBlend() has a row routine chosen by the source's pixel order, compares
 * its output with SDL_BlitSurface on test pictures and keeps the verdict in a small table;
 * blendInto() looks the routine up there and runs it on each row of the part. It calls the routine
 * without testing for null, so canBlend() must first have returned true for the same source order
 * and frame. copyInto() walks the rows the same way but needs no verdict, as it moves pixels
 * unchanged.
 */
#include "core/PixelBlend.hpp"

#include <SDL.h>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ENG_BLEND_X86 1
#endif

namespace eng::detail {

namespace {

// A frame of 0x(AA)RRGGBB, four bytes a pixel.
bool argbFrame(const SDL_PixelFormat& f) {
    // The size is tested as well as the masks, since a 24-bit format can have the same three
    // colour masks.
    return f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000u && f.Gmask == 0x0000ff00u &&
           f.Bmask == 0x000000ffu && (f.Amask == 0 || f.Amask == 0xff000000u);
}

// SDL's blend of a pixel in the pictures' own order (bytes R, G, B, A: SDL's ABGR8888) onto
// 0x(AA)RRGGBB, two channels at a time in one word (BlitRGBtoBGRPixelAlpha).
std::uint32_t bgrBlend(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    // Not just a shortcut: the sums below would turn a frame alpha of 255 into 0 + (255 * 255 >>
    // 8) = 254.
    if (a == 0) {
        return d;
    }
    std::uint32_t s1 = s & 0xff00ffu;
    // Swaps red and blue, so that s1 lines up with the frame's 0x00RR00BB.
    s1 = (s1 >> 16) | (s1 << 16);
    s &= 0xff00u;
    if (a == 255) {
        return 0xff000000u | s | s1;
    }
    const std::uint32_t da = d >> 24;
    std::uint32_t d1 = d & 0xff00ffu;
    // A darker source makes the difference wrap below zero, and the mask drops the stray high
    // bits. Blue 100 over 200 at alpha 128, with red 0 in both: -100 * 128 >> 8 leaves 0xffffce,
    // adding 200 gives 0x1000096, and the mask keeps 0x96 = 150.
    d1 = (d1 + ((s1 - d1) * a >> 8)) & 0xff00ffu;
    std::uint32_t dg = d & 0xff00u;
    dg = (dg + ((s - dg) * a >> 8)) & 0xff00u;
    // With a at most 255, a ^ 0xff is 255 - a. Alpha 128 over 255 gives 128 + (255 * 127 >> 8) =
    // 254.
    return d1 | dg | ((a + (da * (a ^ 0xffu) >> 8)) << 24);
}

#ifdef ENG_BLEND_X86

// bgrBlend() on four pixels at once, each in a 32-bit lane, with the tail left to bgrBlend()
// itself. The target attribute allows SSE4.1 in this function alone, so it may be called only
// after the processor has been asked, as rowFor() does.
__attribute__((target("sse4.1"))) void bgrRowSse41(const std::uint32_t* from, std::uint32_t* to,
                                                   int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i rb = _mm_set1_epi32(0xff00ff);
    const __m128i g = _mm_set1_epi32(0xff00);
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        const __m128i a = _mm_srli_epi32(s, 24);
        __m128i s1 = _mm_and_si128(s, rb);
        s1 = _mm_or_si128(_mm_srli_epi32(s1, 16), _mm_slli_epi32(s1, 16));
        const __m128i sg = _mm_and_si128(s, g);
        const __m128i d1 = _mm_and_si128(d, rb);
        const __m128i dg = _mm_and_si128(d, g);
        const __m128i b1 = _mm_and_si128(
            _mm_add_epi32(d1, _mm_srli_epi32(_mm_mullo_epi32(_mm_sub_epi32(s1, d1), a), 8)), rb);
        const __m128i bg = _mm_and_si128(
            _mm_add_epi32(dg, _mm_srli_epi32(_mm_mullo_epi32(_mm_sub_epi32(sg, dg), a), 8)), g);
        const __m128i da = _mm_srli_epi32(d, 24);
        const __m128i ba =
            _mm_add_epi32(a, _mm_srli_epi32(_mm_mullo_epi32(da, _mm_xor_si128(a, full)), 8));
        const __m128i blended = _mm_or_si128(_mm_or_si128(b1, bg), _mm_slli_epi32(ba, 24));
        const __m128i opaque = _mm_or_si128(_mm_or_si128(top, sg), s1);
        // Both special cases of bgrBlend() are worked out for all four lanes and picked by mask:
        // opaque lanes take the swapped source, clear ones keep the frame's pixel, alpha included.
        __m128i out = _mm_blendv_epi8(blended, opaque, _mm_cmpeq_epi32(a, full));
        out = _mm_blendv_epi8(out, d, _mm_cmpeq_epi32(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
    for (; x < n; ++x) {
        to[x] = bgrBlend(from[x], to[x]);
    }
}

// argbOver() on four pixels at once. Source and frame are each multiplied and cut to eight bits
// before they are added, so results can differ by one from bgrBlend(): 200 over 100 at alpha 128
// gives 100 + 49 = 149 here and 150 there. The two routines are therefore not interchangeable.
void rgbRowSse2(const std::uint32_t* from, std::uint32_t* to, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full16 = _mm_set1_epi16(255);
    const __m128i full = _mm_set1_epi32(255);
    // The alpha channel's weight is full, whatever the alpha.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    // Blends two pixels, a channel to each 16-bit lane. The largest product, 255 * 255 = 65025,
    // still fits a lane unsigned, hence the logical shifts. The frame's weight uses the plain
    // alpha in the alpha lane too.
    const auto half = [&](__m128i s, __m128i d, __m128i a) {
        const __m128i weight = _mm_or_si128(a, alphaLane);
        const __m128i sp = _mm_srli_epi16(_mm_mullo_epi16(s, weight), 8);
        const __m128i dp = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full16, a)), 8);
        return _mm_add_epi16(sp, dp);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        const __m128i a32 = _mm_srli_epi32(s, 24);
        // Puts the alpha in both halves of its 32-bit lane; the unpacking below doubles that
        // again, so all four channels of a pixel get it.
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                            _mm_unpacklo_epi32(a16, a16)),
                                       half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                            _mm_unpackhi_epi32(a16, a16)));
        // Masks are applied with and/andnot because the blendv instruction used above needs
        // SSE4.1.
        const __m128i opaque = _mm_cmpeq_epi32(a32, full);
        out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
        const __m128i clear = _mm_cmpeq_epi32(a32, zero);
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
    for (; x < n; ++x) {
        to[x] = argbOver(from[x], to[x]);
    }
}

#endif

using Row = void (*)(const std::uint32_t*, std::uint32_t*, int);

// A pixel at a time, with the same arithmetic: without SSE4.1, or outside x86 (a page's
// WebAssembly).
void bgrRow(const std::uint32_t* from, std::uint32_t* to, int n) {
    for (int x = 0; x < n; ++x) {
        to[x] = bgrBlend(from[x], to[x]);
    }
}

#ifndef ENG_BLEND_X86
void rgbRow(const std::uint32_t* from, std::uint32_t* to, int n) {
    for (int x = 0; x < n; ++x) {
        to[x] = argbOver(from[x], to[x]);
    }
}
#endif

// The fast row for pictures of `format`, or null.
Row rowFor(std::uint32_t format) {
    if (format == SDL_PIXELFORMAT_RGBA32) {
#ifdef ENG_BLEND_X86
        // Asked at run time, since the build may target processors without SSE4.1; bgrRow() then
        // gives the same pixels.
        if (__builtin_cpu_supports("sse4.1")) {
            return bgrRowSse41;
        }
#endif
        return bgrRow;
    }
    if (format == SDL_PIXELFORMAT_ARGB8888) {
#ifdef ENG_BLEND_X86
        return rgbRowSse2;
#else
        return rgbRow;
#endif
    }
    return nullptr;
}

// Lets agreesWithSdl() return early at any point without leaking its surfaces.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// Every alpha over 64 colours each, onto frames of varied colours, blended both ways; every
// other row a pixel at a time, as the tail of a row is.
bool agreesWithSdl(std::uint32_t from, std::uint32_t frameFormat, Row row) {
    constexpr int kW = 256;
    constexpr int kH = 64;
    const std::unique_ptr<SDL_Surface, SurfaceFree> src(
        SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, from));
    const std::unique_ptr<SDL_Surface, SurfaceFree> dst(
        SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, frameFormat));
    // A failed allocation counts as disagreement, so the pair is simply not blended here.
    if (!src || !dst || SDL_MUSTLOCK(src.get()) || SDL_MUSTLOCK(dst.get())) {
        return false;
    }
    std::vector<std::uint32_t> ours(static_cast<std::size_t>(kW) * kH);
    std::uint32_t seed = 0x2545f491u;
    for (int y = 0; y < kH; ++y) {
        auto* s = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(src->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * src->pitch);
        auto* d = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * dst->pitch);
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The column is the alpha, 0 to 255, and the upper 24 bits of the seed are the colour.
            s[x] = (static_cast<std::uint32_t>(x) << 24) | (seed >> 8);
            seed = seed * 1664525u + 1013904223u;
            d[x] = seed;
            // The frame's pixels are copied before either blend, so that both start from the same
            // ones.
            ours[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = d[x];
        }
        std::uint32_t* to = ours.data() + static_cast<std::size_t>(y) * kW;
        // Even rows go in one call of 256 pixels, which is 64 groups of four and no tail; odd rows
        // go in 256 calls of one pixel, which reach only the tail loop.
        for (int x = 0; x < kW; x += y % 2 == 0 ? kW : 1) {
            row(s + x, to + x, y % 2 == 0 ? kW : 1);
        }
    }
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
    if (SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr) != 0) {
        return false;
    }
    for (int y = 0; y < kH; ++y) {
        const auto* d =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(dst->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * dst->pitch);
        // Row by row, as the surface's pitch may be wider than the packed copy. Whole words are
        // compared, so the top byte must match as well, even in a frame order without alpha.
        if (std::memcmp(d, ours.data() + static_cast<std::size_t>(y) * kW, kW * 4) != 0) {
            return false;
        }
    }
    return true;
}

// Checked once a run for each pair of orders met.
Row checkedRow(std::uint32_t from, std::uint32_t frameFormat) {
    struct Checked {
        std::uint32_t from;
        std::uint32_t frame;
        Row row;
    };
    // Plain static state with no lock: calls must come from one thread at a time.
    static std::array<Checked, 8> checked{};
    static std::size_t count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (checked[i].from == from && checked[i].frame == frameFormat) {
            return checked[i].row;
        }
    }
    Row row = rowFor(from);
    if (row != nullptr && !agreesWithSdl(from, frameFormat, row)) {
        row = nullptr;
    }
    // A null verdict is stored too, so a pair that failed is not tried again. Once the table is
    // full, a further pair still gets a right answer, but is checked at each call.
    if (count < checked.size()) {
        checked[count++] = {from, frameFormat, row};
    }
    return row;
}

// Calls `each` with the first source pixel, the first frame pixel and the width of every row.
// Pitches count bytes and x counts pixels, so the row offset is added before the cast and x after
// it: with a pitch of 40, x 2 and y 3 start at byte 3 * 40 + 2 * 4 = 128. Nothing is clipped here.
template <class Each>
void rows(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to, Each each) {
    for (int y = 0; y < part.h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(
                              static_cast<const std::uint8_t*>(from.data) +
                              static_cast<std::ptrdiff_t>(part.y + y) * from.pitch) +
                          part.x;
        auto* dst =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame.pixels) +
                                             static_cast<std::ptrdiff_t>(to.y + y) * frame.pitch) +
            to.x;
        each(src, dst, part.w);
    }
}

} // namespace

bool canBlend(std::uint32_t from, const SDL_Surface& frame) {
    // The cheap tests come first, so the comparison with SDL runs only for frame orders the
    // routines can write. Locking is a matter of the single surface, not its order, so it is asked
    // each time.
    return argbFrame(*frame.format) && !SDL_MUSTLOCK(&frame) &&
           checkedRow(from, frame.format->format) != nullptr;
}

void blendInto(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to) {
    const Row row = checkedRow(from.format, frame.format->format);
    rows(from, part, frame, to, row);
}

// from.format is not looked at: the source must already be in the frame's own pixel order, four
// bytes a pixel, and must not overlap the part written, as memcpy requires.
void copyInto(const Pixels& from, const SDL_Rect& part, SDL_Surface& frame, SDL_Point to) {
    rows(from, part, frame, to, [](const std::uint32_t* s, std::uint32_t* d, int n) {
        std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
    });
}

} // namespace eng::detail
