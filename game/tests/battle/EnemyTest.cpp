// The enemy teams: their timers, the order of teams in a tick, and the choosers.
#include "BattleFixture.hpp"

#include <string>
#include <vector>

namespace battletest {
namespace {

// Ticks the enemy teams by hand through goEnemy and reads the result from the team timers and the
// walking flocks. start freezes the battle's own timers first, so a team's timer moves only when a
// test calls goEnemy. The driver is not advanced after that, so flocks stay at the pen they left
// and no pen changes hands. The last tests skip the ticks and call the choosers directly on pens
// whose scores they set.
class Enemy : public BattleTest {
protected:
    Lumbrix& start(std::shared_ptr<LevelModel> layout) {
        play(1, std::move(layout));
        freezeTimers();
        return *battle;
    }
};

TEST_F(Enemy, OnePenEarnsHalfAUnitATickAndActsFirstOnTheThird) {
    // The timer starts at -1 and one pen adds 0.5 a tick: -0.5, 0, 0.5. Exactly 0 is not enough to
    // act, so the first send falls on the third tick.
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}, {480, 450, -1, 0, 2}}, {1}));
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -0.5f);
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), 0.0f);
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
    battle->goEnemy(0.5f);
    // A send costs 10, which is taken from the 0.5 just reached and leaves -9.5.
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), 0.5f - 10.0f);
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->owner, 1);
    // Half of the pen's 20 walks and half stays. The destination is not checked, because it
    // depends on random choices.
    EXPECT_FLOAT_EQ(battle->getWalkingFlocks().front()->sheep->getScore(), 10);
    EXPECT_FLOAT_EQ(battle->getPen(1)->getScore(), 10);
}

// Through the real frame loop: the tutorial's team holds one pen, earns 0.5 every half
// second from -1 and pays 10 a flock, so it sends at 1.5 s, 11.5 s and 21.5 s.
TEST_F(BattleTest, UntouchedTutorialTeamSendsAtOneAndAHalfThenEveryTenSeconds) {
    play(0);
    std::vector<int> sent;
    float timer = battle->getTeamTimer(0);
    for (int frame = 2; frame <= 1300; ++frame) { // play() ran the first frame
        driver.step();
        if (battle->getTeamTimer(0) < timer) {
            sent.push_back(frame);
        }
        timer = battle->getTeamTimer(0);
    }
    EXPECT_EQ(sent, (std::vector<int>{90, 690, 1290}));
}

TEST_F(Enemy, TeamWithoutPensNeverActsAndKeepsItsTimer) {
    // Timers are numbered by place in the team list, not by team: slot 0 belongs to team 2, which
    // holds no pen here, and team 1 has slot 1.
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}, {480, 450, -1, 0, 2}}, {2, 1}));
    for (int tick = 0; tick < 40; ++tick) {
        battle->goEnemy(0.5f);
        EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -1.0f);
    }
    // Guards the loop below, which would pass without checking anything if no flock had been sent.
    ASSERT_FALSE(battle->getWalkingFlocks().empty());
    for (const RunModel* r : battle->getWalkingFlocks()) {
        EXPECT_EQ(r->owner, 1);
    }
}

TEST_F(Enemy, NoListedTeamHoldingAPenMeansNoTickAtAll) {
    // The pen at 800 belongs to team 3, which is not in the list, so the listed team 1 has nothing
    // to play with and its timer stays at -1.
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 3, 0, 20}}, {1}));
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -1.0f);
    EXPECT_TRUE(battle->getWalkingFlocks().empty());
}

TEST_F(Enemy, SecondTeamIsNotCreditedInATickTheFirstSends) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}, {800, 100, 2, 0, 20}}, {1, 2}));
    battle->goEnemy(0.5f);
    battle->goEnemy(0.5f);
    // Both teams have earned 0.5 twice and stand at 0, so either could act on the next tick.
    EXPECT_FLOAT_EQ(battle->getTeamTimer(1), 0.0f);
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -9.5f);
    // A send ends the tick for the teams after it in the list: the second team would have reached
    // 0.5 but stays at 0.
    EXPECT_FLOAT_EQ(battle->getTeamTimer(1), 0.0f);
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    EXPECT_EQ(battle->getWalkingFlocks().front()->owner, 1);
    // The next tick the first team is in debt and the second one acts.
    battle->goEnemy(0.5f);
    EXPECT_FLOAT_EQ(battle->getTeamTimer(0), -9.0f);
    // The second team reached 0.5, sent, and paid 10, while the first only went from -9.5 to -9.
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
    // Three ticks lift the timer from -1 to 0.5, the first value that lets a team act.
    for (int tick = 0; tick < 3; ++tick) {
        battle->goEnemy(0.5f);
    }
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    const RunModel& r = *battle->getWalkingFlocks().front();
    EXPECT_EQ(r.owner, 1);
    // No frame has run since the send, so the flock still stands where it started and its position
    // names the source pen.
    EXPECT_EQ(r.sheep->getPosition(), battle->getPen(1)->getPosition());
    // Half of nothing is nothing, yet the flock is still created and the team's turn is spent.
    EXPECT_FLOAT_EQ(r.sheep->getScore(), 0);
}

// Which rule sends, with the chances of the weakest and nearest rules set for the case. Team 1
// always holds pens 0 and 1; pens are named by index, -1 meaning any pen of that kind.
struct RuleCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    int weakestChance;
    int nearestChance;
    std::vector<PenSpec> pens;
    int from; // the team's pen the flock leaves, or -1: one of the team's pens
    int to;   // its destination, or -1: any pen the team does not hold
};

class EnemyRule : public Enemy, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(EnemyRule, SendsFromTheRightPenToTheRightPen) {
    const RuleCase& c = GetParam();
    // Built by hand because makeLayout takes only pens and teams, while these cases also need
    // their own strategy.
    auto layout = std::make_shared<LevelModel>(94, static_cast<int>(c.pens.size()), 1);
    layout->teams[0] = 1;
    for (std::size_t i = 0; i < c.pens.size(); ++i) {
        const PenSpec& p = c.pens[i];
        layout->balls[i] = std::make_unique<Ball>(p.x - 50, 520 - p.y, p.owner, p.size, p.score);
    }
    layout->strategy = std::make_shared<StrategyModel>(0);
    // Chances are out of ten: 0 rules a rule out and 10 makes sure it is tried, which pins down
    // the rule although the battle draws at random.
    layout->strategy->weakestChance = c.weakestChance;
    layout->strategy->nearestChance = c.nearestChance;
    start(layout);
    // Enough ticks for a first send; its cost of 10 then keeps a second one out, so exactly one
    // flock is expected.
    for (int tick = 0; tick < 3; ++tick) {
        battle->goEnemy(0.5f);
    }
    ASSERT_EQ(battle->getWalkingFlocks().size(), 1u);
    const RunModel& r = *battle->getWalkingFlocks().front();
    EXPECT_EQ(r.owner, 1);
    int from = -1;
    for (int i = 0; i < battle->getPenCount(); ++i) {
        // The source is found by position, which works only while the flock has not moved and no
        // two pens of a case share a point.
        if (battle->getPen(i)->getPosition() == r.sheep->getPosition()) {
            from = i;
        }
    }
    ASSERT_GE(from, 0);
    EXPECT_EQ(battle->getPen(from)->getOwner(), 1) << "a flock leaves only its team's pens";
    if (c.from >= 0) {
        EXPECT_EQ(from, c.from);
    }
    EXPECT_NE(battle->getPen(r.toIndex)->getOwner(), 1);
    if (c.to >= 0) {
        EXPECT_EQ(r.toIndex, c.to);
    }
}

// In the second case the source at (850, 100) has the 1200 pen at (700, 200) about 180 away, far
// closer than the other three, so the nearest rule must pick index 4 although it is the strongest
// target. In the third case the only foreign pen is 1200 or more from both team pens, so the
// random rule has one destination but two possible sources, hence -1 for the source.
INSTANTIATE_TEST_SUITE_P(
    Rules, EnemyRule,
    ::testing::Values(
        // The strongest pen attacks the weakest other pen.
        RuleCase{"Weakest",
                 10,
                 0,
                 {{850, 450, 1, 0, 10},
                  {850, 100, 1, 0, 30},
                  {100, 100, 0, 0, 5},
                  {480, 300, -1, 0, 3},
                  {300, 450, -1, 0, 7},
                  {600, 100, -1, 0, 9}},
                 1,
                 3},
        // Nothing weaker than 1000: the nearest rule takes over from the same source.
        RuleCase{"WeakestFindsNoneNearestSends",
                 10,
                 10,
                 {{850, 450, 1, 0, 10},
                  {850, 100, 1, 0, 30},
                  {100, 100, 0, 0, 1000},
                  {300, 450, -1, 0, 1000},
                  {700, 200, -1, 0, 1200},
                  {100, 450, -1, 0, 1000}},
                 1,
                 4},
        // Nothing within 1110: the random rule sends.
        RuleCase{"NearestFindsNoneRandomSends",
                 0,
                 10,
                 {{1300, 270, 1, 0, 30}, {1300, 400, 1, 0, 10}, {100, 270, 0, 0, 5}},
                 -1,
                 2},
        // Only empty pens: neither the weakest nor the nearest rule has a source, and the
        // random rule sends from one of the team's own pens.
        RuleCase{"EmptyPensFallThroughToTheirOwnPen",
                 10,
                 10,
                 {{850, 450, 1, 0, 0},
                  {850, 100, 1, 0, 0},
                  {100, 100, 0, 0, 5},
                  {480, 300, -1, 0, 3},
                  {300, 450, -1, 0, 7}},
                 -1,
                 -1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Enemy, RandomResultBounds) {
    start(makeLayout({{150, 270, 0, 0, 10}, {800, 270, 1, 0, 20}}, {1}));
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_FALSE(battle->getRandomResult(10, 0));
        EXPECT_TRUE(battle->getRandomResult(10, 10));
        hits += battle->getRandomResult(10, 3) ? 1 : 0;
    }
    // Three in ten of 2000 draws is 600 on average with a spread of about 20, so a margin of 150
    // leaves chance almost no room to fail the test.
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
    // Set here because a PenSpec holds whole scores only.
    battle->getPen(2)->setScore(4.5f);
    // Pen 1 with 3 is the lowest for either team, since a team skips only its own pens and neutral
    // ones count as targets.
    EXPECT_EQ(battle->gemMinEnmy(1), battle->getPen(1));
    EXPECT_EQ(battle->gemMinEnmy(2), battle->getPen(1));
    battle->getPen(3)->setScore(10.7f);
    battle->getPen(4)->setScore(10.5f);
    // The best is kept truncated (10), so the later 10.5 still beats it.
    EXPECT_EQ(battle->getMaxNum(1), battle->getPen(4));
    // 10.0 does not beat the kept 10, so the earlier pen 3 with 10.7 stays the choice.
    battle->getPen(4)->setScore(10.0f);
    EXPECT_EQ(battle->getMaxNum(1), battle->getPen(3));
    battle->getPen(3)->setScore(0);
    battle->getPen(4)->setScore(0);
    // A pen with nothing in it is no source, so a team with only empty pens gets null.
    EXPECT_EQ(battle->getMaxNum(1), nullptr);
    // The search accepts only scores below 1000, so foreign pens at exactly 1000 are passed over.
    for (int i = 0; i < 3; ++i) {
        battle->getPen(i)->setScore(1000);
    }
    EXPECT_EQ(battle->gemMinEnmy(1), nullptr);
}

TEST_F(Enemy, NearestOtherPenWithinReach) {
    start(makeLayout({{0, 270, 1, 0, 10}, {1110, 270, 0, 0, 10}, {1109, 100, 1, 0, 10}}, {1}));
    // Pen 1 is exactly 1110 away and the limit is exclusive; pen 2 is on the same side and does
    // not count.
    EXPECT_EQ(battle->getNearest(0), nullptr);
    const float reach =
        (battle->getPen(2)->getPosition() - battle->getPen(1)->getPosition()).length();
    ASSERT_LT(reach, 1110.0f);
    // The pens are about 170 apart. The search works from the owner of the given pen, so it also
    // answers for the player's pen.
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
    // A team that holds no pen gets null, so callers must check before using the result.
    EXPECT_EQ(battle->getRandomFigther(4), nullptr);
}

} // namespace
} // namespace battletest
