#include "platform/EffectChannels.hpp"

#include <algorithm>

namespace eng::detail {

namespace {

// Adds `count` samples of `in`, each times its side's factor (`left` for even samples,
// `right` for odd ones), then times `volume` 128ths: SDL_mixer's panning effect, then
// SDL_MixAudioFormat, rounded at each step as there (its sum, made in doubles, rounds to the
// float sum). Blocks of a fixed length keep the loop vectorised at -O2 (whose cost model skips
// loops that would need a remainder loop of their own).
void addScaled(float* __restrict out, const float* __restrict in, std::size_t count, float left,
               float right, float volume) {
    constexpr std::size_t kBlock = 16;
    constexpr float kStep = 1.0f / MIX_MAX_VOLUME;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; j += 2) {
            out[i + j] += in[i + j] * left * volume * kStep;
            out[i + j + 1] += in[i + j + 1] * right * volume * kStep;
        }
    }
    for (; i < count; ++i) {
        out[i] += in[i] * (i % 2 == 0 ? left : right) * volume * kStep;
    }
}

} // namespace

EffectChannels::EffectChannels(int channels) : channels_(std::max(channels, 1)) {}

int EffectChannels::play(const Mix_Chunk* chunk, int volume, std::uint8_t left,
                         std::uint8_t right) {
    const std::lock_guard lock(mutex_);
    const auto idle = std::find_if(playing_.begin(), playing_.end(),
                                   [](const Channel& c) { return c.remaining == 0; });
    if (idle == playing_.end()) {
        return -1;
    }
    const auto frame = static_cast<std::size_t>(channels_) * sizeof(float);
    idle->chunk = chunk;
    idle->next = reinterpret_cast<const float*>(chunk->abuf);
    idle->remaining = chunk->alen / frame * static_cast<std::size_t>(channels_);
    // Whole 128ths, as SDL_mixer takes the channel's volume times the chunk's.
    const int steps = std::clamp(volume, 0, MIX_MAX_VOLUME) * chunk->volume / MIX_MAX_VOLUME;
    idle->volume = static_cast<float>(steps);
    // As Mix_SetPanning: its factors on a stereo device, none on another.
    const bool stereo = channels_ == 2;
    idle->left = stereo ? static_cast<float>(left) / 255.0f : 1.0f;
    idle->right = stereo ? static_cast<float>(right) / 255.0f : 1.0f;
    return static_cast<int>(idle - playing_.begin());
}

int EffectChannels::playing(const Mix_Chunk* chunk) const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [&](const Channel& c) {
        return c.remaining > 0 && c.chunk == chunk;
    }));
}

void EffectChannels::stopAll() {
    const std::lock_guard lock(mutex_);
    for (Channel& c : playing_) {
        c.remaining = 0;
    }
}

void EffectChannels::mixInto(float* out, std::size_t frames) {
    const std::size_t samples = frames * static_cast<std::size_t>(channels_);
    const std::lock_guard lock(mutex_);
    for (Channel& c : playing_) {
        if (c.remaining == 0) {
            continue;
        }
        const std::size_t n = std::min(c.remaining, samples);
        if (c.volume > 0.0f) { // SDL_MixAudioFormat adds nothing at volume 0
            addScaled(out, c.next, n, c.left, c.right, c.volume);
        }
        c.next += n;
        c.remaining -= n;
    }
}

} // namespace eng::detail
