#include "core/FrameTriangles.hpp"

#include "core/FloorSteps.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace eng::detail {

namespace {

constexpr int kSubBits = 8; // of a corner's position
constexpr std::int64_t kPixel = std::int64_t{1} << kSubBits;
constexpr std::int64_t kHalf = kPixel / 2;
constexpr int kFracBits = 16; // of a value run across a triangle

struct Corner {
    std::int64_t x;
    std::int64_t y;
};

// The rows and, on each, the pixels whose centres a triangle covers. Corners are wound so that
// inside, each edge a->b has dx * (y - a.y) - dy * (x - a.x) > 0, or = 0 on a top or left edge
// (a top edge runs to the right, a left one upwards).
class Spans {
public:
    Spans(std::array<Corner, 3> c, const SDL_Rect& clip) : x0_(clip.x), x1_(clip.x + clip.w - 1) {
        const auto side = [&](const Corner& a, const Corner& b, const Corner& p) {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        };
        if (side(c[0], c[1], c[2]) < 0) {
            std::swap(c[1], c[2]);
        }
        const auto [low, high] = std::minmax({c[0].y, c[1].y, c[2].y});
        top_ = std::max<std::int64_t>(ceilDiv(low - kHalf, kPixel), clip.y);
        bottom_ = std::min<std::int64_t>(floorDiv(high - kHalf, kPixel), clip.y + clip.h - 1);
        for (std::size_t i = 0; i < 3; ++i) {
            const Corner& a = c[i];
            const Corner& b = c[(i + 1) % 3];
            if (b.y == a.y && b.x < a.x) {
                // A bottom edge: a centre on it is outside.
                bottom_ = std::min(bottom_, ceilDiv(a.y - kHalf, kPixel) - 1);
            } else if (b.y != a.y) {
                addEdge(a, b.x - a.x, b.y - a.y, top_ * kPixel + kHalf - a.y);
            }
        }
    }

    // fn(y, first, last) for each row's pixels covered, top down.
    template <class Fn> void forEach(Fn&& fn) {
        for (std::int64_t y = top_; y <= bottom_; ++y) {
            std::int64_t first = x0_;
            std::int64_t last = x1_;
            for (int i = 0; i < lefts_; ++i) {
                first = std::max(first, left_[static_cast<std::size_t>(i)].value());
                left_[static_cast<std::size_t>(i)].next();
            }
            for (int i = 0; i < rights_; ++i) {
                last = std::min(last, right_[static_cast<std::size_t>(i)].value());
                right_[static_cast<std::size_t>(i)].next();
            }
            if (first <= last) {
                fn(static_cast<int>(y), static_cast<int>(first), static_cast<int>(last));
            }
        }
    }

private:
    // The slanted edge from `a` by (dx, dy); `rise` is the first row's centres less a.y. A
    // centre exactly on a left edge is inside.
    void addEdge(const Corner& a, std::int64_t dx, std::int64_t dy, std::int64_t rise) {
        // Pixel x's centre is x * kPixel + kHalf.
        const std::int64_t d = (dy < 0 ? -dy : dy) * kPixel;
        const std::int64_t step = dx * kPixel;
        if (dy < 0) { // inside from the first x with -dy * centre >= -dx * rise - dy * a.x
            const std::int64_t n = -dx * rise - dy * a.x + dy * kHalf;
            left_[static_cast<std::size_t>(lefts_++)] = FloorSteps(n + d - 1, -step, d);
        } else { // inside up to the last x with dy * centre <= dx * rise + dy * a.x - 1
            const std::int64_t n = dx * rise + dy * a.x - 1 - dy * kHalf;
            right_[static_cast<std::size_t>(rights_++)] = FloorSteps(n, step, d);
        }
    }

    std::int64_t x0_;
    std::int64_t x1_;
    std::int64_t top_ = 0;
    std::int64_t bottom_ = -1;
    std::array<FloorSteps, 3> left_{};
    std::array<FloorSteps, 3> right_{};
    int lefts_ = 0;
    int rights_ = 0;
};

// A value run across a triangle from its corners: at pixel (x, y), at + x * dx + y * dy, in
// 1/65536ths, taken at the pixel's centre.
struct Plane {
    std::int64_t at;
    std::int64_t dx;
    std::int64_t dy;
    [[nodiscard]] std::int64_t on(int x, int y) const { return at + dx * x + dy * y; }
};

Plane planeOf(const std::array<SDL_FPoint, 3>& p, const std::array<double, 3>& f) {
    const double x1 = p[1].x - p[0].x;
    const double y1 = p[1].y - p[0].y;
    const double x2 = p[2].x - p[0].x;
    const double y2 = p[2].y - p[0].y;
    const double det = x1 * y2 - x2 * y1;
    const double gx = ((f[1] - f[0]) * y2 - (f[2] - f[0]) * y1) / det;
    const double gy = ((f[2] - f[0]) * x1 - (f[1] - f[0]) * x2) / det;
    const double one = std::ldexp(1.0, kFracBits);
    const double at = f[0] + gx * (0.5 - p[0].x) + gy * (0.5 - p[0].y);
    return {std::llround(at * one), std::llround(gx * one), std::llround(gy * one)};
}

// c * s / 255 in each byte, rounded down, the bytes of `keep` left as they are. Inlined: a call
// for each pixel costs as much as the pixel.
[[gnu::always_inline]] inline std::uint32_t scaled(std::uint32_t c, std::uint32_t s,
                                                   std::uint32_t keep) {
    std::uint32_t even = (c & 0x00ff00ffu) * s;
    std::uint32_t odd = ((c >> 8) & 0x00ff00ffu) * s;
    even = ((even + 0x00010001u + ((even >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    odd = (odd + 0x00010001u + ((odd >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return ((even | odd) & ~keep) | (c & keep);
}

std::uint32_t colourMask(const SDL_PixelFormat& f) {
    return f.Rmask | f.Gmask | f.Bmask;
}

std::uint32_t* rowOf(SDL_Surface& s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * s.pitch);
}

std::uint32_t at8(std::int64_t v) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v >> kFracBits), 0, 255));
}

// The texels along a row of a triangle, from the picture's pixel at (u, v) (1/65536ths) on.
struct Texels {
    const SDL_Surface& picture;
    std::int64_t u;
    std::int64_t v;
    std::int64_t du;
    std::int64_t dv;
    // row[first..last], each texel through `shade`.
    template <class Shade> void lay(std::uint32_t* row, int first, int last, Shade&& shade) const {
        const auto* texels = static_cast<const std::uint8_t*>(picture.pixels);
        std::int64_t tu = u;
        std::int64_t tv = v;
        for (int x = first; x <= last; ++x) {
            const int tx = std::clamp(static_cast<int>(tu >> kFracBits), 0, picture.w - 1);
            const int ty = std::clamp(static_cast<int>(tv >> kFracBits), 0, picture.h - 1);
            const auto* line = reinterpret_cast<const std::uint32_t*>(
                texels + static_cast<std::ptrdiff_t>(ty) * picture.pitch);
            row[x] = shade(line[tx]);
            tu += du;
            tv += dv;
        }
    }
};

// The triangles' corners in whole 1/256ths of a pixel, their positions and the triangle's
// index triple; fn(corners, points, triple) for each.
template <class Fn>
void eachTriangle(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                  const SDL_Rect& clip, Fn&& fn) {
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        std::array<const SDL_Vertex*, 3> v{};
        std::array<Corner, 3> corners{};
        std::array<SDL_FPoint, 3> points{};
        float minX = 0;
        float maxX = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            v[k] = &vertices[static_cast<std::size_t>(indices[t + k])];
            points[k] = v[k]->position;
            corners[k] = {std::llround(points[k].x * kPixel), std::llround(points[k].y * kPixel)};
            minX = k == 0 ? points[k].x : std::min(minX, points[k].x);
            maxX = k == 0 ? points[k].x : std::max(maxX, points[k].x);
        }
        const std::int64_t area = (corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
                                  (corners[2].x - corners[0].x) * (corners[1].y - corners[0].y);
        if (area == 0 || maxX < static_cast<float>(clip.x) - 1.0f ||
            minX > static_cast<float>(clip.x + clip.w) + 1.0f) {
            continue;
        }
        fn(Spans(corners, clip), points, v);
    }
}

} // namespace

bool canDrawTrianglesInto(const SDL_Surface& frame) {
    const SDL_PixelFormat& f = *frame.format;
    const auto byte = [](std::uint32_t m) {
        return m == 0xffu || m == 0xff00u || m == 0xff0000u || m == 0xff000000u;
    };
    return f.BytesPerPixel == 4 && byte(f.Rmask) && byte(f.Gmask) && byte(f.Bmask) &&
           f.Rmask != f.Gmask && f.Gmask != f.Bmask && f.Rmask != f.Bmask;
}

void drawShadedTriangles(const SDL_Surface& picture, std::span<const SDL_Vertex> vertices,
                         std::span<const int> indices, SDL_Surface& frame, const SDL_Rect& clip) {
    const std::uint32_t keep = ~colourMask(*frame.format);
    eachTriangle(vertices, indices, clip, [&](Spans spans, const auto& points, const auto& v) {
        const auto values = [&](auto of) {
            return std::array<double, 3>{of(*v[0]), of(*v[1]), of(*v[2])};
        };
        const Plane u = planeOf(points, values([&](const SDL_Vertex& c) {
                                    return static_cast<double>(c.tex_coord.x) * picture.w;
                                }));
        const Plane t = planeOf(points, values([&](const SDL_Vertex& c) {
                                    return static_cast<double>(c.tex_coord.y) * picture.h;
                                }));
        const Plane s = planeOf(
            points, values([](const SDL_Vertex& c) { return static_cast<double>(c.color.r); }));
        const std::uint32_t even = v[0]->color.r;
        const bool uniform = even == v[1]->color.r && even == v[2]->color.r;
        spans.forEach([&](int y, int first, int last) {
            const Texels from{picture, u.on(first, y), t.on(first, y), u.dx, t.dx};
            std::uint32_t* row = rowOf(frame, y);
            if (uniform && even == 255) {
                from.lay(row, first, last, [](std::uint32_t c) { return c; });
            } else if (uniform) {
                from.lay(row, first, last, [&](std::uint32_t c) { return scaled(c, even, keep); });
            } else {
                std::int64_t ts = s.on(first, y);
                from.lay(row, first, last, [&](std::uint32_t c) {
                    const std::uint32_t by = at8(ts);
                    ts += s.dx;
                    return scaled(c, by, keep);
                });
            }
        });
    });
}

void darkenTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     SDL_Surface& frame, const SDL_Rect& clip) {
    const std::uint32_t keep = ~colourMask(*frame.format);
    eachTriangle(vertices, indices, clip, [&](Spans spans, const auto& points, const auto& v) {
        const Plane a =
            planeOf(points, {static_cast<double>(v[0]->color.a), static_cast<double>(v[1]->color.a),
                             static_cast<double>(v[2]->color.a)});
        spans.forEach([&](int y, int first, int last) {
            std::uint32_t* row = rowOf(frame, y);
            std::int64_t ta = a.on(first, y);
            for (int x = first; x <= last; ++x) {
                row[x] = scaled(row[x], 255 - at8(ta), keep);
                ta += a.dx;
            }
        });
    });
}

} // namespace eng::detail
