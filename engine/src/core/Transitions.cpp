// Scene changes drawn from two pictures: the outgoing and the incoming scene, each rendered
// to a texture of the frame's size.
#include "core/PageCurl.hpp"
#include "eng/core/TransitionPageTurn.hpp"
#include "eng/core/TransitionTurnOffTiles.hpp"

#include <SDL.h>
#include <algorithm>
#include <numeric>
#include <random>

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

void TransitionPageTurn::drawProgress(const Pictures& pictures, float p) {
    // Forward: the outgoing page curls away over the incoming one. Backward: the incoming
    // page curls back in over the outgoing one (the same curl played in reverse).
    SDL_Texture* under = backward_ ? pictures.outgoing : pictures.incoming;
    SDL_Texture* page = backward_ ? pictures.incoming : pictures.outgoing;
    static detail::PageCurl curl;
    curl.build(pictures.width, pictures.height, backward_ ? 1.0f - p : p);
    if (pictures.frame != nullptr && pictures.read != nullptr &&
        curl.canDrawInto(*pictures.frame, *pictures.read)) {
        // In software the page is laid straight into the frame's pixels, and the scene below
        // only where the page does not lie flat over it.
        curl.drawBelow(pictures.renderer, under);
        SDL_RenderFlush(pictures.renderer);
        curl.drawInto(*pictures.frame, *pictures.read, {0, 0, pictures.width, pictures.height});
        return;
    }
    SDL_RenderCopy(pictures.renderer, under, nullptr, nullptr);
    curl.drawWithSDL(pictures.renderer, page);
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

void TransitionTurnOffTiles::drawProgress(const Pictures& pictures, float p) {
    SDL_Renderer* renderer = pictures.renderer;
    const int w = pictures.width;
    const int h = pictures.height;
    SDL_RenderCopy(renderer, pictures.incoming, nullptr, nullptr);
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
        SDL_RenderCopy(renderer, pictures.outgoing, &rect, &rect);
    }
}

} // namespace eng
