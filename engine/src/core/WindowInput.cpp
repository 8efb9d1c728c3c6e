/*
 * Drains SDL's queue and turns each event into calls on the event dispatcher, the view, the
 * director or the lifecycle driver. Events are routed by type: the pointer to dispatchPointer,
 * keys to key, and window events to window, which separates size changes from the other states.
 * The desktop flag admits closing, the fullscreen keys and window states; the watch-only flag
 * holds back the player's input. The hidden flag pairs each background call with one foreground
 * call.
 */
#include "core/WindowInput.hpp"

#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/core/KeyCode.hpp"
#include "eng/platform/Platform.hpp"
#include "platform/SecondStart.hpp"

#include <SDL.h>
#include <SDL_render.h>

namespace eng::detail {
namespace {

Vec2 toWorld(int x, int y) {
    return Director::instance().windowToWorld({static_cast<float>(x), static_cast<float>(y)});
}

// A press on the bars around a scene drawn for another window size touches nothing.
bool onScene(int x, int y) {
    // Compares in window coordinates, so it must get the raw event position, not one already
    // passed through toWorld.
    return Director::instance().getSceneViewport().containsPoint(
        {static_cast<float>(x), static_cast<float>(y)});
}

// F11 and Alt+Enter: the desktop's fullscreen keys.
bool togglesFullscreen(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 ||
           ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0);
}

} // namespace

// Callers test for a code of 0 or more. The keypad's Enter has no code here, although
// togglesFullscreen accepts it together with Alt.
int keyCodeOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_MENU:
        return KeyCode::Menu;
    case SDLK_RETURN:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    default:
        return -1;
    }
}

void dispatchPointer(const SDL_Event& e) {
    Director& director = Director::instance();
    if (director.getOpenGLView() == nullptr) {
        return;
    }
    EventDispatcher& input = director.getEventDispatcher();
    // Only the press is tested against the scene. Moves and releases pass from anywhere, so a drag
    // that began on the scene and ended on the bars still gets its end.
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
        onScene(e.button.x, e.button.y)) {
        input.touchBegan(toWorld(e.button.x, e.button.y));
    } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
        input.touchMoved(toWorld(e.motion.x, e.motion.y));
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        input.touchEnded(toWorld(e.button.x, e.button.y));
    }
}

void resizeView(const SDL_Event& e) {
    GLView* view = Director::instance().getOpenGLView();
    if (view == nullptr) {
        return;
    }
    // The event gives the size in window units, which on a high-density display can be smaller
    // than the pixel size. These are starting values that the renderer's output size replaces.
    int w = e.window.data1;
    int h = e.window.data2;
    SDL_GetRendererOutputSize(view->getRenderer(), &w, &h);
    view->onWindowResized(w, h);
}

int WindowEvents::readAll() {
    SDL_Event e;
    int events = 0;
    while (SDL_PollEvent(&e) != 0) {
        translate(e);
        // Events that translate ignores are counted too.
        ++events;
    }
    return events;
}

void WindowEvents::translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        if (desktop_) {
            Director::instance().end();
        }
        break;
    case SDL_MOUSEBUTTONDOWN: // also a touch: SDL reports the first finger as the mouse
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
        if (!watchOnly_) {
            dispatchPointer(e);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(e);
        break;
    case SDL_WINDOWEVENT:
        window(e);
        break;
    default:
        // The second start's event type is found by a call, so it cannot be a case label and is
        // tested here.
        if (desktop_ && isSecondStartEvent(e.type)) {
            bringToFront();
        }
        break;
    }
}

// Asked by a second start: a minimised window is restored, and the window raised.
void WindowEvents::bringToFront() {
    GLView* view = Director::instance().getOpenGLView();
    SDL_Window* window = view != nullptr ? view->getWindow() : nullptr;
    if (window == nullptr) {
        return;
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) {
        SDL_RestoreWindow(window);
    }
    SDL_RaiseWindow(window);
    log("instance: a second start asked for the window; brought it to the front");
}

void WindowEvents::key(const SDL_Event& e) {
    const bool fullscreenKey = desktop_ && togglesFullscreen(e.key.keysym);
    const int code = keyCodeOf(e.key.keysym.sym);
    // A window that only watches keeps the game's keys from its game.
    const bool gameKey = code >= 0 && !watchOnly_;
    EventDispatcher& input = Director::instance().getEventDispatcher();
    GLView* view = Director::instance().getOpenGLView();
    // This branch comes first because Alt+Enter also has the game code Enter. Held-down repeats
    // enter it as well and do nothing, so they cannot fall through to the game.
    if (e.type == SDL_KEYDOWN && fullscreenKey) {
        if (e.key.repeat == 0 && view != nullptr) {
            view->setFullscreen(!view->isFullscreen());
        }
    } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && gameKey) {
        // Key repeats are dropped, so a held key gives the game one press and, when let go, one
        // release.
        input.keyPressed(code);
    } else if (e.type == SDL_KEYUP && gameKey && !fullscreenKey) {
        input.keyReleased(code);
    }
}

void WindowEvents::window(const SDL_Event& e) {
    // SDL sends this for every change of size, also one made by the program itself, so a
    // fullscreen switch is covered. It is handled on a page too; the other window events are for
    // the desktop only.
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        resizeView(e);
    } else if (desktop_) {
        windowState(e.window);
    }
}

void WindowEvents::windowState(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
        if (GLView* view = Director::instance().getOpenGLView()) {
            view->onWindowMoved();
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Minimising may bring both MINIMIZED and HIDDEN: the first calls background(), the second
        // finds hidden_ set and does nothing.
        if (!hidden_ && !watchOnly_) {
            hidden_ = true;
            driver_->background();
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        // A window that only watches never sets hidden_, so it gets no foreground() without a
        // background() either.
        if (hidden_) {
            hidden_ = false;
            driver_->foreground();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!watchOnly_) {
            driver_->unfocus();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!watchOnly_) {
            driver_->focus();
        }
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Director::instance().invalidateFrame(); // the window shows nothing of ours there now
        break;
    default:
        break;
    }
}

} // namespace eng::detail
