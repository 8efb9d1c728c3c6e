#pragma once

#include "eng/base/RunOptions.hpp"

#include <functional>
#include <string>

// Readies a run as every run of the game is readied (its log, assets, the window's look);
// false, with the exit code, when it does not start.
using PrepareRun = std::function<bool(eng::RunOptions& options, int& code)>;

// Plays the recording in `file` again (lumbrix --replay): the recorded level, clock and view,
// the player's input between the frames, on a temporary data folder seeded with the recorded
// switches and removed after. In a window at `speed` times (1 to 8), headless as fast as it
// goes. The exit code: 0 when the battle ended as recorded, 1 when it did not (or the window
// closed first), 2 when `file` is no recording of this version, with one line on stderr.
[[nodiscard]] int playReplay(const std::string& file, int speed, eng::RunOptions options,
                             const PrepareRun& prepare);
