#pragma once

#include <SDL_events.h>
#include <SDL_keycode.h>

namespace eng::detail {

// What the window loops (the desktop's and the browser page's) make of SDL's input.

// The engine's key code of a key (Escape and the Android back key are the back key), or -1.
[[nodiscard]] int keyCodeOf(SDL_Keycode key);
// The left mouse button as the finger: a press, a move with it held, its release, in world
// units of the running scene (a press on the bars around a scene drawn for another window
// size touches nothing). Nothing while there is no view.
void dispatchPointer(const SDL_Event& e);
// A window event of a new size: the view takes the size of what it draws into, in pixels.
void resizeView(const SDL_Event& e);

} // namespace eng::detail
