#include "app/AppDelegate.hpp"

#include "eng/Director.hpp"
#include "eng/GLView.hpp"
#include "eng/Log.hpp"

#include <utility>

namespace {

// Stands in for the home screen until it exists.
eng::RefPtr<eng::Scene> plainScene() {
    eng::log("AppDelegate: no home screen yet, launching a plain scene");
    return eng::Scene::create();
}

} // namespace

AppDelegate::AppDelegate() : firstScene_(plainScene) {}

AppDelegate::AppDelegate(SceneFactory firstScene) : firstScene_(std::move(firstScene)) {}

void AppDelegate::initContextAttributes() {
    eng::GLView::setContextAttributes({8, 8, 8, 8, 24, 8});
}

bool AppDelegate::launch() {
    eng::Director& director = eng::Director::instance();
    if (director.getOpenGLView() == nullptr) {
        director.setOpenGLView(eng::GLView::create("My Game"));
    }
    eng::GLView* view = director.getOpenGLView();
    if (view == nullptr) {
        eng::log("AppDelegate: no view could be created");
        return false;
    }
    view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    auto scene = firstScene_();
    if (!scene) {
        eng::log("AppDelegate: the first scene could not be built");
        return false;
    }
    director.runWithScene(scene);
    return true;
}

// In the background no frame is drawn, so no timer, action or battle clock moves.
void AppDelegate::enterBackground() {
    eng::Director::instance().stopAnimation();
}

void AppDelegate::enterForeground() {
    eng::Director::instance().startAnimation();
}
