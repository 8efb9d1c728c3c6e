#pragma once

#include "eng/RunOptions.hpp"

#include <string>
#include <string_view>

namespace eng {

// Whether `name` is a file the game keeps in its data folder: the settings store with its
// companions and the copies of damaged ones, the lock, the window's place, downloaded icons
// and their temporary files. Logs may lie beside them; nothing else is written over them.
[[nodiscard]] bool isKeptFileName(std::string_view name);

// Why the files named for the run's own lines (--log, --trace, --frame-log) will not do:
// one of them is a file the game keeps in its data folder, leads there by a link or is a
// second name of one (a hard link). Empty when all of them will do.
[[nodiscard]] std::string runFileProblem(const RunOptions& options);

} // namespace eng
