// The audio thread's own work in one device buffer (1024 stereo frames at 44.1 kHz, as
// Audio.cpp opens the device): the limiter on a mix below its ceiling, on one past it, and
// after a peak, while its gain comes back; the decoded music added to the mix; four effects
// added to it, beside SDL's own mixing of them (as SDL_mixer's channels mixed them). None of
// ours may touch the heap; a run that sees an allocation reports it as an error.
#include "HeapCounter.hpp"
#include "platform/DecodedMusic.hpp"
#include "platform/EffectChannels.hpp"
#include "platform/Limiter.hpp"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrames = 1024;

// A tone of `amplitude` in both channels, a little apart in phase, one buffer long.
std::vector<float> tone(float amplitude) {
    std::vector<float> samples(static_cast<std::size_t>(kFrames) * kChannels);
    std::size_t i = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int c = 0; c < kChannels; ++c) {
            const double t = static_cast<double>(frame) / kRate + 0.001 * c;
            samples[i++] =
                amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * t));
        }
    }
    return samples;
}

// Reports the allocations made meanwhile, as an error when there were any.
class NoAllocations {
public:
    explicit NoAllocations(benchmark::State& state) : state_(state) {}
    NoAllocations(const NoAllocations&) = delete;
    NoAllocations& operator=(const NoAllocations&) = delete;
    ~NoAllocations() {
        const long made = eng::bench::heapAllocations.load() - before_;
        if (made != 0) {
            state_.SkipWithError(
                ("the audio thread's work made " + std::to_string(made) + " heap allocations")
                    .c_str());
        }
    }

private:
    benchmark::State& state_;
    long before_ = eng::bench::heapAllocations.load();
};

// Music and effects below the ceiling: the gain stays 1, the samples are only delayed (and
// stay below it, so the same buffer serves every pass).
void BM_LimiterQuiet(benchmark::State& state) {
    eng::Limiter limiter(kChannels, kRate);
    std::vector<float> block = tone(0.5f);
    const NoAllocations none(state);
    for (auto _ : state) {
        limiter.process(block.data(), kFrames);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LimiterQuiet)->Unit(benchmark::kMicrosecond);

// A pile of effects past the ceiling in every buffer (arg 0), or one peak at the start of
// each buffer with the rest below the ceiling (arg 1: the gain coming back over the release,
// as after each pile of a busy battle). The buffer is laid anew each pass.
void BM_LimiterLimiting(benchmark::State& state) {
    eng::Limiter limiter(kChannels, kRate);
    std::vector<float> source = tone(state.range(0) == 0 ? 1.6f : 0.5f);
    if (state.range(0) == 1) {
        source[0] = 1.6f;
    }
    std::vector<float> block(source.size());
    const NoAllocations none(state);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), block.begin());
        limiter.process(block.data(), kFrames);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LimiterLimiting)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The decoded music added to a buffer, as SDL_mixer's music hook asks for it: the game's
// tracks are mono, added to both channels.
void BM_MusicMix(benchmark::State& state) {
    if (!eng::detail::DecodedMusic::available()) {
        state.SkipWithError("this build does not decode music itself");
        return;
    }
    eng::detail::DecodedMusic music(kRate, kChannels);
    if (!music.play(ENG_BENCH_MUSIC, true)) {
        state.SkipWithError("cannot play " ENG_BENCH_MUSIC);
        return;
    }
    std::vector<float> block(static_cast<std::size_t>(kFrames) * kChannels);
    const int bytes = static_cast<int>(block.size() * sizeof(float));
    const auto stream = reinterpret_cast<Uint8*>(block.data());
    // Till the decoder has the track's first blocks in.
    const auto silent = [&] {
        return std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; });
    };
    for (int i = 0; i < 500 && silent(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        eng::detail::DecodedMusic::mix(&music, stream, bytes);
    }
    const NoAllocations none(state);
    for (auto _ : state) {
        // Added to what the last pass left: the sums only grow, which costs the same.
        eng::detail::DecodedMusic::mix(&music, stream, bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MusicMix)->Unit(benchmark::kMicrosecond);

// Four effects at full volume, unpanned, as a battle plays them (arg 0: ours; arg 1: SDL's
// SDL_MixAudioFormat on each, which SDL_mixer's channels called). A chunk ten seconds long
// plays again from its start when it is over.
void BM_EffectsMix(benchmark::State& state) {
    constexpr int kEffects = 4;
    std::vector<float> sound;
    for (int buffer = 0; buffer < 430; ++buffer) {
        const std::vector<float> block = tone(0.2f);
        sound.insert(sound.end(), block.begin(), block.end());
    }
    Mix_Chunk chunk{1, reinterpret_cast<Uint8*>(sound.data()),
                    static_cast<Uint32>(sound.size() * sizeof(float)), MIX_MAX_VOLUME};
    eng::detail::EffectChannels effects(kChannels);
    std::vector<float> block(static_cast<std::size_t>(kFrames) * kChannels);
    const auto bytes = static_cast<Uint32>(block.size() * sizeof(float));
    std::size_t at = 0; // SDL's: bytes into the chunk
    const NoAllocations none(state);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            if (effects.playing(&chunk) == 0) {
                for (int e = 0; e < kEffects; ++e) {
                    effects.play(&chunk, MIX_MAX_VOLUME, 255, 255);
                }
            }
            effects.mixInto(block.data(), kFrames);
        } else {
            at = at + bytes > chunk.alen ? 0 : at;
            for (int e = 0; e < kEffects; ++e) {
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(block.data()), chunk.abuf + at,
                                   AUDIO_F32SYS, bytes, MIX_MAX_VOLUME);
            }
            at += bytes;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EffectsMix)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
