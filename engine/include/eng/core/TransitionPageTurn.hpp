#pragma once

#include "eng/core/TransitionScene.hpp"

namespace eng {

// A page curling over: forward, the outgoing scene curls away from the right edge and uncovers
// the incoming one; backward, the incoming scene uncurls over the outgoing one.
class TransitionPageTurn : public TransitionScene {
public:
    [[nodiscard]] static RefPtr<TransitionPageTurn>
    create(float duration, const RefPtr<Scene>& scene, bool backward);
    using Scene::init;
    bool init(float duration, const RefPtr<Scene>& scene, bool backward);

    [[nodiscard]] const char* getKindName() const override { return "pageturn"; }
    [[nodiscard]] std::string getTraceDetail() const override;

private:
    void drawProgress(SDL_Renderer* renderer, SDL_Texture* outgoing, SDL_Texture* incoming, int w,
                      int h, float p) override;
    void drawPage(SDL_Renderer* renderer, SDL_Texture* page, int w, int h, float p);
    bool backward_ = false;
};

} // namespace eng
