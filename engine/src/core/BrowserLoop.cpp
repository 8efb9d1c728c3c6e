// The frame loop of the browser build. A page cannot block: each animation frame runs one
// frame of the game (or a few of a script's virtual clock) and returns to the browser.
#include "core/BrowserLoop.hpp"

#include "core/WindowInput.hpp"
#include "eng/Application.hpp"
#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/HeadlessDriver.hpp"
#include "eng/Platform.hpp"
#include "eng/Ticks.hpp"

#include <SDL.h>
#include <algorithm>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>

namespace eng::detail {
namespace {

// A script's virtual frames per animation frame: a script runs some eight times faster than
// real time, yet the page still answers HTTP requests between its frames.
constexpr long kScriptFramesPerAnimationFrame = 8;

struct Loop {
    Application* app = nullptr;
    // A click elsewhere on the screen is no reason to pause a page: only a hidden tab is.
    HeadlessDriver driver;
    bool headless = false;
    double startMs = 0.0;
    Ticks last = 0;
    Ticks banked = 0; // real time not yet spent on frames

    explicit Loop(Application& a) : app(&a), driver(&a, /*focusPause=*/false) {}
};

// The loop outlives main(), which returns to the browser once the loop is set up.
std::unique_ptr<Loop> g_loop;

// The page keeps the writable folder in IndexedDB; it copies what changed after each frame.
void persistWritableFolder() {
    EM_ASM({
        if (Module.lumbrixPersist) {
            Module.lumbrixPersist();
        }
    });
}

void finish(int code) {
    emscripten_cancel_main_loop();
    stopApplication();
    persistWritableFolder();
    EM_ASM(
        {
            if (Module.lumbrixEnded) {
                Module.lumbrixEnded($0);
            }
        },
        code);
}

void scriptFrame(Loop& loop) {
    const auto state = loop.driver.runScriptFrames(kScriptFramesPerAnimationFrame);
    persistWritableFolder();
    if (state != HeadlessDriver::ScriptState::Running || Director::instance().isEndRequested()) {
        finish(state == HeadlessDriver::ScriptState::Failed ? 1 : 0);
    }
}

void dispatch(const SDL_Event& e) {
    EventDispatcher& input = Director::instance().getEventDispatcher();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: // also a touch: SDL reports the first finger as the mouse
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        dispatchPointer(e);
        break;
    case SDL_KEYDOWN:
        if (const int key = keyCodeOf(e.key.keysym.sym); e.key.repeat == 0 && key >= 0) {
            input.keyPressed(key);
        }
        break;
    case SDL_KEYUP:
        if (const int key = keyCodeOf(e.key.keysym.sym); key >= 0) {
            input.keyReleased(key);
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            resizeView(e);
        }
        break;
    default:
        break;
    }
}

void windowFrame(Loop& loop) {
    Director& director = Director::instance();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        dispatch(e);
    }
    // Whole frames of the frame interval, as on the desktop, so timers see exact times; a
    // long stall (a tab that was hidden) counts as a quarter second at most.
    const Ticks real = toTicks((emscripten_get_now() - loop.startMs) / 1000.0);
    loop.banked = std::min(loop.banked + real - loop.last, toTicks(0.25));
    loop.last = real;
    const Ticks frame = std::max<Ticks>(1, toTicks(director.getAnimationInterval()));
    updatePlatform();
    // A frame that comes a little early still counts: the display's pace jitters.
    while (loop.banked >= frame - frame / 8) {
        director.tick(frame);
        loop.banked -= frame;
    }
    director.drawFrame();
    persistWritableFolder();
    if (director.isEndRequested()) {
        finish(0);
    }
}

// A hidden tab is the app in the background: the director stops, the music pauses.
EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    Loop& loop = *static_cast<Loop*>(user);
    if (event->hidden != 0) {
        loop.driver.background();
    } else {
        loop.driver.foreground();
    }
    return EM_FALSE;
}

void frame(void* user) {
    Loop& loop = *static_cast<Loop*>(user);
    if (loop.headless) {
        scriptFrame(loop);
    } else {
        windowFrame(loop);
    }
}

} // namespace

void startBrowserLoop(Application& app, const RunOptions& options) {
    g_loop = std::make_unique<Loop>(app);
    Loop& loop = *g_loop;
    loop.headless = options.headless;
    loop.startMs = emscripten_get_now();
    if (loop.headless && !loop.driver.loadScript(options.script)) {
        finish(1);
        return;
    }
    if (!loop.headless) {
        emscripten_set_visibilitychange_callback(&loop, EM_FALSE, onVisibilityChange);
    }
    // 0: at the browser's animation frame rate, which is what the 1/60 s interval asks for
    // on a 60 Hz screen; false: return to main() now.
    emscripten_set_main_loop_arg(frame, &loop, 0, false);
}

} // namespace eng::detail
