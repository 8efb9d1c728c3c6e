#include "platform/Limiter.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Held gains at least this large are whole multiples of 2^-46, so that a sum of kWindow of
// them (below 2^7) is exact in a double, in any order: kept running, it is the sum of the
// window to the last bit. A smaller one (a peak some million times full scale) is summed
// afresh.
constexpr float kExactGain = 1.0f / 8388608.0f; // 2^-23

bool inexact(float gain) {
    return gain != 0.0f && gain < kExactGain;
}

} // namespace

Limiter::Limiter(int channels, int rate, float ceiling, float releaseSeconds)
    : channels_(std::clamp(channels, 1, kMaxChannels)), ceiling_(ceiling),
      recover_(static_cast<float>(
          1.0 - std::exp(-1.0 / (static_cast<double>(std::max(releaseSeconds, 1e-3f)) *
                                 static_cast<double>(std::max(rate, 1)))))) {
    needed_.fill(1.0f);
    held_.fill(1.0f);
}

// The least gain needed over the window: the frames kept in `least_` (oldest first) are those
// that need less than every frame after them; the window's others need 1 or more than these.
float Limiter::leastNeeded(float needed) {
    const auto neededAt = [&](std::uint64_t frame) { return needed_[frame % kWindow]; };
    while (leastCount_ > 0 &&
           neededAt(least_[(leastFirst_ + leastCount_ - 1) % kWindow]) >= needed) {
        --leastCount_;
    }
    least_[(leastFirst_ + leastCount_) % kWindow] = frames_;
    ++leastCount_;
    while (least_[leastFirst_] + kWindow <= frames_) {
        leastFirst_ = (leastFirst_ + 1) % kWindow;
        --leastCount_;
    }
    return neededAt(least_[leastFirst_]);
}

// Each frame comes out kLookahead frames late, times the mean of the gains held over the
// frames from it to the newest. Every one of those is at most the gain that frame itself
// needs (each is the least needed over a window that contains it), so neither is their mean:
// no sample passes the ceiling.
void Limiter::process(float* samples, int frames) {
    const auto n = static_cast<std::size_t>(channels_);
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::size_t>(f) * n;
        const auto slot = static_cast<std::size_t>(frames_ % kWindow);
        float peak = 0.0f;
        for (std::size_t c = 0; c < n; ++c) {
            peak = std::max(peak, std::fabs(frame[c]));
            delay_[slot * n + c] = frame[c];
        }
        if (peak <= ceiling_ && untouched_ >= kWindow) {
            // The whole window at full gain and this frame needing no less: the gain stays
            // exactly 1 (the mean of kWindow ones), only the delay runs.
            needed_[slot] = 1.0f;
            least_[0] = frames_;
            leastFirst_ = 0;
            leastCount_ = 1;
            ++frames_;
            const auto oldest = static_cast<std::size_t>(frames_ % kWindow);
            std::copy_n(delay_.begin() + static_cast<std::ptrdiff_t>(oldest * n), n, frame);
            lastGain_ = 1.0f;
            continue;
        }
        needed_[slot] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        const float least = leastNeeded(needed_[slot]);
        // Down at once to what the window needs; back up towards 1 over the release. The
        // distance below 1 is what shrinks: 1 minus a sliver would round back to itself.
        cut_ *= 1.0f - recover_;
        if (cut_ < 1e-7f) {
            cut_ = 0.0f;
        }
        cut_ = std::max(cut_, 1.0f - least);
        const float held = std::min(least, 1.0f - cut_);
        inexactHeld_ += (inexact(held) ? 1 : 0) - (inexact(held_[slot]) ? 1 : 0);
        heldSum_ += static_cast<double>(held) - static_cast<double>(held_[slot]);
        held_[slot] = held;
        double sum = heldSum_;
        if (inexactHeld_ > 0) {
            sum = 0.0;
            for (const float h : held_) {
                sum += static_cast<double>(h);
            }
        }
        const auto gain = static_cast<float>(sum / kWindow);
        ++frames_;
        const auto oldest = static_cast<std::size_t>(frames_ % kWindow);
        for (std::size_t c = 0; c < n; ++c) {
            frame[c] = gain == 1.0f ? delay_[oldest * n + c] : delay_[oldest * n + c] * gain;
        }
        lastGain_ = gain;
        untouched_ = gain == 1.0f && held == 1.0f && cut_ == 0.0f ? untouched_ + 1 : 0;
    }
}

} // namespace eng
