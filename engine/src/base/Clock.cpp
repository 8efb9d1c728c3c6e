/*
 * Tells the wall-clock time, or one fixed time once setFixedEpoch has been given a value.
 */
#include "eng/base/Clock.hpp"

#include <atomic>

namespace eng {
namespace {
std::atomic<bool> g_fixed{false};
std::atomic<std::time_t> g_epoch{0};
} // namespace

std::time_t Clock::now() {
    if (g_fixed.load()) {
        return g_epoch.load();
    }
    return std::time(nullptr);
}

void Clock::setFixedEpoch(std::optional<std::time_t> epoch) {
    if (epoch) {
        // Stored before the flag, so a thread that sees the flag set does not read an older epoch.
        g_epoch.store(*epoch);
        g_fixed.store(true);
    } else {
        g_fixed.store(false);
    }
}

} // namespace eng
