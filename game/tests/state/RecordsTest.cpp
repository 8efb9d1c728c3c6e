// The battle records and their tables, and how the catalogue hands records to a battle.
#include "TestSupport.hpp"
#include "battle/BattleTables.hpp"
#include "battle/RunModel.hpp"
#include "state/GameData.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The constructor takes x, y, owner, size and score, and derives the capacity from the size alone;
// the score of 7 has no effect on it.
TEST(Records, PenCapacityFollowsItsSize) {
    const struct {
        int size;
        int capacity;
    } cases[] = {{0, 50}, {1, 100}, {2, 170}};
    for (const auto& c : cases) {
        const Ball pen(10.0f, 20.0f, 0, c.size, 7);
        EXPECT_EQ(pen.capacity, c.capacity) << "size " << c.size;
        EXPECT_EQ(pen.x, 10.0f);
        EXPECT_EQ(pen.y, 20.0f);
        EXPECT_EQ(pen.owner, 0);
        EXPECT_EQ(pen.score, 7);
    }
}

// The letter changes at exactly 20, 50 and 800. Counts are not rounded up first, so 19.9 is still
// 'a', and a negative count also gives 'a'.
TEST(Records, PictureLetterByCount) {
    const struct {
        float count;
        char letter;
    } cases[] = {{0.0f, 'a'},  {19.0f, 'a'},  {19.9f, 'a'},  {20.0f, 'b'},   {49.0f, 'b'},
                 {50.0f, 'c'}, {799.0f, 'c'}, {800.0f, 'd'}, {1000.0f, 'd'}, {-3.0f, 'a'}};
    for (const auto& c : cases) {
        EXPECT_EQ(frameLetters[static_cast<std::size_t>(frameLetterIndex(c.count))], c.letter)
            << "count " << c.count;
    }
}

TEST(Records, NewFlockHasNoOwnerUntilItsSenderSetsOne) {
    const RunModel flock(1, 4, 9, nullptr);
    EXPECT_EQ(flock.toRight, 1);
    EXPECT_EQ(flock.fromIndex, 4);
    EXPECT_EQ(flock.toIndex, 9);
    EXPECT_FALSE(flock.lastLeg);
    EXPECT_EQ(flock.owner, -1);
    EXPECT_EQ(flock.waypoint, (eng::Vec2{0, 0}));
}

// The requested 41 pens and 6 teams exceed the fixed arrays, so the counts are cut to the limits
// and loops up to them stay in bounds.
TEST(Records, NewLevelHasNoStrategyAndCutsCountsToItsArrays) {
    const LevelModel level(3, 41, 6);
    EXPECT_EQ(level.id, 3);
    EXPECT_EQ(level.ballCount, LevelModel::maxBalls);
    EXPECT_EQ(level.teamCount, LevelModel::maxTeams);
    EXPECT_EQ(level.strategy, nullptr);
}

// Each getLvlData call builds new records. Changes made during a battle stay in the build that
// battle holds and cannot leak into the next one.
TEST(Records, CaptureDoesNotSurviveTheNextBuildButStaysWithTheBattle) {
    GameData* data = GameData::sharedGameData();
    std::shared_ptr<LevelModel> played = data->getLvlData(0);
    Ball* pen = played->balls[1].get(); // the battle keeps this pointer in its pen sprite
    ASSERT_EQ(pen->owner, 0);
    pen->owner = 1;

    const std::shared_ptr<LevelModel> again = data->getLvlData(0);
    // The first build is still held here, so the two addresses are bound to differ.
    EXPECT_NE(again, played);
    EXPECT_EQ(again->balls[1]->owner, 0);
    EXPECT_EQ(again->balls[1]->score, 1);
    // The earlier battle still reads its own, captured record.
    EXPECT_EQ(pen->owner, 1);

    // Once the battle lets go, the earlier build is gone.
    const std::weak_ptr<LevelModel> earlier = played;
    // This was the last owner, as the store moved on to the newer build. The raw pen pointer
    // dangles from here on and must not be read again.
    played.reset();
    EXPECT_TRUE(earlier.expired());
}

// The number passed in does not select anything: 7 and 0 return the same record, whose id is 0.
TEST(Records, OneStrategyRecordForEveryNumber) {
    GameData* data = GameData::sharedGameData();
    data->initLvl();
    const auto seven = data->getStrategyData(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven, data->getStrategyData(0));
    EXPECT_EQ(seven->id, 0);
    EXPECT_EQ(seven->weakestChance, 1);
    EXPECT_EQ(seven->nearestChance, 1);
    EXPECT_EQ(seven->actionCost, 10);
    EXPECT_FALSE(seven->spareFlag);
    EXPECT_EQ(seven->spareLimit, 10.0f);
}

TEST(Records, LevelAsksForItsStrategyOnceAndKeepsIt) {
    GameData* data = GameData::sharedGameData();
    const std::shared_ptr<LevelModel> level = data->getLvlData(5);

    statetest::LineCapture log(statetest::LineCapture::Source::Log);
    StrategyModel* first = level->getStrategy();
    StrategyModel* second = level->getStrategy();
    // Only the first getStrategy call goes through the shared GameData, which logs each access.
    // The second is answered from the pointer the level kept.
    EXPECT_EQ(log.count("GameData.sharedGameData. "), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, data->strategyData.get());

    // A later build replaces the shared record; the level keeps the one it received.
    const std::weak_ptr<StrategyModel> received = level->strategy;
    data->initLvl();
    // The level keeps the old record alive, so the new one cannot reuse its address and the
    // comparison is meaningful.
    EXPECT_NE(data->strategyData.get(), first);
    EXPECT_EQ(level->getStrategy(), first);
    EXPECT_FALSE(received.expired());
}

// Runs through the 20 entries 25 times, asking for the strategy each time. The weak pointer
// watches the first build without keeping it alive.
TEST(Records, ManyBattlesLeaveNoBuildBehind) {
    GameData* data = GameData::sharedGameData();
    std::weak_ptr<LevelModel> oldest = data->getLvlData(19);
    std::shared_ptr<LevelModel> held;
    for (int battle = 0; battle < 500; ++battle) {
        held = data->getLvlData(battle % 20);
        held->getStrategy();
    }
    EXPECT_TRUE(oldest.expired());
    // A further owner, such as a list of past builds or a strategy pointing back at its level,
    // would raise this count.
    EXPECT_EQ(held.use_count(), 2); // the battle and the current build
}

} // namespace
