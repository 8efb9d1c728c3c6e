#pragma once

#include "eng/core/Scene.hpp"

struct SDL_Renderer;
struct SDL_Surface;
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

    enum class Picture { None, Outgoing, Incoming };
    // What a frame of the change is drawn from: the outgoing and incoming frames in textures
    // of width x height pixels; drawn in software, also the frame's own pixels and a copy of
    // the pixels of the picture getPictureRead() names, in the frame's pixel order (else null).
    struct Pictures {
        SDL_Renderer* renderer;
        SDL_Texture* outgoing;
        SDL_Texture* incoming;
        int width;
        int height;
        SDL_Surface* frame;
        const SDL_Surface* read;
    };

private:
    friend class Director;
    // The director's: draws progress p (0..1) of the change into the current target, every
    // pixel of it.
    virtual void drawProgress(const Pictures& pictures, float p) = 0;
    // The picture whose pixels drawProgress reads where it draws in software.
    [[nodiscard]] virtual Picture getPictureRead() const { return Picture::None; }

    float duration_ = 0.0f;
    RefPtr<Scene> inScene_;
};

} // namespace eng
