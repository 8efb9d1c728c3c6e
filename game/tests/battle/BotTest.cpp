// The player bot playing whole battles headless, and the repeatability of a battle from its
// clock.
#include "BattleFixture.hpp"
#include "battle/BattleHash.hpp"
#include "battle/PlayerBot.hpp"

#include <cstdint>
#include <cstdio>
#include <eng/base/Clock.hpp>
#include <eng/core/Director.hpp>
#include <eng/core/Scene.hpp>

namespace battletest {
namespace {

// Plays battles with the bot and boils each down to a Result with a state hash, the log and the
// trace, so two runs can be compared for equality. playWithBot carries both tests: it opens the
// collectors before the battle starts, advances a second at a time, reads the outcome, then
// readies the fixture again so one test can play several battles in a row. One test compares
// fixed-length runs under equal and different clocks; the other plays each level of its range to
// the end twice.
constexpr float kTenMinutes = 600.0f;

struct Result {
    bool decided = false;
    bool won = false;
    float seconds = 0;
    std::uint64_t hash = 0;
    std::vector<std::string> log;
    std::vector<std::string> trace; // sounds played and scenes replaced, in order
};

class BotBattle : public BattleTest {
protected:
    Result playWithBot(int level, float maxSeconds, bool stopAtEnd = true) {
        Result result;
        Lines log(Lines::Source::Log);
        Lines trace(Lines::Source::Trace);
        play(level);
        PlayerBot* bot = PlayerBot::attach(*eng::Director::instance().getRunningScene());
        EXPECT_NE(bot, nullptr);
        float t = 0;
        for (; t < maxSeconds && !(stopAtEnd && battle->isDecided()); t += 1.0f) {
            driver.advance(1.0f);
        }
        result.decided = battle->isDecided();
        result.won = result.decided && battle->getOwnerPens(0) > 0;
        result.seconds = t;
        result.hash = battleHash(*battle);
        result.log = log.all();
        result.trace = trace.all();
        battle = nullptr;
        eng::Director::instance().reset();
        SetUp();
        return result;
    }
};

TEST_F(BotBattle, SameClockSameBattleAnotherClockAnother) {
    // Passing false runs the full minute even past a decision, so the hashes describe the same
    // moment.
    const Result first = playWithBot(5, 60.0f, false);
    const Result second = playWithBot(5, 60.0f, false);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.trace, second.trace);
    // The clock seeds every random choice, so another second plays another battle.
    eng::Clock::setFixedEpoch(kEpoch + 1);
    const Result other = playWithBot(5, 60.0f, false);
    // The clock is shared by the whole test program, so it must be put back for the tests that
    // follow.
    eng::Clock::setFixedEpoch(kEpoch);
    EXPECT_NE(first.hash, other.hash);
}

// The battle at a fixed clock, pinned: after half a minute of the bot against the enemy
// teams, the hash of every pen, team timer and walking flock is the number written here. Any
// change in how a battle plays (growth, shrink, the teams' timing and choices, paths and
// walking, the player's commands) changes one of these numbers; a change meant to alter play
// updates them in the same commit, and one that was not meant to is caught.
TEST_F(BotBattle, FixedClockBattlesReachThePinnedStates) {
    const struct {
        int level;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x37f82b6216d4095eull},  // the tutorial
        {5, 0x87d030a8835154f8ull},  // group 0
        {27, 0x441fc18d7f7654a5ull}, // group 1: faster enemy growth
        {47, 0xab9f23bfbda8e2acull}, // group 2
    };
    for (const auto& c : cases) {
        const Result r = playWithBot(c.level, 30.0f, false);
        EXPECT_EQ(r.hash, c.hash) << "level " << c.level << ": 0x" << std::hex << r.hash;
    }
}

class BotCampaign : public BotBattle, public ::testing::WithParamInterface<int> {};

TEST_P(BotCampaign, PlaysTheBattleToItsEndTheSameWayTwice) {
    const int level = GetParam();
    const Result first = playWithBot(level, kTenMinutes);
    ASSERT_TRUE(first.decided) << "level " << level << " undecided after ten minutes";
    const Result second = playWithBot(level, kTenMinutes);
    EXPECT_EQ(first.won, second.won);
    EXPECT_EQ(first.seconds, second.seconds);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.trace, second.trace);
    RecordProperty("won", first.won ? 1 : 0);
    RecordProperty("seconds", static_cast<int>(first.seconds));
    std::printf("bot level %d: %s after %.0f s\n", level, first.won ? "won" : "lost",
                static_cast<double>(first.seconds));
}

// The range leaves out its end, so the levels are 0 to 19.
INSTANTIATE_TEST_SUITE_P(GroupZero, BotCampaign, ::testing::Range(0, 20));

} // namespace
} // namespace battletest
