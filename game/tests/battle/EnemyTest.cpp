// The enemy teams: their timers, the order of teams in a tick, and the choosers.
#include "BattleFixture.hpp"

namespace battletest {
namespace {

class Enemy : public BattleTest {
protected:
    Lumbrix& start(std::shared_ptr<LevelModel> layout) {
        play(1, std::move(layout));
        freezeTimers();
        return *battle;
    }
};

TEST_F(Enemy, OnePenEarnsHalfAUnitATickAndActsFirstOnTheThird) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}, {480, 450, -1, 0, 2}}, {1}));
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -0.5f);
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), 0.0f);
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), 0.5f - 10.0f);
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->owner, 1);
    EXPECT_FLOAT_EQ(battle->getWalkingFlocks().front()->sheep->getScore(), 10);
    EXPECT_FLOAT_EQ(battle->getPen(1)->getScore(), 10);
}

TEST_F(Enemy, TeamWithoutPensNeverActsAndKeepsItsTimer) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}, {480, 450, -1, 0, 2}}, {2, 1}));
    for (int tick = 0; tick < 40; ++tick) {
        battle->goEnemy(0.5f);
        EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -1.0f);
    }
    ASSERT_FALSE(battle->getWalkingFlocks().empty());
    for (const RunModel* r : battle->getWalkingFlocks()) {
        EXPECT_EQ(r->owner, 1);
    }
}

TEST_F(Enemy, NoListedTeamHoldingAPenMeansNoTickAtAll) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 3, 0, 20}}, {1}));
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -1.0f);
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
}

TEST_F(Enemy, SecondTeamIsNotCreditedInATickTheFirstSends) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}, {800, 100, 2, 0, 20}}, {1, 2}));
    battle->goEnemy(0.5f);
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(1), 0.0f);
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -9.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(1), 0.0f);
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->owner, 1);
    // The next tick the first team is in debt and the second one acts.
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -9.0f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(1), -9.5f);
}

TEST_F(Enemy, PausedBattleStopsTheTeams) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}}, {1}));
    battle->setIspause(true);
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -1.0f);
}

TEST_F(Enemy, TeamWithOnlyEmptyPensSendsFromItsOwnPen) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 0}, {480, 450, -1, 0, 2}}, {1}));
    for (int tick = 0; tick < 3; ++tick) {
        battle->goEnemy(0.5f);
    }
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    const RunModel& r = *battle->getWalkingFlocks().front();
    EXPECT_EQ(r.owner, 1);
    EXPECT_EQ(r.sheep->getPosition(), battle->getPen(1)->getPosition());
    EXPECT_FLOAT_EQ(r.sheep->getScore(), 0);
}

TEST_F(Enemy, RandomResultBounds) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}}, {1}));
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_FALSE(battle->getRandomResult(10, 0));
        EXPECT_TRUE(battle->getRandomResult(10, 10));
        hits += battle->getRandomResult(10, 3) ? 1 : 0;
    }
    EXPECT_GT(hits, 450);
    EXPECT_LT(hits, 750);
}

TEST_F(Enemy, WeakestTargetAndStrongestSource) {
    // Player 5, neutral 3, another team 4.5, and team 1's own pens 10.7 and 10.5.
    start(makeLayout({{100, 270, 0, 0, 5},
                      {300, 270, -1, 0, 3},
                      {500, 270, 2, 0, 9},
                      {700, 270, 1, 0, 10},
                      {900, 270, 1, 0, 10}},
                     {1, 2}));
    battle->getPen(2)->setScore(4.5f);
    EXPECT_EQ(battle->gemMinEnmy(1), battle->getPen(1));
    EXPECT_EQ(battle->gemMinEnmy(2), battle->getPen(1));
    battle->getPen(3)->setScore(10.7f);
    battle->getPen(4)->setScore(10.5f);
    // The best is kept truncated (10), so the later 10.5 still beats it.
    EXPECT_EQ(battle->getMaxNum(1), battle->getPen(4));
    battle->getPen(4)->setScore(10.0f);
    EXPECT_EQ(battle->getMaxNum(1), battle->getPen(3));
    battle->getPen(3)->setScore(0);
    battle->getPen(4)->setScore(0);
    EXPECT_EQ(battle->getMaxNum(1), nullptr);
    for (int i = 0; i < 3; ++i) {
        battle->getPen(i)->setScore(1000);
    }
    EXPECT_EQ(battle->gemMinEnmy(1), nullptr);
}

TEST_F(Enemy, NearestOtherPenWithinReach) {
    start(makeLayout({{0, 270, 1, 0, 10}, {1110, 270, 0, 0, 10}, {1109, 100, 1, 0, 10}}, {1}));
    EXPECT_EQ(battle->getNearest(0), nullptr);
    const float reach =
        (battle->getPen(2)->getPosition() - battle->getPen(1)->getPosition()).length();
    ASSERT_LT(reach, 1110.0f);
    EXPECT_EQ(battle->getNearest(2), battle->getPen(1));
    EXPECT_EQ(battle->getNearest(1), battle->getPen(2));
}

TEST_F(Enemy, RandomChoosersPickAmongTheRightPens) {
    start(makeLayout(
        {{100, 270, 0, 0, 5}, {300, 270, -1, 0, 3}, {500, 270, 1, 0, 9}, {700, 270, 1, 0, 10}},
        {1}));
    for (int i = 0; i < 200; ++i) {
        const SpriteModel* own = battle->getRandomFigther(1);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->getOwner(), 1);
        const SpriteModel* other = battle->getRandomEnemy(1);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->getOwner(), 1);
    }
    EXPECT_EQ(battle->getRandomFigther(4), nullptr);
}

} // namespace
} // namespace battletest
