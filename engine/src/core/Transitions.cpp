// Scene changes drawn from two pictures: the outgoing and the incoming scene, each rendered
// to a texture of the frame's size.
#include "eng/core/TransitionPageTurn.hpp"
#include "eng/core/TransitionTurnOffTiles.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace eng {

bool TransitionScene::initTransition(float duration, const RefPtr<Scene>& inScene) {
    if (!Scene::init()) {
        return false;
    }
    duration_ = std::max(0.0f, duration);
    inScene_ = inScene;
    return static_cast<bool>(inScene_);
}

std::string TransitionScene::getTraceDetail() const {
    return {};
}

// --- page turn ---

RefPtr<TransitionPageTurn> TransitionPageTurn::create(float duration, const RefPtr<Scene>& scene,
                                                      bool backward) {
    return eng::create<TransitionPageTurn>(duration, scene, backward);
}

bool TransitionPageTurn::init(float duration, const RefPtr<Scene>& scene, bool backward) {
    backward_ = backward;
    return initTransition(duration, scene);
}

std::string TransitionPageTurn::getTraceDetail() const {
    return backward_ ? " backward=1" : " backward=0";
}

void TransitionPageTurn::drawProgress(SDL_Renderer* renderer, SDL_Texture* outgoing,
                                      SDL_Texture* incoming, int w, int h, float p) {
    // Forward: the outgoing page curls away over the incoming one. Backward: the incoming
    // page curls back in over the outgoing one (the same curl played in reverse).
    SDL_Texture* under = backward_ ? outgoing : incoming;
    SDL_Texture* page = backward_ ? incoming : outgoing;
    SDL_RenderCopy(renderer, under, nullptr, nullptr);
    drawPage(renderer, page, w, h, backward_ ? 1.0f - p : p);
}

void TransitionPageTurn::drawPage(SDL_Renderer* renderer, SDL_Texture* page, int w, int h,
                                  float p) {
    // The page wraps round a cylinder whose axis (the fold) sweeps from the right edge past
    // the left one, tilted so the bottom corner lifts first. Left of the fold the page lies
    // flat; past it, it bends over the cylinder and then lies flat again, face down, on top.
    constexpr int kCols = 48;
    constexpr int kRows = 12;
    constexpr float kPi = std::numbers::pi_v<float>;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float radius = fw * 0.07f;
    const float tilt = fw * 0.3f;
    const float travel = fw + tilt + radius * 2.0f + 2.0f;
    const float base = fw + tilt - p * travel;

    static std::vector<SDL_Vertex> vertices;
    static std::vector<float> depth; // distance past the fold, per vertex
    static std::vector<int> flat;
    static std::vector<int> curlFront;
    static std::vector<int> curlBack;
    static std::vector<int> indices;
    vertices.clear();
    depth.clear();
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
            vertices.push_back(
                SDL_Vertex{{std::round(px), std::round(y)}, SDL_Color{s, s, s, 255}, {u, v}});
            depth.push_back(d);
        }
    }
    flat.clear();
    curlFront.clear();
    curlBack.clear();
    // Where the page lies flat, neighbouring cells copied 1:1 go out as one rectangle (the
    // same pixels, one blit): those whose texels and pixels line up alike.
    const auto lined = [&](int i) {
        const SDL_Vertex& v = vertices[static_cast<std::size_t>(i)];
        return static_cast<int>(v.tex_coord.x * fw) - static_cast<int>(v.position.x);
    };
    const auto linedY = [&](int i) {
        const SDL_Vertex& v = vertices[static_cast<std::size_t>(i)];
        return static_cast<int>(v.tex_coord.y * fh) - static_cast<int>(v.position.y);
    };
    // A cell SDL copies as a rectangle: unshaded all round, texels and pixels lined up alike.
    const auto plain = [&](int i0) {
        const int i2 = i0 + kCols + 1;
        for (const int i : {i0, i0 + 1, i2, i2 + 1}) {
            if (vertices[static_cast<std::size_t>(i)].color.r != 255) {
                return false;
            }
        }
        return lined(i0) == lined(i0 + 1) && lined(i2) == lined(i2 + 1) && lined(i0) == lined(i2) &&
               linedY(i0) == linedY(i2);
    };
    for (int r = 0; r < kRows; ++r) {
        int run = -1; // the first vertex of the flat cells being joined
        for (int c = 0; c <= kCols; ++c) {
            const int i0 = r * (kCols + 1) + c;
            const int i2 = i0 + kCols + 1;
            const bool isFlat = c < kCols && (depth[static_cast<std::size_t>(i0)] +
                                              depth[static_cast<std::size_t>(i2 + 1)]) *
                                                     0.5f <=
                                                 0.0f;
            const bool joins = run >= 0 && isFlat && plain(i0) && lined(i0) == lined(run);
            if (run >= 0 && !joins) {
                // The joined cells end at vertex i0 of this row.
                const int end = i0;
                flat.insert(flat.end(),
                            {run, end, end + kCols + 1, run, end + kCols + 1, run + kCols + 1});
                run = -1;
            }
            if (c == kCols) {
                break;
            }
            if (isFlat && run < 0) {
                if (plain(i0)) {
                    run = i0;
                    continue;
                }
            } else if (isFlat) {
                continue; // joined
            }
            const int i1 = i0 + 1;
            const int i3 = i2 + 1;
            const float d =
                (depth[static_cast<std::size_t>(i0)] + depth[static_cast<std::size_t>(i3)]) * 0.5f;
            auto& group = d <= 0.0f ? flat : (d < kPi * radius * 0.5f ? curlFront : curlBack);
            group.insert(group.end(), {i0, i1, i3, i0, i3, i2});
        }
    }
    // Draw order gives the overlap: flat page, the near side of the curl, then its far side
    // and the face-down part on top.
    indices.clear();
    indices.insert(indices.end(), flat.begin(), flat.end());
    indices.insert(indices.end(), curlFront.begin(), curlFront.end());
    indices.insert(indices.end(), curlBack.begin(), curlBack.end());

    // A soft shadow on the uncovered scene, just past the outer edge of the curl.
    const float edgeTop = base + radius;
    const float edgeBottom = base - tilt + radius;
    const float spread = radius * 2.5f;
    const SDL_Color dark{0, 0, 0, 90};
    const SDL_Color clear{0, 0, 0, 0};
    const SDL_Vertex shadow[4] = {{{edgeTop, 0}, dark, {0, 0}},
                                  {{edgeTop + spread, 0}, clear, {0, 0}},
                                  {{edgeBottom + spread, fh}, clear, {0, 0}},
                                  {{edgeBottom, fh}, dark, {0, 0}}};
    const int shadowIdx[6] = {0, 1, 2, 0, 2, 3};
    if (p > 0.0f && p < 1.0f) {
        SDL_RenderGeometry(renderer, nullptr, shadow, 4, shadowIdx, 6);
    }
    SDL_RenderGeometry(renderer, page, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

// --- tiles turning off ---

RefPtr<TransitionTurnOffTiles> TransitionTurnOffTiles::create(float duration,
                                                              const RefPtr<Scene>& scene) {
    return eng::create<TransitionTurnOffTiles>(duration, scene);
}

bool TransitionTurnOffTiles::init(float duration, const RefPtr<Scene>& scene) {
    if (!initTransition(duration, scene)) {
        return false;
    }
    // Square-ish tiles of about 60 design units; the order is shuffled with the engine's own
    // generator so the game's random sequence is left alone.
    cols_ = 16;
    rows_ = 9;
    order_.resize(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_));
    std::iota(order_.begin(), order_.end(), 0);
    static std::mt19937 shuffler(0x5eedu);
    std::shuffle(order_.begin(), order_.end(), shuffler);
    return true;
}

void TransitionTurnOffTiles::drawProgress(SDL_Renderer* renderer, SDL_Texture* outgoing,
                                          SDL_Texture* incoming, int w, int h, float p) {
    SDL_RenderCopy(renderer, incoming, nullptr, nullptr);
    const auto total = order_.size();
    const auto gone = static_cast<std::size_t>(p * static_cast<float>(total));
    for (std::size_t k = gone; k < total; ++k) {
        const int tile = order_[k];
        const int c = tile % cols_;
        const int r = tile / cols_;
        const int x0 = c * w / cols_;
        const int x1 = (c + 1) * w / cols_;
        const int y0 = r * h / rows_;
        const int y1 = (r + 1) * h / rows_;
        const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopy(renderer, outgoing, &rect, &rect);
    }
}

} // namespace eng
