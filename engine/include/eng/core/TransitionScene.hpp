#pragma once

#include "eng/core/Scene.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

// A scene change animated over a duration; hand it to Director::replaceScene. It is not a
// running scene itself: it only carries the incoming scene and draws the change from two
// pictures (the outgoing and the incoming scene rendered to textures).
class TransitionScene : public Scene {
public:
    [[nodiscard]] float getDuration() const { return duration_; }
    [[nodiscard]] const RefPtr<Scene>& getInScene() const { return inScene_; }
    // Trace words, e.g. "pageturn".
    [[nodiscard]] virtual const char* getKindName() const = 0;
    // Extra trace text after the duration (e.g. " backward=1"), or empty.
    [[nodiscard]] virtual std::string getTraceDetail() const;

protected:
    bool initTransition(float duration, const RefPtr<Scene>& inScene);

private:
    friend class Director;
    // The director's: draws progress p (0..1) of the change into the current target; the two
    // textures hold the outgoing and incoming frames, `w`, `h` in pixels.
    virtual void drawProgress(SDL_Renderer* renderer, SDL_Texture* outgoing, SDL_Texture* incoming,
                              int w, int h, float p) = 0;

    float duration_ = 0.0f;
    RefPtr<Scene> inScene_;
};

} // namespace eng
