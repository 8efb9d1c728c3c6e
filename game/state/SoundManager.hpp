#pragma once

#include "eng/base/Ref.hpp"

#include <mutex>
#include <string>

// The one way the game plays music and effects. Whether something plays is decided by
// GameData's music and sound switches at the moment of each call. A music pause from the
// Java host holds until the host resumes: music asked for meanwhile starts only then.
class SoundManager : public eng::Ref {
public:
    static SoundManager* sharedSoundManager();

    // Plays the file looped, while the music switch is on.
    void playBackgroundMusic(const char* file);
    // Stops keeping the loaded music; the switch is not consulted.
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Resumes only while the music switch is on, so music the player turned off stays off
    // when the app comes back from the background.
    void resumeBackgroundMusic();
    // Plays the file once, while the sound switch is on. Names longer than 99 characters
    // are refused with a log line.
    void playEffectSound(const char* file);
    void stopAllEffectSound();

    // The Java host's music entry (from the host's thread): logs the host's value, then 0
    // pauses the music and anything else resumes it.
    void controlSound(int value);
    // The engine stopped: music asked for during a host pause is not played by the next run.
    // A pause the host asked for still holds until it resumes.
    static void forgetHeldMusic();

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

private:
    SoundManager() = default;
    void playOrHold(const std::string& file);

    // The host calls from its own thread; this keeps a host pause and a screen's play request
    // from crossing.
    std::mutex hostMutex_;
    bool hostPaused_ = false;
    std::string heldMusic_; // asked for during a host pause, played when the host resumes
};
