#include "EngineTest.hpp"
#include "core/FramePacer.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace eng;

using Actions = EngineTest;

TEST_F(Actions, EachActionEndsExactlyOnItsTargetAtAnyStepSize) {
    struct Case {
        const char* name;
        std::function<RefPtr<Action>()> make;
        std::function<bool(const Node&)> atEnd;
    };
    const Case cases[] = {
        {"move",
         [] {
             return MoveTo::create(0.7f, {123.4f, -56.7f});
         },
         [](const Node& n) { return n.getPosition() == Vec2(123.4f, -56.7f); }},
        {"scale", [] { return ScaleTo::create(0.7f, 1.05f); },
         [](const Node& n) { return n.getScaleX() == 1.05f && n.getScaleY() == 1.05f; }},
        {"rotate", [] { return RotateTo::create(0.7f, 330.0f); },
         [](const Node& n) { return n.getRotation() == 330.0f; }},
        {"fade", [] { return FadeOut::create(0.7f); },
         [](const Node& n) { return n.getOpacity() == 0; }},
    };
    for (const float step : {1.0f / 60.0f, 0.1f, 0.69f, 5.0f}) {
        for (const Case& c : cases) {
            Layer& layer = runLayer();
            auto node = Node::create();
            node->setPosition(10, 10);
            node->setRotation(20);
            layer.addChild(node);
            node->runAction(c.make());
            float t = 0.0f;
            while (t < 0.7f - 1e-4f) {
                EXPECT_FALSE(c.atEnd(*node)) << c.name << " ended early, step " << step;
                Director::instance().tick(step);
                t += step;
            }
            EXPECT_TRUE(c.atEnd(*node)) << c.name << " step " << step;
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
            Director::instance().reset();
            useView(960, 540);
        }
    }
}

TEST_F(Actions, RotateToTurnsTheShortWay) {
    Layer& layer = runLayer();
    auto node = Node::create();
    node->setRotation(350);
    layer.addChild(node);
    // From 350 to 10 is 20 degrees forwards or 340 back. Halfway along the short way is 350 + 10 =
    // 360, not wrapped to 0; the long way would give 180.
    node->runAction(RotateTo::create(1.0f, 10.0f));
    driver.advance(0.5f);
    EXPECT_NEAR(node->getRotation(), 360.0f, 1e-3);
}

TEST_F(Actions, SequenceHandsLeftoverTimeOnAndCallsBackOnTheLastFrame) {
    Layer& layer = runLayer();
    auto node = Node::create();
    layer.addChild(node);
    int calls = 0;
    node->runAction(
        Sequence::create({MoveTo::create(0.5f, {100, 0}), MoveTo::create(0.5f, {100, 100}),
                          CallFunc::create([&] { ++calls; })}));
    // The first move uses up 0.5 s of the tick and the second gets the rest, half its length, so y
    // is 50.
    Director::instance().tick(0.75f); // 0.25 s into the second move
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    // Stops one frame short of the full second, to show that the call-back waits for the frame
    // that completes the last move.
    driver.advance(0.25f - 1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    driver.step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(Actions, SequenceInsideRepeatForeverKeepsItsPeriod) {
    Layer& layer = runLayer();
    auto pulse = Node::create();
    layer.addChild(pulse);
    int rounds = 0;
    pulse->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.6f, 1.05f), ScaleTo::create(0.6f, 0.95f),
                          CallFunc::create([&] { ++rounds; })})));
    // A round is 1.2 s, or 72 frames, so 720 frames hold ten. Time lost at each restart would push
    // the tenth call-back past the end.
    driver.advance(12.0f); // ten rounds at 60 frames a second
    EXPECT_EQ(rounds, 10);
    EXPECT_NEAR(pulse->getScale(), 0.95f, 1e-4);
    // One long step: 1.5 s = a full round plus 0.3 s into the grow.
    Director::instance().tick(1.5f);
    EXPECT_EQ(rounds, 11);
    // Halfway through the grow from 0.95 to 1.05.
    EXPECT_NEAR(pulse->getScale(), 1.0f, 1e-4);
    // The round under way has 0.9 s to go, so the next second would bring a twelfth call-back if
    // the action were still running.
    pulse->stopAllActions();
    driver.advance(1.0f);
    EXPECT_EQ(rounds, 11);
}

TEST_F(Actions, MovesThenFadeRunTheTutorialHandPattern) {
    Layer& layer = runLayer();
    auto hand = Node::create();
    const Vec2 a{150, 120};
    const Vec2 b{600, 300};
    hand->setPosition(a);
    layer.addChild(hand);
    hand->runAction(
        Sequence::create({MoveTo::create(1.9f, b), MoveTo::create(0.1f, a), MoveTo::create(1.9f, b),
                          MoveTo::create(0.1f, a), MoveTo::create(1.9f, b), MoveTo::create(0.1f, a),
                          FadeOut::create(0.5f)}));
    driver.advance(1.9f);
    EXPECT_EQ(hand->getPosition(), b);
    driver.advance(4.1f); // three rounds done
    EXPECT_EQ(hand->getPosition(), a);
    EXPECT_EQ(hand->getOpacity(), 255);
    driver.advance(0.5f);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, CallBackMayStartANewActionOnItsNode) {
    // A flock walks leg after leg: each leg's call-back plans and runs the next one.
    Layer& layer = runLayer();
    auto flock = Node::create();
    layer.addChild(flock);
    const Vec2 legs[] = {{100, 0}, {100, 100}, {0, 100}};
    int leg = 0;
    // Captures the locals by reference, itself included, so they must outlive the actions it
    // starts. It moves leg on before running the action, and the fourth call finds leg at 3 and
    // starts nothing, which ends the chain.
    std::function<void()> next = [&] {
        if (leg < 3) {
            const Vec2 to = legs[leg++];
            flock->runAction(Sequence::create({MoveTo::create(1.0f, to), CallFunc::create(next)}));
        }
    };
    next();
    driver.advance(3.0f);
    EXPECT_EQ(flock->getPosition(), Vec2(0, 100));
    driver.step();
    EXPECT_EQ(flock->getNumberOfRunningActions(), 0u);
}

using Timers = EngineTest;

TEST_F(Timers, IntervalsAtSixtyFramesGetTheElapsedTime) {
    Layer& layer = runLayer();
    std::vector<float> growth;
    int shrink = 0;
    int enemy = 0;
    // The call-back gets the time since its last call, about 0.3, rather than the 1/60 of a frame.
    // Three seconds hold ten such intervals, three of 1.0 and six of 0.5.
    layer.schedule([&](float dt) { growth.push_back(dt); }, 0.3f, "AddScore");
    layer.schedule([&](float) { ++shrink; }, 1.0f, "reduceScore");
    layer.schedule([&](float) { ++enemy; }, 0.5f, "goEnemy");
    driver.advance(3.0f);
    ASSERT_EQ(growth.size(), 10u);
    for (float dt : growth) {
        EXPECT_NEAR(dt, 0.3f, 1e-4);
    }
    EXPECT_EQ(shrink, 3);
    EXPECT_EQ(enemy, 6);
}

// Frames of 1/60 s add up to whole durations exactly: a timer filled by its frames is handed
// its own interval, and actions and transitions end on the frame their duration names, however
// long they run (float sums of frame times drift by a frame within a minute).
TEST_F(Timers, FixedFramesFillTimersActionsAndTransitionsExactly) {
    for (const float d : {0.3f, 0.5f, 1.0f, 1.2f, 1.9f, 20.0f, 60.0f}) {
        SCOPED_TRACE(d);
        const long frames = std::lround(d * 60.0f);
        Layer& layer = runLayer();
        std::vector<float> calls;
        long callFrame = 0;
        long frame = 0;
        layer.schedule([&](float dt) { calls.push_back(dt); }, d, "timer");
        // A move to where the layer stands: nothing changes until the call-back.
        layer.runAction(Sequence::create({MoveTo::create(d, layer.getPosition()),
                                          CallFunc::create([&] { callFrame = frame; })}));
        Director::instance().replaceScene(TransitionTurnOffTiles::create(d, Scene::create()));
        Director::instance().applyPendingScene();
        for (frame = 1; frame < frames; ++frame) {
            driver.step();
        }
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(callFrame, 0);
        EXPECT_TRUE(Director::instance().isInTransition());
        driver.step();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], d);
        EXPECT_EQ(callFrame, frames);
        EXPECT_FALSE(Director::instance().isInTransition());
        Director::instance().reset();
        useView(960, 540);
    }
}

// A window's loop comes round at the display's pace, a little early or late each time; the
// pacer turns that into one whole frame each time, a stall into a quarter second at most, and
// time away into nothing.
TEST(FramePacer, AJitteryDisplayPlaysOneWholeFrameALoop) {
    constexpr std::uint64_t kMicroseconds = 1000000;
    constexpr Ticks kFrame = HeadlessDriver::kFrameTicks;
    std::uint64_t clock = 5000;
    FramePacer pacer(clock, kMicroseconds);
    // Six loops that add up to six frames of 1/60 s, none of them exactly one.
    const std::uint64_t loops[] = {16000, 17000, 17000, 16700, 15900, 17400};
    std::vector<int> due;
    for (int round = 0; round < 100; ++round) {
        for (const std::uint64_t loop : loops) {
            clock += loop;
            due.push_back(pacer.framesDue(clock, kFrame));
        }
    }
    EXPECT_EQ(due, std::vector<int>(600, 1));
    clock += 2 * kMicroseconds; // a debugger stopped the loop
    EXPECT_EQ(pacer.framesDue(clock, kFrame), 15);
    clock += 60 * kMicroseconds; // minimised
    pacer.skipTo(clock);
    EXPECT_EQ(pacer.framesDue(clock + 16700, kFrame), 1);
}

// A calm window comes round every third frame, early or late; each pass still ends on a
// frame whose number is a multiple of three (the same phase of a swing every time), and the
// frames held back for that are played, not lost.
TEST(FramePacer, AStrideKeepsOnePhaseAndLosesNoFrame) {
    constexpr std::uint64_t kMicroseconds = 1000000;
    constexpr Ticks kFrame = HeadlessDriver::kFrameTicks;
    std::uint64_t clock = 5000;
    FramePacer pacer(clock, kMicroseconds);
    EXPECT_EQ(pacer.framesDue(clock += 16700, kFrame), 1); // a frame at full rate first
    long played = 1;
    const std::uint64_t loops[] = {49000, 52000, 50000, 67000, 34000, 50100, 70000};
    for (int round = 0; round < 50; ++round) {
        for (const std::uint64_t loop : loops) {
            clock += loop;
            played += pacer.framesDue(clock, kFrame, 3);
            EXPECT_EQ(played % 3, 0) << "after " << played << " frames";
        }
    }
    const std::uint64_t elapsed = clock - 5000;
    const auto frames = static_cast<long>(elapsed * 60 / kMicroseconds);
    EXPECT_LE(frames - played, 3) << "frames wait in the bank for one pass at most";
    played += pacer.framesDue(clock += 16700, kFrame); // full rate again: the bank is played
    EXPECT_GE(played, frames + 1);
}

TEST_F(Timers, ALongFrameGivesOneCallWithTheWholeTime) {
    Layer& layer = runLayer();
    std::vector<float> calls;
    layer.schedule([&](float dt) { calls.push_back(dt); }, 0.3f, "t");
    // The tick spans three intervals of 0.3 s but brings one call with dt 1.0. The short tick
    // after it adds none, so skipped intervals are not made up later.
    Director::instance().tick(1.0f);
    Director::instance().tick(0.1f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0], 1.0f);
}

TEST_F(Timers, UnscheduleInsideItsCallback) {
    Layer& layer = runLayer();
    int calls = 0;
    layer.schedule(
        [&](float) {
            if (++calls == 2) {
                Director::instance().getRunningScene()->getChildren()[0]->unschedule("t");
            }
        },
        0.1f, "t");
    driver.advance(2.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(layer.isScheduled("t"));
}

// A callback that unschedules its own key and schedules it again starts a fresh timer while
// it still runs: its own closure, and what it holds, must live on until it returns.
TEST_F(Timers, ACallbackMayScheduleItsOwnKeyAgain) {
    Layer& layer = runLayer();
    auto first = std::make_shared<std::vector<std::string>>();
    auto second = std::make_shared<int>(0);
    std::function<void(float)> callback = [&layer, first, second](float) {
        layer.unschedule("t");
        layer.schedule([second](float) { ++*second; }, 0.5f, "t");
        first->push_back("ran"); // the closure's own copy of `first`, after scheduling
    };
    layer.schedule(callback, 0.5f, "t");
    callback = nullptr;
    driver.advance(0.5f);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_TRUE(layer.isScheduled("t"));
    driver.advance(1.0f);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(*second, 2);
}

TEST_F(Timers, StoppedAnimationFreezesTimersActionsAndResumesUnchanged) {
    Layer& layer = runLayer();
    auto node = Node::create();
    layer.addChild(node);
    int calls = 0;
    layer.schedule([&](float) { ++calls; }, 0.5f, "t");
    node->runAction(MoveTo::create(1.0f, {100, 0}));
    driver.advance(0.5f);
    EXPECT_EQ(calls, 1);
    Scene* scene = Director::instance().getRunningScene();
    for (int round = 0; round < 3; ++round) {
        driver.background();
        EXPECT_FALSE(Director::instance().isAnimating());
        driver.advance(5.0f);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3);
        driver.foreground();
    }
    EXPECT_EQ(Director::instance().getRunningScene(), scene);
    driver.advance(0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}
