#pragma once

#include "eng/RunOptions.hpp"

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

// Called once per frame on the main thread: delivers finished HTTP replies.
void updatePlatform();

// Stops worker threads (joined), closes the audio device and the settings store; safe to
// call twice.
void shutdownPlatform();

} // namespace eng
