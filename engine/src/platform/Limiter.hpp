#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace eng {

// A look-ahead peak limiter for interleaved float samples, the last step of the mix: the
// samples it gives back never pass the ceiling, and while the mix stays below the ceiling they
// are the samples it was given, only later by the look-ahead. The gain for a peak is reached
// smoothly over the look-ahead before it and comes back up over the release time after it.
// Allocates nothing; one limiter per stream (it keeps the samples of the look-ahead).
class Limiter {
public:
    static constexpr int kMaxChannels = 8;
    static constexpr int kLookahead = 64; // frames: 1.5 ms at 44.1 kHz
    // −0.5 dBFS: what a device's own resampling adds to a peak stays below full scale.
    static constexpr float kCeiling = 0.944f;

    Limiter(int channels, int rate, float ceiling = kCeiling, float releaseSeconds = 0.1f);

    // `frames` frames of `channels` samples each, in place.
    void process(float* samples, int frames);
    // The gain applied to the last frame given back (1: untouched).
    [[nodiscard]] float gain() const { return lastGain_; }
    [[nodiscard]] int channels() const { return channels_; }

private:
    static constexpr int kWindow = kLookahead + 1;

    int channels_;
    float ceiling_;
    float recover_; // share of the distance to full gain made up per frame
    // The last kWindow frames: their samples, the gain each needs, and the held gains.
    std::array<float, kWindow * kMaxChannels> delay_{};
    std::array<float, kWindow> needed_{};
    std::array<float, kWindow> held_{};
    float cut_ = 0.0f;         // how far the held gain is below 1
    std::uint64_t frames_ = 0; // taken in so far; the ring position is frames_ % kWindow
    float lastGain_ = 1.0f;
    // The held gains' sum, kept running (exact while none is tiny: Limiter.cpp).
    double heldSum_ = kWindow;
    int inexactHeld_ = 0;
    int untouched_ = 0; // frames in a row given full gain and holding it
    // Frames of the window each needing less than every later one, oldest first: the first
    // is the least needed. A ring of leastCount_ from leastFirst_.
    std::array<std::uint64_t, kWindow> least_{};
    std::size_t leastFirst_ = 0;
    std::size_t leastCount_ = 0;
    [[nodiscard]] float leastNeeded(float needed);
};

} // namespace eng
