#pragma once

#include "eng/base/RunOptions.hpp"

namespace eng {
class Application;
namespace detail {

#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
// Hands the frame loop to the page's animation frames and returns at once. With --headless
// (a script named in the page's address) the script runs on the headless driver's virtual
// clock, a few frames per animation frame; otherwise frames follow the wall clock and the
// canvas's input. When the game ends the loop stops and the page is told the exit code.
void startBrowserLoop(Application& app, const RunOptions& options);
#else
inline constexpr bool kInBrowser = false;
inline void startBrowserLoop(Application&, const RunOptions&) {}
#endif

} // namespace detail
} // namespace eng
