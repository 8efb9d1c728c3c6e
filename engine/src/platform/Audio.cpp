#include "eng/platform/Audio.hpp"

#include "ThreadName.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "eng/platform/FileUtils.hpp"
#include "platform/DecodedMusic.hpp"
#include "platform/EffectChannels.hpp"
#include "platform/Limiter.hpp"
#ifndef __EMSCRIPTEN__
#include "platform/LoadedLibrary.hpp"
#endif

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#endif

namespace eng {

namespace {

// ALSA's library prints its own complaints on stderr (eight lines where there is no sound
// card) before SDL says what failed: those made while the device opens go to the log, each
// once, later ones (SDL's device watching asks again every few seconds) nowhere, and the
// terminal stays quiet.
std::atomic<bool> g_alsaHeard{false};
std::mutex g_alsaSaidMutex;
std::set<std::string, std::less<>> g_alsaSaid; // while the device opens

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
__attribute__((format(printf, 5, 6))) void alsaComplaint(const char* /*file*/, int /*line*/,
                                                         const char* /*function*/, int /*err*/,
                                                         const char* format, ...) {
    if (!g_alsaHeard.load()) {
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard lock(g_alsaSaidMutex);
    if (g_alsaSaid.emplace(text).second) {
        log("audio: ALSA: %s", text);
    }
}

void sendAlsaComplaintsToTheLog() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The library SDL loads for ALSA; it stays loaded, as SDL keeps it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&alsaComplaint);
    }
}
#else
void sendAlsaComplaintsToTheLog() {}
#endif

// SDL_mixer's functions, looked up when a sound device is first opened: a run without one (a
// headless battle, most tests) never maps the mixer, nor the two dozen libraries (decoders,
// synthesizers) it brings along. A page links it in.
#ifdef __EMSCRIPTEN__
#define ENG_MIXER_FUNCTION(name) &::Mix_##name
#else
#define ENG_MIXER_FUNCTION(name) nullptr // looked up in the library
#endif
struct Mixer {
    decltype(&::Mix_Init) init = ENG_MIXER_FUNCTION(Init);
    decltype(&::Mix_Quit) quit = ENG_MIXER_FUNCTION(Quit);
    decltype(&::Mix_OpenAudioDevice) openAudioDevice = ENG_MIXER_FUNCTION(OpenAudioDevice);
    decltype(&::Mix_QuerySpec) querySpec = ENG_MIXER_FUNCTION(QuerySpec);
    decltype(&::Mix_SetPostMix) setPostMix = ENG_MIXER_FUNCTION(SetPostMix);
    decltype(&::Mix_HookMusic) hookMusic = ENG_MIXER_FUNCTION(HookMusic);
    decltype(&::Mix_HaltMusic) haltMusic = ENG_MIXER_FUNCTION(HaltMusic);
    decltype(&::Mix_FreeChunk) freeChunk = ENG_MIXER_FUNCTION(FreeChunk);
    decltype(&::Mix_FreeMusic) freeMusic = ENG_MIXER_FUNCTION(FreeMusic);
    decltype(&::Mix_CloseAudio) closeAudio = ENG_MIXER_FUNCTION(CloseAudio);
    decltype(&::Mix_LoadMUS) loadMusic = ENG_MIXER_FUNCTION(LoadMUS);
    decltype(&::Mix_PlayMusic) playMusic = ENG_MIXER_FUNCTION(PlayMusic);
    decltype(&::Mix_PauseMusic) pauseMusic = ENG_MIXER_FUNCTION(PauseMusic);
    decltype(&::Mix_ResumeMusic) resumeMusic = ENG_MIXER_FUNCTION(ResumeMusic);
    decltype(&::Mix_PlayingMusic) playingMusic = ENG_MIXER_FUNCTION(PlayingMusic);
    decltype(&::Mix_PausedMusic) pausedMusic = ENG_MIXER_FUNCTION(PausedMusic);
    decltype(&::Mix_LoadWAV) loadWav = ENG_MIXER_FUNCTION(LoadWAV);
};
#undef ENG_MIXER_FUNCTION

// Loaded once and kept; null (with the reason in `why`) when it cannot be.
const Mixer* loadMixer(std::string& why) {
#ifdef __EMSCRIPTEN__
    (void)why;
    static const Mixer linked;
    return &linked;
#else
    static std::string failure;
    static const Mixer* const loaded = []() -> const Mixer* {
        const detail::LoadedLibrary lib("libSDL2_mixer-2.0.so.0");
        static Mixer api;
        if (!lib.isOpen() ||
            !(lib.find(api.init, "Mix_Init") && lib.find(api.quit, "Mix_Quit") &&
              lib.find(api.openAudioDevice, "Mix_OpenAudioDevice") &&
              lib.find(api.querySpec, "Mix_QuerySpec") &&
              lib.find(api.setPostMix, "Mix_SetPostMix") &&
              lib.find(api.hookMusic, "Mix_HookMusic") &&
              lib.find(api.haltMusic, "Mix_HaltMusic") &&
              lib.find(api.freeChunk, "Mix_FreeChunk") &&
              lib.find(api.freeMusic, "Mix_FreeMusic") &&
              lib.find(api.closeAudio, "Mix_CloseAudio") &&
              lib.find(api.loadMusic, "Mix_LoadMUS") && lib.find(api.playMusic, "Mix_PlayMusic") &&
              lib.find(api.pauseMusic, "Mix_PauseMusic") &&
              lib.find(api.resumeMusic, "Mix_ResumeMusic") &&
              lib.find(api.playingMusic, "Mix_PlayingMusic") &&
              lib.find(api.pausedMusic, "Mix_PausedMusic") &&
              lib.find(api.loadWav, "Mix_LoadWAV"))) {
            failure =
                "cannot load SDL_mixer: " + (lib.isOpen() ? "a function is missing" : lib.error());
            return nullptr;
        }
        return &api;
    }();
    why = failure;
    return loaded;
#endif
}

// Keeps the state a player would hear, without a device.
class SilentBackend final : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override {
        playing_ = true;
        paused_ = false;
    }
    void stopMusic() override { playing_ = false; }
    void pauseMusic() override { paused_ = playing_; }
    void resumeMusic() override { paused_ = false; }
    bool isMusicPlaying() const override { return playing_ && !paused_; }
    // Ids start at 1, as 0 is what the mixer backend returns for an effect that did not play.
    unsigned playEffect(const std::string&, float, float, float) override { return ++lastId_; }
    void stopAllEffects() override {}

private:
    bool playing_ = false;
    bool paused_ = false;
    unsigned lastId_ = 0;
};

class MixerBackend final : public AudioBackend {
public:
    // Opens the default device; nullptr (with the reason) when there is none. SDL's audio
    // subsystem is left up after a failed open, for Audio::shutdown to close: closing it
    // joins SDL's device-watching thread, which can take 100 ms, and the first frame
    // should not wait for that.
    static std::unique_ptr<MixerBackend> open(std::string& why, bool& subsystemLeftUp) {
        const Mixer* loaded = loadMixer(why);
        if (loaded == nullptr) {
            return nullptr;
        }
        const Mixer& mix = *loaded;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        mix.init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // Mixed in floats, many sounds at once add up past full scale without being cut
        // off there; the limiter at the end brings the sum back under it.
        if (mix.openAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                    SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            why = Mix_GetError();
            mix.quit();
            subsystemLeftUp = true;
            return nullptr;
        }
        int rate = 44100;
        Uint16 format = AUDIO_F32SYS;
        int channels = 2;
        mix.querySpec(&rate, &format, &channels);
        auto backend = std::make_unique<MixerBackend>(mix, channels, rate);
        mix.setPostMix(&MixerBackend::postMix, &backend->last_);
        if (detail::DecodedMusic::available()) {
            backend->decoded_ = std::make_unique<detail::DecodedMusic>(rate, channels);
        }
        return backend;
    }

    ~MixerBackend() override {
        stopLoading_ = true;
        if (loader_.joinable()) {
            loader_.join();
        }
        mix_.setPostMix(nullptr, nullptr);
        mix_.hookMusic(nullptr, nullptr);
        decoded_.reset();
        mix_.haltMusic();
        for (auto& [path, chunk] : chunks_) {
            mix_.freeChunk(chunk);
        }
        if (music_ != nullptr) {
            mix_.freeMusic(music_);
        }
        mix_.closeAudio();
        mix_.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Only open() makes one, once the device is up.
    MixerBackend(const Mixer& mix, int channels, int rate)
        : mix_(mix), last_{detail::EffectChannels(channels), Limiter(channels, rate)} {}
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    // Kept decoded where it can be; streamed (decoded on the audio thread) otherwise.
    void playMusic(const std::string& fullPath, bool loop) override {
        if (decoded_ && decoded_->play(fullPath, loop)) {
            mix_.haltMusic();
            mix_.hookMusic(&detail::DecodedMusic::mix, decoded_.get());
            streaming_ = false;
            return;
        }
        if (decoded_) {
            decoded_->stop();
            mix_.hookMusic(nullptr, nullptr);
        }
        streaming_ = true;
        if (music_ == nullptr || fullPath != musicPath_) {
            mix_.haltMusic();
            if (music_ != nullptr) {
                mix_.freeMusic(music_);
            }
            musicPath_.clear();
            music_ = mix_.loadMusic(fullPath.c_str());
            if (music_ == nullptr) {
                logError("audio: cannot load music %s: %s", fullPath.c_str(), Mix_GetError());
                return;
            }
            musicPath_ = fullPath;
        }
        if (mix_.playMusic(music_, loop ? -1 : 1) != 0) {
            logError("audio: cannot play music %s: %s", fullPath.c_str(), Mix_GetError());
        }
    }
    void stopMusic() override {
        if (decoded_) {
            decoded_->stop();
        }
        mix_.haltMusic();
    }
    void pauseMusic() override {
        if (!streaming_) {
            decoded_->pause();
        } else {
            mix_.pauseMusic();
        }
    }
    void resumeMusic() override {
        if (!streaming_) {
            decoded_->resume();
        } else {
            mix_.resumeMusic();
        }
    }
    bool isMusicPlaying() const override {
        if (!streaming_) {
            return decoded_->isPlaying();
        }
        return mix_.playingMusic() != 0 && mix_.pausedMusic() == 0;
    }

    unsigned playEffect(const std::string& fullPath, float pitch, float pan, float gain) override {
        Mix_Chunk* chunk = chunkFor(fullPath);
        if (chunk == nullptr) {
            return 0;
        }
        if (pitch != 1.0f && !pitchLogged_) {
            pitchLogged_ = true; // the mixer has no resampler of its own
            log("audio: effects play at their own pitch on this device");
        }
        if (last_.effects.playing(chunk) >= kMaxCopies) {
            return 0; // one more of the same would only be louder, not heard apart
        }
        const float p = std::clamp(pan, -1.0f, 1.0f);
        const auto left = static_cast<Uint8>(p <= 0.0f ? 255.0f : 255.0f * (1.0f - p));
        const auto right = static_cast<Uint8>(p >= 0.0f ? 255.0f : 255.0f * (1.0f + p));
        const int channel = last_.effects.play(
            chunk, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME), left, right);
        if (channel < 0) {
            return 0; // every channel busy: the effect is dropped, as on a phone
        }
        return static_cast<unsigned>(channel) + 1;
    }
    void stopAllEffects() override { last_.effects.stopAll(); }

    // One thread decodes them in turn; the mixer holds its lock around each decode, a moment
    // at a time, and a first play meanwhile decodes its own.
    void loadEffectsAhead(std::vector<std::string> fullPaths) override {
        if (loader_.joinable()) {
            return; // once a run
        }
        loader_ = std::thread([this, paths = std::move(fullPaths)] {
            detail::nameThisThread("lumbrix-effects");
            for (const std::string& path : paths) {
                if (stopLoading_) {
                    return;
                }
                {
                    const std::lock_guard lock(chunksMutex_);
                    if (chunks_.count(path) != 0) {
                        continue;
                    }
                }
                Mix_Chunk* chunk = mix_.loadWav(path.c_str());
                const std::lock_guard lock(chunksMutex_);
                if (chunk != nullptr && !chunks_.emplace(path, chunk).second) {
                    mix_.freeChunk(chunk); // played (and decoded) meanwhile
                }
            }
        });
    }

private:
    // Copies of one effect that may sound at once (a battle sends and lands many flocks).
    static constexpr int kMaxCopies = 3;

    // What the mix ends with, after SDL_mixer's music (the audio thread's, through the
    // post-mix hook): the effects, then the limiter.
    struct Last {
        detail::EffectChannels effects;
        Limiter limiter;
    };

    // Runs on SDL's audio thread, once the music is mixed.
    static void postMix(void* last, Uint8* stream, int bytes) {
        auto* l = static_cast<Last*>(last);
        auto* samples = reinterpret_cast<float*>(stream);
        const int frames = bytes / static_cast<int>(sizeof(float)) / l->limiter.channels();
        l->effects.mixInto(samples, static_cast<std::size_t>(frames));
        l->limiter.process(samples, frames);
    }

    Mix_Chunk* chunkFor(const std::string& fullPath) {
        {
            const std::lock_guard lock(chunksMutex_);
            if (auto it = chunks_.find(fullPath); it != chunks_.end()) {
                return it->second;
            }
        }
        Mix_Chunk* chunk = mix_.loadWav(fullPath.c_str());
        if (chunk == nullptr) {
            logError("audio: cannot load effect %s: %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        const std::lock_guard lock(chunksMutex_);
        const auto [it, added] = chunks_.emplace(fullPath, chunk);
        if (!added) {
            mix_.freeChunk(chunk); // decoded ahead meanwhile
        }
        return it->second;
    }

    const Mixer& mix_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::unique_ptr<detail::DecodedMusic> decoded_; // null where music is only streamed
    bool streaming_ = true;                         // the music playing last is streamed
    std::mutex chunksMutex_;                        // the effects' loader thread fills chunks_ too
    std::map<std::string, Mix_Chunk*> chunks_;
    std::thread loader_;
    std::atomic<bool> stopLoading_{false};
    bool pitchLogged_ = false;
    Last last_;
};

} // namespace

struct Audio::Impl {
    // The Java host pauses and resumes from its own thread; every call goes through here.
    mutable std::mutex mutex;
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentBackend>();
    Kind kind = Kind::Silent;
    bool noDeviceLogged = false;
    bool subsystemLeftUp = false; // by a failed open

    void closeSubsystem() {
        if (subsystemLeftUp) {
            subsystemLeftUp = false;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    // Effect names and the files they resolved to, for the search paths of that generation.
    std::map<std::string, std::string, std::less<>> effectFiles;
    std::uint64_t effectFilesGeneration = 0;

    // The caller must hold the mutex. The returned reference points into the map and stays good
    // until a change of search paths clears it.
    const std::string& effectFile(std::string_view name) {
        const FileUtils& files = FileUtils::instance();
        if (effectFilesGeneration != files.searchPathsGeneration()) {
            effectFiles.clear();
            effectFilesGeneration = files.searchPathsGeneration();
        }
        // The std::less<> comparator lets the map be searched by string_view, so a name seen
        // before is found without building a string.
        auto it = effectFiles.find(name);
        if (it == effectFiles.end()) {
            std::string key(name);
            std::string full = files.fullPathForFilename(key);
            it = effectFiles.emplace(std::move(key), std::move(full)).first;
        }
        return it->second;
    }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}
Audio::~Audio() = default;

Audio& Audio::instance() {
    static Audio a;
    return a;
}

void Audio::start(bool headless) {
    std::lock_guard lock(impl_->mutex);
    impl_->backend.reset();
    impl_->closeSubsystem();
    impl_->kind = Kind::Silent;
    if (!headless) {
        std::string why;
        static std::once_flag alsaQuiet;
        std::call_once(alsaQuiet, sendAlsaComplaintsToTheLog);
        g_alsaHeard = true;
        auto mixer = MixerBackend::open(why, impl_->subsystemLeftUp);
        g_alsaHeard = false;
        {
            std::lock_guard said(g_alsaSaidMutex);
            g_alsaSaid.clear();
        }
        if (mixer) {
            impl_->backend = std::move(mixer);
            impl_->kind = Kind::Mixer;
            return;
        }
        if (!impl_->noDeviceLogged) {
            impl_->noDeviceLogged = true;
            logError("audio: no sound device (%s); the game runs silent", why.c_str());
        }
    }
    impl_->backend = std::make_unique<SilentBackend>();
}

void Audio::shutdown() {
    std::lock_guard lock(impl_->mutex);
    impl_->backend = std::make_unique<SilentBackend>();
    impl_->closeSubsystem();
    impl_->kind = Kind::Silent;
}

Audio::Kind Audio::kind() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->kind;
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    trace("audio playMusic %s loop=%d", file.c_str(), loop ? 1 : 0);
    // Resolved before locking, as it touches no member; effect names are resolved under the lock
    // because their cache is shared.
    const std::string full = FileUtils::instance().fullPathForFilename(file);
    std::lock_guard lock(impl_->mutex);
    impl_->backend->playMusic(full, loop);
}

void Audio::stopBackgroundMusic() {
    trace("audio stopMusic");
    std::lock_guard lock(impl_->mutex);
    impl_->backend->stopMusic();
}

void Audio::pauseBackgroundMusic() {
    trace("audio pauseMusic");
    std::lock_guard lock(impl_->mutex);
    impl_->backend->pauseMusic();
}

void Audio::resumeBackgroundMusic() {
    trace("audio resumeMusic");
    std::lock_guard lock(impl_->mutex);
    impl_->backend->resumeMusic();
}

bool Audio::isBackgroundMusicPlaying() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->backend->isMusicPlaying();
}

unsigned Audio::playEffect(std::string_view file, float pitch, float pan, float gain) {
    trace("audio playEffect %.*s pitch=%.2f pan=%.2f gain=%.2f", static_cast<int>(file.size()),
          file.data(), static_cast<double>(pitch), static_cast<double>(pan),
          static_cast<double>(gain));
    std::lock_guard lock(impl_->mutex);
    return impl_->backend->playEffect(impl_->effectFile(file), pitch, pan, gain);
}

void Audio::loadEffectsAhead(std::span<const char* const> files) {
#ifndef __EMSCRIPTEN__
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const char* file : files) {
        paths.push_back(FileUtils::instance().fullPathForFilename(file));
    }
    std::lock_guard lock(impl_->mutex);
    impl_->backend->loadEffectsAhead(std::move(paths));
#else
    (void)files; // a page has one thread: each effect is decoded when it first plays
#endif
}

void Audio::stopAllEffects() {
    trace("audio stopAllEffects");
    std::lock_guard lock(impl_->mutex);
    impl_->backend->stopAllEffects();
}

} // namespace eng
