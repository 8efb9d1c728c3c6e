// The player's finger, played through the engine's touch dispatch: selecting own pens,
// targets, sends and the red drag lines.
#include "BattleFixture.hpp"

#include <eng/core/Director.hpp>
#include <eng/core/EventDispatcher.hpp>
#include <eng/platform/Image.hpp>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace battletest {
namespace {

// Three own pens in a row, a neutral pen and an enemy pen, well apart.
std::shared_ptr<LevelModel> field() {
    // The tests name pens by their place in this list: 0 to 2 are the player's, 3 is the neutral
    // pen and 4 belongs to team 1. Reordering the list changes what at(3) or score(0) means in the
    // tests below.
    return makeLayout({{150, 420, 0, 0, 20},
                       {350, 420, 0, 0, 20},
                       {550, 420, 0, 0, 20},
                       {150, 150, -1, 0, 5},
                       {800, 150, 1, 0, 30}},
                      {1});
}

// Puts the battle on that field before each test and freezes its timers. The exact score checks
// rely on this: a pen of 20 has to read 20 until it sends or a flock reaches it.
class Gesture : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        play(1, field());
        freezeTimers();
    }
    // Selected pens and the target carry the same mark, so both are counted here. Zero after a
    // release therefore means that neither kind was left behind.
    [[nodiscard]] int highlighted() const {
        int n = 0;
        for (int i = 0; i < battle->getPenCount(); ++i) {
            n += battle->getPen(i)->isHuangShown() ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] float score(int pen) const { return battle->getPen(pen)->getScore(); }
};

class StartOffOwnPen : public Gesture, public ::testing::WithParamInterface<int> {};

TEST_P(StartOffOwnPen, ClaimsNothingAndSendsNothing) {
    // The first contact decides the gesture. Begun on pen 3 or 4, it selects neither pen 0 nor pen
    // 1 when the finger crosses them later, so the release over pen 1 has no source to send from.
    driver.touchDown(at(GetParam()));
    driver.touchMove(at(0));
    driver.touchMove(at(1));
    driver.touchUp(at(1));
    EXPECT_EQ(battle->getFireCount(), 0);
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    EXPECT_FLOAT_EQ(score(0), 20);
    EXPECT_FLOAT_EQ(score(1), 20);
}

INSTANTIATE_TEST_SUITE_P(NeutralAndEnemy, StartOffOwnPen, ::testing::Values(3, 4));

TEST_F(Gesture, ThreeOwnPensSendTheFirstTwoHalvesToTheThird) {
    driver.touchDown(at(0));
    driver.touchMove(at(1));
    driver.touchMove(at(2));
    // The pen under the finger counts as selected too. On release it becomes the destination,
    // which is why three selected pens make two flocks.
    EXPECT_EQ(battle->getFireCount(), 3);
    EXPECT_EQ(highlighted(), 3);
    driver.touchUp(at(2));
    ASSERT_EQ(battle->getWalkingFlocks().size(), 2u);
    for (const RunModel* r : battle->getWalkingFlocks()) {
        EXPECT_EQ(r->toIndex, 2);
        EXPECT_EQ(r->owner, 0);
        EXPECT_FLOAT_EQ(r->sheep->getScore(), 10);
    }
    EXPECT_FLOAT_EQ(score(0), 10);
    EXPECT_FLOAT_EQ(score(1), 10);
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(battle->getFireCount(), 0);
    settleFlocks();
    // The third pen keeps its own 20 and takes in 10 from each of the other two.
    EXPECT_FLOAT_EQ(score(2), 40);
}

TEST_F(Gesture, OnePenLiftedOnItselfSendsNothing) {
    // The single selected pen would be both source and destination, so no flock leaves and its 20
    // stay whole.
    gesture({0});
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    EXPECT_FLOAT_EQ(score(0), 20);
    EXPECT_EQ(highlighted(), 0);
}

TEST_F(Gesture, OwnPenToNeutralTargetSendsHalfAndTakesIt) {
    driver.touchDown(at(0));
    driver.touchMove(at(3));
    EXPECT_EQ(battle->getTarget(), battle->getPen(3));
    EXPECT_TRUE(battle->getPen(3)->isHuangShown());
    driver.touchUp(at(3));
    EXPECT_EQ(battle->getTarget(), nullptr);
    EXPECT_EQ(highlighted(), 0);
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    settleFlocks();
    EXPECT_EQ(battle->getPen(3)->getOwner(), 0);
    // Ten of pen 0's 20 set out and 5 are spent on the neutral pen's 5, which leaves 5. The score
    // reads the same as before the capture, so the owner check above is the one that proves it.
    EXPECT_FLOAT_EQ(score(3), 5);
    EXPECT_EQ(battle->getOwnerPens(0), 4);
}

TEST_F(Gesture, LiftingOverEmptyGroundSendsNothingAndClearsTheSelection) {
    driver.touchDown(at(0));
    driver.touchMove(at(1));
    driver.touchMove(at(4));
    // Open ground, clear of the five pens. Moving there drops the target before the lift, so the
    // release has no destination.
    driver.touchMove({480, 250});
    EXPECT_EQ(battle->getTarget(), nullptr);
    EXPECT_FALSE(battle->getPen(4)->isHuangShown());
    driver.touchUp({480, 250});
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(battle->getFireCount(), 0);
}

// The host can take the finger away (a phone's system gesture, a call): nothing is sent, and
// nothing of the gesture stays behind to catch the next one.
TEST_F(Gesture, CancelledTouchSendsNothingAndLeavesNoSelection) {
    driver.touchDown(at(0));
    driver.touchMove(at(1));
    driver.touchMove(at(4));
    ASSERT_EQ(battle->getTarget(), battle->getPen(4));
    // At this point two pens are selected and a third is the target, so the cancel has both kinds
    // of state to clear.
    eng::Director::instance().getEventDispatcher().touchCancelled(at(4));
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    EXPECT_EQ(battle->getFireCount(), 0);
    EXPECT_EQ(battle->getTarget(), nullptr);
    EXPECT_EQ(highlighted(), 0);

    // The pens of the cancelled gesture take part in the next one as usual.
    driver.touchDown(at(2));
    // Begins at pen 2 so that a leftover shows: if pen 0 were still held, the count would exceed 2
    // and pen 0 would send half of its 20.
    driver.touchMove(at(1));
    EXPECT_EQ(battle->getFireCount(), 2);
    driver.touchUp(at(1));
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->toIndex, 1);
    EXPECT_FLOAT_EQ(score(0), 20);
}

// The window losing its focus (or the app going to the background) mid-drag cancels the
// gesture: the release that follows, after the game is back, sends nothing.
TEST_F(Gesture, LeavingTheGameMidDragSendsNothing) {
    // Both ways of leaving run on the same battle, so the second pass also starts from whatever
    // the first one left selected.
    for (const bool minimise : {false, true}) {
        SCOPED_TRACE(minimise);
        driver.touchDown(at(0));
        driver.touchMove(at(1));
        driver.touchMove(at(4));
        minimise ? driver.background() : driver.unfocus();
        EXPECT_EQ(battle->getFireCount(), 0);
        EXPECT_EQ(highlighted(), 0);
        minimise ? driver.foreground() : driver.focus();
        driver.touchUp(at(4));
        EXPECT_TRUE(battle->getWalkingFlocks().empty());
        EXPECT_FLOAT_EQ(score(0), 20);
    }
}

TEST_F(Gesture, TargetStaysWhileTheFingerRestsOnIt) {
    driver.touchDown(at(2));
    // Several moves inside the same pen matter here: a target that was dropped or toggled by the
    // second move would pass a test with one move.
    for (float dx : {0.0f, 3.0f, -3.0f, 1.0f}) {
        driver.touchMove(at(4) + eng::Vec2(dx, 0));
        EXPECT_EQ(battle->getTarget(), battle->getPen(4));
    }
    driver.touchUp(at(4));
    EXPECT_EQ(battle->getWalkingFlocks().size(), 1u);
}

TEST_F(BattleTest, TargetFirstInThePenListStaysWhileTheFingerRestsOnIt) {
    // The target has index 0 here, ahead of the source, while in the shared field the targets come
    // after the player's pens. Holding the target must not depend on that order.
    play(1, makeLayout({{800, 150, 1, 0, 30}, {150, 420, 0, 0, 20}, {480, 420, -1, 0, 3}}, {1}));
    freezeTimers();
    driver.touchDown(at(1));
    for (float dx : {0.0f, 2.0f}) {
        driver.touchMove(at(0) + eng::Vec2(dx, 0));
        EXPECT_EQ(battle->getTarget(), battle->getPen(0));
        EXPECT_TRUE(battle->getPen(0)->isHuangShown());
    }
    driver.touchUp(at(0));
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->toIndex, 0);
}

TEST_F(Gesture, DragLinesRunToTheTargetOrToTheLastPenSelected) {
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("lumbrix-battle-lines-" + std::to_string(getpid()) + ".png"))
                                 .string();
    // Whether a pixel within one of the point is the lines' red.
    const auto redAt = [&shot](eng::Vec2 world) {
        // Read again on each call, because every screenshot in this test goes to the same path.
        eng::Image image;
        EXPECT_TRUE(image.initWithImageFile(shot));
        const int cx = static_cast<int>(world.x);
        // World y grows upwards while image rows count from the top: in a picture 540 rows high, y
        // 285 is row 254. Keep the point at least a pixel away from the edges, so that all nine
        // pixels tested exist.
        const int cy = image.height() - 1 - static_cast<int>(world.y);
        for (int y = cy - 1; y <= cy + 1; ++y) {
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const std::size_t i =
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()) +
                     static_cast<std::size_t>(x)) *
                    4;
                if (image.rgba()[i] == 255 && image.rgba()[i + 1] == 0 &&
                    image.rgba()[i + 2] == 0) {
                    return true;
                }
            }
        }
        return false;
    };
    // Midpoints between pens lie well away from the pens themselves, so red found there comes from
    // a line.
    const eng::Vec2 toNeutral = (at(0) + at(3)) / 2;
    const eng::Vec2 toSecond = (at(0) + at(1)) / 2;

    driver.touchDown(at(0));
    driver.touchMove(at(1));
    ASSERT_TRUE(driver.screenshot(shot));
    EXPECT_TRUE(redAt(toSecond));
    EXPECT_FALSE(redAt(toNeutral));

    // With a target, both selected pens draw to it, and the line between pens 0 and 1 has to
    // disappear.
    driver.touchMove(at(3));
    ASSERT_TRUE(driver.screenshot(shot));
    EXPECT_TRUE(redAt(toNeutral));
    EXPECT_TRUE(redAt((at(1) + at(3)) / 2));
    EXPECT_FALSE(redAt(toSecond));

    driver.touchUp({480, 250});
    ASSERT_TRUE(driver.screenshot(shot));
    EXPECT_FALSE(redAt(toNeutral));
    std::filesystem::remove(shot);
}

TEST_F(BattleTest, OfTwoOverlappingTargetsTheFirstStaysUntilTheFingerLeavesIt) {
    play(1, makeLayout({{150, 420, 0, 0, 20}, {600, 300, 1, 2, 30}, {680, 360, 2, 2, 30}}, {1, 2}));
    freezeTimers();
    // Bounding boxes are in the battle's own coordinates and the driver takes world ones, so the
    // same point is used raw in the checks below and converted for the touch.
    const eng::Vec2 overlap = battle->convertToWorldSpace({640, 330});
    ASSERT_TRUE(battle->getPen(1)->getBoundingBox().containsPoint({640, 330}));
    ASSERT_TRUE(battle->getPen(2)->getBoundingBox().containsPoint({640, 330}));
    driver.touchDown(at(0));
    for (float dx : {0.0f, 1.0f, -1.0f, 2.0f}) {
        driver.touchMove(overlap + eng::Vec2(dx, 0));
        EXPECT_EQ(battle->getTarget(), battle->getPen(1));
        EXPECT_FALSE(battle->getPen(2)->isHuangShown());
    }
    // This point has left pen 1's box but is still in pen 2's, so the target passes to the second
    // pen.
    driver.touchMove(battle->convertToWorldSpace({700, 380}));
    EXPECT_EQ(battle->getTarget(), battle->getPen(2));
    EXPECT_FALSE(battle->getPen(1)->isHuangShown());
    driver.touchUp(battle->convertToWorldSpace({700, 380}));
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->toIndex, 2);
}

TEST_F(BattleTest, SelectedPenLostDuringTheGestureSendsNothing) {
    play(1, makeLayout({{150, 420, 0, 0, 20},
                        {350, 420, 0, 0, 2},
                        {350, 150, 1, 0, 100},
                        {800, 420, -1, 0, 5}},
                       {1}));
    freezeTimers();
    driver.touchDown(at(0));
    driver.touchMove(at(1));
    ASSERT_EQ(battle->getFireCount(), 2);
    // Takes the pen away while the finger is still down: half of 100 walks to a pen holding 2, and
    // 50 - 2 leaves 48 under team 1.
    battle->goTo(battle->getPen(2), battle->getPen(1), 0);
    ASSERT_TRUE(advanceUntil([this] { return battle->getPen(1)->getOwner() == 1; }, 5));
    driver.touchMove(at(3));
    driver.touchUp(at(3));
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->owner, 0);
    EXPECT_FLOAT_EQ(battle->getWalkingFlocks().front()->sheep->getScore(), 10);
    // Still 48: the lost pen sent nothing on release, though it had been selected while it was the
    // player's.
    EXPECT_FLOAT_EQ(battle->getPen(1)->getScore(), 48);
    EXPECT_FALSE(battle->getPen(1)->isHuangShown());
}

TEST_F(BattleTest, EleventhOwnPenIsNotAddedAndClearsTheTargetLikeEmptyGround) {
    auto layout = std::make_shared<LevelModel>(92, 12, 1);
    layout->teams[0] = 1;
    for (int i = 0; i < 11; ++i) {
        // Six pens to a row: 0 to 5 at y 440, then 6 to 10 at y 280, with x running from 80 to
        // 880.
        const float x = 80.0f + 160.0f * static_cast<float>(i % 6);
        const float y = i < 6 ? 440.0f : 280.0f;
        // Layouts store x less 50 and y counted down from 520, so a pen meant for (80, 440) is
        // written as (30, 80).
        layout->balls[static_cast<std::size_t>(i)] =
            std::make_unique<Ball>(x - 50, 520 - y, 0, 0, 10);
    }
    layout->balls[11] = std::make_unique<Ball>(880 - 50, 520 - 100, 1, 0, 10);
    play(1, layout);
    freezeTimers();
    driver.touchDown(at(0));
    for (int i = 1; i < 10; ++i) {
        driver.touchMove(at(i));
    }
    // Ten pens are selected by now, which is the limit. A target is kept apart from them, so pen
    // 11 can still be aimed at.
    driver.touchMove(at(11));
    EXPECT_EQ(battle->getFireCount(), 10);
    EXPECT_EQ(battle->getTarget(), battle->getPen(11));
    driver.touchMove(at(10));
    EXPECT_EQ(battle->getFireCount(), 10);
    EXPECT_FALSE(battle->getPen(10)->isHuangShown());
    EXPECT_EQ(battle->getTarget(), nullptr);
    EXPECT_FALSE(battle->getPen(11)->isHuangShown());
    driver.touchUp(at(10));
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    // A send would have halved this to 5.
    EXPECT_FLOAT_EQ(battle->getPen(0)->getScore(), 10);
}

} // namespace
} // namespace battletest
