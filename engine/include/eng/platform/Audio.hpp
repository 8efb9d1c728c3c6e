#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// What actually makes sound. The mixer backend plays through SDL2_mixer; the silent one
// (headless runs, machines without a sound device) keeps only the state.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // fullPath is the resolved file; the backend keeps the loaded music of the last file.
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0; // keeps the loaded data for the next play of that file
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    [[nodiscard]] virtual bool isMusicPlaying() const = 0; // playing and not paused
    // Returns a channel id > 0, or 0 when the effect could not play.
    virtual unsigned playEffect(const std::string& fullPath, float pitch, float pan,
                                float gain) = 0;
    virtual void stopAllEffects() = 0;
    // Decodes these effects (resolved files) off the caller's thread, for their first play.
    // Taken by value: the mixer's moves them to its loader thread.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void loadEffectsAhead(std::vector<std::string> /*fullPaths*/) {}
};

// The engine's audio: music (looped or once) and effects. Every call is written to the
// trace ("audio playMusic snd/bg0.mp3 loop=1", ...). Safe to call from any thread: the
// Java host pauses and resumes the music from its own.
class Audio {
public:
    enum class Kind { Silent, Mixer };

    static Audio& instance();

    // Picks the backend: silent when headless, otherwise SDL2_mixer; a mixer that cannot
    // open a device falls back to silent and says so once in the log.
    void start(bool headless);
    // Closes the device and frees loaded sounds; the silent backend stays usable.
    void shutdown();
    [[nodiscard]] Kind kind() const;

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic(); // stop without release
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    [[nodiscard]] bool isBackgroundMusicPlaying() const;

    // pitch 1.0 is the file's own speed; pan -1 (left) .. 1 (right); gain 0 .. 1.
    // A name played before costs no allocation: its file is looked up once and kept
    // (looked up again after the file loader's search paths change).
    unsigned playEffect(std::string_view file, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopAllEffects();
    // The effects a game will play, decoded ahead on a thread of their own (where there is a
    // sound device), so that a first play decodes nothing in its frame.
    void loadEffectsAhead(std::span<const char* const> files);

    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();

private:
    Audio();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
