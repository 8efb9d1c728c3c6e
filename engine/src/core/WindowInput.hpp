#pragma once

#include "eng/Vec2.hpp"

#include <SDL_keycode.h>

namespace eng::detail {

// What the window loops (the desktop's and the browser page's) make of SDL's input.

// The engine's key code of a key (Escape and the Android back key are the back key), or -1.
[[nodiscard]] int keyCodeOf(SDL_Keycode key);
// Window pixel to world units of the running scene.
[[nodiscard]] Vec2 toWorld(int x, int y);
// A press on the bars around a scene drawn for another window size touches nothing.
[[nodiscard]] bool onScene(int x, int y);

} // namespace eng::detail
