#include "eng/core/AppLifecycle.hpp"

#include "eng/core/Application.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"

namespace eng {

void AppLifecycle::setMinimised(bool minimised) {
    minimised_ = minimised;
    update();
}

void AppLifecycle::setFocused(bool focused) {
    focused_ = focused;
    update();
}

void AppLifecycle::update() {
    const bool background = minimised_ || (focusPause_ && !focused_);
    if (background == background_) {
        return;
    }
    background_ = background;
    if (background) {
        // A phone cancels the touch of an app that leaves; a mouse released after the window
        // lost its focus must not send a flock either.
        Director::instance().getEventDispatcher().cancelTouch();
    }
    if (app_ != nullptr) {
        background ? app_->enterBackground() : app_->enterForeground();
    } else {
        background ? Director::instance().stopAnimation() : Director::instance().startAnimation();
    }
}

} // namespace eng
