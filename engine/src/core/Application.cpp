#include "eng/core/Application.hpp"

#include "core/BrowserLoop.hpp"
#include "core/WindowPlaceFile.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/FrameLoop.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/core/SpriteFrameCache.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Platform.hpp"
#include "platform/SecondStart.hpp"

#include <SDL.h>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace eng {
namespace {

// True when SDL found a real display (not its stand-in drivers, unless named on purpose).
bool openDisplay() {
    // With the variable unset, a dummy or offscreen driver picked by SDL counts as no display; if
    // the variable names that same driver, it is accepted.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const bool standIn = driver == "offscreen" || driver == "dummy";
    if (standIn && (named == nullptr || driver != named)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// The largest area a window may take on display `display`: its usable bounds (no panels), no
// larger than its largest mode. False when SDL cannot tell.
bool roomOn(int display, SDL_Rect& room) {
    if (SDL_GetDisplayUsableBounds(display, &room) != 0) {
        return false;
    }
    SDL_DisplayMode largest{};
    for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0) {
            largest.w = std::max(largest.w, mode.w);
            largest.h = std::max(largest.h, mode.h);
        }
    }
    if (largest.w > 0 && largest.h > 0) {
        room.w = std::min(room.w, largest.w);
        room.h = std::min(room.h, largest.h);
    }
    return room.w > 0 && room.h > 0;
}

// The window opens where it was when the game last closed, unless that place is on no
// display any more; --size and --fullscreen override what was remembered. A remembered size
// (the file is anyone's to edit) is fitted to the display it opens on, and so is the place.
void prepareWindow(const RunOptions& options, const std::string& placeFile) {
    const std::optional<WindowPlace> place = detail::loadWindowPlace(placeFile);
    WindowLook look;
    look.title = options.windowTitle;
    look.icon = options.windowIcon;
    look.minWidth = options.windowMinWidth;
    look.minHeight = options.windowMinHeight;
    // Asking for a size asks for a window of that size.
    look.fullscreen = options.fullscreen || (place && place->fullscreen && !options.sizeGiven);
    look.maximised = place && place->maximised && !options.sizeGiven;
    int width = options.width;
    int height = options.height;
    if (place) {
        int display = 0; // where a window opens when its place is on no display
        bool onDisplay = false;
        for (int i = 0; i < SDL_GetNumVideoDisplays() && !onDisplay; ++i) {
            SDL_Rect bounds;
            SDL_Rect shared;
            const SDL_Rect wanted{place->x, place->y, place->width, place->height};
            // Enough of it on a display to grab and move it.
            onDisplay = SDL_GetDisplayUsableBounds(i, &bounds) == 0 &&
                        SDL_IntersectRect(&wanted, &bounds, &shared) == SDL_TRUE &&
                        shared.w >= 64 && shared.h >= 64;
            display = onDisplay ? i : display;
        }
        SDL_Rect room{0, 0, 0, 0};
        const bool known = roomOn(display, room);
        if (!options.sizeGiven) {
            width = known ? std::min(place->width, room.w) : place->width;
            height = known ? std::min(place->height, room.h) : place->height;
            if (width != place->width || height != place->height) {
                log("window place %s: %dx%d does not fit the display; the window opens at %dx%d",
                    placeFile.c_str(), place->width, place->height, width, height);
            }
        }
        if (onDisplay) {
            look.x = known ? std::clamp(place->x, room.x, room.x + std::max(0, room.w - width))
                           : place->x;
            look.y = known ? std::clamp(place->y, room.y, room.y + std::max(0, room.h - height))
                           : place->y;
        }
    }
    GLView::setDefaultMode(false, width, height);
    GLView::setDefaultWindow(std::move(look));
}

// Between two passes of the window: the rest of the frame interval asleep. In the background
// (minimised, hidden, or unfocused with the focus pause) nothing moves and nothing is drawn:
// it sleeps until an event comes, and the time away is not played. A script keeps its clock.
void waitInWindow(FrameLoop& loop) {
    const Director& director = Director::instance();
    const double interval = loop.passInterval();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - loop.pacedAt()) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < interval) {
        const auto ms = static_cast<Uint32>((interval - spent) * 1000.0);
        if (loop.isCalm()) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); // input ends it early
        } else {
            SDL_Delay(ms);
        }
    }
    if (!director.isAnimating() && !loop.scripted()) {
        SDL_WaitEvent(nullptr);
        loop.skipTimeAway();
    }
}

// The desktop's window until it closes; it opens where it was when it closed.
int runWindow(Application& app, const RunOptions& options) {
    // Window events reach the app through the driver, as a script's would.
    HeadlessDriver driver(&app, options.focusPause);
    FrameLoop::Setup setup;
    setup.clock = FrameLoop::Clock::Wall;
    setup.input = options.feed != nullptr ? FrameLoop::Input::Watch : FrameLoop::Input::Desktop;
    setup.drawOnlyChanges = true;
    setup.script = options.script;
    setup.frameLog = options.frameLog;
    setup.feed = options.feed;
    setup.feedSpeed = options.feedSpeed;
    FrameLoop loop(driver, std::move(setup));
    // A second start on this data folder brings this window to the front.
    listenForSecondStarts(options);
    const int code = loop.run(waitInWindow);
    const GLView* view = Director::instance().getOpenGLView();
    if (view != nullptr && !view->isOffscreen()) {
        detail::saveWindowPlace(FileUtils::instance().writablePath() + detail::kWindowPlaceFile,
                                view->getWindowPlace());
    }
    return code;
}

// Without a script or a feed a headless run launches the game and ends.
int runHeadless(Application& app, const RunOptions& options) {
    HeadlessDriver driver(&app, options.focusPause);
    if (options.feed == nullptr) {
        return options.script.empty() ? 0 : driver.runScript(options.script);
    }
    FrameLoop::Setup setup;
    setup.clock = FrameLoop::Clock::Script;
    setup.feed = options.feed;
    FrameLoop loop(driver, std::move(setup));
    return loop.run([](FrameLoop&) {}, std::numeric_limits<long>::max());
}

} // namespace

bool startApplication(Application& app, const RunOptions& options) {
    if (!options.headless) {
        // The display first: without one the run ends at once, before the sound device is
        // opened and its driver fills the terminal.
        GLView::setRendererChoice(options.renderer);
        GLView::startRendererProbe();
        if (!openDisplay()) {
            logError("no display found: run with --headless (optionally with --script FILE)");
            stopApplication();
            return false;
        }
    }
    if (!claimDataFolder(options) || !initPlatform(options)) {
        SDL_Quit(); // the display, when one was opened
        return false;
    }
    if (options.headless) {
        // No display is used at all: the offscreen view renders in software. Should anything
        // bring up SDL's video, it gets the offscreen driver rather than a guess.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        GLView::setDefaultMode(true, options.width, options.height);
    } else {
        prepareWindow(options, FileUtils::instance().writablePath() + detail::kWindowPlaceFile);
    }
    Director& director = Director::instance();
    app.initContextAttributes();
    if (!app.launch()) {
        logError("the application failed to launch");
        stopApplication();
        return false;
    }
    if (director.getOpenGLView() == nullptr) {
        director.setOpenGLView(GLView::create("eng"));
    }
    if (director.getOpenGLView() == nullptr) {
        stopApplication();
        return false;
    }
    return true;
}

void stopApplication() {
    stopListeningForSecondStarts();
    Director::instance().reset();
    shutdownPlatform();
    // The pictures belonged to the renderer that is gone; the loader thread goes with them.
    TextureCache::instance().shutdown();
    SpriteFrameCache::instance().removeAll();
    SDL_Quit();
}

int runApplication(Application& app, const RunOptions& options) {
    if (!openRunLog(options)) {
        return secondStartWasShown() ? 0 : 1;
    }
    RunOptions platform = options;
    platform.logFile.clear(); // already open
    if (!startApplication(app, platform)) {
        return 1;
    }
    if (detail::kInBrowser) {
        // The page's frame loop runs on after this returns; it stops the application.
        detail::startBrowserLoop(app, options);
        return 0;
    }
    const int code = options.headless ? runHeadless(app, options) : runWindow(app, options);
    stopApplication();
    return code;
}

} // namespace eng
