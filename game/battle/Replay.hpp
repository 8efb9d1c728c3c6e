#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// A recorded battle: what it started from, the player's input frame by frame and how it
// ended. The same build plays the same battle from it (docs/replays.md).

// What a battle starts from besides the built-in levels: the level, the clock (it seeds every
// random choice and sets the calendar), the view it was laid out for and the store values the
// battle and its bar read.
struct ReplayHeader {
    std::string version; // the game's, as --version prints it
    int level = 0;
    std::time_t epoch = 0;
    int pixelWidth = 0; // the view's size in pixels
    int pixelHeight = 0;
    float visibleWidth = 0.0f; // and in design units
    float visibleHeight = 0.0f;
    bool music = true; // "backGroundMusic"
    bool sound = true; // "sound"
};

// One thing the player did, after `frame` frames of the battle.
struct ReplayEvent {
    enum class Kind : std::uint8_t { Down, Move, Up, Cancel, Press, Release, Pause, Resume };
    std::int32_t frame = 0;
    Kind kind = Kind::Down;
    int key = 0;    // Press, Release: the engine's key code
    float x = 0.0f; // Down, Move, Up, Cancel: world units, y up
    float y = 0.0f;
};

enum class ReplayOutcome {
    Won,
    Lost,
    Left,   // through the bar or the back key
    Quit,   // the game closed during the battle
    Paused, // the game went to the background and was not seen again
    Cut,    // the battle went on past what a recording keeps
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayEvent> events;
    ReplayOutcome outcome = ReplayOutcome::Quit;
    std::int32_t endFrame = 0;
    std::uint64_t hash = 0; // battleHash at the end
};

// What a recording keeps at most, and so what a reader takes: an hour of battle, a hundred
// thousand touches and keys, and the file they make.
inline constexpr std::int32_t kReplayMaxFrames = 60 * 60 * 60;
inline constexpr std::size_t kReplayMaxEvents = 100000;
inline constexpr std::size_t kReplayMaxBytes = std::size_t{4} << 20;

// The game's version, as recordings carry it.
[[nodiscard]] const char* replayGameVersion();

[[nodiscard]] const char* outcomeName(ReplayOutcome outcome);

// The recording as its file's text.
[[nodiscard]] std::string formatReplay(const Replay& replay);
// Reads the text of a recording of this version of the game. False with `error` set to one
// line ("line 7: ..." where a line is to blame) when it is not one.
[[nodiscard]] bool parseReplay(std::string_view text, Replay& out, std::string& error);
// The same from a file: at most kReplayMaxBytes, a plain file (never waits on a pipe or a
// device).
[[nodiscard]] bool readReplayFile(const std::string& path, Replay& out, std::string& error);
