#pragma once

#include <SDL_stdinc.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng::detail {

// Music kept decoded. A track is decoded once, on a thread of its own and a block at a time,
// into memory at the device's rate (one channel where the track has one), and the audio
// thread mixes it from there: nothing is decoded where the sound card waits. Playing starts
// at once, as the first blocks come in far ahead of the music. The game's two tracks take
// about 8 MB together; beyond kRoom in all, the tracks played longest ago go.
class DecodedMusic {
public:
    static constexpr std::size_t kRoom = 16u << 20; // bytes

    // For a device of `rate` frames a second and `channels` float samples a frame.
    DecodedMusic(int rate, int channels);
    ~DecodedMusic();
    DecodedMusic(const DecodedMusic&) = delete;
    DecodedMusic& operator=(const DecodedMusic&) = delete;

    // Whether this build decodes music itself (it does not in a browser page).
    [[nodiscard]] static bool available();

    // Starts the MP3 file at `path` from its beginning, over again at its end with `loop`;
    // false when it cannot be had here (not MP3, unreadable, too long to keep): the caller
    // streams it instead.
    [[nodiscard]] bool play(const std::string& path, bool loop);
    void stop();
    void pause();
    void resume();
    // Started, not paused, not over.
    [[nodiscard]] bool isPlaying() const;

    // SDL_mixer's music hook (Mix_HookMusic with this): runs on the audio thread and adds the
    // playing track to `stream`, which holds `bytes` of silence.
    static void SDLCALL mix(void* self, Uint8* stream, int bytes);

private:
    struct Track;
    // Decodes `track` (the decoder thread); false when it cannot be.
    bool decode(Track& track);
    void decodeQueued();
    void makeRoom(std::size_t bytes);
    void mixInto(float* out, std::size_t frames);

    int rate_;
    int channels_;
    // The tracks, their samples and the playing state, shared with the audio thread: each
    // side holds the lock only a moment.
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Track>> tracks_;
    Track* current_ = nullptr;
    std::size_t position_ = 0; // frames into the current track
    bool loop_ = false;
    bool paused_ = false;
    bool playing_ = false;
    std::uint64_t plays_ = 0;
    // Tracks waiting for the decoder thread.
    std::condition_variable wake_;
    std::deque<Track*> queue_;
    bool stopping_ = false;
    std::thread decoder_;
};

} // namespace eng::detail
