#pragma once

#include <SDL_events.h>
#include <SDL_keycode.h>

namespace eng {
class HeadlessDriver;
namespace detail {

// What the window loops (the desktop's and the browser page's) make of SDL's input.

// The engine's key code of a key (Escape and the Android back key are the back key), or -1.
[[nodiscard]] int keyCodeOf(SDL_Keycode key);
// The left mouse button as the finger: a press, a move with it held, its release, in world
// units of the running scene (a press on the bars around a scene drawn for another window
// size touches nothing). Nothing while there is no view.
void dispatchPointer(const SDL_Event& e);
// A window event of a new size: the view takes the size of what it draws into, in pixels.
void resizeView(const SDL_Event& e);

// SDL's events turned into the engine's: the one place that reads them, for the desktop's
// window and for a page's canvas. Lifecycle changes go through the driver, as a script's
// would. The desktop also has its close button, F11 and Alt+Enter (which never reach the
// game), minimising, the focus, moves and uncovering; a page hears of its tab's visibility
// from the page itself. A window that only watches (its game plays recorded input) passes
// on none of the player's: no pointer, no game key, no minimising or focus.
class WindowEvents {
public:
    WindowEvents(HeadlessDriver& driver, bool desktop, bool watchOnly = false)
        : driver_(&driver), desktop_(desktop), watchOnly_(watchOnly) {}

    // Everything in SDL's queue; how many events there were.
    int readAll();
    void translate(const SDL_Event& e);

private:
    void key(const SDL_Event& e);
    void window(const SDL_Event& e);
    void windowState(const SDL_WindowEvent& e);
    void bringToFront();

    HeadlessDriver* driver_; // non-owning
    bool desktop_;
    bool watchOnly_;
    bool hidden_ = false; // minimised or unmapped
};

} // namespace detail
} // namespace eng
