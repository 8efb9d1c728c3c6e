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

    // `frames` frames of `channels` samples each, in place. A block that finds the gain at 1
    // and stays below the ceiling is only delayed, as a whole; any other goes frame by frame.
    void process(float* samples, int frames);
    // The same, one frame at a time whatever the block holds: what process gives, sample for
    // sample.
    void processFrames(float* samples, int frames);
    // The gain applied to the last frame given back (1: untouched).
    [[nodiscard]] float gain() const { return lastGain_; }
    [[nodiscard]] int channels() const { return channels_; }

private:
    static constexpr std::size_t kWindow = kLookahead + 1;

    int channels_;
    float ceiling_;
    float recover_; // share of the distance to full gain made up per frame
    // The last kWindow frames, each in its slot of a ring: their samples, the gain each needs,
    // and the held gains.
    std::array<float, kWindow * kMaxChannels> delay_{};
    std::array<float, kWindow> needed_{};
    std::array<float, kWindow> held_{};
    std::size_t slot_ = 0; // the next frame's
    float cut_ = 0.0f;     // how far the held gain is below 1
    float lastGain_ = 1.0f;
    // The held gains' sum, kept running (exact while none is tiny: Limiter.cpp).
    double heldSum_ = kWindow;
    int inexactHeld_ = 0;
    std::size_t untouched_ = 0; // frames in a row given full gain and holding it
    // The slots of the window's frames each needing less than every later one, oldest first:
    // the first is the least needed. A ring of leastCount_ from leastFirst_.
    std::array<std::size_t, kWindow> least_{};
    std::size_t leastFirst_ = 0;
    std::size_t leastCount_ = 0;
    // A ring position up to one lap past the end, brought back into the ring.
    static constexpr std::size_t wrap(std::size_t slot) {
        return slot >= kWindow ? slot - kWindow : slot;
    }
    [[nodiscard]] float leastNeeded(std::size_t slot);
    // processFrames for frames of kN channels (0: of channels_), so that the stereo loops
    // unroll.
    template <std::size_t kN> void framesOf(float* samples, int frames);
    void delayOnly(float* samples, std::size_t frames);
    // `count` frames between the delay's slots from `first` on and `frames`.
    void fromDelay(std::size_t first, std::size_t count, float* frames) const;
    void intoDelay(std::size_t first, std::size_t count, const float* frames);
};

} // namespace eng
