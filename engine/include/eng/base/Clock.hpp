#pragma once

#include <ctime>
#include <optional>

namespace eng {

// The wall-clock time the game sees. Headless runs fix it (--epoch) so a battle's
// random seed and the calendar date are repeatable.
class Clock {
public:
    // Seconds since 1970, either the real time or the fixed epoch.
    [[nodiscard]] static std::time_t now();
    static void setFixedEpoch(std::optional<std::time_t> epoch);
};

} // namespace eng
