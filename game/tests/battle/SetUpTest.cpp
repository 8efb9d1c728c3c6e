// Building the battle: layouts by level number, pen placement, counts per owner, the
// tutorial, the timers and level numbers outside the campaign.
#include "BattleFixture.hpp"
#include "state/GameData.hpp"

#include <array>
#include <eng/core/Director.hpp>
#include <eng/core/GLView.hpp>
#include <string>
#include <vector>

namespace battletest {
namespace {

// Builds battles and checks the state that set-up leaves behind, before or shortly after the first
// frames. Some tests hand over a small layout of their own, others only a level number, whose
// layout comes from the shared game data. Pens, labels, timers and pooled sprites are then read
// through the battle. The timer and tutorial tests go on to step the driver and watch values
// change over time. The view belongs to the one director, so a test that plays several battles has
// to reset the director and set the view up again between them.
TEST_F(BattleTest, LayoutPenStandsAtItsScreenPointWithItsSizeScale) {
    auto layout = std::make_shared<LevelModel>(91, 3, 1);
    layout->teams[0] = 1;
    layout->balls[0] = std::make_unique<Ball>(100, 400, 0, 0, 5);
    layout->balls[1] = std::make_unique<Ball>(400, 100, 1, 1, 6);
    layout->balls[2] = std::make_unique<Ball>(600, 300, -1, 2, 7);
    play(3, layout);
    // Indexed by pen size: 0, 1 and 2, which are also the sizes of the three balls in order.
    const std::array<float, 3> scales{0.35f, 0.55f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        const SpriteModel& pen = *battle->getPen(i);
        EXPECT_EQ(pen.getIndex(), i);
        // The pen points at the layout's own Ball and not at a copy, so the layout has to live as
        // long as the battle uses it.
        EXPECT_EQ(pen.getBall(), layout->balls[static_cast<std::size_t>(i)].get());
        EXPECT_FLOAT_EQ(pen.getScale(), scales[static_cast<std::size_t>(i)]);
        EXPECT_FLOAT_EQ(pen.getBaseScale(), scales[static_cast<std::size_t>(i)]);
        EXPECT_FALSE(pen.isHuangShown());
        EXPECT_FALSE(pen.getHuang()->isVisible());
    }
    // A ball's x gains 50 and its y is taken from 520, so (100, 400) stands at (150, 120) and
    // (400, 100) at (450, 420).
    EXPECT_EQ(battle->getPen(0)->getPosition(), eng::Vec2(150, 120));
    EXPECT_EQ(battle->getPen(1)->getPosition(), eng::Vec2(450, 420));
    EXPECT_EQ(battle->getPen(0)->getScoreLabel()->getString(), "5");
    // Pens on the left half face right, the others keep the pictures' left-facing look.
    EXPECT_TRUE(battle->getPen(0)->getPicture()->isFlippedX());
    EXPECT_FALSE(battle->getPen(2)->getPicture()->isFlippedX());
}

// Every pen of every layout must be on screen and in reach of a finger, whatever the
// screen's shape; the field keeps its middle in the middle of the screen, and the sheep face
// that middle.
class FieldOnScreen : public BattleTest, public ::testing::WithParamInterface<int> {
protected:
    // Replaces the base set-up with a view of the width under test. The height stays fixed at 540
    // and the visible width follows the window, so the 960-wide field is cut at 720 and has room
    // to spare at 1080.
    void SetUp() override {
        auto view = eng::GLView::createOffscreen("battle test", GetParam(), 540);
        ASSERT_TRUE(view);
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        eng::Director::instance().setOpenGLView(view);
    }
};

TEST_P(FieldOnScreen, EveryPenOfEveryLayoutIsInsideTheVisibleArea) {
    const float width = eng::Director::instance().getVisibleSize().width;
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level);
        // The field is shifted to stay centred: at a width of 720 its middle, x = 480, has to land
        // on 360, a shift of -120.
        const eng::Vec2 middle = battle->convertToWorldSpace({480, 270});
        EXPECT_NEAR(middle.x, width / 2, 0.01f);
        EXPECT_NEAR(middle.y, 270, 0.01f);
        for (int i = 0; i < battle->getPenCount(); ++i) {
            const SpriteModel& pen = *battle->getPen(i);
            const eng::Size size = pen.getContentSize();
            // Both corners are converted from the pen's own coordinates, so its scale and the
            // field's shift are included in the screen positions.
            const eng::Vec2 low = pen.convertToWorldSpace({0, 0});
            const eng::Vec2 high = pen.convertToWorldSpace({size.width, size.height});
            EXPECT_GE(low.x, 0) << "pen " << i;
            EXPECT_LE(high.x, width) << "pen " << i;
            EXPECT_GE(low.y, 0) << "pen " << i;
            EXPECT_LE(high.y, 540) << "pen " << i;
            // The side is judged on the screen and not in the field. At a width of 720 a pen at
            // field x = 400 appears at 280, left of 360, and so faces right.
            const float x = battle->convertToWorldSpace(pen.getPosition()).x;
            EXPECT_EQ(pen.getPicture()->isFlippedX(), x < width / 2) << "pen " << i;
        }
        // A finger on the player's first pen claims it.
        int own = 0;
        // The bound keeps the search inside the pens; a layout without a pen for owner 0 then
        // fails the ASSERT below instead of being touched at a wrong index.
        while (own < battle->getPenCount() && battle->getPen(own)->getOwner() != 0) {
            ++own;
        }
        ASSERT_LT(own, battle->getPenCount());
        driver.touchDown(at(own));
        EXPECT_EQ(battle->getFireCount(), 1);
        EXPECT_EQ(battle->getFire(0), battle->getPen(own));
        driver.touchUp(at(own));
        // The reset drops the battle and the view, so SetUp has to make a new view before the next
        // level is played.
        eng::Director::instance().reset();
        SetUp();
    }
}

// Window shapes of 4:3, 16:9 and 2:1, which shift the field by -120, 0 and 60.
INSTANTIATE_TEST_SUITE_P(Widths, FieldOnScreen, ::testing::Values(720, 960, 1080),
                         [](const auto& param) { return std::to_string(param.param); });

class LevelSetUp : public BattleTest, public ::testing::WithParamInterface<int> {};

// A level number splits into a layout and a group of 20: level 47 is layout 7 in group 2. Later
// groups reuse the same layouts, and the group is also passed on to each pen.
TEST_P(LevelSetUp, PlaysTheCatalogueLayoutWithItsOwnersCounted) {
    const int level = GetParam();
    play(level);
    std::shared_ptr<LevelModel> expected = GameData::sharedGameData()->getLvlData(level % 20);
    // Only level 0 swaps in the tutorial layout; levels 20 and 40 also have remainder 0 but play
    // the catalogue's first layout.
    if (level == 0) {
        expected = GameData::sharedGameData()->tutorialLvl;
    }
    EXPECT_EQ(battle->getSubLevel(), level % 20);
    EXPECT_EQ(battle->getGroup(), level / 20);
    EXPECT_EQ(battle->getLevelNumber(), level);
    EXPECT_EQ(battle->getLevel()->id, expected->id);
    ASSERT_EQ(battle->getPenCount(), expected->ballCount);
    std::array<int, Lumbrix::kOwners> owners{};
    for (int i = 0; i < expected->ballCount; ++i) {
        const Ball& b = *expected->balls[static_cast<std::size_t>(i)];
        // Neutral pens have owner -1, which belongs to no count and would be an index outside the
        // array.
        if (b.owner >= 0) {
            ++owners[static_cast<std::size_t>(b.owner)];
        }
        EXPECT_EQ(battle->getPen(i)->getOwner(), b.owner);
        EXPECT_FLOAT_EQ(battle->getPen(i)->getScore(), static_cast<float>(b.score));
        EXPECT_EQ(battle->getPen(i)->getGroup(), level / 20);
    }
    for (int o = 0; o < Lumbrix::kOwners; ++o) {
        EXPECT_EQ(battle->getOwnerPens(o), owners[static_cast<std::size_t>(o)]) << "owner " << o;
    }
    // No frame has run since set-up, so each team still holds its starting value of -1.
    for (int k = 0; k < expected->teamCount; ++k) {
        EXPECT_FLOAT_EQ(battle->getTeamTimer(k), -1.0f);
    }
    EXPECT_TRUE(battle->isScheduled(Lumbrix::kTimerGrowth));
    EXPECT_TRUE(battle->isScheduled(Lumbrix::kTimerShrink));
    EXPECT_TRUE(battle->isScheduled(Lumbrix::kTimerEnemy));
    EXPECT_EQ(battle->getTutorialHand() != nullptr, level == 0);
}

// Both ends of the first group, the first level of the other two, one from the middle of the first
// and last groups, and the last level of all.
INSTANTIATE_TEST_SUITE_P(Levels, LevelSetUp, ::testing::Values(0, 7, 19, 20, 40, 47, 59));

// Growth every 0.3 s, the shrink of overfull pens every second and the enemy teams every
// half second, each given the time since its last call.
TEST_F(BattleTest, TimersFireAtTheirIntervalsWithTheTimeElapsed) {
    // A small pen that only grows, a large overfull one that grows and shrinks, and a team
    // too far away for its flocks to arrive while we watch.
    play(1, makeLayout({{100, 100, 0, 0, 10}, {100, 450, 0, 2, 300}, {1060, 270, 1, 0, 0}}, {1}));
    std::vector<int> growth;
    std::vector<int> shrink;
    std::vector<int> enemy;
    float small = battle->getPen(0)->getScore();
    float large = battle->getPen(1)->getScore();
    float timer = battle->getTeamTimer(0);
    std::vector<float> smallSteps;
    for (int frame = 1; frame <= 240; ++frame) {
        driver.step();
        // This pen only grows, so a change in its score marks a growth tick.
        if (battle->getPen(0)->getScore() != small) {
            growth.push_back(frame);
            smallSteps.push_back(battle->getPen(0)->getScore() - small);
            small = battle->getPen(0)->getScore();
        }
        // The large pen grows as well, so only a fall counts as a shrink. If both happen on one
        // frame, the shrink has to outweigh the growth to be noticed.
        if (battle->getPen(1)->getScore() < large) {
            shrink.push_back(frame);
        }
        // Updated on each frame, also after growth, so the next comparison is with the frame just
        // before.
        large = battle->getPen(1)->getScore();
        if (battle->getTeamTimer(0) != timer) {
            enemy.push_back(frame);
            timer = battle->getTeamTimer(0);
        }
    }
    // Checks the gaps between ticks and not the frame of the first one. At 60 frames a second, 0.3
    // s is 18 frames, 1 s is 60 and half a second is 30; the 240 frames watched leave room for at
    // least three of each.
    const auto spacing = [](const std::vector<int>& frames, int expected) {
        ASSERT_GE(frames.size(), 3u);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i] - frames[i - 1], expected);
        }
    };
    spacing(growth, 18);
    spacing(shrink, 60);
    spacing(enemy, 30);
    // A small player's pen gains one sheep a second: 0.3 for each 0.3 s.
    for (float step : smallSteps) {
        EXPECT_NEAR(step, 0.3f, 1e-3f);
    }
}

TEST_F(BattleTest, TutorialPlaysItsSoundAndWalksTheHandThreeTimesThenFades) {
    Lines trace(Lines::Source::Trace);
    play(0);
    EXPECT_EQ(trace.count("audio playEffect snd/help.mp3 pitch=1.00 pan=0.00 gain=1.00"), 1);
    freezeTimers();
    eng::Sprite& hand = *battle->getTutorialHand();
    const eng::Vec2 from = battle->getPen(0)->getPosition();
    const eng::Vec2 to = battle->getPen(1)->getPosition();
    // Anchored at the middle of its top edge, so the top of the hand and not its centre lies on
    // the pen's position.
    EXPECT_EQ(hand.getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(hand.getScale(), 0.6f);
    driver.advance(1.0f);
    EXPECT_GT(hand.getPositionX(), from.x);
    EXPECT_LT(hand.getPositionX(), to.x);
    // Three trips there and back take 6 s; then it fades out in half a second.
    driver.advance(4.9f);
    EXPECT_EQ(hand.getOpacity(), 255);
    driver.advance(0.7f);
    EXPECT_EQ(hand.getOpacity(), 0);
    EXPECT_EQ(hand.getPosition(), from);
    // The hand stays a child of the battle after fading: it is invisible through its opacity and
    // not removed.
    EXPECT_EQ(hand.getParent(), battle.get());
}

// The pen's parts in their layers (sheep and count over the base, the highlight under them),
// and the whole flock pool made hidden before the first send.
TEST_F(BattleTest, PensAndFlockPoolAreAssembledAtSetUp) {
    play(3, makeLayout({{300, 300, 0, 1, 30}, {700, 300, 1, 0, 10}}, {1}));
    const SpriteModel& pen = *battle->getPen(0);
    // The parts are placed in the pen's own unscaled coordinates, so their expected positions come
    // from its content size and not from its scale.
    const eng::Size size = pen.getContentSize();
    const eng::Vec2 centre(size.width / 2, size.height / 2);
    EXPECT_EQ(pen.getLocalZOrder(), 100);
    EXPECT_EQ(pen.getPicture()->getLocalZOrder(), 100);
    EXPECT_EQ(pen.getPicture()->getPosition(), centre);
    EXPECT_EQ(pen.getScoreLabel()->getLocalZOrder(), 100);
    EXPECT_EQ(pen.getScoreLabel()->getPosition(), eng::Vec2(size.width / 2, size.height / 8));
    EXPECT_EQ(pen.getHuang()->getLocalZOrder(), 1);
    EXPECT_EQ(pen.getHuang()->getPosition(), centre);

    std::array<int, Lumbrix::kPoolSize> slots{};
    int flocks = 0;
    for (const auto& child : battle->getChildren()) {
        const auto* sheep = dynamic_cast<const SpriteModel*>(child.get());
        // Pens are SpriteModel children too, at layer 100; layer 112 is what tells the pooled
        // flocks apart.
        if (sheep == nullptr || sheep->getLocalZOrder() != 112) {
            continue;
        }
        ++flocks;
        EXPECT_FALSE(sheep->isVisible());
        EXPECT_FALSE(sheep->isInUse());
        EXPECT_FLOAT_EQ(sheep->getScale(), 0.3f);
        // Unused sprites wait outside the screen as well as being hidden.
        EXPECT_EQ(sheep->getPosition(), eng::Vec2(-100, -100));
        // These two checks stop the test before a bad index could write outside the tally.
        ASSERT_GE(sheep->getIndex(), 0);
        ASSERT_LT(sheep->getIndex(), Lumbrix::kPoolSize);
        ++slots[static_cast<std::size_t>(sheep->getIndex())];
    }
    EXPECT_EQ(flocks, Lumbrix::kPoolSize);
    // With the total checked above, one sprite per slot proves that the indices run from 0 to
    // kPoolSize - 1 with no gap or duplicate.
    for (int n : slots) {
        EXPECT_EQ(n, 1);
    }
}

struct OutsideCase {
    int asked;
    int played;
    const char* line;
};

class LevelOutsideTheCampaign : public BattleTest,
                                public ::testing::WithParamInterface<OutsideCase> {};

// A number outside 0..59 is moved to the nearer end and logged once. The group follows the level
// played and not the one asked for: 60 becomes 59, in group 2.
TEST_P(LevelOutsideTheCampaign, PlaysTheNearestLevelAndSaysSo) {
    const OutsideCase& c = GetParam();
    Lines log(Lines::Source::Log);
    play(c.asked);
    EXPECT_EQ(battle->getLevelNumber(), c.played);
    EXPECT_EQ(battle->getGroup(), c.played / 20);
    EXPECT_EQ(log.count(c.line), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Clamped, LevelOutsideTheCampaign,
    ::testing::Values(OutsideCase{60, 59, "Lumbrix: level 60 is not in 0..59, playing level 59"},
                      OutsideCase{-1, 0, "Lumbrix: level -1 is not in 0..59, playing level 0"}));

} // namespace
} // namespace battletest
