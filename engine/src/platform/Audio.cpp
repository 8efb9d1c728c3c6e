#include "eng/platform/Audio.hpp"

#include "ThreadName.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "eng/platform/FileUtils.hpp"
#include "platform/Limiter.hpp"
#include "platform/DecodedMusic.hpp"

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
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // Mixed in floats, many sounds at once add up past full scale without being cut
        // off there; the limiter at the end brings the sum back under it.
        if (Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                    SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            why = Mix_GetError();
            Mix_Quit();
            subsystemLeftUp = true;
            return nullptr;
        }
        int rate = 44100;
        Uint16 format = AUDIO_F32SYS;
        int channels = 2;
        Mix_QuerySpec(&rate, &format, &channels);
        Mix_AllocateChannels(kChannels);
        auto backend = std::make_unique<MixerBackend>(channels, rate);
        Mix_SetPostMix(&MixerBackend::limit, &backend->limiter_);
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
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HookMusic(nullptr, nullptr);
        decoded_.reset();
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, chunk] : chunks_) {
            Mix_FreeChunk(chunk);
        }
        if (music_ != nullptr) {
            Mix_FreeMusic(music_);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Only open() makes one, once the device is up.
    MixerBackend(int channels, int rate) : limiter_(channels, rate) {}
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    // Kept decoded where it can be; streamed (decoded on the audio thread) otherwise.
    void playMusic(const std::string& fullPath, bool loop) override {
        if (decoded_ && decoded_->play(fullPath, loop)) {
            Mix_HaltMusic();
            Mix_HookMusic(&detail::DecodedMusic::mix, decoded_.get());
            streaming_ = false;
            return;
        }
        if (decoded_) {
            decoded_->stop();
            Mix_HookMusic(nullptr, nullptr);
        }
        streaming_ = true;
        if (music_ == nullptr || fullPath != musicPath_) {
            Mix_HaltMusic();
            if (music_ != nullptr) {
                Mix_FreeMusic(music_);
            }
            musicPath_.clear();
            music_ = Mix_LoadMUS(fullPath.c_str());
            if (music_ == nullptr) {
                logError("audio: cannot load music %s: %s", fullPath.c_str(), Mix_GetError());
                return;
            }
            musicPath_ = fullPath;
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            logError("audio: cannot play music %s: %s", fullPath.c_str(), Mix_GetError());
        }
    }
    void stopMusic() override {
        if (decoded_) {
            decoded_->stop();
        }
        Mix_HaltMusic();
    }
    void pauseMusic() override {
        if (!streaming_) {
            decoded_->pause();
        } else {
            Mix_PauseMusic();
        }
    }
    void resumeMusic() override {
        if (!streaming_) {
            decoded_->resume();
        } else {
            Mix_ResumeMusic();
        }
    }
    bool isMusicPlaying() const override {
        if (!streaming_) {
            return decoded_->isPlaying();
        }
        return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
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
        if (copiesPlaying(chunk) >= kMaxCopies) {
            return 0; // one more of the same would only be louder, not heard apart
        }
        const int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0) {
            return 0; // every channel busy: the effect is dropped, as on a phone
        }
        Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        const float p = std::clamp(pan, -1.0f, 1.0f);
        const auto left = static_cast<Uint8>(p <= 0.0f ? 255.0f : 255.0f * (1.0f - p));
        const auto right = static_cast<Uint8>(p >= 0.0f ? 255.0f : 255.0f * (1.0f + p));
        Mix_SetPanning(channel, left, right);
        return static_cast<unsigned>(channel) + 1;
    }
    void stopAllEffects() override { Mix_HaltChannel(-1); }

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
                Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
                const std::lock_guard lock(chunksMutex_);
                if (chunk != nullptr && !chunks_.emplace(path, chunk).second) {
                    Mix_FreeChunk(chunk); // played (and decoded) meanwhile
                }
            }
        });
    }

private:
    static constexpr int kChannels = 32;
    // Copies of one effect that may sound at once (a battle sends and lands many flocks).
    static constexpr int kMaxCopies = 3;

    // Runs on SDL's audio thread, after every channel and the music are mixed.
    static void limit(void* limiter, Uint8* stream, int bytes) {
        auto* l = static_cast<Limiter*>(limiter);
        const int frames = bytes / static_cast<int>(sizeof(float)) / l->channels();
        l->process(reinterpret_cast<float*>(stream), frames);
    }

    static int copiesPlaying(const Mix_Chunk* chunk) {
        int copies = 0;
        for (int channel = 0; channel < kChannels; ++channel) {
            copies += Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk ? 1 : 0;
        }
        return copies;
    }

    Mix_Chunk* chunkFor(const std::string& fullPath) {
        {
            const std::lock_guard lock(chunksMutex_);
            if (auto it = chunks_.find(fullPath); it != chunks_.end()) {
                return it->second;
            }
        }
        Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
        if (chunk == nullptr) {
            logError("audio: cannot load effect %s: %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        const std::lock_guard lock(chunksMutex_);
        const auto [it, added] = chunks_.emplace(fullPath, chunk);
        if (!added) {
            Mix_FreeChunk(chunk); // decoded ahead meanwhile
        }
        return it->second;
    }

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::unique_ptr<detail::DecodedMusic> decoded_; // null where music is only streamed
    bool streaming_ = true;                         // the music playing last is streamed
    std::mutex chunksMutex_;                        // the effects' loader thread fills chunks_ too
    std::map<std::string, Mix_Chunk*> chunks_;
    std::thread loader_;
    std::atomic<bool> stopLoading_{false};
    bool pitchLogged_ = false;
    Limiter limiter_; // the audio thread's, through the post-mix hook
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

    const std::string& effectFile(std::string_view name) {
        const FileUtils& files = FileUtils::instance();
        if (effectFilesGeneration != files.searchPathsGeneration()) {
            effectFiles.clear();
            effectFilesGeneration = files.searchPathsGeneration();
        }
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
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const char* file : files) {
        paths.push_back(FileUtils::instance().fullPathForFilename(file));
    }
    std::lock_guard lock(impl_->mutex);
    impl_->backend->loadEffectsAhead(std::move(paths));
}

void Audio::stopAllEffects() {
    trace("audio stopAllEffects");
    std::lock_guard lock(impl_->mutex);
    impl_->backend->stopAllEffects();
}

} // namespace eng
