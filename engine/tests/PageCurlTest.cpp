// The page of a page turn drawn straight into a frame's pixels, as a window drawn in software
// draws it: cut by any clip it gives exactly the pixels of a whole draw, in a window's pixel
// order and an offscreen view's; no pixel is left out between its triangles or shaded twice;
// and it is the picture SDL draws from the same mesh.
#include "core/PageCurl.hpp"

#include "core/FrameTriangles.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

constexpr int kW = 960;
constexpr int kH = 540;
// A window's framebuffer (no alpha) and an offscreen view's pixels.
constexpr Uint32 kFormats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888};
// From the page just lifted to the page almost gone.
constexpr float kMoments[] = {0.04f, 0.21f, 0.38f, 0.55f, 0.72f, 0.93f};

Uint32* rowOf(SDL_Surface& s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s.pixels) + y * s.pitch);
}

// The page is opaque and tagged by its top byte (0xff); the scene below has 0x7f there. The
// page's colours run smoothly across and down, so a texel taken one off shows as little.
SurfacePtr picture(Uint32 format, bool page) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format));
    for (int y = 0; s && y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto across = static_cast<Uint8>(x * 255 / kW);
            const auto down = static_cast<Uint8>(y * 255 / kH);
            const Uint32 rgb = page ? SDL_MapRGB(s->format, across, down, 255 - across)
                                    : SDL_MapRGB(s->format, 200, 200, 200);
            rowOf(*s, y)[x] = (rgb & 0x00ffffffu) | (page ? 0xff000000u : 0x7f000000u);
        }
    }
    return s;
}

SurfacePtr copyOf(const SDL_Surface& s) {
    return SurfacePtr(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&s), s.format->format, 0));
}

bool isPage(Uint32 pixel) {
    return pixel >> 24 == 0xff;
}

// fn(page, below) for each pixel order and moment, with `curl` built for that moment.
template <class Fn> void eachMoment(eng::detail::PageCurl& curl, Fn&& fn) {
    for (const Uint32 format : kFormats) {
        const SurfacePtr page = picture(format, true);
        const SurfacePtr below = picture(format, false);
        ASSERT_TRUE(page && below);
        for (const float p : kMoments) {
            SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format) << " at " << p);
            curl.build(kW, kH, p);
            fn(*page, *below);
        }
    }
}

} // namespace

TEST(PageCurl, ClippedDrawsGiveThePixelsOfAWholeDraw) {
    // Cuts through the curl, the shadow and the face-down part at uneven places.
    constexpr int kCutsX[] = {0, 1, 137, 290, 291, 433, 600, 811, 959, kW};
    constexpr int kCutsY[] = {0, 44, 45, 200, 333, 334, kH};
    eng::detail::PageCurl curl;
    eachMoment(curl, [&](SDL_Surface& page, SDL_Surface& below) {
        const SurfacePtr whole = copyOf(below);
        const SurfacePtr pieces = copyOf(below);
        ASSERT_TRUE(curl.canDrawInto(*whole, page));
        curl.drawInto(*whole, page, {0, 0, kW, kH});
        for (std::size_t i = 0; i + 1 < std::size(kCutsX); ++i) {
            for (std::size_t j = 0; j + 1 < std::size(kCutsY); ++j) {
                curl.drawInto(
                    *pieces, page,
                    {kCutsX[i], kCutsY[j], kCutsX[i + 1] - kCutsX[i], kCutsY[j + 1] - kCutsY[j]});
            }
        }
        int differing = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                differing += rowOf(*whole, y)[x] != rowOf(*pieces, y)[x] ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    });
}

// A quad's two triangles, whichever diagonal splits them and whichever way they are wound, shade
// each pixel whose centre the quad covers once, and no other: its corners stand on pixel
// centres, so every centre on its edges and its diagonal is decided by the top-left rule.
TEST(PageCurl, TheTwoHalvesOfAQuadShadeEachPixelOnce) {
    const SDL_Color half{0, 0, 0, 128};
    const SDL_Vertex quad[4] = {{{10.5f, 20.5f}, half, {0, 0}},
                                {{100.5f, 20.5f}, half, {0, 0}},
                                {{100.5f, 110.5f}, half, {0, 0}},
                                {{10.5f, 110.5f}, half, {0, 0}}};
    const int splits[][6] = {
        {0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}, {0, 1, 3, 1, 2, 3}, {3, 1, 0, 2, 1, 3}};
    for (const Uint32 format : kFormats) {
        const SurfacePtr below = picture(format, false);
        ASSERT_TRUE(below);
        for (const auto& split : splits) {
            const SurfacePtr frame = copyOf(*below);
            eng::detail::darkenTriangles(quad, split, *frame, {0, 0, kW, kH});
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const bool inside = x >= 10 && x < 100 && y >= 20 && y < 110;
                    const Uint32 blue = rowOf(*frame, y)[x] & 0xffu;
                    ASSERT_EQ(blue, inside ? 200u * 127u / 255u : 200u)
                        << SDL_GetPixelFormatName(format) << " at " << x << ", " << y;
                }
            }
        }
    }
}

// On each row the page's pixels run unbroken from the left edge to the curl's outer edge (a
// pixel missed between two triangles would show the scene below), and past it the shadow only
// lightens to the right (a pixel on the edge between its two triangles shaded twice would be
// darker than its left neighbour, one missed lighter than its right one).
TEST(PageCurl, NoPixelIsMissedOrShadedTwiceBetweenTriangles) {
    eng::detail::PageCurl curl;
    int shadowed = 0;
    eachMoment(curl, [&](SDL_Surface& page, SDL_Surface& below) {
        const SurfacePtr frame = copyOf(below);
        curl.drawInto(*frame, page, {0, 0, kW, kH});
        for (int y = 0; y < kH; ++y) {
            const Uint32* row = rowOf(*frame, y);
            int x = 0;
            while (x < kW && isPage(row[x])) {
                ++x;
            }
            // A sliver may stay unshaded between the page's last pixel and the shadow.
            while (x < kW && row[x] == rowOf(below, y)[x]) {
                ++x;
            }
            for (int k = x; k < kW; ++k) {
                ASSERT_FALSE(isPage(row[k])) << "a gap at " << k << ", " << y;
                ASSERT_TRUE(k == x || (row[k] & 0xffu) >= (row[k - 1] & 0xffu))
                    << "at " << k << ", " << y;
                shadowed += (row[k] & 0xffu) < 200 ? 1 : 0;
            }
        }
    });
    EXPECT_GT(shadowed, 100000); // the shadow was there to be looked at
}

// Against SDL's own drawing of the same mesh: its rasteriser maps each triangle's texels a
// little differently (it truncates the corners' texels and takes one off the far ones) and
// rounds the shade otherwise, so colours may differ by a step or two, and a pixel on the very
// edge of the page may go to the other side.
TEST(PageCurl, LooksAsSDLDrawsIt) {
    eng::detail::PageCurl curl;
    eachMoment(curl, [&](SDL_Surface& page, SDL_Surface& below) {
        const SurfacePtr ours = copyOf(below);
        curl.drawInto(*ours, page, {0, 0, kW, kH});
        const SurfacePtr theirs = copyOf(below);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(theirs.get());
        ASSERT_NE(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND); // as a view's renderer blends
        SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, &page);
        ASSERT_NE(texture, nullptr);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        curl.drawWithSDL(sdl, texture);
        SDL_RenderFlush(sdl);
        int apart = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                SDL_Color a{};
                SDL_Color b{};
                SDL_GetRGB(rowOf(*ours, y)[x], ours->format, &a.r, &a.g, &a.b);
                SDL_GetRGB(rowOf(*theirs, y)[x], theirs->format, &b.r, &b.g, &b.b);
                const int most =
                    std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                apart += most > 4 ? 1 : 0;
            }
        }
        EXPECT_LT(apart, kW * kH / 500); // the page's edge
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(sdl);
    });
}
