#include "core/PageCurl.hpp"

#include "core/FrameTriangles.hpp"
#include "core/PixelBlend.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::detail {

namespace {

constexpr int kCols = 48;
constexpr int kRows = 12;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::size_t kVertices = (kCols + 1) * (kRows + 1);
constexpr std::size_t kIndices = 6 * kCols * kRows;
constexpr std::array<int, 6> kShadowIndices{0, 1, 2, 0, 2, 3};

} // namespace

PageCurl::PageCurl() {
    vertices_.reserve(kVertices);
    depth_.reserve(kVertices);
    runs_.reserve(static_cast<std::size_t>(kCols) * kRows);
    for (auto* list : {&runIndices_, &flat_, &curlFront_, &curlBack_, &triangles_}) {
        list->reserve(kIndices);
    }
}

void PageCurl::build(int w, int h, float p) {
    w_ = w;
    h_ = h;
    layVertices(p);
    sortCells();
}

void PageCurl::layVertices(float p) {
    const float fw = static_cast<float>(w_);
    const float fh = static_cast<float>(h_);
    const float radius = fw * 0.07f;
    const float tilt = fw * 0.3f;
    const float travel = fw + tilt + radius * 2.0f + 2.0f;
    const float base = fw + tilt - p * travel;
    vertices_.clear();
    depth_.clear();
    for (int r = 0; r <= kRows; ++r) {
        const float v = static_cast<float>(r) / kRows;
        const float y = v * fh;
        const float fold = base - tilt * v;
        for (int c = 0; c <= kCols; ++c) {
            const float u = static_cast<float>(c) / kCols;
            const float x = u * fw;
            const float d = x - fold;
            float px = x;
            float shade = 1.0f;
            if (d > 0.0f && d < kPi * radius) {
                px = fold + radius * std::sin(d / radius);
                const float turn = d / (kPi * radius); // 0 at the fold, 1 at the top of the curl
                shade = turn < 0.5f ? 1.0f - 0.45f * turn * 2.0f : 0.62f + 0.18f * turn;
            } else if (d >= kPi * radius) {
                px = fold - (d - kPi * radius);
                shade = 0.8f; // the back of the page, lit less
            }
            const auto s = static_cast<Uint8>(std::clamp(shade, 0.0f, 1.0f) * 255.0f);
            // Whole pixels: the software renderer draws flat cells as blits, and fractional
            // edges would leave one-pixel cracks between them.
            vertices_.push_back(
                SDL_Vertex{{std::round(px), std::round(y)}, SDL_Color{s, s, s, 255}, {u, v}});
            depth_.push_back(d);
        }
    }
    // The shadow, on the uncovered scene just past the outer edge of the curl.
    const float edgeTop = base + radius;
    const float edgeBottom = base - tilt + radius;
    const float spread = radius * 2.5f;
    const SDL_Color dark{0, 0, 0, 90};
    const SDL_Color clear{0, 0, 0, 0};
    shadow_ = {SDL_Vertex{{edgeTop, 0}, dark, {0, 0}},
               SDL_Vertex{{edgeTop + spread, 0}, clear, {0, 0}},
               SDL_Vertex{{edgeBottom + spread, fh}, clear, {0, 0}},
               SDL_Vertex{{edgeBottom, fh}, dark, {0, 0}}};
    shadowed_ = p > 0.0f && p < 1.0f;
}

// A cell SDL copies as a rectangle: unshaded all round, texels and pixels lined up alike.
bool PageCurl::plain(int i0) const {
    const int i2 = i0 + kCols + 1;
    for (const int i : {i0, i0 + 1, i2, i2 + 1}) {
        if (vertices_[static_cast<std::size_t>(i)].color.r != 255) {
            return false;
        }
    }
    return lined(i0) == lined(i0 + 1) && lined(i2) == lined(i2 + 1) && lined(i0) == lined(i2) &&
           linedY(i0) == linedY(i2);
}

// Where a vertex's texel lies from its pixel, across and down.
int PageCurl::lined(int i) const {
    const SDL_Vertex& v = vertices_[static_cast<std::size_t>(i)];
    return static_cast<int>(v.tex_coord.x * static_cast<float>(w_)) -
           static_cast<int>(v.position.x);
}

int PageCurl::linedY(int i) const {
    const SDL_Vertex& v = vertices_[static_cast<std::size_t>(i)];
    return static_cast<int>(v.tex_coord.y * static_cast<float>(h_)) -
           static_cast<int>(v.position.y);
}

// The flat cells of row `row` from vertex `first` up to vertex `end`, joined.
void PageCurl::addRun(int row, int first, int end) {
    const SDL_FPoint a = vertices_[static_cast<std::size_t>(first)].position;
    const SDL_FPoint b = vertices_[static_cast<std::size_t>(end) + kCols + 1].position;
    const SDL_Rect to{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                      static_cast<int>(b.y - a.y)};
    runs_.push_back({to, {to.x + lined(first), to.y + linedY(first)}, row});
    runIndices_.insert(runIndices_.end(),
                       {first, end, end + kCols + 1, first, end + kCols + 1, first + kCols + 1});
}

void PageCurl::sortCells() {
    runs_.clear();
    for (auto* list : {&runIndices_, &flat_, &curlFront_, &curlBack_, &triangles_}) {
        list->clear();
    }
    const auto depth = [&](int i) { return depth_[static_cast<std::size_t>(i)]; };
    const float round = kPi * static_cast<float>(w_) * 0.07f; // the curl's length, half way round
    for (int r = 0; r < kRows; ++r) {
        int run = -1; // the first vertex of the flat cells being joined
        for (int c = 0; c <= kCols; ++c) {
            const int i0 = r * (kCols + 1) + c;
            const int i2 = i0 + kCols + 1;
            const bool isFlat = c < kCols && (depth(i0) + depth(i2 + 1)) * 0.5f <= 0.0f;
            const bool joins = run >= 0 && isFlat && plain(i0) && lined(i0) == lined(run);
            if (run >= 0 && !joins) {
                addRun(r, run, i0); // the joined cells end at vertex i0
                run = -1;
            }
            if (c == kCols) {
                break;
            }
            if (isFlat && (run >= 0 || plain(i0))) {
                run = run >= 0 ? run : i0;
                continue;
            }
            const float d = (depth(i0) + depth(i2 + 1)) * 0.5f;
            auto& group = d <= 0.0f ? flat_ : (d < round * 0.5f ? curlFront_ : curlBack_);
            group.insert(group.end(), {i0, i0 + 1, i2 + 1, i0, i2 + 1, i2});
        }
    }
    // Draw order gives the overlap: the flat page, the near side of the curl, then its far
    // side and the face-down part on top.
    for (const auto* list : {&flat_, &curlFront_, &curlBack_}) {
        triangles_.insert(triangles_.end(), list->begin(), list->end());
    }
}

void PageCurl::drawWithSDL(SDL_Renderer* renderer, SDL_Texture* page) const {
    if (shadowed_) {
        SDL_RenderGeometry(renderer, nullptr, shadow_.data(), 4, kShadowIndices.data(), 6);
    }
    const int count = static_cast<int>(vertices_.size());
    SDL_RenderGeometry(renderer, page, vertices_.data(), count, runIndices_.data(),
                       static_cast<int>(runIndices_.size()));
    SDL_RenderGeometry(renderer, page, vertices_.data(), count, triangles_.data(),
                       static_cast<int>(triangles_.size()));
}

void PageCurl::drawBelow(SDL_Renderer* renderer, SDL_Texture* below) const {
    const auto copy = [&](int x0, int x1, int y0, int y1) {
        const SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
        if (part.w > 0 && part.h > 0) {
            SDL_RenderCopy(renderer, below, &part, &part);
        }
    };
    std::size_t k = 0;
    for (int r = 0; r < kRows; ++r) {
        const auto y0 =
            static_cast<int>(vertices_[static_cast<std::size_t>(r) * (kCols + 1)].position.y);
        const auto y1 =
            static_cast<int>(vertices_[static_cast<std::size_t>(r + 1) * (kCols + 1)].position.y);
        int x = 0;
        for (; k < runs_.size() && runs_[k].row == r; ++k) {
            copy(x, runs_[k].to.x, y0, y1);
            x = runs_[k].to.x + runs_[k].to.w;
        }
        copy(x, w_, y0, y1);
    }
}

bool PageCurl::canDrawInto(const SDL_Surface& frame, const SDL_Surface& page) const {
    return canDrawTrianglesInto(frame) && page.format->format == frame.format->format &&
           page.w == w_ && page.h == h_ && frame.w == w_ && frame.h == h_;
}

void PageCurl::drawInto(SDL_Surface& frame, const SDL_Surface& page, const SDL_Rect& clip) const {
    if (shadowed_) {
        darkenTriangles(shadow_, kShadowIndices, frame, clip);
    }
    const Pixels from{page.pixels, page.pitch, page.format->format};
    for (const Run& run : runs_) {
        SDL_Rect to{};
        if (SDL_IntersectRect(&run.to, &clip, &to) == SDL_TRUE) {
            const SDL_Rect part{run.from.x + to.x - run.to.x, run.from.y + to.y - run.to.y, to.w,
                                to.h};
            copyInto(from, part, frame, {to.x, to.y});
        }
    }
    drawShadedTriangles(page, vertices_, triangles_, frame, clip);
}

} // namespace eng::detail
