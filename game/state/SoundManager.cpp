#include "state/SoundManager.hpp"

#include "eng/Audio.hpp"
#include "eng/Log.hpp"
#include "state/GameData.hpp"

#include <array>
#include <cstring>

namespace {

// Effect names are copied into a buffer of this size, terminator included.
constexpr std::size_t kEffectNameBuffer = 100;

} // namespace

SoundManager* SoundManager::sharedSoundManager() {
    // Created on the first call; lives until the process ends.
    static SoundManager instance;
    return &instance;
}

void SoundManager::playBackgroundMusic(const char* file) {
    if (file == nullptr || !GameData::sharedGameData()->getBackGroundMusic()) {
        return;
    }
    eng::Audio::instance().playBackgroundMusic(file, true);
}

void SoundManager::stopBackgroundMusic() {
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
    if (length >= kEffectNameBuffer) {
        eng::log("SoundManager::playEffectSound: name of %zu characters is too long, not played",
                 length);
        return;
    }
    std::array<char, kEffectNameBuffer> name{};
    std::memcpy(name.data(), file, length + 1);
    eng::Audio::instance().playEffect(name.data(), 1.0f, 0.0f, 1.0f);
}

void SoundManager::stopAllEffectSound() {
    eng::Audio::instance().stopAllEffects();
}

extern "C" JNIEXPORT void JNICALL
Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound(JNIEnv*, jclass, jint value) {
    eng::log("GameData::ControlSound  %i", static_cast<int>(value));
    if (value != 0) {
        SoundManager::sharedSoundManager()->resumeBackgroundMusic();
    } else {
        SoundManager::sharedSoundManager()->pauseBackgroundMusic();
    }
}
