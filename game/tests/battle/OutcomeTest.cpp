// The end of a battle: victory and defeat while flocks still walk, captures that decide
// nothing, and no second result once the battle is decided.
#include "BattleFixture.hpp"
#include "screens/LoseLayer.hpp"
#include "screens/WinLayer.hpp"

#include <eng/core/AtlasLabel.hpp>
#include <eng/core/Director.hpp>
#include <eng/core/Scene.hpp>

namespace battletest {
namespace {

// The whole trace line of the change to the result screen. Its 1.20 seconds are why the tests
// advance 1.3 before looking for the result layer.
const char* const kResultLine = "scene replaced transition=turnofftiles duration=1.20";

class Outcome : public BattleTest {
protected:
    // Looks at the running scene's direct children only, so a layer nested deeper would not be
    // found.
    template <class Screen> [[nodiscard]] bool resultShown() const {
        const eng::Scene* scene = eng::Director::instance().getRunningScene();
        for (const auto& child : scene->getChildren()) {
            if (dynamic_cast<Screen*>(child.get()) != nullptr) {
                return true;
            }
        }
        return false;
    }
    // Gives an empty string when no visible label has the tag, so a missing label fails the
    // comparison instead of crashing. The number shown is one above the level index: level 47
    // reads "48".
    [[nodiscard]] std::string shownLevel() const {
        const auto* label = dynamic_cast<eng::AtlasLabel*>(driver.findVisibleByTag(91));
        return label != nullptr ? label->getString() : "";
    }
    [[nodiscard]] bool flockOfOwnerWalking(int owner) const {
        for (const RunModel* r : battle->getWalkingFlocks()) {
            if (r->owner == owner) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(Outcome, VictoryWhileTheEnemyFlocksStillWalk) {
    Lines trace(Lines::Source::Trace);
    play(47, makeLayout({{350, 270, 0, 0, 40}, {550, 270, 1, 0, 6}, {100, 500, -1, 0, 0}}, {1}));
    freezeTimers();
    // This flock has about 505 to walk and the player's 200. At the 100 a second implied by the
    // distances and times in the last test, that is five seconds against two, so it is still
    // walking when its team loses its last pen. The neutral pen does not hold up the victory.
    battle->goTo(battle->getPen(1), battle->getPen(2), 0);
    gesture({0, 1});
    ASSERT_TRUE(advanceUntil([this] { return battle->isDecided(); }, 5));
    EXPECT_EQ(battle->getPen(1)->getOwner(), 0);
    EXPECT_TRUE(flockOfOwnerWalking(1));
    EXPECT_TRUE(battle->getIspause());
    EXPECT_EQ(trace.count(kResultLine), 1);
    driver.advance(1.3f);
    EXPECT_TRUE(resultShown<WinLayer>());
    EXPECT_EQ(shownLevel(), "48");
}

TEST_F(Outcome, DefeatWhileThePlayersFlocksStillWalk) {
    Lines trace(Lines::Source::Trace);
    play(5, makeLayout({{150, 270, 0, 0, 20}, {550, 270, 1, 0, 100}, {900, 500, -1, 0, 0}}, {1}));
    freezeTimers();
    // Sends 10 away and leaves 10 at home. The enemy's 50 cover 400 and take the pen while the
    // player's flock, with about 784 to go, is still on its way: a flock does not count as a pen.
    gesture({0, 2});
    battle->goTo(battle->getPen(1), battle->getPen(0), 0);
    ASSERT_TRUE(advanceUntil([this] { return battle->isDecided(); }, 5));
    EXPECT_EQ(battle->getOwnerPens(0), 0);
    EXPECT_TRUE(flockOfOwnerWalking(0));
    EXPECT_EQ(trace.count(kResultLine), 1);
    driver.advance(1.3f);
    EXPECT_TRUE(resultShown<LoseLayer>());
    EXPECT_EQ(shownLevel(), "6");
}

TEST_F(Outcome, CaptureLeavingBothSidesWithPensDecidesNothing) {
    Lines trace(Lines::Source::Trace);
    play(1, makeLayout({{150, 270, 0, 0, 40}, {550, 270, 1, 0, 6}, {800, 450, 2, 0, 9}}, {1, 2}));
    freezeTimers();
    gesture({0, 1});
    settleFlocks();
    EXPECT_EQ(battle->getPen(1)->getOwner(), 0);
    EXPECT_FALSE(battle->isDecided());
    EXPECT_FALSE(battle->getIspause());
    // The prefix matches a scene change with any transition, not just the result's.
    EXPECT_EQ(trace.countStartingWith("scene replaced"), 0);
}

TEST_F(Outcome, CapturesAfterTheDecisionHandOverNoSecondResult) {
    Lines trace(Lines::Source::Trace);
    play(2, makeLayout({{150, 270, 0, 0, 80}, {350, 270, 1, 0, 10}, {150, 20, -1, 0, 0}}, {1}));
    freezeTimers();
    gesture({0, 1}); // 40 sheep, two seconds away
    gesture({0, 2}); // 20 sheep, two and a half seconds away
    ASSERT_TRUE(advanceUntil([this] { return battle->isDecided(); }, 3));
    // Lets the second flock arrive after the decision. It still captures its pen, and the trace
    // must hold one result line both now and after the transition.
    settleFlocks();
    EXPECT_EQ(battle->getPen(2)->getOwner(), 0);
    EXPECT_EQ(trace.count(kResultLine), 1);
    driver.advance(1.3f);
    EXPECT_TRUE(resultShown<WinLayer>());
    EXPECT_EQ(trace.count(kResultLine), 1);
}

} // namespace
} // namespace battletest
