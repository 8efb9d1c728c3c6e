/*
 * Brings the game up and handles its moves to and from the background. launch() works in a fixed
 * order: view, resolution, battle recorder, first scene, preloading; it returns false if the view
 * or the scene cannot be made.
 */
#include "app/AppDelegate.hpp"

#include "app/ScreenPreload.hpp"
#include "battle/BattleRecorder.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/platform/FileUtils.hpp"
#include "screens/HomeLayer.hpp"

#include <utility>

// The scene is built when launch() calls the factory, not here, where there may be no view yet.
AppDelegate::AppDelegate() : firstScene_([] { return HomeLayer::createScene(1); }) {}

AppDelegate::AppDelegate(SceneFactory firstScene) : firstScene_(std::move(firstScene)) {}

void AppDelegate::logStartHook() {
    eng::log("main: native library initialised, starting the application");
}

void AppDelegate::initContextAttributes() {
    eng::GLView::setContextAttributes({8, 8, 8, 8, 24, 8});
}

void AppDelegate::setUpView(eng::GLView& view) {
    view.setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    // At the fixed height of 540 these ratios are widths of 720 (540 * 4 / 3) and 1280.
    view.setAspectRange(4.0f / 3.0f, 1280.0f / 540.0f);
}

bool AppDelegate::launch() {
    eng::Director& director = eng::Director::instance();
    // A view set beforehand is kept; one is created only when there is none.
    if (director.getOpenGLView() == nullptr) {
        director.setOpenGLView(eng::GLView::create("My Game"));
    }
    eng::GLView* view = director.getOpenGLView();
    if (view == nullptr) {
        eng::log("AppDelegate: no view could be created");
        return false;
    }
    setUpView(*view);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    // Set both ways, since the recorder is a shared instance, and before the first scene is built.
    if (recordBattles_) {
        BattleRecorder::instance().enable(eng::FileUtils::instance().writablePath());
    } else {
        BattleRecorder::instance().disable();
    }
    auto scene = firstScene_();
    if (!scene) {
        eng::log("AppDelegate: the first scene could not be built");
        return false;
    }
    director.runWithScene(scene);
    // Reached only once the first scene is handed over, so a failed launch preloads nothing.
    preloadScreenPictures();
    preloadEffects();
    return true;
}

// In the background no frame is drawn, so no timer, action or battle clock moves.
void AppDelegate::enterBackground() {
    eng::Director::instance().stopAnimation();
    BattleRecorder::instance().notePause(true);
}

void AppDelegate::enterForeground() {
    eng::Director::instance().startAnimation();
    BattleRecorder::instance().notePause(false);
}
