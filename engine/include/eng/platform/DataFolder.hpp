#pragma once

#include "eng/base/RunOptions.hpp"

#include <string>
#include <string_view>

namespace eng {

// Whether `name` is a file the game keeps in its data folder: the settings store with its
// companions and the copies of damaged ones, the lock, the window's place, downloaded icons
// and their temporary files, and the player's configuration (".conf"). Logs may lie beside
// them; nothing else is written over them.
[[nodiscard]] bool isKeptFileName(std::string_view name);

// Why the files named for the run's own lines (--log, --trace, --frame-log) will not do:
// one of them is a file the game keeps in its data folder, leads there by a link or is a
// second name of one (a hard link). Empty when all of them will do.
[[nodiscard]] std::string runFileProblem(const RunOptions& options);

// Whether `path` is a symbolic link whose target lies outside `folder` (links followed to
// the end, a missing target included).
[[nodiscard]] bool linkLeadsOut(const std::string& path, const std::string& folder);

// Opens one of the game's own files for writing without following a link in its place
// (O_NOFOLLOW). A link there is removed, with one line naming `what`, and the open tried
// again: what the link pointed at is never touched. -1 (errno set) when it cannot be opened.
[[nodiscard]] int openOwnFile(const std::string& path, int flags, int mode, const char* what);

} // namespace eng
