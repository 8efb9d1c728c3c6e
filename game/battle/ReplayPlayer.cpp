/*
 * Feeds a recorded battle's input back into a freshly built one and checks that it ends the same
 * way. createScene has to run first, since it finds the battle that the rest works on and notes
 * whether the view matches the recorded one. The frame loop then calls playFrames, which
 * alternates between handing over the events that are due and stepping the driver by a frame.
 * Events are timed by the battle's own frame count, not by the steps taken. Once the end is
 * reached, judge settles the verdict, and after the linger frames the loop gets its final state.
 */
#include "battle/ReplayPlayer.hpp"

#include "battle/BattleHash.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <eng/base/Color.hpp>
#include <eng/base/Log.hpp>
#include <eng/core/CustomCommand.hpp>
#include <eng/core/Director.hpp>
#include <eng/core/EventDispatcher.hpp>
#include <eng/core/HeadlessDriver.hpp>
#include <eng/core/LineDrawer.hpp>
#include <eng/core/Node.hpp>
#include <eng/core/Renderer.hpp>
#include <utility>

// Where the finger of the recording is while it is down: a ring around the point, over the
// battle and its bar. It only draws; it takes no input and runs no timer, so the battle plays
// the same with it as without.
class FingerMark : public eng::Node {
public:
    static constexpr float kRadius = 22.0f;
    static constexpr int kSegments = 24;

    FingerMark() {
        command_.func = [](eng::LineDrawer& drawer) { drawRing(drawer); };
        setVisible(false);
    }
    void showAt(eng::Vec2 point) {
        setPosition(point);
        setVisible(true);
    }
    void draw(eng::Renderer& renderer, const eng::Transform& transform,
              std::uint8_t opacity) override {
        eng::Node::draw(renderer, transform, opacity);
        // Over the drag lines too.
        command_.init(getGlobalZOrder() + 200, transform);
        renderer.addCommand(command_);
    }

private:
    static void drawRing(eng::LineDrawer& drawer) {
        constexpr float kStep = 2.0f * 3.14159265f / kSegments;
        // The wide dark ring goes first and the narrow light one over it, which leaves (6 - 3) / 2
        // = 1.5 units of dark edge on either side, so the mark shows on light and dark ground.
        for (const auto& [width, colour] : {std::pair{6.0f, eng::Color4B{40, 30, 20, 140}},
                                            std::pair{3.0f, eng::Color4B{255, 255, 255, 220}}}) {
            // Each chord spans 360 / 24 = 15 degrees; the last one, i = 23, ends at the full turn
            // and closes the ring.
            for (int i = 0; i < kSegments; ++i) {
                const float a = kStep * static_cast<float>(i);
                const float b = kStep * static_cast<float>(i + 1);
                drawer.drawLine({kRadius * std::cos(a), kRadius * std::sin(a)},
                                {kRadius * std::cos(b), kRadius * std::sin(b)}, width, colour);
            }
        }
    }
    eng::CustomCommand command_;
};

namespace {

constexpr int kMarkZ = 1000;
// Frames a replay may step beyond its end while the battle stands still (a recording whose
// game went to the background and never came back) before it gives up.
constexpr long kStandStill = 600;

eng::EventDispatcher& input() {
    return eng::Director::instance().getEventDispatcher();
}

const char* playedOutcome(const Lumbrix& battle) {
    // Decided is asked before running, so a won battle that has also stopped reads "won", not
    // "left". judge compares these words as text, so they must stay equal to outcomeName's.
    if (battle.isDecided()) {
        return battle.isWon() ? "won" : "lost";
    }
    return battle.isRunning() ? "going on" : "left";
}

// What the battle is at the end of a recording of that outcome: won, lost, left, or still
// going on (the recording stopped while it went on).
const char* expectedOutcome(ReplayOutcome outcome) {
    switch (outcome) {
    case ReplayOutcome::Won:
    case ReplayOutcome::Lost:
    case ReplayOutcome::Left:
        return outcomeName(outcome);
    case ReplayOutcome::Quit:
    case ReplayOutcome::Paused:
    case ReplayOutcome::Cut:
        break;
    }
    return "going on";
}

} // namespace

ReplayPlayer::ReplayPlayer(Replay replay, std::string name)
    : replay_(std::move(replay)), name_(std::move(name)) {}

// Defined here because the header only declares FingerMark, and releasing mark_ needs the whole
// type.
ReplayPlayer::~ReplayPlayer() = default;

eng::RefPtr<eng::Scene> ReplayPlayer::createScene() {
    auto scene = Lumbrix::createScene(replay_.header.level);
    for (const auto& child : scene->getChildren()) {
        if (auto layer = eng::refCast<Lumbrix>(child)) {
            battle_ = layer;
        }
    }
    mark_ = eng::create<FingerMark>();
    if (mark_) {
        scene->addChild(mark_, kMarkZ);
    }
    const ReplayHeader& h = battle_ ? battle_->getReplayHeader() : ReplayHeader{};
    // Compared exactly: any difference in the layout size counts, however small. The refusal in
    // playFrames prints nine digits, enough to tell any two floats apart.
    viewDiffers_ = h.visibleWidth != replay_.header.visibleWidth ||
                   h.visibleHeight != replay_.header.visibleHeight;
    return scene;
}

eng::FrameFeed::State ReplayPlayer::playFrames(eng::HeadlessDriver& driver, long frames) {
    if (!battle_ || viewDiffers_) {
        const ReplayHeader& h = replay_.header;
        eng::logError("replay %s: the battle was laid out for a view of %.9g x %.9g design units, "
                      "which this one is not; not played",
                      name_.c_str(), static_cast<double>(h.visibleWidth),
                      static_cast<double>(h.visibleHeight));
        verdict_ = Verdict::Differed;
        return State::Failed;
    }
    while (!eng::Director::instance().isEndRequested()) {
        // Due input goes in before the frame budget is looked at, so events that follow the last
        // step of a call are not held over to the next one.
        if (verdict_ == Verdict::Pending) {
            playDue(driver);
            if (atEnd()) {
                judge();
            }
        }
        // With a linger of 120, exactly 120 more frames are stepped after the verdict; with 0 this
        // returns in the same pass.
        if (verdict_ != Verdict::Pending && linger_ <= 0) {
            return verdict_ == Verdict::Matched ? State::Done : State::Failed;
        }
        if (frames <= 0) {
            return State::Running;
        }
        driver.step();
        --frames;
        if (verdict_ != Verdict::Pending) {
            --linger_;
        } else if (++steps_ > static_cast<long>(replay_.endFrame) + kStandStill) {
            // With endFrame 1000 this comes on step 1601 if the verdict is still open.
            judge("stood still");
        }
    }
    return State::Done;
}

void ReplayPlayer::playDue(eng::HeadlessDriver& driver) {
    const std::int32_t now = battle_->getBattleFrames();
    // Events of one frame play in recorded order. The battle is asked again before each, since the
    // one just played may have ended it; whatever is left then makes judge report a difference.
    while (next_ < replay_.events.size() && replay_.events[next_].frame <= now &&
           battle_->isRunning()) {
        play(driver, replay_.events[next_++]);
    }
}

void ReplayPlayer::play(eng::HeadlessDriver& driver, const ReplayEvent& e) {
    const eng::Vec2 p{e.x, e.y};
    switch (e.kind) {
    case ReplayEvent::Kind::Down:
        mark_->showAt(p);
        input().touchBegan(p);
        break;
    case ReplayEvent::Kind::Move:
        mark_->showAt(p);
        input().touchMoved(p);
        break;
    case ReplayEvent::Kind::Up:
        mark_->setVisible(false);
        input().touchEnded(p);
        break;
    case ReplayEvent::Kind::Cancel:
        mark_->setVisible(false);
        input().touchCancelled(p);
        break;
    case ReplayEvent::Kind::Press:
        input().keyPressed(e.key);
        break;
    case ReplayEvent::Kind::Release:
        input().keyReleased(e.key);
        break;
    case ReplayEvent::Kind::Pause:
        driver.background();
        break;
    case ReplayEvent::Kind::Resume:
        driver.foreground();
        break;
    }
}

// An event stamped with endFrame itself still counts: playDue runs first and delivers it, then
// this ends the replay without another step.
bool ReplayPlayer::atEnd() const {
    // A battle that left the stage plays no more frames, whether on time or not.
    return !battle_->isRunning() ||
           (battle_->getBattleFrames() >= replay_.endFrame && next_ == replay_.events.size());
}

void ReplayPlayer::judge(const char* stoodStill) {
    const char* expected = expectedOutcome(replay_.outcome);
    const char* played = stoodStill != nullptr ? stoodStill : playedOutcome(*battle_);
    const std::int32_t frame = battle_->getBattleFrames();
    const std::uint64_t hash = battleHash(*battle_);
    // The string_view makes this compare characters, not pointers. Leftover events count as a
    // difference even when outcome, frame and hash agree.
    const bool same = std::string_view(expected) == played && frame == replay_.endFrame &&
                      hash == replay_.hash && next_ == replay_.events.size();
    verdict_ = same ? Verdict::Matched : Verdict::Differed;
    if (same) {
        eng::log("replay %s: level %d %s at frame %" PRId32 " (hash %016" PRIx64 "), as recorded",
                 name_.c_str(), replay_.header.level, outcomeName(replay_.outcome), frame, hash);
        std::printf("replay %s: level %d %s at frame %" PRId32 ", as recorded\n", name_.c_str(),
                    replay_.header.level, outcomeName(replay_.outcome), frame);
        // Piped output is buffered, so without the flush the line could wait there through the
        // linger frames.
        std::fflush(stdout);
        return;
    }
    // Gives the outcomes in the words compared, so a recording that ended in Quit, Paused or Cut
    // reads "going on" here.
    eng::logError("replay %s: the battle went otherwise: recorded %s at frame %" PRId32
                  " (hash %016" PRIx64 "), played %s at frame %" PRId32 " (hash %016" PRIx64 ")",
                  name_.c_str(), expected, replay_.endFrame, replay_.hash, played, frame, hash);
}
