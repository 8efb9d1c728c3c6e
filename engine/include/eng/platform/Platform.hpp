#pragma once

#include "eng/base/RunOptions.hpp"

#include <string>

namespace eng {

// Brings up the platform services (file loader paths, writable directory, log and trace
// files, fixed clock, audio backend, HTTP client, Java host) from the run options.
// The runner calls it once before the application launches. Returns false, after one log
// line saying why, when the game cannot run.
[[nodiscard]] bool initPlatform(const RunOptions& options);
// The same, with the asset directory used when the options name none (a game binary
// passes the directory it was built with).
[[nodiscard]] bool initPlatform(const RunOptions& options, const std::string& defaultAssetsDir);

// The run's log, opened before anything is logged: --log FILE, or else "log.txt" in the data
// folder (--data-dir or the default), where the previous run's log is kept as "log.old.txt".
// Stderr then shows only problems, or the whole log with --verbose. False (after one line on
// stderr) only when --log names a file that cannot be written; an unwritable data folder
// leaves the run without a log file. Once per process: later calls do nothing, so a program
// can log before handing the options to the runner.
[[nodiscard]] bool openRunLog(const RunOptions& options);
// Opens `path` as the log file (as setLogFile), first keeping what it held from the run before
// as NAME.old.EXT beside it (log.txt: log.old.txt). False when it cannot be opened.
[[nodiscard]] bool openLogKeepingLast(const std::string& path);

// Makes this process the only game running on its data folder (--data-dir or the default)
// until it ends, through an advisory lock on "instance.lock" there: two games on one folder
// would each write their own progress over the other's. False, after one line on stderr,
// while another running game holds the folder. A folder where no lock file can be made or
// opened (read-only) is not claimed, since nothing is written there. Once per process, until
// releaseDataFolder; the lock goes with the process, however it ends.
// A windowed start that finds the folder held asks the running game to show its window
// first; when nobody answers, a message box says what the line says.
[[nodiscard]] bool claimDataFolder(const RunOptions& options);
// Gives the folder up (a host that stops the engine and may start it again, on this folder or
// another); the next claimDataFolder claims afresh.
void releaseDataFolder();
// True once claimDataFolder found the folder held and the running window came to the front:
// the start ends there, as asked (exit code 0).
[[nodiscard]] bool secondStartWasShown();

// Opens `url` in the desktop's browser, or in a page in a new tab of its own (through the
// page's Module.lumbrixOpen). False, with the reason in `reason`, when that could not be.
[[nodiscard]] bool openInBrowser(const std::string& url, std::string& reason);

// The data folder of a run (--data-dir or the default), looked up without creating it.
[[nodiscard]] std::string dataFolderOf(const RunOptions& options);

// Called once per frame on the main thread: delivers finished HTTP replies.
void updatePlatform();

// Stops worker threads (joined), closes the audio device and the settings store; safe to
// call twice.
void shutdownPlatform();

// True from a successful initPlatform until shutdownPlatform; safe to ask from any thread
// (the Java host calls in from its own before the game may have started).
[[nodiscard]] bool isPlatformUp();

} // namespace eng
