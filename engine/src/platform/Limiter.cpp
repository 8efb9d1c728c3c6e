#include "platform/Limiter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The largest magnitude of `count` samples. Lanes of a fixed width keep the scan vectorised
// at -O2 (whose cost model skips loops that would need a remainder loop of their own).
float peakOf(const float* samples, std::size_t count) {
    constexpr std::size_t kLanes = 8;
    std::array<float, kLanes> lanes{};
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            lanes[j] = std::max(lanes[j], std::fabs(samples[i + j]));
        }
    }
    float peak = *std::max_element(lanes.begin(), lanes.end());
    for (; i < count; ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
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

// The least gain needed over the window, the frame in `slot` (the newest) taken in: the
// frames kept in `least_` (oldest first) are those that need less than every frame after
// them; the window's others need 1 or more than these. The frame that shared the slot has
// just left the window.
float Limiter::leastNeeded(std::size_t slot) {
    if (leastCount_ > 0 && least_[leastFirst_] == slot) {
        leastFirst_ = wrap(leastFirst_ + 1);
        --leastCount_;
    }
    const float needed = needed_[slot];
    while (leastCount_ > 0 && needed_[least_[wrap(leastFirst_ + leastCount_ - 1)]] >= needed) {
        --leastCount_;
    }
    least_[wrap(leastFirst_ + leastCount_)] = slot;
    ++leastCount_;
    return needed_[least_[leastFirst_]];
}

void Limiter::process(float* samples, int frames) {
    const auto count = static_cast<std::size_t>(std::max(frames, 0));
    // With the whole window at full gain, every frame of a block below the ceiling would take
    // the first branch of processFrames: the gain stays 1 and only the delay runs.
    if (untouched_ >= kWindow &&
        peakOf(samples, count * static_cast<std::size_t>(channels_)) <= ceiling_) {
        delayOnly(samples, count);
    } else {
        processFrames(samples, frames);
    }
}

// What processFrames's first branch does to each frame, done to the block at once: it comes
// out as it went in, kLookahead frames later, and its newest frames go into the delay. The
// gains, held and needed, are 1 all over the window already, and stay so; `least_` keeps
// no frame.
void Limiter::delayOnly(float* samples, std::size_t frames) {
    if (frames == 0) {
        return;
    }
    const auto n = static_cast<std::size_t>(channels_);
    const std::size_t kept = std::min(frames, kWindow);
    std::array<float, kWindow * kMaxChannels> newest;
    std::copy_n(samples + (frames - kept) * n, kept * n, newest.begin());
    if (frames > kLookahead) {
        std::memmove(samples + kLookahead * n, samples, (frames - kLookahead) * n * sizeof(float));
    }
    fromDelay(wrap(slot_ + 1), std::min<std::size_t>(frames, kLookahead), samples);
    intoDelay((slot_ + frames - kept) % kWindow, kept, newest.data());
    slot_ = (slot_ + frames) % kWindow;
    leastCount_ = 0;
    lastGain_ = 1.0f;
}

void Limiter::fromDelay(std::size_t first, std::size_t count, float* frames) const {
    const auto n = static_cast<std::size_t>(channels_);
    const std::size_t before = std::min(count, kWindow - first); // up to the ring's end
    std::copy_n(delay_.begin() + static_cast<std::ptrdiff_t>(first * n), before * n, frames);
    std::copy_n(delay_.begin(), (count - before) * n, frames + before * n);
}

void Limiter::intoDelay(std::size_t first, std::size_t count, const float* frames) {
    const auto n = static_cast<std::size_t>(channels_);
    const std::size_t before = std::min(count, kWindow - first);
    std::copy_n(frames, before * n, delay_.begin() + static_cast<std::ptrdiff_t>(first * n));
    std::copy_n(frames + before * n, (count - before) * n, delay_.begin());
}

// Each frame comes out kLookahead frames late, times the mean of the gains held over the
// frames from it to the newest. Every one of those is at most the gain that frame itself
// needs (each is the least needed over a window that contains it), so neither is their mean:
// no sample passes the ceiling.
void Limiter::processFrames(float* samples, int frames) {
    if (channels_ == 2) {
        framesOf<2>(samples, frames);
    } else {
        framesOf<0>(samples, frames);
    }
}

template <std::size_t kN> void Limiter::framesOf(float* samples, int frames) {
    const std::size_t n = kN != 0 ? kN : static_cast<std::size_t>(channels_);
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::size_t>(f) * n;
        const std::size_t slot = slot_;
        slot_ = wrap(slot + 1); // the oldest frame's, given out now
        float peak = 0.0f;
        for (std::size_t c = 0; c < n; ++c) {
            peak = std::max(peak, std::fabs(frame[c]));
            delay_[slot * n + c] = frame[c];
        }
        if (peak <= ceiling_ && untouched_ >= kWindow) {
            // The whole window at full gain and this frame needing no less: the gain stays
            // exactly 1 (the mean of kWindow ones), only the delay runs. No frame of the
            // window needs less than a later one: `least_` keeps none.
            needed_[slot] = 1.0f;
            leastCount_ = 0;
            std::copy_n(delay_.begin() + static_cast<std::ptrdiff_t>(slot_ * n), n, frame);
            lastGain_ = 1.0f;
            continue;
        }
        needed_[slot] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        const float least = leastNeeded(slot);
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
        // Times 1 is the very sample.
        for (std::size_t c = 0; c < n; ++c) {
            frame[c] = delay_[slot_ * n + c] * gain;
        }
        lastGain_ = gain;
        untouched_ = gain == 1.0f && held == 1.0f && cut_ == 0.0f ? untouched_ + 1 : 0;
    }
}

} // namespace eng
