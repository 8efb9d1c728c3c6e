#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

// The engine's clock counts whole ticks of 1/60000 s. A frame of 1/60 s is 1000 ticks and a
// millisecond 60, so frames add up to the durations the game names (0.3 s, 1.2 s) exactly,
// where float sums of 1/60 s drift (30 frames make 0.50000018).
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 60000;

// Seconds to the nearest tick: 0.3f is 18000, 1.0f / 60 is 1000. Negative or not-a-number
// times are 0; anything beyond a year is a year.
[[nodiscard]] inline Ticks toTicks(double seconds) {
    constexpr double kYear = 365.0 * 24 * 3600;
    if (!(seconds > 0.0)) {
        return 0;
    }
    return std::llround(std::min(seconds, kYear) * static_cast<double>(kTicksPerSecond));
}

// Ticks to seconds; a whole number of ticks that names a float duration gives that float back
// (18000 is 0.3f).
[[nodiscard]] inline float toSeconds(Ticks ticks) {
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond));
}

} // namespace eng
