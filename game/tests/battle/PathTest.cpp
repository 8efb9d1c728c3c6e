// Flock paths and arrivals: which pen stands in the way, the detour below it, walking at
// 100 units a second, reinforcement, fights and captures.
#include "BattleFixture.hpp"

#include <cmath>
#include <utility>

namespace battletest {
namespace {

// Checks how a flock gets from one pen to another, first by querying the path search alone and
// then by playing whole sends. The table cases build a layout from a list of pens and ask which
// one blocks a single leg. The other battle tests start a battle, freeze its timers so that growth
// cannot change the counts, send with a gesture and step the driver while the flock walks. Scores,
// owners and sprites are then read back from the battle itself.
struct BlockCase {
    const char* name;
    std::vector<PenSpec> pens; // pen `from`, pen `to` and the others
    int from;
    int to;
    // Index into `pens` of the one expected to block the leg, or -1 when the way is free.
    int blocker;
};

class Blocking : public BattleTest, public ::testing::WithParamInterface<BlockCase> {};

// Asks for the blocker directly, with a run made by hand and no sprite, so no flock has to walk.
TEST_P(Blocking, FindsThePenInTheWay) {
    const BlockCase& c = GetParam();
    auto layout = std::make_shared<LevelModel>(93, static_cast<int>(c.pens.size()), 1);
    layout->teams[0] = 1;
    for (std::size_t i = 0; i < c.pens.size(); ++i) {
        const PenSpec& p = c.pens[i];
        // Set-up adds 50 to a ball's x and takes its y from 520, so the inverse is stored here: a
        // pen wanted at (300, 250) is kept as (250, 270).
        layout->balls[i] = std::make_unique<Ball>(p.x - 50, 520 - p.y, p.owner, p.size, p.score);
    }
    play(1, layout);
    freezeTimers();
    RunModel r(1, c.from, c.to, nullptr);
    EXPECT_EQ(battle->GetObstruct(&r), c.blocker);
    // The direction is 1 only when the destination has the greater x; the leg from pen 1 back to
    // pen 0 must give 0.
    EXPECT_EQ(r.toRight,
              battle->getPen(c.to)->getPositionX() > battle->getPen(c.from)->getPositionX() ? 1
                                                                                            : 0);
}

// A leg from (100, 100) to (500, 400); a pen on that line is in the way.
const PenSpec kFrom{100, 100, 0, 0, 10};
// With kFrom this makes a leg 500 long that rises 3 for every 4 across, so at x = 300 it passes y
// = 250.
const PenSpec kTo{500, 400, 1, 0, 10};

// At x = 300 the leg is at y = 250, so a pen at y = 290 lies 32 from it, measured square to the
// leg, and blocks, while one at y = 330 lies 64 away and does not. Nearness counts from the
// flock's start: (200, 175) is 125 from (100, 100) and (420, 340) is 400, but seen from (500, 400)
// they are 375 and 100, so the answer changes with the direction. In the tie both pens are about
// 205 from the start, and index 2 wins in either order.
INSTANTIATE_TEST_SUITE_P(
    Legs, Blocking,
    ::testing::Values(
        BlockCase{"OnTheLine", {kFrom, kTo, {300, 250, -1, 0, 0}}, 0, 1, 2},
        BlockCase{
            "NearTheLineWithinHalfTheBaseHeight", {kFrom, kTo, {300, 290, -1, 0, 0}}, 0, 1, 2},
        BlockCase{"FarFromTheLine", {kFrom, kTo, {300, 330, -1, 0, 0}}, 0, 1, -1},
        // On the line's extension beyond the destination: outside the bounding box.
        BlockCase{"BeyondTheDestination", {kFrom, kTo, {540, 430, -1, 0, 0}}, 0, 1, -1},
        BlockCase{"BehindTheStart", {kFrom, kTo, {60, 70, -1, 0, 0}}, 0, 1, -1},
        BlockCase{"RightToLeftLikeLeftToRight", {kFrom, kTo, {300, 250, -1, 0, 0}}, 1, 0, 2},
        BlockCase{"NearerBlockerFirst",
                  {kFrom, kTo, {420, 340, -1, 0, 0}, {200, 175, -1, 0, 0}},
                  0,
                  1,
                  3},
        BlockCase{"NearerBlockerFirstRightToLeft",
                  {kFrom, kTo, {420, 340, -1, 0, 0}, {200, 175, -1, 0, 0}},
                  1,
                  0,
                  2},
        // Two pens mirrored about a diagonal leg stand equally far from its start.
        BlockCase{"EqualDistanceLowerIndexWins",
                  {kFrom, {400, 400, 1, 0, 10}, {250, 240, -1, 0, 0}, {240, 250, -1, 0, 0}},
                  0,
                  1,
                  2},
        BlockCase{"EqualDistanceLowerIndexWinsWhicheverSide",
                  {kFrom, {400, 400, 1, 0, 10}, {240, 250, -1, 0, 0}, {250, 240, -1, 0, 0}},
                  0,
                  1,
                  2},
        BlockCase{"PenZeroBlocksLikeAnyOther", {{300, 250, -1, 0, 0}, kFrom, kTo}, 1, 2, 0},
        // A level leg is blocked only by pens standing exactly at its height.
        BlockCase{"LevelLegAtItsHeight",
                  {{100, 270, 0, 0, 1}, {500, 270, 1, 0, 1}, {300, 270, -1, 0, 0}},
                  0,
                  1,
                  2},
        BlockCase{"LevelLegSlightlyOff",
                  {{100, 270, 0, 0, 1}, {500, 270, 1, 0, 1}, {300, 275, -1, 0, 0}},
                  0,
                  1,
                  -1}),
    [](const auto& param) { return std::string(param.param.name); });

// Angles run counterclockwise from the positive x axis and stay positive: straight down is 270,
// not -90, and from (5, 5) to (4, 4) is 225.
TEST_F(BattleTest, DirectionAndLineTestUseDegreesAroundTheCircle) {
    EXPECT_FLOAT_EQ(Lumbrix::get360Angel({0, 0}, {1, 0}), 0.0f);
    EXPECT_FLOAT_EQ(Lumbrix::get360Angel({0, 0}, {0, 1}), 90.0f);
    EXPECT_NEAR(Lumbrix::get360Angel({0, 0}, {-1, 0}), 180.0f, 1e-4);
    EXPECT_FLOAT_EQ(Lumbrix::get360Angel({0, 0}, {0, -1}), 270.0f);
    EXPECT_FLOAT_EQ(Lumbrix::get360Angel({5, 5}, {4, 4}), 225.0f);
}

class Arrival : public BattleTest {
protected:
    // The player's pen 0 sends half its sheep to pen 1; a second enemy pen keeps the battle
    // going after a capture.
    void sendHalfOf(int playerSheep, PenSpec destination) {
        play(1,
             makeLayout({{150, 270, 0, 0, playerSheep}, destination, {850, 450, 1, 0, 50}}, {1}));
        // Growth would otherwise add sheep during the walk and spoil the exact scores expected
        // below.
        freezeTimers();
        gesture({0, 1});
        settleFlocks();
    }
};

// Half of 20 is 10 sheep; 4 fall against the defenders and the 6 left take the pen, which changes
// owner, count and picture together.
TEST_F(Arrival, TenAgainstFourCapturesLeavingSix) {
    Lines trace(Lines::Source::Trace);
    sendHalfOf(20, {550, 270, 1, 0, 4});
    const SpriteModel& pen = *battle->getPen(1);
    EXPECT_EQ(pen.getOwner(), 0);
    EXPECT_EQ(pen.getBall()->owner, 0);
    EXPECT_FLOAT_EQ(pen.getScore(), 6);
    EXPECT_EQ(pen.getPicture()->getSpriteFrameName(), "0_a1.png");
    EXPECT_EQ(battle->getOwnerPens(0), 2);
    EXPECT_EQ(battle->getOwnerPens(1), 1);
    // Pen 2 still belongs to the enemy, so the capture does not end the battle.
    EXPECT_FALSE(battle->isDecided());
    EXPECT_EQ(trace.count("audio playEffect snd/hit.mp3 pitch=1.00 pan=0.00 gain=1.00"), 1);
}

// Half of 8 meets 4 defenders and the score comes to exactly 0. A pen changes hands only when
// attackers are left over, so owner 1 keeps both of its pens.
TEST_F(Arrival, FourAgainstFourLeavesNoneAndTheOwner) {
    sendHalfOf(8, {550, 270, 1, 0, 4});
    EXPECT_EQ(battle->getPen(1)->getOwner(), 1);
    EXPECT_FLOAT_EQ(battle->getPen(1)->getScore(), 0);
    EXPECT_EQ(battle->getOwnerPens(1), 2);
}

// Ten sheep against 3 leave 7. Owner -1 has no count of its own, so only the player's rises and
// the enemy's stays at 1 for pen 2.
TEST_F(Arrival, NeutralPenCapturedChangesNoEnemyCount) {
    sendHalfOf(20, {550, 270, -1, 0, 3});
    EXPECT_EQ(battle->getPen(1)->getOwner(), 0);
    EXPECT_FLOAT_EQ(battle->getPen(1)->getScore(), 7);
    EXPECT_EQ(battle->getOwnerPens(0), 2);
    EXPECT_EQ(battle->getOwnerPens(1), 1);
}

TEST_F(BattleTest, FlockWalksBelowTheBlockingPenAtAHundredUnitsASecond) {
    // Pen 0 sends to pen 2 with pen 1 in the way.
    play(1,
         makeLayout(
             {{100, 270, 0, 0, 40}, {400, 270, -1, 2, 0}, {800, 270, 0, 0, 1}, {850, 480, 1, 0, 9}},
             {1}));
    freezeTimers();
    gesture({0, 2});
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    const RunModel& r = *battle->getWalkingFlocks().front();
    // The sprite gets its own reference because it is read after the flock has arrived and left
    // the walking list; `r` must not be used by then.
    SpriteModel& sheep = *r.sheep;
    // The detour point under pen 1, at a height of about 214.56: 56 for half the picture, times
    // 1.1, times the large pen's scale of 0.9, is 55.44 below 270.
    const eng::Vec2 below = battle->getPen(1)->getBottomPositon2();
    EXPECT_FALSE(r.lastLeg);
    // The flock already counts the blocking pen as its origin while it is still walking towards
    // the detour point, and keeps it for the last leg.
    EXPECT_EQ(r.fromIndex, 1);
    EXPECT_EQ(r.waypoint, below);
    // Half the height of the large pen, 10 % more, below its centre.
    EXPECT_NEAR(below.y, 270 - 112 / 2.0 * 1.1 * 0.9, 1e-3);
    EXPECT_TRUE(sheep.isVisible());
    EXPECT_TRUE(sheep.isFlippedX());
    // About 305 units, hence a little over 3 seconds.
    const float firstLeg = (below - eng::Vec2(100, 270)).length() / 100;
    driver.advance(firstLeg / 2);
    // The tolerance of 2 units covers a clock that moves in whole frames, each worth about 1.67
    // units of walking.
    EXPECT_NEAR((sheep.getPosition() - eng::Vec2(100, 270)).length(), firstLeg * 50, 2.0f);
    ASSERT_TRUE(advanceUntil([&r] { return r.lastLeg; }, firstLeg + 1));
    EXPECT_EQ(r.fromIndex, 1);
    settleFlocks();
    EXPECT_FALSE(sheep.isVisible());
    EXPECT_FALSE(sheep.isInUse());
    // The destination is the player's own pen, so the 20 sheep sent are added to its 1.
    EXPECT_FLOAT_EQ(battle->getPen(2)->getScore(), 21);
}

// A leg of D units takes D / 100 s to the frame, however many frames it spans.
TEST_F(BattleTest, AFlockArrivesOnTheFrameItsDistanceNames) {
    for (const auto& [distance, frames] : {std::pair{100.0f, 60}, {300.0f, 180}, {450.0f, 270}}) {
        SCOPED_TRACE(distance);
        play(1,
             makeLayout({{100, 270, 0, 0, 40}, {100 + distance, 270, 0, 0, 1}, {850, 480, 1, 0, 9}},
                        {1}));
        freezeTimers();
        gesture({0, 1});
        ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
        int frame = 0;
        // The limit of twice the expected frames turns a flock that never arrives into a failed
        // check rather than an endless loop.
        while (!battle->getWalkingFlocks().empty() && frame < 2 * frames) {
            driver.step();
            ++frame;
        }
        EXPECT_EQ(frame, frames);
        // Each distance needs a fresh battle, so the fixture is restarted by hand; the last SetUp
        // leaves it ready for the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

// The second send starts only after the first flock has arrived, so slot 0 is free again and the
// same sprite must come back.
TEST_F(BattleTest, FlockSpritesAreReusedFromThePool) {
    play(1, makeLayout({{150, 270, 0, 0, 100}, {550, 270, 0, 0, 1}, {850, 450, 1, 0, 50}}, {1}));
    freezeTimers();
    gesture({0, 1});
    const SpriteModel* first = battle->getWalkingFlocks().front()->sheep;
    settleFlocks();
    gesture({0, 1});
    EXPECT_EQ(battle->getWalkingFlocks().front()->sheep, first);
    EXPECT_EQ(first->getIndex(), 0);
}

TEST_F(BattleTest, FlockSizeSetsItsPictureAndBleat) {
    Lines trace(Lines::Source::Trace);
    // Half of 1700 makes a flock of 850, which must show the "d" picture and play the fourth
    // bleat.
    play(1, makeLayout({{150, 270, 0, 2, 1700}, {550, 270, 0, 0, 1}, {850, 450, 1, 0, 50}}, {1}));
    freezeTimers();
    gesture({0, 1});
    EXPECT_EQ(battle->getWalkingFlocks().front()->sheep->getSpriteFrameName(), "0_d1.png");
    EXPECT_EQ(trace.count("audio playEffect snd/Sheep_4.mp3 pitch=1.00 pan=0.00 gain=1.00"), 1);
}

} // namespace
} // namespace battletest
