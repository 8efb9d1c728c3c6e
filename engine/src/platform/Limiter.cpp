#include "eng/Limiter.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

Limiter::Limiter(int channels, int rate, float ceiling, float releaseSeconds)
    : channels_(std::clamp(channels, 1, kMaxChannels)), ceiling_(ceiling),
      recover_(static_cast<float>(
          1.0 - std::exp(-1.0 / (static_cast<double>(std::max(releaseSeconds, 1e-3f)) *
                                 static_cast<double>(std::max(rate, 1)))))) {
    needed_.fill(1.0f);
    held_.fill(1.0f);
}

// Each frame comes out kLookahead frames late, times the mean of the gains held over the
// frames from it to the newest. Every one of those is at most the gain that frame itself
// needs (each is the least needed over a window that contains it), so neither is their mean:
// no sample passes the ceiling.
void Limiter::process(float* samples, int frames) {
    const auto n = static_cast<std::size_t>(channels_);
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<std::size_t>(f) * n;
        const auto slot = static_cast<std::size_t>(at_);
        float peak = 0.0f;
        for (std::size_t c = 0; c < n; ++c) {
            peak = std::max(peak, std::fabs(frame[c]));
            delay_[slot * n + c] = frame[c];
        }
        needed_[slot] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        const float least = *std::min_element(needed_.begin(), needed_.end());
        // Down at once to what the window needs; back up towards 1 over the release. The
        // distance below 1 is what shrinks: 1 minus a sliver would round back to itself.
        cut_ *= 1.0f - recover_;
        if (cut_ < 1e-7f) {
            cut_ = 0.0f;
        }
        cut_ = std::max(cut_, 1.0f - least);
        held_[slot] = std::min(least, 1.0f - cut_);
        double sum = 0.0;
        for (const float h : held_) {
            sum += static_cast<double>(h);
        }
        const auto gain = static_cast<float>(sum / kWindow);
        at_ = (at_ + 1) % kWindow;
        const auto oldest = static_cast<std::size_t>(at_);
        for (std::size_t c = 0; c < n; ++c) {
            frame[c] = gain == 1.0f ? delay_[oldest * n + c] : delay_[oldest * n + c] * gain;
        }
        lastGain_ = gain;
    }
}

} // namespace eng
