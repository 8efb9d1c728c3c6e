#pragma once

#include <SDL_mixer.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace eng::detail {

// The sound effects playing, on channels of their own, mixed on the audio thread from their
// decoded chunks (SDL_mixer's, in the device's format: interleaved floats) the way SDL_mixer's
// channels mix them: a new effect takes the first free channel, its volume goes in steps of
// 1/128 and a stereo device's pan in steps of 1/255 a side, and the channels are added in
// their order, to the last bit of SDL_mixer's sums. Here the loops vectorise, a panned effect
// is not copied every buffer, and an effect's volume and pan start with it.
class EffectChannels {
public:
    static constexpr int kChannels = 32;

    // For a device of `channels` float samples a frame; only a stereo device pans.
    explicit EffectChannels(int channels);

    // Plays `chunk` from its start at `volume` (0 to MIX_MAX_VOLUME) with each side's
    // factor (255: all of it) on the first free channel, which it returns; -1 when every
    // channel is busy. The chunk must outlive its playing.
    int play(const Mix_Chunk* chunk, int volume, std::uint8_t left, std::uint8_t right);
    // Channels playing `chunk`.
    [[nodiscard]] int playing(const Mix_Chunk* chunk) const;
    void stopAll();

    // The audio thread: adds the next `frames` frames of every playing channel to `out`.
    void mixInto(float* out, std::size_t frames);

private:
    struct Channel {
        const Mix_Chunk* chunk = nullptr;
        const float* next = nullptr; // the next sample to mix
        std::size_t remaining = 0;   // samples still to mix: 0 when free
        float volume = 0.0f;         // in 128ths
        float left = 1.0f;           // the pan's factors (a stereo device's)
        float right = 1.0f;
    };

    int channels_;
    // Shared with the audio thread: each side holds the lock only a moment.
    mutable std::mutex mutex_;
    std::array<Channel, kChannels> playing_{};
};

} // namespace eng::detail
