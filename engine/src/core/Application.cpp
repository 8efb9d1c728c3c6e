#include "eng/Application.hpp"

#include "core/BrowserLoop.hpp"
#include "core/WindowInput.hpp"
#include "core/WindowPlaceFile.hpp"
#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/FileUtils.hpp"
#include "eng/FramePacer.hpp"
#include "eng/GLView.hpp"
#include "eng/HeadlessDriver.hpp"
#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/SpriteFrameCache.hpp"
#include "eng/TextureCache.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
namespace {

// True when SDL found a real display (not its stand-in drivers, unless named on purpose).
bool openDisplay() {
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

// F11 and Alt+Enter: the desktop's fullscreen keys; the game never sees them.
bool togglesFullscreen(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 ||
           ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0);
}

// The window opens where it was when the game last closed, unless that place is on no
// display any more; --size and --fullscreen override what was remembered.
void prepareWindow(const RunOptions& options, const std::string& placeFile) {
    const std::optional<WindowPlace> place = detail::loadWindowPlace(placeFile);
    WindowLook look;
    look.title = options.windowTitle;
    look.icon = options.windowIcon;
    // Asking for a size asks for a window of that size.
    look.fullscreen = options.fullscreen || (place && place->fullscreen && !options.sizeGiven);
    look.maximised = place && place->maximised && !options.sizeGiven;
    int width = options.width;
    int height = options.height;
    if (place) {
        if (!options.sizeGiven) {
            width = place->width;
            height = place->height;
        }
        const SDL_Rect wanted{place->x, place->y, width, height};
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            SDL_Rect shared;
            // Enough of it on a display to grab and move it.
            if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 &&
                SDL_IntersectRect(&wanted, &bounds, &shared) == SDL_TRUE && shared.w >= 64 &&
                shared.h >= 64) {
                look.x = place->x;
                look.y = place->y;
                break;
            }
        }
    }
    GLView::setDefaultMode(false, width, height);
    GLView::setDefaultWindow(std::move(look));
}

// The script in real time: waits pass on the wall clock, other commands run at once.
class RealTimeScript {
public:
    bool load(const std::string& path) {
        path_ = path;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            logError("script %s: cannot be read", path.c_str());
            return false;
        }
        for (std::string line; std::getline(in, line);) {
            lines_.push_back(line);
        }
        return true;
    }
    // False when done (or failed: see failed()).
    bool advance(HeadlessDriver& driver, Ticks dt) {
        waiting_ -= dt;
        while (waiting_ <= 0 && next_ < lines_.size()) {
            const std::string& line = lines_[next_++];
            // Read as the headless driver reads it; only its waits pass on the wall clock.
            std::string error;
            long frames = 0;
            if (!driver.runLine(line, error, frames)) {
                logError("script %s:%zu: %s", path_.c_str(), next_, error.c_str());
                failed_ = true;
                return false;
            }
            waiting_ = frames * (kTicksPerSecond / 60);
        }
        return waiting_ > 0 || next_ < lines_.size();
    }
    [[nodiscard]] bool failed() const { return failed_; }

private:
    std::string path_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    Ticks waiting_ = 0;
    bool failed_ = false;
};

// One line per pass of the window loop, for the frame benchmark: wall clock and the process's
// CPU time in nanoseconds, whether a frame was shown, and 1 when a transition ran through the
// pass, 2 when one started in it (that pass also built the next screen).
class FrameLog {
public:
    explicit FrameLog(const std::string& path) {
        if (!path.empty() && (file_ = std::fopen(path.c_str(), "w")) == nullptr) {
            log("frame log %s: cannot be written", path.c_str());
        }
    }
    ~FrameLog() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void add(bool presented, int transition) {
        if (file_ == nullptr) {
            return;
        }
        timespec wall{};
        timespec cpu{};
        clock_gettime(CLOCK_MONOTONIC, &wall);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(file_, "%lld %lld %d %d\n", nanos(wall), nanos(cpu), presented ? 1 : 0,
                     transition);
    }

private:
    static long long nanos(const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    std::FILE* file_ = nullptr;
};

int runWindow(Application& app, const RunOptions& options) {
    Director& director = Director::instance();
    // Window events reach the app through the driver, as a script's would.
    HeadlessDriver driver(&app, options.focusPause);
    RealTimeScript script;
    const bool scripted = !options.script.empty();
    if (scripted && !script.load(options.script)) {
        return 1;
    }
    FrameLog frameLog(options.frameLog);
    director.setDrawOnlyChanges(true);
    bool hidden = false; // minimised or unmapped
    const double seconds = static_cast<double>(SDL_GetPerformanceFrequency());
    FramePacer pacer(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency());
    while (!director.isEndRequested()) {
        // In the background (minimised, hidden, or unfocused with the focus pause) nothing
        // moves and nothing is drawn: sleep until an event comes. A script keeps its clock.
        if (!director.isAnimating() && !scripted) {
            SDL_WaitEvent(nullptr);
            pacer.skipTo(SDL_GetPerformanceCounter()); // the time away is not played
        }
        GLView* view = director.getOpenGLView();
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            EventDispatcher& input = director.getEventDispatcher();
            switch (e.type) {
            case SDL_QUIT:
                director.end();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONUP:
                detail::dispatchPointer(e);
                break;
            case SDL_KEYDOWN:
                if (togglesFullscreen(e.key.keysym)) {
                    if (e.key.repeat == 0 && view != nullptr) {
                        view->setFullscreen(!view->isFullscreen());
                    }
                } else if (const int key = detail::keyCodeOf(e.key.keysym.sym);
                           e.key.repeat == 0 && key >= 0) {
                    input.keyPressed(key);
                }
                break;
            case SDL_KEYUP:
                if (const int key = detail::keyCodeOf(e.key.keysym.sym);
                    key >= 0 && !togglesFullscreen(e.key.keysym)) {
                    input.keyReleased(key);
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    detail::resizeView(e);
                } else if (e.window.event == SDL_WINDOWEVENT_MOVED && view != nullptr) {
                    view->onWindowMoved();
                } else if ((e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                            e.window.event == SDL_WINDOWEVENT_HIDDEN) &&
                           !hidden) {
                    hidden = true;
                    driver.background();
                } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                            e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                           hidden) {
                    hidden = false;
                    driver.foreground();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    driver.unfocus();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    driver.focus();
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    director.invalidateFrame(); // the window shows nothing of ours there now
                }
                break;
            default:
                break;
            }
        }
        const bool runningTransition = director.isInTransition();
        const Uint64 now = SDL_GetPerformanceCounter();
        // Whole frames of the frame interval, as in a headless run.
        const Ticks frame =
            std::max(toTicks(director.getAnimationInterval()), FramePacer::kShortestFrame);
        updatePlatform();
        const int due = pacer.framesDue(now, frame);
        for (int i = 0; i < due; ++i) {
            director.tick(frame);
        }
        if (scripted && !script.advance(driver, frame * due)) {
            if (script.failed()) {
                return 1;
            }
            director.end();
        }
        const unsigned long long shown = director.getPresentedFrames();
        const int transition = !director.isInTransition() ? 0 : runningTransition ? 1 : 2;
        director.drawFrame();
        frameLog.add(director.getPresentedFrames() != shown, transition);
        if (view != nullptr && director.getPresentedFrames() > 0) {
            view->checkRendererProbe();
        }
        const double interval = director.getAnimationInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / seconds;
        if (spent < interval) {
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
        }
    }
    return 0;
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
    Director::instance().reset();
    shutdownPlatform();
    // The pictures belonged to the renderer that is gone; the loader thread goes with them.
    TextureCache::instance().shutdown();
    SpriteFrameCache::instance().removeAll();
    SDL_Quit();
}

int runApplication(Application& app, const RunOptions& options) {
    if (!openRunLog(options)) {
        return 1;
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
    int code = 0;
    if (options.headless) {
        HeadlessDriver driver(&app, options.focusPause);
        code = options.script.empty() ? 0 : driver.runScript(options.script);
    } else {
        code = runWindow(app, options);
        const GLView* view = Director::instance().getOpenGLView();
        if (view != nullptr && !view->isOffscreen()) {
            detail::saveWindowPlace(FileUtils::instance().writablePath() + detail::kWindowPlaceFile,
                                    view->getWindowPlace());
        }
    }
    stopApplication();
    return code;
}

} // namespace eng
