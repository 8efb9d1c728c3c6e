#pragma once

#include "battle/Replay.hpp"

#include <eng/core/EventDispatcher.hpp>
#include <string>

class Lumbrix;

// Records the battle being played: its start, the player's touches, keys and trips to the
// background by frame, and how it ended, into a buffer made once, so that play costs no
// allocation and no file access. The file is written into the data folder's replays/ when
// the battle ends (also when the game goes to the background on the way, in case it is not
// seen again). Recording is off until a host turns it on; one battle at a time.
class BattleRecorder : public eng::InputObserver {
public:
    static BattleRecorder& instance();

    // On: every battle from now on is recorded into `dataFolder`'s replays/. Off: none.
    void enable(const std::string& dataFolder);
    void disable();
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    // The battle layer's calls: it has entered the stage (true when it is recorded); a frame
    // of it is about to play; it has left the stage with that outcome.
    bool begin(const Lumbrix& battle);
    void beforeFrame(const Lumbrix& battle);
    void end(const Lumbrix& battle, ReplayOutcome outcome);
    // The host's: the game goes to the background (true) or returns.
    void notePause(bool paused);

    void onInput(Kind kind, eng::Vec2 location, int keyCode) override;

    // The file the battle being recorded (or the last one) went to; empty before any.
    [[nodiscard]] const std::string& getFileName() const { return fileName_; }

private:
    BattleRecorder() = default;
    void add(const ReplayEvent& event);
    // Stops recording here: the file ends at this frame with this hash.
    void cut(ReplayOutcome outcome);
    bool write();

    bool enabled_ = false;
    std::string dataFolder_;
    const Lumbrix* battle_ = nullptr; // non-owning; the battle being recorded
    bool cutShort_ = false;           // the end is written; later input is not recorded
    Replay replay_;
    std::string fileName_;
};
