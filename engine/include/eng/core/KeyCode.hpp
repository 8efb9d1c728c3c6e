#pragma once

namespace eng {

// Key codes handed to key listeners. Back is the phone's back key; Escape on a desktop
// keyboard is delivered as Back. Keys without a code here are not delivered.
namespace KeyCode {
inline constexpr int Back = 6;
inline constexpr int Menu = 15;
inline constexpr int Enter = 35;
inline constexpr int Space = 59;
} // namespace KeyCode

} // namespace eng
