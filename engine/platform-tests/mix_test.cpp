// The mix a sound card gets: SDL's disk driver stands in for it and writes every sample the
// mixer hands over to a file. One effect is recorded through the engine; copies of it
// laid over each other, as a busy battle lays its bleats and thumps, go through the limiter
// the mixer ends with. The limiter itself is held to its ceiling on loud low notes, and its
// whole-block shortcut to its frame-by-frame path.
#include "TestSupport.hpp"
#include "eng/platform/Audio.hpp"
#include "eng/platform/FileUtils.hpp"
#include "platform/Limiter.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using eng::Audio;
using eng::Limiter;
using testsupport::TempDir;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

class Mix : public testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setSearchPaths({PLATFORM_TEST_DATA});
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver_ = driver != nullptr ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir_ / "mix.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1); // many times faster than real time
    }
    void TearDown() override {
        Audio::instance().shutdown();
        setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // What the device was given until the file held `seconds` of sound, as floats.
    std::vector<float> recordFor(double seconds) {
        const auto bytes = static_cast<std::uintmax_t>(seconds * kRate * kChannels * 4);
        const std::string file = dir_ / "mix.raw";
        for (int i = 0; i < 500; ++i) {
            std::error_code missing;
            const std::uintmax_t size = std::filesystem::file_size(file, missing);
            if (!missing && size >= bytes) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Audio::instance().shutdown(); // the device goes, the file is complete
        std::ifstream in(file, std::ios::binary);
        std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> samples(raw.size() / sizeof(float));
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
        return samples;
    }

    // The test tone played alone, as the device got it.
    std::vector<float> recordToneAlone() {
        EXPECT_GT(Audio::instance().playEffect("tone.mp3"), 0u);
        return recordFor(1.0);
    }

    TempDir dir_;
    std::string savedDriver_;
};

float peakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float v : samples) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// Through the limiter in the device's blocks of 1024 frames.
std::vector<float> limited(std::vector<float> samples, Limiter& limiter) {
    const std::size_t block = 1024 * kChannels;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        const std::size_t n = std::min(block, samples.size() - at);
        limiter.process(samples.data() + at, static_cast<int>(n / kChannels));
    }
    return samples;
}

// Appends `seconds` of a tone of `amplitude` at `hz` to interleaved frames of `channels`,
// each channel a little apart in phase.
void addTone(std::vector<float>& samples, int channels, double seconds, float amplitude,
             double hz) {
    const std::size_t from = samples.size();
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    samples.resize(from + frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        const auto at = static_cast<double>(from + i);
        const double t = std::floor(at / channels) / kRate;
        const double phase = static_cast<double>((from + i) % static_cast<std::size_t>(channels));
        samples[from + i] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * t + phase));
    }
}

TEST(Limiter, LoudLowNotesStayUnderTheCeiling) {
    // A low note's peaks fall for more frames than the look-ahead holds, each needing a
    // little less gain than the one before: the window's least needed gain must not be lost.
    for (const double hz : {30.0, 50.0, 100.0}) {
        for (const float amplitude : {1.2f, 4.0f, 10.0f}) {
            std::vector<float> note;
            addTone(note, kChannels, 0.5, amplitude, hz);
            Limiter limiter(kChannels, kRate);
            const std::vector<float> out = limited(note, limiter);
            // Rounding may land a product a few parts in ten million above it.
            EXPECT_LE(peakOf(out), Limiter::kCeiling * (1.0f + 1e-6f))
                << hz << " Hz at " << amplitude << " times full scale";
        }
    }
}

// A block the limiter takes whole (below the ceiling, the gain at 1) comes out as the frames
// would one by one, and leaves the limiter as they would: over quiet tones, silence, a pile
// past the ceiling, a lone loud frame, a loud low note and the releases after them, in blocks
// of many sizes (shorter than the look-ahead, as long, one longer, a device's, uneven).
TEST(Limiter, BlocksTakenWholeComeOutAsFrameByFrame) {
    const std::vector<std::vector<int>> blockings = {
        {1}, {3}, {63}, {64}, {65}, {100}, {1024}, {4096}, {1, 700, 64, 5, 2000, 63, 1024}};
    for (const int channels : {1, kChannels, 6}) {
        std::vector<float> material;
        addTone(material, channels, 0.5, 0.5f, 440.0);
        addTone(material, channels, 0.1, 1.8f, 440.0);
        addTone(material, channels, 2.0, 0.5f, 330.0);
        material.resize(material.size() + static_cast<std::size_t>(kRate / 5 * channels), 0.0f);
        material.push_back(1.2f); // a lone loud sample, then the rest of its frame
        material.resize(material.size() + static_cast<std::size_t>(channels - 1), 0.0f);
        addTone(material, channels, 2.0, 0.9f, 220.0);
        addTone(material, channels, 0.2, 4.0f, 30.0);
        addTone(material, channels, 2.0, 0.3f, 550.0);
        const int frames = static_cast<int>(material.size()) / channels;

        Limiter byFrame(channels, kRate);
        std::vector<float> expected = material;
        byFrame.processFrames(expected.data(), frames);
        for (const std::vector<int>& blocking : blockings) {
            Limiter limiter(channels, kRate);
            std::vector<float> out = material;
            int at = 0;
            for (std::size_t b = 0; at < frames; b = (b + 1) % blocking.size()) {
                const int n = std::min(blocking[b], frames - at);
                limiter.process(out.data() + static_cast<std::size_t>(at * channels), n);
                at += n;
            }
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0)
                << channels << " channels in blocks of " << blocking.front() << "...";
            EXPECT_EQ(limiter.gain(), byFrame.gain());
        }
    }
}

TEST_F(Mix, CopiesOfAnEffectLaidOverEachOtherNeverPassTheCeiling) {
    Audio& audio = Audio::instance();
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    const std::vector<float> alone = recordToneAlone();
    ASSERT_GT(alone.size(), static_cast<std::size_t>(kRate * kChannels / 2));
    const float peak = peakOf(alone);
    ASSERT_GT(peak, 0.1f) << "nothing was recorded";
    ASSERT_LT(peak, Limiter::kCeiling);

    // Below the ceiling the limiter gives back the very samples, a look-ahead later.
    Limiter quiet(kChannels, kRate);
    const std::vector<float> same = limited(alone, quiet);
    const std::size_t delay = Limiter::kLookahead * kChannels;
    EXPECT_TRUE(std::equal(alone.begin(), alone.end() - static_cast<long>(delay),
                           same.begin() + static_cast<long>(delay)));
    EXPECT_EQ(quiet.gain(), 1.0f);

    // Eight copies a few milliseconds apart, then the effect alone again: summed as the
    // mixer sums them, past full scale.
    std::vector<float> busy(alone.size() * 5, 0.0f);
    for (int copy = 0; copy < 8; ++copy) {
        const std::size_t offset = static_cast<std::size_t>(copy) * 97 * kChannels;
        for (std::size_t i = 0; i < alone.size() && offset + i < busy.size(); ++i) {
            busy[offset + i] += alone[i];
        }
    }
    const std::size_t later = alone.size() * 4;
    std::copy(alone.begin(), alone.end(), busy.begin() + static_cast<long>(later));
    ASSERT_GT(peakOf(busy), 1.0f);
    Limiter limiter(kChannels, kRate);
    const std::vector<float> out = limited(busy, limiter);
    EXPECT_LE(peakOf(out), Limiter::kCeiling);
    // Where the pile was loudest it is held at the ceiling, not far below it.
    EXPECT_GT(peakOf(out), Limiter::kCeiling * 0.99f);
    // Three seconds later the gain is back: the lone effect comes out as it went in.
    EXPECT_EQ(limiter.gain(), 1.0f);
    EXPECT_TRUE(std::equal(alone.begin(), alone.end() - static_cast<long>(delay),
                           out.begin() + static_cast<long>(later + delay)));
}

TEST_F(Mix, AtMostThreeCopiesOfOneEffectSoundAtOnce) {
    setenv("SDL_DISKAUDIODELAY", "20", 1); // about real time: the copies are still playing
    Audio& audio = Audio::instance();
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    for (int copy = 0; copy < 3; ++copy) {
        EXPECT_GT(audio.playEffect("tone.mp3"), 0u) << "copy " << copy;
    }
    EXPECT_EQ(audio.playEffect("tone.mp3"), 0u);
    audio.stopAllEffects();
    EXPECT_GT(audio.playEffect("tone.mp3"), 0u);
}

// Music is decoded ahead and kept, and mixed from memory: the mix holds the tone from its
// first block on, and where it loops it starts over sample for sample. Paused it is not
// playing, resumed it is, stopped it is over; played again it starts from the kept copy.
TEST_F(Mix, MusicKeptDecodedLoopsSampleForSample) {
    Audio& audio = Audio::instance();
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    audio.playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("tone.mp3", true);
    const std::vector<float> mix = recordFor(2.0);
    const auto first = std::find_if(mix.begin(), mix.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, mix.end()) << "no music was recorded";
    const auto start = static_cast<std::size_t>(first - mix.begin());
    EXPECT_LT(start, static_cast<std::size_t>(kRate / 10 * kChannels)) << "the music started late";
    EXPECT_GT(peakOf(mix), 0.1f);
    // The tone is about half a second long (as decoded: in whole MP3 frames): its loop
    // repeats the very samples.
    std::size_t period = 0;
    for (std::size_t frames = kRate / 4; frames < kRate && period == 0; ++frames) {
        const std::size_t length = frames * kChannels;
        if (start + 2 * length <= mix.size() &&
            std::equal(mix.begin() + static_cast<long>(start),
                       mix.begin() + static_cast<long>(start + length),
                       mix.begin() + static_cast<long>(start + length))) {
            period = frames;
        }
    }
    EXPECT_NEAR(static_cast<double>(period), 0.54 * kRate, 0.03 * kRate);
}

// A stereo track keeps its two channels: 440 Hz on the left, 660 Hz on the right, so the
// right crosses zero half as often again as the left.
TEST_F(Mix, StereoMusicKeepsItsTwoChannels) {
    Audio& audio = Audio::instance();
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    audio.playBackgroundMusic("stereo.mp3", true);
    const std::vector<float> mix = recordFor(1.0);
    std::array<int, kChannels> crossings{};
    for (std::size_t i = kChannels; i < mix.size(); ++i) {
        crossings[i % kChannels] += (mix[i - kChannels] < 0.0f) != (mix[i] < 0.0f) ? 1 : 0;
    }
    ASSERT_GT(crossings[0], 400) << "no music was recorded";
    EXPECT_NEAR(static_cast<double>(crossings[1]) / crossings[0], 1.5, 0.05);
}

// The first frame of `samples` with a sound in it.
std::size_t firstSounding(const std::vector<float>& samples) {
    const auto it = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
    return static_cast<std::size_t>(it - samples.begin()) / kChannels * kChannels;
}

// The frame after the last with a sound in it.
std::size_t lastSounding(const std::vector<float>& samples) {
    const auto it =
        std::find_if(samples.rbegin(), samples.rend(), [](float v) { return v != 0.0f; });
    return static_cast<std::size_t>(samples.rend() - it + kChannels - 1) / kChannels * kChannels;
}

// An effect's gain goes in steps of 1/128 and its pan sets each side's factor in steps of
// 1/255, the quieter side's rounded down: each sample comes out as the effect's own times its
// side's factor, then times the gain's step, to the last bit.
TEST_F(Mix, EffectsPlayAtTheirGainAndPan) {
    Audio& audio = Audio::instance();
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    const std::vector<float> alone = recordToneAlone();
    const std::size_t from = firstSounding(alone);
    ASSERT_LT(from, alone.size()) << "nothing was recorded";
    const std::size_t length = lastSounding(alone) - from;

    struct Case {
        float pan;
        float gain;
        float left; // the side's factor, in 255ths
        float right;
        float steps; // the gain, in 128ths
    };
    for (const Case c : {Case{0.5f, 0.5f, 127, 255, 64}, Case{-0.75f, 0.3f, 255, 63, 38},
                         Case{1.0f, 1.0f, 0, 255, 128}}) {
        audio.start(false);
        ASSERT_GT(audio.playEffect("tone.mp3", 1.0f, c.pan, c.gain), 0u);
        const std::vector<float> mix = recordFor(1.0);
        const std::size_t at = firstSounding(mix);
        ASSERT_LE(at + length, mix.size()) << "pan " << c.pan;
        std::vector<float> expected(alone.begin() + static_cast<long>(from),
                                    alone.begin() + static_cast<long>(from + length));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const float side = (i % kChannels == 0 ? c.left : c.right) / 255.0f;
            // Added to the silence the mix starts from (which makes -0 of a silenced side 0).
            expected[i] = 0.0f + expected[i] * side * c.steps * (1.0f / 128.0f);
        }
        EXPECT_EQ(std::memcmp(expected.data(), mix.data() + at, length * sizeof(float)), 0)
            << "pan " << c.pan << ", gain " << c.gain;
    }
}

// Effects take the first free of 32 channels, at most three copies of one file; with every
// channel busy one more is dropped (0), and once all are stopped they play again. Stopped,
// they fall silent within a buffer or two.
TEST_F(Mix, ThirtyTwoEffectsSoundAtOnceAndStopTogether) {
    setenv("SDL_DISKAUDIODELAY", "20", 1); // about real time: the effects are still playing
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i) {
        files.push_back(dir_ / ("tone" + std::to_string(i) + ".mp3"));
        std::filesystem::copy_file(std::string(PLATFORM_TEST_DATA) + "/tone.mp3", files.back());
    }
    Audio& audio = Audio::instance();
    audio.start(false);
    ASSERT_EQ(audio.kind(), Audio::Kind::Mixer);
    for (const std::string& file : files) { // decoded first: the plays below come at once
        audio.playEffect(file);
    }
    audio.stopAllEffects();
    int played = 0;
    for (const std::string& file : files) {
        for (int copy = 0; copy < 3; ++copy) {
            played += audio.playEffect(file) > 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(played, 32);
    audio.stopAllEffects();
    EXPECT_GT(audio.playEffect(files.back()), 0u);
    audio.stopAllEffects();
    const std::vector<float> mix = recordFor(0.5);
    // The tone lasts half a second; a buffer is 1024 frames, and the limiter's delay 64 more
    // (stopped before a buffer was mixed, nothing sounds at all).
    const std::size_t first = firstSounding(mix);
    const std::size_t sounded = std::max(lastSounding(mix), first) - first;
    EXPECT_LT(sounded / kChannels, 3u * 1024u);
}

} // namespace
