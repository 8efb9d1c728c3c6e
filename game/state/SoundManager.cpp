#include "state/SoundManager.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/Audio.hpp"
#include "eng/platform/Platform.hpp"
#include "state/GameData.hpp"

#include <cstring>

namespace {

// Effect names this long or longer are refused (at most 99 characters are played).
constexpr std::size_t kEffectNameLimit = 100;

} // namespace

SoundManager* SoundManager::sharedSoundManager() {
    // Created on the first call; lives until the process ends. Like GameData it holds a
    // reference to itself, so no handle ever deletes the static.
    static SoundManager instance;
    static const bool pinned = (instance.retain(), true);
    static_cast<void>(pinned);
    return &instance;
}

void SoundManager::playBackgroundMusic(const char* file) {
    if (file == nullptr || !GameData::sharedGameData()->getBackGroundMusic()) {
        return;
    }
    playOrHold(file);
}

void SoundManager::playOrHold(const std::string& file) {
    const std::lock_guard lock(hostMutex_);
    if (hostPaused_) {
        heldMusic_ = file;
        return;
    }
    eng::Audio::instance().playBackgroundMusic(file, true);
}

void SoundManager::stopBackgroundMusic() {
    const std::lock_guard lock(hostMutex_);
    heldMusic_.clear();
    eng::Audio::instance().stopBackgroundMusic();
}

void SoundManager::pauseBackgroundMusic() {
    eng::Audio::instance().pauseBackgroundMusic();
}

void SoundManager::resumeBackgroundMusic() {
    if (!GameData::sharedGameData()->getBackGroundMusic()) {
        return;
    }
    eng::Audio::instance().resumeBackgroundMusic();
}

void SoundManager::playEffectSound(const char* file) {
    if (file == nullptr || !GameData::sharedGameData()->getSound()) {
        return;
    }
    const std::size_t length = std::strlen(file);
    if (length >= kEffectNameLimit) {
        eng::log("SoundManager::playEffectSound: name of %zu characters is too long, not played",
                 length);
        return;
    }
    eng::Audio::instance().playEffect(file, 1.0f, 0.0f, 1.0f);
}

void SoundManager::stopAllEffectSound() {
    eng::Audio::instance().stopAllEffects();
}

void SoundManager::controlSound(int value) {
    eng::log("GameData::ControlSound  %i", value);
    const bool paused = value == 0;
    std::string held;
    {
        const std::lock_guard lock(hostMutex_);
        hostPaused_ = paused;
        if (paused) {
            pauseBackgroundMusic();
            return;
        }
        held.swap(heldMusic_);
    }
    // The hold ends whatever the music switch says; what plays now is up to the switch. This
    // thread never loads the game state (that is the engine's thread's, once the engine is
    // up): before this run has read the switch, nothing plays yet.
    const std::optional<bool> musicOn = GameData::loadedMusicSwitch();
    if (!musicOn || !*musicOn || !eng::isPlatformUp()) {
        return;
    }
    if (!held.empty()) {
        playOrHold(held);
    } else {
        eng::Audio::instance().resumeBackgroundMusic();
    }
}

void SoundManager::forgetHeldMusic() {
    const std::lock_guard lock(sharedSoundManager()->hostMutex_);
    sharedSoundManager()->heldMusic_.clear();
}
