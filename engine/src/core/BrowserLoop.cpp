// The browser page's side of the frame loop. A page cannot block: each animation frame runs
// one pass of the loop (a frame of the game, or a few of a script's virtual clock) and
// returns to the browser, which is the page's way of waiting.
#include "core/BrowserLoop.hpp"

#include "eng/core/Application.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/FrameLoop.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>

namespace eng::detail {
namespace {

// A script's virtual frames per animation frame: a script runs some eight times faster than
// real time, yet the page still answers HTTP requests between its frames.
constexpr long kScriptFramesPerAnimationFrame = 8;

// A page's input is its canvas's; it draws only what changed, as a window does.
FrameLoop::Setup pageSetup(const RunOptions& options) {
    FrameLoop::Setup setup;
    if (options.headless) {
        setup.clock = FrameLoop::Clock::Script;
        setup.script = options.script;
    } else {
        setup.clock = FrameLoop::Clock::Wall;
        setup.input = FrameLoop::Input::Page;
        setup.drawOnlyChanges = true;
    }
    return setup;
}

struct Loop {
    // A click elsewhere on the screen is no reason to pause a page: only a hidden tab is.
    HeadlessDriver driver;
    FrameLoop frames;
    long framesPerPass;
    bool headless;

    Loop(Application& app, const RunOptions& options)
        : driver(&app, /*focusPause=*/false), frames(driver, pageSetup(options)),
          framesPerPass(options.headless ? kScriptFramesPerAnimationFrame : 0),
          headless(options.headless) {}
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

// The page says how big its canvas is to be, in pixels; the view takes the size before the
// frame is drawn.
void followPage() {
    int size[2] = {0, 0};
    EM_ASM(
        {
            if (Module.lumbrixCanvasSize) {
                Module.lumbrixCanvasSize($0);
            }
        },
        size);
    GLView* view = Director::instance().getOpenGLView();
    if (view != nullptr && size[0] > 0 && size[1] > 0) {
        const Size frame = view->getFrameSize();
        if (static_cast<int>(frame.width) != size[0] || static_cast<int>(frame.height) != size[1]) {
            view->setFrameSize(size[0], size[1]);
        }
    }
}

void frame(void* user) {
    Loop& loop = *static_cast<Loop*>(user);
    if (!loop.headless) {
        followPage();
    }
    const FrameLoop::State state = loop.frames.pass(loop.framesPerPass);
    persistWritableFolder();
    if (state != FrameLoop::State::Running) {
        finish(state == FrameLoop::State::Failed ? 1 : 0);
    }
}

} // namespace

void startBrowserLoop(Application& app, const RunOptions& options) {
    g_loop = std::make_unique<Loop>(app, options);
    Loop& loop = *g_loop;
    if (!loop.frames.start()) {
        finish(1);
        return;
    }
    if (!options.headless) {
        emscripten_set_visibilitychange_callback(&loop, EM_FALSE, onVisibilityChange);
    }
    // 0: at the browser's animation frame rate, which is what the 1/60 s interval asks for
    // on a 60 Hz screen; false: return to main() now.
    emscripten_set_main_loop_arg(frame, &loop, 0, false);
}

} // namespace eng::detail
