/*
 * Turns one battle at a time into a replay: begin() resets the buffer and hooks the recorder into
 * the input dispatcher, which then feeds onInput(). Each event is stamped with the battle's frame
 * count. A full buffer or too many frames closes the recording early through cut(), while the
 * battle itself plays on. Both a pause and end() write the file, and end() lets go of the battle,
 * so it must run while the battle still exists.
 */
#include "battle/BattleRecorder.hpp"

#include "battle/BattleHash.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/ReplayFolder.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <eng/base/Log.hpp>
#include <eng/core/Director.hpp>

namespace {

eng::EventDispatcher& input() {
    return eng::Director::instance().getEventDispatcher();
}

ReplayEvent::Kind kindOf(eng::InputObserver::Kind kind) {
    using Kind = eng::InputObserver::Kind;
    switch (kind) {
    case Kind::TouchBegan:
        return ReplayEvent::Kind::Down;
    case Kind::TouchMoved:
        return ReplayEvent::Kind::Move;
    case Kind::TouchEnded:
        return ReplayEvent::Kind::Up;
    case Kind::TouchCancelled:
        return ReplayEvent::Kind::Cancel;
    case Kind::KeyPressed:
        return ReplayEvent::Kind::Press;
    case Kind::KeyReleased:
        break;
    }
    return ReplayEvent::Kind::Release;
}

} // namespace

BattleRecorder& BattleRecorder::instance() {
    static BattleRecorder recorder;
    return recorder;
}

void BattleRecorder::enable(const std::string& dataFolder) {
    enabled_ = true;
    dataFolder_ = dataFolder;
    // Made once: recording a battle then only fills it.
    replay_.events.reserve(kReplayMaxEvents);
}

void BattleRecorder::disable() {
    // Another observer may have taken the place since, and it must not be unhooked.
    if (input().getInputObserver() == this) {
        input().setInputObserver(nullptr);
    }
    enabled_ = false;
    battle_ = nullptr;
}

bool BattleRecorder::begin(const Lumbrix& battle) {
    if (!enabled_ || !battle.isReplayable()) {
        return false;
    }
    battle_ = &battle;
    cutShort_ = false;
    fileName_.clear();
    replay_.header = battle.getReplayHeader();
    // Clearing keeps the capacity reserved in enable(), so adding events doesn't allocate.
    replay_.events.clear();
    input().setInputObserver(this);
    return true;
}

void BattleRecorder::beforeFrame(const Lumbrix& battle) {
    if (&battle == battle_ && !cutShort_ && battle.getBattleFrames() >= kReplayMaxFrames) {
        cut(ReplayOutcome::Cut);
    }
}

void BattleRecorder::end(const Lumbrix& battle, ReplayOutcome outcome) {
    if (&battle != battle_) {
        return;
    }
    // A recording cut earlier keeps its own outcome, frame and hash, so a battle won after the cut
    // is still written as Cut.
    if (!cutShort_) {
        cut(outcome);
    }
    if (input().getInputObserver() == this) {
        input().setInputObserver(nullptr);
    }
    if (write()) {
        eng::log("replay: level %d %s at frame %" PRId32 " (hash %016" PRIx64 "), kept as %s",
                 replay_.header.level, outcomeName(replay_.outcome), replay_.endFrame, replay_.hash,
                 fileName_.c_str());
    }
    battle_ = nullptr;
}

void BattleRecorder::notePause(bool paused) {
    if (battle_ == nullptr) {
        return;
    }
    if (!cutShort_) {
        add({battle_->getBattleFrames(),
             paused ? ReplayEvent::Kind::Pause : ReplayEvent::Kind::Resume, 0, 0.0f, 0.0f});
    }
    if (paused) {
        // The game may not be seen again (a phone ends apps in the background): what was
        // played so far is kept, ending here, until the battle's real end replaces it.
        if (!cutShort_) {
            replay_.outcome = ReplayOutcome::Paused;
            replay_.endFrame = battle_->getBattleFrames();
            replay_.hash = battleHash(*battle_);
        }
        (void)write();
    }
}

void BattleRecorder::onInput(Kind kind, eng::Vec2 location, int keyCode) {
    if (battle_ == nullptr || cutShort_) {
        return;
    }
    // A point far off the screen touches nothing, however far (nor does one that is no
    // number): it is kept within a screen's width or height of it, where a replay file may
    // hold it.
    const ReplayHeader& h = replay_.header;
    const auto within = [](float v, float size) {
        // With a width of 960, x = 5000 becomes 1920, and both -3000 and NaN become -960.
        return std::isfinite(v) ? std::clamp(v, -size, 2 * size) : -size;
    };
    const float x = within(location.x, h.visibleWidth);
    const float y = within(location.y, h.visibleHeight);
    add({battle_->getBattleFrames(), kindOf(kind), keyCode, x, y});
}

void BattleRecorder::add(const ReplayEvent& event) {
    // The event that finds the buffer full is dropped, and cutShort_ then keeps out later ones.
    if (replay_.events.size() >= kReplayMaxEvents) {
        cut(ReplayOutcome::Cut);
        return;
    }
    replay_.events.push_back(event);
}

void BattleRecorder::cut(ReplayOutcome outcome) {
    replay_.outcome = outcome;
    replay_.endFrame = battle_->getBattleFrames();
    replay_.hash = battleHash(*battle_);
    cutShort_ = true;
}

bool BattleRecorder::write() {
    const ReplayFolder folder(dataFolder_);
    // The name is picked once per battle, so the write at the end goes to the same file as those
    // at pauses. begin() empties it for the next battle.
    if (fileName_.empty()) {
        fileName_ = folder.nextName();
    }
    return folder.keep(fileName_, formatReplay(replay_));
}
