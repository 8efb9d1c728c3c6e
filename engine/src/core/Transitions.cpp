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
    std::vector<int> order(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_));
    std::iota(order.begin(), order.end(), 0);
    static std::mt19937 shuffler(0x5eedu);
    std::shuffle(order.begin(), order.end(), shuffler);
    rank_.resize(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        rank_[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    }
    return true;
}

// Each tile from the picture it shows, neighbours of a row that show the same one copied
// together: every pixel once.
void TransitionTurnOffTiles::drawProgress(const Pictures& pictures, float p) {
    const int w = pictures.width;
    const int h = pictures.height;
    const auto gone = static_cast<int>(p * static_cast<float>(rank_.size()));
    const auto goneAt = [&](int r, int c) {
        return rank_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) +
                     static_cast<std::size_t>(c)] < gone;
    };
    for (int r = 0; r < rows_; ++r) {
        const int y0 = r * h / rows_;
        const int y1 = (r + 1) * h / rows_;
        for (int c = 0; c < cols_;) {
            const bool showsIncoming = goneAt(r, c);
            const int first = c;
            while (c < cols_ && goneAt(r, c) == showsIncoming) {
                ++c;
            }
            const SDL_Rect rect{first * w / cols_, y0, c * w / cols_ - first * w / cols_, y1 - y0};
            SDL_RenderCopy(pictures.renderer, showsIncoming ? pictures.incoming : pictures.outgoing,
                           &rect, &rect);
        }
    }
}

} // namespace eng
