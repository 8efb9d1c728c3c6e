#pragma once

#include "eng/RunOptions.hpp"

namespace eng {

// Brings up the platform services (file loader paths, writable directory, log and trace
// files, fixed clock, audio backend, HTTP client, Java host) from the run options.
// The runner calls it once before the application launches. Returns false, after one log
// line saying why, when the game cannot run.
[[nodiscard]] bool initPlatform(const RunOptions& options);

// Called once per frame on the main thread: delivers finished HTTP replies and finished
// asynchronous texture loads.
void updatePlatform();

// Stops worker threads and closes devices; safe to call twice.
void shutdownPlatform();

} // namespace eng
