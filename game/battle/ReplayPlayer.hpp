#pragma once

#include "battle/Lumbrix.hpp"
#include "battle/Replay.hpp"

#include <cstddef>
#include <eng/base/RefPtr.hpp>
#include <eng/core/FrameLoop.hpp>
#include <eng/core/Scene.hpp>
#include <string>

class FingerMark;

// Plays a recording back: the battle of its level from its clock, with the player's touches,
// keys and trips to the background put between the frames they came between, and a finger
// mark where the finger was. At the recorded end it compares the battle with the recording:
// one line saying how it went, and the frame loop ends (Done when it went as recorded).
class ReplayPlayer : public eng::FrameFeed {
public:
    // `name` names the recording in what the player says (its path).
    ReplayPlayer(Replay replay, std::string name);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // The battle scene, to run as the first scene. The store values of the recording must be
    // the game's already (a replay's data folder is seeded with them).
    [[nodiscard]] eng::RefPtr<eng::Scene> createScene();
    // Frames still played after the end (a window shows how the battle ended).
    void setLinger(long frames) { linger_ = frames; }

    State playFrames(eng::HeadlessDriver& driver, long frames) override;

    enum class Verdict { Pending, Matched, Differed };
    [[nodiscard]] Verdict getVerdict() const { return verdict_; }
    [[nodiscard]] const Replay& getReplay() const { return replay_; }

private:
    void playDue(eng::HeadlessDriver& driver);
    void play(eng::HeadlessDriver& driver, const ReplayEvent& event);
    [[nodiscard]] bool atEnd() const;
    void judge(const char* stoodStill = nullptr);

    Replay replay_;
    std::string name_;
    eng::RefPtr<Lumbrix> battle_;
    eng::RefPtr<FingerMark> mark_;
    std::size_t next_ = 0; // the next event to play
    long steps_ = 0;       // frames stepped, the battle's or not
    long linger_ = 0;
    Verdict verdict_ = Verdict::Pending;
    bool viewDiffers_ = false;
};
