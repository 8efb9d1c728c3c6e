#pragma once

#include "eng/base/Rect.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/base/Size.hpp"
#include "eng/base/Ticks.hpp"
#include "eng/base/Vec2.hpp"

#include <functional>
#include <memory>
#include <span>
#include <string>

struct SDL_Rect;
struct SDL_Texture;

namespace eng {

class EventDispatcher;
class FrameRenderer;
class GLView;
class Node;
class Renderer;
class Scene;
class TransitionScene;

// The scene director: runs one scene at a time, advances timers and actions, draws frames.
class Director {
public:
    static Director& instance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The view frames go to; null until one is created and handed over.
    [[nodiscard]] GLView* getOpenGLView() const;
    void setOpenGLView(const RefPtr<GLView>& view);

    // Visible area in design units; origin (0, 0) with a fixed height.
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;
    // Both follow the window at once, for the scenes built from then on. A scene already
    // running keeps the size it was built for (Scene::getLayoutSize) and is drawn at it,
    // scaled to fit, centred, with black bars; the two below map the window onto it.

    // Window pixel (top-left origin, y down) to world units of the running scene.
    [[nodiscard]] Vec2 windowToWorld(Vec2 pixel) const;
    // The window pixels the running scene is drawn in: origin its top-left corner, y down.
    [[nodiscard]] Rect getSceneViewport() const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return animationInterval_; }
    // The statistics overlay is not drawn; the switch is kept for the launch sequence.
    void setDisplayStats(bool on) { displayStats_ = on; }
    [[nodiscard]] bool isDisplayStats() const { return displayStats_; }

    // First scene (ignored with a log line when a scene already runs).
    void runWithScene(const RefPtr<Scene>& scene);
    // Replaces the running scene at the end of the current frame (or of the current input
    // callback). A TransitionScene (TransitionPageTurn, TransitionTurnOffTiles) animates the
    // change: the incoming scene enters at the start, the outgoing one exits at the end, and
    // no input reaches either meanwhile. The latest request of a frame wins.
    void replaceScene(const RefPtr<Scene>& scene);
    // The scene on screen; during a transition, still the outgoing one until it ends.
    [[nodiscard]] Scene* getRunningScene() const;
    [[nodiscard]] bool isInTransition() const;

    // While stopped no frame is drawn and no timer, action or transition advances.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    [[nodiscard]] bool isAnimating() const { return animating_; }

    // Asks the frame loop to finish (the program then exits with 0).
    void end() { endRequested_ = true; }
    [[nodiscard]] bool isEndRequested() const { return endRequested_; }

    [[nodiscard]] EventDispatcher& getEventDispatcher();
    [[nodiscard]] Renderer& getRenderer();

    // --- frame loop (the runner and the headless driver call these) ---
    // Advances one frame of dt: async texture loads, timers and actions, transitions,
    // deferred scene changes. Draws nothing. The seconds form rounds to the nearest tick.
    void tick(Ticks dt);
    void tick(float seconds) { tick(toTicks(seconds)); }
    // Draws the current frame into the view (and shows it when the view is a window).
    void drawFrame();
    // Draws the current frame and writes it as PNG. False, after a log line, on failure.
    [[nodiscard]] bool saveScreenshot(const std::string& path);
    // Applies a pending replaceScene now (after an input callback).
    void applyPendingScene();
    [[nodiscard]] unsigned long long getTotalFrames() const { return totalFrames_; }
    // Frames shown in a window (a frame with nothing changed is not shown).
    [[nodiscard]] unsigned long long getPresentedFrames() const { return presentedFrames_; }
    // On: drawFrame compares the frame with the one drawn before and draws nothing when
    // nothing changed, only what changed where the view keeps its pixels. Pixels are the same
    // as a whole redraw's. Windows turn it on; offscreen views draw whole unless told.
    void setDrawOnlyChanges(bool on) { drawOnlyChanges_ = on; }
    // Pixels the last drawFrame drew: 0 when nothing changed, the frame's size when whole.
    [[nodiscard]] long long getRedrawnPixels() const { return redrawnPixels_; }
    // Frames drawn in a row (drawing only changes) in which nothing changed but ambient
    // decoration (Node::setAmbient), since the last other change, input or transition.
    [[nodiscard]] int getCalmFrames() const { return calmFrames_; }
    // Input came in: the picture is not calm.
    void noteInput() { calmFrames_ = 0; }
    // A number the game gives about the frame (the battle: its walking flocks), written
    // beside each frame in the window's frame log (--frame-log). 0 again for each new scene.
    void setFrameLogCount(int count) { frameLogCount_ = count; }
    [[nodiscard]] int getFrameLogCount() const { return frameLogCount_; }
    // What the last drawFrame drew, for a host that shows an offscreen view's pixels itself:
    // false when it drew nothing (nothing changed, or animation is stopped); otherwise true,
    // with `changed` the rectangles drawn (pixels, top-left origin), empty for the whole frame.
    [[nodiscard]] bool getLastFrameChanges(std::span<const SDL_Rect>& changed) const;
    // The next frame is drawn whole (the window lost its pixels; a test wants a full redraw),
    // also while animation is stopped.
    void invalidateFrame();

    // A node drawn over the running scene, outside it: no timer, action or input reaches it,
    // the scene dump does not show it, and the scene's state is not touched (the window's
    // "Paused" sign). In design units of the running scene. Shown from the next frame drawn,
    // also while animation is stopped; null takes it away.
    void setOverlay(const RefPtr<Node>& node);

    // Ends the running scene, drops the view and every pending change (tests between cases).
    void reset();

    // Called with every scene that becomes the running one (the first scene and the incoming
    // scene of each replace), just before it enters. Tools use it to join a scene the game
    // builds, such as a bot playing each battle; an empty function removes it.
    using SceneEnterObserver = std::function<void(Scene&)>;
    void setSceneEnterObserver(SceneEnterObserver observer);

    // Where the running screen follows a new visible size: once the view has kept a size
    // other than the one the running scene was built for for a quarter second (a window
    // being dragged is not rebuilt at every step), outside a transition, the function is
    // asked once for that size. The scene it returns replaces the running one at once, with
    // no transition; null keeps the running one, drawn at its own size. Empty: scenes keep
    // the size they were built for until the next one.
    using Relayout = std::function<RefPtr<Scene>(Scene& running)>;
    void setRelayout(Relayout relayout);

private:
    Director();
    ~Director();
    void finishTransition();
    void relayoutIfStale(Ticks dt);
    void enterScene(Scene& scene);
    [[nodiscard]] bool renderFrame();
    void renderChanges();
    void showFrame();
    enum class Drawn { Nothing, Whole, Part };
    Drawn renderTracked(FrameRenderer& renderer, Scene* scene, SDL_Texture* target);
    void renderTransition(int w, int h);
    void keepPicture(SDL_Texture* texture, Drawn drawn, std::span<const SDL_Rect> damage);
    void renderScene(Scene* scene, SDL_Texture* target);
    void visitOverlay(Renderer& renderer, const Scene* scene);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool animating_ = true;
    bool endRequested_ = false;
    bool drawOnlyChanges_ = false;
    unsigned long long totalFrames_ = 0;
    unsigned long long presentedFrames_ = 0;
    long long redrawnPixels_ = 0;
    int frameLogCount_ = 0;
    int calmFrames_ = 0;
};

} // namespace eng
