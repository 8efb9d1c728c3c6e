/*
 * Each reading banks the time since the last one and pays it out in whole frames; skipTo moves the
 * last reading on and leaves the bank as it was.
 */
#include "core/FramePacer.hpp"

#include <algorithm>

namespace eng {

FramePacer::FramePacer(std::uint64_t counter, std::uint64_t frequency)
    : start_(counter), frequency_(std::max<std::uint64_t>(1, frequency)) {}

Ticks FramePacer::ticksAt(std::uint64_t counter) const {
    const std::uint64_t d = counter - start_;
    const auto perSecond = static_cast<std::uint64_t>(kTicksPerSecond);
    // Whole seconds and the remainder are converted apart, since d * perSecond could overflow once
    // d grows large.
    return static_cast<Ticks>(d / frequency_ * perSecond + d % frequency_ * perSecond / frequency_);
}

int FramePacer::framesDue(std::uint64_t counter, Ticks frame, int stride) {
    frame = std::max(frame, kShortestFrame);
    const Ticks now = ticksAt(counter);
    banked_ = std::min(banked_ + now - last_, toTicks(0.25));
    last_ = now;
    int due = 0;
    while (banked_ >= frame - frame / 8) {
        banked_ -= frame;
        ++due;
    }
    // Frames short of the next whole stride wait in the bank for the next pass.
    const auto step = static_cast<std::uint64_t>(std::max(stride, 1));
    // With stride 3 and 7 played, 4 due gives held 2, so 2 are played, ending on 9. With 1 due,
    // held 2 exceeds it and that frame is played at once.
    const auto held = static_cast<int>((played_ + static_cast<std::uint64_t>(due)) % step);
    if (held <= due) {
        due -= held;
        banked_ += held * frame;
    }
    played_ += static_cast<std::uint64_t>(due);
    return due;
}

void FramePacer::skipTo(std::uint64_t counter) {
    last_ = ticksAt(counter);
}

} // namespace eng
