#pragma once

#include "eng/base/Ticks.hpp"

#include <cstdint>

namespace eng {

// Turns a real clock into whole frames: the game moves one frame of the frame interval at a
// time, as in a headless run, so its timers see exact times whatever the display's pace.
// Real time not yet played is banked. A frame that comes a little early (within an eighth of
// a frame) still counts, and the time borrowed comes off the next one; a stall (a dragged
// window, a debugger) plays a quarter second at most.
class FramePacer {
public:
    // Frames shorter than a millisecond are played as a millisecond.
    static constexpr Ticks kShortestFrame = kTicksPerSecond / 1000;

    // `counter` is a reading of a real clock that counts `frequency` units a second (SDL's
    // performance counter).
    FramePacer(std::uint64_t counter, std::uint64_t frequency);

    // How many frames of `frame` ticks are due at the reading `counter`; they count as
    // played. With a `stride`, only whole strides of frames are played and the rest stays
    // banked, so that every pass ends on a frame whose number is a multiple of it.
    [[nodiscard]] int framesDue(std::uint64_t counter, Ticks frame, int stride = 1);
    // The time since the last reading is not played (the app was away).
    void skipTo(std::uint64_t counter);

private:
    // Real time since the first reading, exact and without overflow.
    [[nodiscard]] Ticks ticksAt(std::uint64_t counter) const;

    std::uint64_t start_;
    std::uint64_t frequency_;
    Ticks last_ = 0;
    Ticks banked_ = 0;
    std::uint64_t played_ = 0; // frames played so far
};

} // namespace eng
