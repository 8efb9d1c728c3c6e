#include "core/TriangleFill.hpp"

#include "core/FloorSteps.hpp"
#include "core/PixelBlend.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace eng::detail {

namespace {

// Corners further out than this (pixels), or shapes wider or taller, are left to SDL: its
// whole-number sums, and its weighing of the colours, then stay far from overflowing.
constexpr float kReach = 4096.0f;
constexpr float kMaxSide = 256.0f;

// A corner as SDL rasterises it: cut towards zero to a whole pixel, counted in half pixels.
struct Corner {
    std::int64_t x;
    std::int64_t y;
    SDL_Color color;
};

// SDL's sum for one edge at the middle of pixel (x, y): at + x * perX + y * perY, positive
// inside; `bias` is 0 on a top or left edge, -1 elsewhere (a pixel on the edge is covered
// only by the triangle to its right or below).
struct Edge {
    std::int64_t at;
    std::int64_t perX;
    std::int64_t perY;
    std::int64_t bias;
};

Edge edgeOf(const Corner& a, const Corner& b, bool clockwise) {
    const std::int64_t dx = b.x - a.x;
    const std::int64_t dy = b.y - a.y;
    const std::int64_t sign = clockwise ? 1 : -1;
    const bool topLeft = clockwise ? (dy == 0 && dx > 0) || dy < 0 : (dy == 0 && dx < 0) || dy > 0;
    return {sign * (dx * (1 - a.y) - dy * (1 - a.x)), sign * -2 * dy, sign * 2 * dx,
            topLeft ? 0 : -1};
}

// The covered run of each row of a triangle, row after row: an edge leaning one way gives the
// first pixel of the run, one leaning the other way the last, a level edge all of a row or
// none. Where sum + bias >= 0 at pixel x: x >= ceil(-s / perX), x <= floor(s / -perX), s >= 0.
class Runs {
public:
    Runs(const std::array<Edge, 3>& edges, std::int64_t row) {
        std::size_t n = 0;
        for (const Edge& e : edges) {
            if (e.perX > 0) {
                steps_[n++] = {e.perX - 1 - sumAt(e, row), -e.perY, e.perX};
            }
        }
        froms_ = n;
        for (const Edge& e : edges) {
            if (e.perX < 0) {
                steps_[n++] = {sumAt(e, row), e.perY, -e.perX};
            }
        }
        upTos_ = n;
        for (const Edge& e : edges) {
            if (e.perX == 0) {
                steps_[n++] = {sumAt(e, row), e.perY, 1};
            }
        }
    }
    // This row's run within [first, last] (empty: last < first), then on to the next row.
    void next(std::int64_t& first, std::int64_t& last) {
        std::size_t i = 0;
        for (; i < froms_; ++i) {
            first = std::max(first, steps_[i].value());
            steps_[i].next();
        }
        for (; i < upTos_; ++i) {
            last = std::min(last, steps_[i].value());
            steps_[i].next();
        }
        for (; i < steps_.size(); ++i) {
            last = steps_[i].value() < 0 ? first - 1 : last;
            steps_[i].next();
        }
    }

private:
    static std::int64_t sumAt(const Edge& e, std::int64_t row) {
        return e.at + row * e.perY + e.bias;
    }
    std::array<FloorSteps, 3> steps_;
    std::size_t froms_ = 0;
    std::size_t upTos_ = 0;
};

// A colour channel that differs between the corners: the sum of the corners' values, each
// weighed by the edge sum opposite it, cut down to a whole number by the triangle's area, is
// a pixel's value. The sum is at + x * perX + y * perY at pixel (x, y).
struct Channel {
    std::int64_t at;
    std::int64_t perX;
    std::int64_t perY;
    int shift; // where the channel lies in 0xAARRGGBB
};

// A triangle as SDL rasterises it: the edges opposite each corner, the box it scans, the
// channels alike at every corner (in place) and the others.
struct Triangle {
    std::array<Edge, 3> edges;
    std::uint32_t area = 0;
    SDL_Rect box{};
    std::uint32_t alike = 0;
    std::array<Channel, 4> varying{};
    int varyingCount = 0;
};

Corner cornerOf(const SDL_Vertex& v) {
    return {std::int64_t{static_cast<int>(v.position.x)} * 2,
            std::int64_t{static_cast<int>(v.position.y)} * 2, v.color};
}

void setUpColors(const std::array<Corner, 3>& d, Triangle& t) {
    const std::array<std::pair<Uint8 SDL_Color::*, int>, 4> channels{
        {{&SDL_Color::a, 24}, {&SDL_Color::r, 16}, {&SDL_Color::g, 8}, {&SDL_Color::b, 0}}};
    for (const auto& [c, shift] : channels) {
        const std::array<std::int64_t, 3> v{d[0].color.*c, d[1].color.*c, d[2].color.*c};
        if (v[0] == v[1] && v[1] == v[2]) {
            t.alike |= static_cast<std::uint32_t>(v[0]) << shift;
            continue;
        }
        Channel& weighed = t.varying[static_cast<std::size_t>(t.varyingCount++)];
        weighed = {0, 0, 0, shift};
        for (std::size_t i = 0; i < 3; ++i) {
            weighed.at += t.edges[i].at * v[i];
            weighed.perX += t.edges[i].perX * v[i];
            weighed.perY += t.edges[i].perY * v[i];
        }
    }
}

// False for a flat triangle, which SDL leaves out.
bool setUp(const std::array<Corner, 3>& d, Triangle& t) {
    const std::int64_t cross =
        (d[1].x - d[0].x) * (d[2].y - d[0].y) - (d[1].y - d[0].y) * (d[2].x - d[0].x);
    if (cross == 0) {
        return false;
    }
    const bool clockwise = cross > 0;
    t.area = static_cast<std::uint32_t>(clockwise ? cross : -cross);
    t.edges = {edgeOf(d[1], d[2], clockwise), edgeOf(d[2], d[0], clockwise),
               edgeOf(d[0], d[1], clockwise)};
    setUpColors(d, t);
    const auto [left, right] = std::minmax({d[0].x, d[1].x, d[2].x});
    const auto [top, bottom] = std::minmax({d[0].y, d[1].y, d[2].y});
    t.box = {static_cast<int>(left / 2), static_cast<int>(top / 2),
             static_cast<int>((right - left) / 2), static_cast<int>((bottom - top) / 2)};
    return true;
}

// Pixels first to last of row y, weighed as SDL weighs them and blended one by one (inside
// the triangle each channel's sum lies between 0 and 255 times its area); `Varying`: the
// triangle's channels that differ between its corners.
template <int Varying>
void fillRun(const Triangle& t, std::int64_t y, std::int64_t first, std::int64_t last,
             std::uint32_t* row) {
    std::array<std::uint32_t, Varying> sums{};
    for (std::size_t k = 0; k < Varying; ++k) {
        const Channel& c = t.varying[k];
        sums[k] = static_cast<std::uint32_t>(c.at + first * c.perX + y * c.perY);
    }
    for (std::int64_t x = first; x <= last; ++x) {
        std::uint32_t color = t.alike;
        for (std::size_t k = 0; k < Varying; ++k) {
            const Channel& c = t.varying[k];
            color |= sums[k] / t.area << c.shift;
            sums[k] += static_cast<std::uint32_t>(c.perX);
        }
        row[x] = argbOver(color, row[x]);
    }
}

// The triangle's pixels within `box` (inside its own), row by row, each row's covered run
// found from the three edges.
template <int Varying> void fillRows(const Triangle& t, const SDL_Rect& box, SDL_Surface& frame) {
    Runs runs(t.edges, box.y);
    auto* rows = static_cast<std::uint8_t*>(frame.pixels);
    for (int y = box.y; y < box.y + box.h; ++y) {
        std::int64_t first = box.x;
        std::int64_t last = box.x + box.w - 1;
        runs.next(first, last);
        if (first <= last) {
            auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) *
                                                                    frame.pitch);
            fillRun<Varying>(t, y, first, last, row);
        }
    }
}

void fill(const Triangle& t, const SDL_Rect& area, SDL_Surface& frame) {
    using Rows = void (*)(const Triangle&, const SDL_Rect&, SDL_Surface&);
    static constexpr std::array<Rows, 5> kRows{fillRows<0>, fillRows<1>, fillRows<2>, fillRows<3>,
                                               fillRows<4>};
    SDL_Rect box{};
    if (SDL_IntersectRect(&t.box, &area, &box) == SDL_TRUE) {
        kRows[static_cast<std::size_t>(t.varyingCount)](t, box, frame);
    }
}

// Two triangles in a row that make an upright rectangle of one colour SDL fills as a
// rectangle, blended by arithmetic of its own (seen from the corners alone: a little more
// often than SDL does, never less).
bool pairsAsRectangle(std::span<const SDL_Vertex> v, std::span<const int> indices) {
    for (std::size_t t = 0; t + 6 <= indices.size(); t += 3) {
        std::array<float, 2> xs{};
        std::array<float, 2> ys{};
        int nx = 0;
        int ny = 0;
        const auto add = [](float value, std::array<float, 2>& seen, int& n) {
            if (std::find(seen.begin(), seen.begin() + n, value) != seen.begin() + n) {
                return true;
            }
            if (n == 2) {
                return false;
            }
            seen[static_cast<std::size_t>(n++)] = value;
            return true;
        };
        const SDL_Color c = v[static_cast<std::size_t>(indices[t])].color;
        bool upright = true;
        for (std::size_t k = t; k < t + 6 && upright; ++k) {
            const SDL_Vertex& p = v[static_cast<std::size_t>(indices[k])];
            upright = add(p.position.x, xs, nx) && add(p.position.y, ys, ny) && p.color.r == c.r &&
                      p.color.g == c.g && p.color.b == c.b && p.color.a == c.a;
        }
        if (upright) {
            return true;
        }
    }
    return false;
}

} // namespace

bool canFillTriangles(const SDL_Surface& frame) {
    // SDL draws each triangle into a scratch picture of 0xAARRGGBB (the frame's own order,
    // where the frame has alpha: the same here), then blends that onto the frame.
    return canBlend(SDL_PIXELFORMAT_ARGB8888, frame);
}

bool fillsAsTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.size() % 3 != 0) {
        return false;
    }
    float left = vertices[0].position.x;
    float right = left;
    float top = vertices[0].position.y;
    float bottom = top;
    for (const SDL_Vertex& v : vertices) {
        const SDL_FPoint p = v.position;
        if (!(std::fabs(p.x) < kReach && std::fabs(p.y) < kReach)) {
            return false;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const bool inRange = std::all_of(indices.begin(), indices.end(), [&](int i) {
        return i >= 0 && static_cast<std::size_t>(i) < vertices.size();
    });
    return inRange && right - left < kMaxSide && bottom - top < kMaxSide &&
           !pairsAsRectangle(vertices, indices);
}

void fillTriangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                   SDL_Surface& frame, const SDL_Rect& clip) {
    const SDL_Rect whole{0, 0, frame.w, frame.h};
    SDL_Rect area{};
    if (!canFillTriangles(frame) || SDL_IntersectRect(&clip, &whole, &area) == SDL_FALSE) {
        return;
    }
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const auto corner = [&](std::size_t k) {
            return cornerOf(vertices[static_cast<std::size_t>(indices[i + k])]);
        };
        Triangle t;
        if (setUp({corner(0), corner(1), corner(2)}, t)) {
            fill(t, area, frame);
        }
    }
}

} // namespace eng::detail
