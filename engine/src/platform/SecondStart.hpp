#pragma once

#include "eng/base/RunOptions.hpp"

#include <cstdint>

namespace eng {

// A second start: asks the windowed game holding the run's data folder to show its window.
// True when it said it would (it was listening and answered within a second).
[[nodiscard]] bool askRunningGameToShow(const RunOptions& options);
// The windowed game's side: from now on such a request arrives as an SDL event for which
// isSecondStartEvent is true (never, after a log line, when nobody can be heard), until
// stopListeningForSecondStarts.
void listenForSecondStarts(const RunOptions& options);
[[nodiscard]] bool isSecondStartEvent(std::uint32_t sdlEventType);
void stopListeningForSecondStarts();

} // namespace eng
