#pragma once

// What every screen and dialog button handler shares.

namespace lumbrix {

// Touch event types a widget's touch handler receives.
inline constexpr int kTouchBegan = 0;
inline constexpr int kTouchMoved = 1;
inline constexpr int kTouchEnded = 2;
inline constexpr int kTouchCancelled = 3;

// The preamble of every button handler: only a finished touch (ended) counts, and it is
// logged as "<className>>>>>>>>>>>>>>>>>>> click" before the handler acts. Returns false
// (and logs nothing) for began, moved, cancelled or any other value.
[[nodiscard]] bool acceptClick(int touchType, const char* className);

} // namespace lumbrix
