/*
 * Plays the host's part when the window loses or regains the foreground, and supplies the host
 * that the Java bridge creates by default. Going to the background runs the base class first, then
 * turns the sound off and sets the overlay; coming back starts by clearing the overlay. The app
 * page waits in a function-local static until the host factory reads it.
 */
#include "app/DesktopApp.hpp"

#include "app/InGameHost.hpp"
#include "assets/AssetNames.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/Sprite.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "state/SoundManager.hpp"

#include <utility>

namespace {

// Over the middle of the frame, drawn by the director outside the scene.
eng::RefPtr<eng::Node> pausedSign() {
    auto sign = eng::Sprite::create(lumbrix::assets::kPausedSign);
    // When the sprite cannot be made, null goes on to setOverlay, just as when enterForeground
    // clears the sign.
    if (sign) {
        const auto& director = eng::Director::instance();
        const eng::Size size = director.getVisibleSize();
        const eng::Vec2 origin = director.getVisibleOrigin();
        sign->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
    }
    return sign;
}

std::string& inGameAppPage() {
    static std::string page;
    return page;
}

std::unique_ptr<eng::JavaHost> makeInGameHost() {
#ifdef __EMSCRIPTEN__
    auto shell = lumbrix::makePageShell();
#else
    auto shell = lumbrix::makeDesktopShell();
#endif
    return std::make_unique<lumbrix::InGameHost>(std::move(shell), inGameAppPage());
}

} // namespace

void DesktopApp::enterBackground() {
    AppDelegate::enterBackground();
    SoundManager::sharedSoundManager()->controlSound(0);
    eng::Director::instance().setOverlay(pausedSign());
}

void DesktopApp::enterForeground() {
    eng::Director::instance().setOverlay(nullptr);
    AppDelegate::enterForeground();
    SoundManager::sharedSoundManager()->controlSound(1);
}

namespace lumbrix {

void useInGameHost(std::string appPage) {
    // Stored before the factory is registered, because makeInGameHost takes no arguments and reads
    // the page when it is called.
    inGameAppPage() = std::move(appPage);
    eng::JavaBridge::setDefaultHostFactory(&makeInGameHost);
}

} // namespace lumbrix
