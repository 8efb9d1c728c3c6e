#include "eng/core/Director.hpp"

#include "core/FrameRenderer.hpp"
#include "core/Internal.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/core/TransitionScene.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {
namespace {

// Where a scene lands in the frame: whole-pixel left and top edges, pixel size, scale.
struct SceneFit {
    float scale;
    float left;
    float top;
    float width;
    float height;
};

// A scene built for the view's current visible size fills the frame when the frame has a
// shape the scenes are laid out for. One built before the window changed size, or a frame of
// another shape, keeps the scene's aspect, scaled to fit and centred between black bars.
SceneFit fitScene(const GLView& view, const Scene* scene) {
    const Size frame = view.getFrameSize();
    const Size visible = view.getVisibleSize();
    Size built = scene != nullptr ? scene->getLayoutSize() : Size{};
    if (built.width <= 0.0f || built.height <= 0.0f) {
        built = visible;
    }
    if (built == visible && view.isVisibleAreaWholeFrame()) {
        return {view.getScale(), 0.0f, 0.0f, frame.width, frame.height};
    }
    const float s = std::min(frame.width / built.width, frame.height / built.height);
    const float w = std::round(built.width * s);
    const float h = std::round(built.height * s);
    return {s, std::round((frame.width - w) / 2.0f), std::round((frame.height - h) / 2.0f), w, h};
}

void retireScene(Scene* scene) {
    if (scene != nullptr) {
        scene->onExit();
        scene->cleanup();
    }
}

} // namespace

struct Director::Impl {
    RefPtr<GLView> view;
    RefPtr<Scene> running;
    RefPtr<Scene> pending;
    RefPtr<TransitionScene> transition;
    RefPtr<Scene> outgoing;
    Ticks transitionElapsed = 0;
    EventDispatcher dispatcher;
    FrameRenderer renderer;
    FrameRenderer outRenderer; // the two scenes of a transition, each into its own texture
    FrameRenderer inRenderer;
    bool transitionTargetsFresh = true; // a new transition, or new textures
    std::vector<RefPtr<Node>> tickCopy; // reused each frame
    SceneEnterObserver enterObserver;
    Relayout relayout;
    Size staleSize;                // a visible size the running scene was not built for
    Ticks staleFor = 0;            // how long the view has kept it
    Size relaidFor;                // the size the relayout was last asked for
    SDL_Texture* outTex = nullptr; // transition frames
    SDL_Texture* inTex = nullptr;
    // Drawn in software: the pixels of the picture a transition reads, kept as its texture's,
    // and that texture while they are (none from the start of each transition).
    SDL_Surface* readCopy = nullptr;
    SDL_Texture* readOf = nullptr;
    int targetW = 0;
    int targetH = 0;
    unsigned targetEpoch = 0;
    bool targetsAhead = false;     // made once, in a frame after the first shown
    unsigned drawnEpoch = 0;       // the renderer the last tracked frame went to
    std::vector<SDL_Rect> changed; // what the last frame drew, for the window to show
    bool frameChanged = false;
    bool pixelsLost = false; // drawn again even while stopped
    RefPtr<Node> overlay;    // over the running scene, outside it

    void dropTargets() {
        if (targetEpoch == detail::rendererEpoch()) {
            if (outTex != nullptr) {
                SDL_DestroyTexture(outTex);
            }
            if (inTex != nullptr) {
                SDL_DestroyTexture(inTex);
            }
        }
        outTex = inTex = nullptr;
        if (readCopy != nullptr) {
            SDL_FreeSurface(readCopy);
            readCopy = nullptr;
        }
        readOf = nullptr;
        targetW = targetH = 0;
    }
    // The two frame textures of a transition for a frame of w x h (kept from the last one
    // while the size and the renderer stay); false when they cannot be made. Drawn in
    // software they are in the view's own pixel order: the screens' kept copies serve them as
    // they are, and they are copied onto the frame as plain blits.
    bool makeTargets(SDL_Renderer* sdl, int w, int h) {
        if (targetW == w && targetH == h && targetEpoch == detail::rendererEpoch() &&
            outTex != nullptr) {
            return true;
        }
        dropTargets();
        const SDL_Surface* frame = view ? view->getFrameSurface() : nullptr;
        const Uint32 format = frame != nullptr && view->keepsItsPixels()
                                  ? frame->format->format
                                  : Uint32{SDL_PIXELFORMAT_ARGB8888};
        outTex = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_TARGET, w, h);
        inTex = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_TARGET, w, h);
        targetW = w;
        targetH = h;
        targetEpoch = detail::rendererEpoch();
        transitionTargetsFresh = true;
        if (outTex == nullptr || inTex == nullptr) {
            return false;
        }
        // Each holds a whole frame, opaque everywhere (drawn over black): copied, not blended.
        SDL_SetTextureBlendMode(outTex, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(inTex, SDL_BLENDMODE_NONE);
        if (frame != nullptr && view->keepsItsPixels()) {
            readCopy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        }
        return true;
    }
};

namespace {

// The running nodes with timers, actions or an update callback, which every frame ticks
// (non-owning; nodes unregister before they die). Never destroyed, as the director: a node
// held by another process-wide object may unregister after any static's end.
std::vector<Node*>& tickingNodes() {
    static auto* nodes = new std::vector<Node*>();
    return *nodes;
}

} // namespace

namespace detail {
void registerTicking(Node* node) {
    tickingNodes().push_back(node);
}
void unregisterTicking(Node* node) {
    auto& v = tickingNodes();
    const auto it = std::find(v.begin(), v.end(), node);
    if (it != v.end()) {
        v.erase(it);
    }
}
} // namespace detail

Director& Director::instance() {
    // Never destroyed: nodes held by other process-wide objects may outlive any static order.
    static Director* director = new Director();
    return *director;
}

Director::Director() : impl_(std::make_unique<Impl>()) {
    impl_->tickCopy.reserve(256);
    impl_->changed.reserve(32);
    impl_->outRenderer.shareScaledCopiesOf(impl_->renderer);
    impl_->inRenderer.shareScaledCopiesOf(impl_->renderer);
}

Director::~Director() = default;

GLView* Director::getOpenGLView() const {
    return impl_->view.get();
}

void Director::setOpenGLView(const RefPtr<GLView>& view) {
    if (view == impl_->view) {
        return;
    }
    impl_->dropTargets();
    impl_->renderer.forgetFrame();
    impl_->view = view;
}

Size Director::getVisibleSize() const {
    return impl_->view ? impl_->view->getVisibleSize() : Size{960.0f, 540.0f};
}

Vec2 Director::getVisibleOrigin() const {
    return impl_->view ? impl_->view->getVisibleOrigin() : Vec2{};
}

Vec2 Director::windowToWorld(Vec2 pixel) const {
    if (!impl_->view) {
        return pixel;
    }
    const SceneFit fit = fitScene(*impl_->view, impl_->running.get());
    // Window y grows downwards, scene y upwards from the bottom edge of the fit: with a scale of
    // 2, a top of 60 and a height of 1080, pixel y 1140 is 0 and 60 is 540.
    return {(pixel.x - fit.left) / fit.scale, (fit.top + fit.height - pixel.y) / fit.scale};
}

Rect Director::getSceneViewport() const {
    if (!impl_->view) {
        return {};
    }
    const SceneFit fit = fitScene(*impl_->view, impl_->running.get());
    return {fit.left, fit.top, fit.width, fit.height};
}

void Director::runWithScene(const RefPtr<Scene>& scene) {
    if (!scene) {
        logError("runWithScene: null scene ignored");
        return;
    }
    if (impl_->running) {
        logError("runWithScene: a scene already runs; use replaceScene");
        return;
    }
    if (auto tr = refCast<TransitionScene>(scene)) {
        impl_->running = tr->getInScene();
    } else {
        impl_->running = scene;
    }
    if (impl_->running) {
        enterScene(*impl_->running);
    }
}

void Director::setSceneEnterObserver(SceneEnterObserver observer) {
    impl_->enterObserver = std::move(observer);
}

void Director::setRelayout(Relayout relayout) {
    impl_->relayout = std::move(relayout);
}

void Director::relayoutIfStale(Ticks dt) {
    Impl& d = *impl_;
    if (!d.relayout || !d.view || !d.running || d.transition || d.pending) {
        return;
    }
    const Size visible = d.view->getVisibleSize();
    const Size built = d.running->getLayoutSize();
    if (built == visible || built.width <= 0.0f || d.relaidFor == visible) {
        d.staleFor = 0;
        return;
    }
    constexpr Ticks kSettled = kTicksPerSecond / 4;
    if (d.staleSize != visible) {
        d.staleSize = visible;
        d.staleFor = 0;
    }
    d.staleFor += dt;
    if (d.staleFor < kSettled) {
        return;
    }
    d.staleFor = 0;
    d.relaidFor = visible;
    if (RefPtr<Scene> next = d.relayout(*d.running)) {
        trace("scene relaid out for %.0fx%.0f", static_cast<double>(visible.width),
              static_cast<double>(visible.height));
        replaceScene(next);
    }
}

void Director::enterScene(Scene& scene) {
    if (impl_->enterObserver) {
        impl_->enterObserver(scene);
    }
    scene.onEnter();
}

void Director::replaceScene(const RefPtr<Scene>& scene) {
    if (!scene) {
        logError("replaceScene: null scene ignored");
        return;
    }
    impl_->pending = scene;
}

Scene* Director::getRunningScene() const {
    return impl_->running.get();
}

bool Director::isInTransition() const {
    return static_cast<bool>(impl_->transition);
}

EventDispatcher& Director::getEventDispatcher() {
    return impl_->dispatcher;
}

Renderer& Director::getRenderer() {
    return impl_->renderer;
}

void Director::tick(Ticks dt) {
    TextureCache::instance().processAsyncLoads();
    if (animating_) {
        ++totalFrames_;
        auto& copy = impl_->tickCopy;
        for (Node* node : tickingNodes()) {
            copy.emplace_back(node);
        }
        for (const auto& node : copy) {
            node->tickScheduled(dt);
        }
        copy.clear();
        if (impl_->transition) {
            impl_->transitionElapsed += dt;
            if (impl_->transitionElapsed >= toTicks(impl_->transition->getDuration())) {
                finishTransition();
            }
        }
        relayoutIfStale(dt);
    }
    applyPendingScene();
}

void Director::finishTransition() {
    if (!impl_->transition) {
        return;
    }
    // The state is switched before the old scene exits, so code run by its onExit sees the new
    // scene as running and no transition.
    RefPtr<Scene> old = std::move(impl_->outgoing);
    impl_->running = impl_->transition->getInScene();
    impl_->transition = nullptr;
    retireScene(old.get());
}

void Director::applyPendingScene() {
    if (!impl_->pending) {
        return;
    }
    RefPtr<Scene> next = std::move(impl_->pending);
    frameLogCount_ = 0;
    // A new change finishes a running transition at once.
    finishTransition();
    impl_->dispatcher.dropTouch();
    if (auto tr = refCast<TransitionScene>(next)) {
        trace("scene replaced transition=%s duration=%.2f%s", tr->getKindName(),
              static_cast<double>(tr->getDuration()), tr->getTraceDetail().c_str());
        RefPtr<Scene> in = tr->getInScene();
        if (!in) {
            logError("replaceScene: transition without a scene ignored");
            return;
        }
        if (!impl_->running) {
            impl_->running = in;
            enterScene(*in);
            return;
        }
        impl_->outgoing = impl_->running;
        impl_->transition = tr;
        impl_->transitionElapsed = 0;
        impl_->readOf = nullptr;
        enterScene(*in);
        if (tr->getDuration() <= 0.0f) {
            finishTransition();
        }
        return;
    }
    trace("scene replaced transition=none");
    RefPtr<Scene> old = std::move(impl_->running);
    impl_->running = next;
    retireScene(old.get());
    enterScene(*next);
}

void Director::visitOverlay(Renderer& renderer, const Scene* scene) {
    // Over the running scene only: a transition's two pictures go without it.
    if (impl_->overlay && scene == impl_->running.get() && !impl_->transition) {
        impl_->overlay->visit(renderer, Transform::identity(), 255);
    }
}

void Director::setOverlay(const RefPtr<Node>& node) {
    if (impl_->overlay == node) {
        return;
    }
    impl_->overlay = node;
    invalidateFrame(); // shown (or taken away) at once, even on a frozen frame
}

void Director::renderScene(Scene* scene, SDL_Texture* target) {
    GLView& view = *impl_->view;
    SDL_Renderer* sdl = view.getRenderer();
    SDL_SetRenderTarget(sdl, target);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    if (scene != nullptr) {
        const SceneFit fit = fitScene(view, scene);
        // Whatever reaches past the scene's own area stays off the bars.
        const SDL_Rect clip{static_cast<int>(fit.left), static_cast<int>(fit.top),
                            static_cast<int>(fit.width), static_cast<int>(fit.height)};
        SDL_RenderSetClipRect(sdl, &clip);
        impl_->renderer.begin(sdl, fit.scale, fit.left, fit.top + fit.height);
        scene->visit(impl_->renderer, Transform::identity(), 255);
        visitOverlay(impl_->renderer, scene);
        impl_->renderer.flush();
        SDL_RenderSetClipRect(sdl, nullptr);
    }
}

bool Director::renderFrame() {
    if (!impl_->view || impl_->view->getRenderer() == nullptr) {
        return false;
    }
    impl_->changed.clear();
    impl_->frameChanged = true;
    const Size frame = impl_->view->getFrameSize();
    redrawnPixels_ = static_cast<long long>(frame.width) * static_cast<long long>(frame.height);
    if (!impl_->transition) {
        if (drawOnlyChanges_) {
            renderChanges();
            calmFrames_ = impl_->renderer.isCalm() ? calmFrames_ + 1 : 0;
        } else {
            renderScene(impl_->running.get(), nullptr);
            calmFrames_ = 0;
        }
        return true;
    }
    calmFrames_ = 0;
    // Both scenes are drawn whole into their own textures: the screen compares with nothing.
    impl_->renderer.forgetFrame();
    SDL_Renderer* sdl = impl_->view->getRenderer();
    const int w = static_cast<int>(frame.width);
    const int h = static_cast<int>(frame.height);
    if (!impl_->makeTargets(sdl, w, h)) {
        logError("transition: cannot make frame textures: %s", SDL_GetError());
        impl_->dropTargets();
        renderScene(impl_->running.get(), nullptr);
        return true;
    }
    renderTransition(w, h);
    return true;
}

// Both scenes into their own textures, each only where it changed when drawing only changes,
// then the change drawn from them over the whole frame.
void Director::renderTransition(int w, int h) {
    using Picture = TransitionScene::Picture;
    const Picture read = impl_->transition->getPictureRead();
    const auto keep = [&](Picture which, Drawn drawn, std::span<const SDL_Rect> damage) {
        if (which == read) {
            keepPicture(which == Picture::Outgoing ? impl_->outTex : impl_->inTex, drawn, damage);
        }
    };
    Scene* in = impl_->transition->getInScene().get();
    if (drawOnlyChanges_) {
        if (impl_->transitionTargetsFresh) {
            impl_->outRenderer.forgetFrame();
            impl_->inRenderer.forgetFrame();
            impl_->transitionTargetsFresh = false;
        }
        // The damage is the renderer's once it has drawn.
        const Drawn out = renderTracked(impl_->outRenderer, impl_->outgoing.get(), impl_->outTex);
        keep(Picture::Outgoing, out, impl_->outRenderer.getDamage());
        const Drawn drawnIn = renderTracked(impl_->inRenderer, in, impl_->inTex);
        keep(Picture::Incoming, drawnIn, impl_->inRenderer.getDamage());
    } else {
        renderScene(impl_->outgoing.get(), impl_->outTex);
        keep(Picture::Outgoing, Drawn::Whole, {});
        renderScene(in, impl_->inTex);
        keep(Picture::Incoming, Drawn::Whole, {});
    }
    SDL_Renderer* sdl = impl_->view->getRenderer();
    SDL_SetRenderTarget(sdl, nullptr);
    const Ticks duration = toTicks(impl_->transition->getDuration());
    const float p = duration > 0 ? std::min(1.0f, static_cast<float>(impl_->transitionElapsed) /
                                                      static_cast<float>(duration))
                                 : 1.0f;
    GLView& view = *impl_->view;
    SDL_Surface* frame = view.keepsItsPixels() ? view.getFrameSurface() : nullptr;
    const bool reads = read != Picture::None && frame != nullptr;
    impl_->transition->drawProgress(
        {sdl, impl_->outTex, impl_->inTex, w, h, frame, reads ? impl_->readCopy : nullptr}, p);
}

// The copy of the picture a transition reads takes what was just drawn into `texture`, the
// current target: the damaged rectangles, or all of it where it was drawn whole or the copy
// holds another picture (a new transition's, the other texture's).
void Director::keepPicture(SDL_Texture* texture, Drawn drawn, std::span<const SDL_Rect> damage) {
    SDL_Surface* copy = impl_->readCopy;
    if (copy == nullptr || (drawn == Drawn::Nothing && impl_->readOf == texture)) {
        return;
    }
    const auto take = [&](const SDL_Rect& r) {
        auto* at = static_cast<std::uint8_t*>(copy->pixels) +
                   static_cast<std::ptrdiff_t>(r.y) * copy->pitch +
                   static_cast<std::ptrdiff_t>(r.x) * copy->format->BytesPerPixel;
        SDL_RenderReadPixels(impl_->view->getRenderer(), &r, copy->format->format, at, copy->pitch);
    };
    if (drawn == Drawn::Whole || impl_->readOf != texture) {
        take({0, 0, copy->w, copy->h});
        impl_->readOf = texture;
        return;
    }
    for (const SDL_Rect& r : damage) {
        take(r);
    }
}

// The running scene compared with the frame drawn before: nothing is drawn when nothing
// changed; a view that keeps its pixels redraws only the damaged rectangles, any other
// view the whole frame.
void Director::renderChanges() {
    if (impl_->drawnEpoch != detail::rendererEpoch()) {
        impl_->renderer.forgetFrame();
        impl_->drawnEpoch = detail::rendererEpoch();
    }
    const Drawn drawn = renderTracked(impl_->renderer, impl_->running.get(), nullptr);
    if (drawn == Drawn::Nothing) {
        impl_->frameChanged = false;
        redrawnPixels_ = 0;
        return;
    }
    if (drawn == Drawn::Whole) {
        return; // an empty list shows the whole frame
    }
    const auto damage = impl_->renderer.getDamage();
    impl_->changed.assign(damage.begin(), damage.end());
    redrawnPixels_ = 0;
    for (const SDL_Rect& r : damage) {
        redrawnPixels_ += static_cast<long long>(r.w) * r.h;
    }
}

// Draws `scene` into `target` (null: the view) with `renderer`, which compares it with what
// it drew there last: nothing, the whole frame, or (where the target keeps its pixels) the
// damaged rectangles only.
Director::Drawn Director::renderTracked(FrameRenderer& renderer, Scene* scene,
                                        SDL_Texture* target) {
    GLView& view = *impl_->view;
    SDL_Renderer* sdl = view.getRenderer();
    const SceneFit fit = fitScene(view, scene);
    const SDL_Rect area{static_cast<int>(fit.left), static_cast<int>(fit.top),
                        static_cast<int>(fit.width), static_cast<int>(fit.height)};
    // Render-target textures are software surfaces where the view is drawn in software.
    const bool keeps = view.keepsItsPixels();
    SDL_SetRenderTarget(sdl, target);
    renderer.begin(sdl, fit.scale, fit.left, fit.top + fit.height);
    if (scene != nullptr) {
        scene->visit(renderer, Transform::identity(), 255);
        visitOverlay(renderer, scene);
    }
    // Drawn straight into, the view's own pixels take turned pictures from their copies.
    renderer.compare(area, keeps, target == nullptr ? view.getFrameSurface() : nullptr);
    const auto damage = renderer.getDamage();
    if (damage.empty()) {
        return Drawn::Nothing;
    }
    const bool whole = damage.size() == 1 && damage[0].x == area.x && damage[0].y == area.y &&
                       damage[0].w == area.w && damage[0].h == area.h;
    if (whole || !keeps) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderSetClipRect(sdl, &area);
        renderer.drawAll();
        SDL_RenderSetClipRect(sdl, nullptr);
        return Drawn::Whole;
    }
    renderer.drawDamage();
    return Drawn::Part;
}

void Director::drawFrame() {
    impl_->frameChanged = false;
    // Stopped, nothing moves and nothing is drawn, except the frozen frame for a window that
    // lost its pixels (uncovered while the game is paused).
    if (!animating_ && !impl_->pixelsLost) {
        return;
    }
    impl_->pixelsLost = false;
    if (!impl_->targetsAhead && presentedFrames_ > 0 && !impl_->transition && impl_->view &&
        impl_->view->getRenderer() != nullptr) {
        // The transition textures are made in a frame after the first shown, not in the one a
        // transition starts in, which also builds the next screen.
        impl_->targetsAhead = true;
        const Size frame = impl_->view->getFrameSize();
        if (!impl_->makeTargets(impl_->view->getRenderer(), static_cast<int>(frame.width),
                                static_cast<int>(frame.height))) {
            impl_->dropTargets(); // the transition tries again, and logs it
        }
    }
    if (renderFrame()) {
        TextureCache::instance().startLoadingAhead();
        showFrame();
    }
}

// What the last render drew goes to the window: the damaged rectangles, or all of it.
void Director::showFrame() {
    if (!impl_->frameChanged || impl_->view->isOffscreen()) {
        return;
    }
    if (impl_->changed.empty()) {
        const Size frame = impl_->view->getFrameSize();
        impl_->changed.push_back(
            {0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height)});
    }
    impl_->view->present(impl_->changed);
    ++presentedFrames_;
}

bool Director::getLastFrameChanges(std::span<const SDL_Rect>& changed) const {
    changed = impl_->changed;
    return impl_->frameChanged;
}

void Director::invalidateFrame() {
    impl_->renderer.forgetFrame();
    impl_->pixelsLost = true;
}

bool Director::saveScreenshot(const std::string& path) {
    if (impl_->view && !impl_->view->keepsItsPixels()) {
        invalidateFrame(); // read back, the frame must be all there
    }
    if (!renderFrame()) {
        logError("screenshot %s: no view", path.c_str());
        return false;
    }
    SDL_Renderer* sdl = impl_->view->getRenderer();
    const Size frame = impl_->view->getFrameSize();
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(frame.width),
                                       static_cast<int>(frame.height), 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot != nullptr &&
              SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) {
        logError("screenshot %s: %s", path.c_str(), SDL_GetError());
    }
    SDL_FreeSurface(shot);
    // The next frame compares with this one, so what changed in it must reach the window now.
    showFrame();
    return ok;
}

void Director::reset() {
    impl_->pending = nullptr;
    impl_->dispatcher.dropTouch();
    if (impl_->transition) {
        RefPtr<Scene> in = impl_->transition->getInScene();
        impl_->transition = nullptr;
        if (in && in->isRunning()) {
            in->onExit();
            in->cleanup();
        }
    }
    for (RefPtr<Scene>* s : {&impl_->outgoing, &impl_->running}) {
        RefPtr<Scene> scene = std::move(*s);
        if (scene && scene->isRunning()) {
            scene->onExit();
            scene->cleanup();
        }
    }
    impl_->dispatcher.removeAllEventListeners();
    impl_->overlay = nullptr;
    impl_->dropTargets();
    impl_->targetsAhead = false;
    impl_->view = nullptr;
    impl_->enterObserver = nullptr;
    impl_->relayout = nullptr;
    impl_->staleSize = {};
    impl_->staleFor = 0;
    impl_->relaidFor = {};
    animating_ = true;
    endRequested_ = false;
    drawOnlyChanges_ = false;
    impl_->renderer.forgetFrame();
    totalFrames_ = 0;
    frameLogCount_ = 0;
    calmFrames_ = 0;
    presentedFrames_ = 0;
    animationInterval_ = 1.0 / 60.0;
}

// --- Scene, Layer ---

RefPtr<Scene> Scene::create() {
    return eng::create<Scene>();
}

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    const Director& director = Director::instance();
    setContentSize(director.getVisibleSize());
    // Without a view the visible size is only the default of 960x540, so it is not recorded as the
    // size the scene was built for.
    if (director.getOpenGLView() != nullptr) {
        layoutSize_ = director.getVisibleSize();
    }
    return true;
}

} // namespace eng
