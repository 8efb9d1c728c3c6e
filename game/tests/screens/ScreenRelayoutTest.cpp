// A menu screen on a view that changes shape is built again for the new shape once the size
// has settled; a battle is left as it is, and asked about once per size.

#include "screens/ScreenRelayout.hpp"

#include "InProcess.hpp"
#include "battle/Lumbrix.hpp"
#include "screens/HomeLayer.hpp"
#include "screens/LevelSubLayer.hpp"

#include <string>

namespace {

class ScreenRelayout : public screens_test::InProcess {
protected:
    void SetUp() override {
        InProcess::SetUp();
        eng::Director::instance().setRelayout([this](eng::Scene& running) {
            ++asked_;
            return lumbrix::relaidOutScreen(running);
        });
    }
    static eng::Size builtFor() {
        return eng::Director::instance().getRunningScene()->getLayoutSize();
    }
    static void resize(int width) {
        eng::Director::instance().getOpenGLView()->setFrameSize(width, 540);
    }
    int asked_ = 0;
};

TEST_F(ScreenRelayout, AMenuScreenFollowsOnceTheSizeHasSettled) {
    show(LevelSubLayer::createScene(2));
    // A window being dragged: a new width every tenth of a second, nothing rebuilt meanwhile.
    for (int width : {900, 840, 780, 720}) {
        resize(width);
        driver_.advance(0.1f);
        EXPECT_EQ(builtFor(), (eng::Size{960, 540})) << width;
    }
    driver_.advance(0.3f);
    EXPECT_EQ(builtFor(), (eng::Size{720, 540}));
    EXPECT_EQ(running(), "LevelSubLayer");
    EXPECT_NE(driver_.findVisibleByTag(LevelSubLayer::kLevelTagBase + 40), nullptr)
        << "the same group again";
    EXPECT_TRUE(traced("scene relaid out for 720x540"));
    EXPECT_EQ(asked_, 1);
    // Back to a shape it has been built for: nothing to do.
    resize(720);
    driver_.advance(1.0f);
    EXPECT_EQ(asked_, 1);

    eng::Director::instance().replaceScene(HomeLayer::createScene(1));
    resize(1080);
    driver_.advance(0.5f);
    EXPECT_EQ(running(), "HomeLayer");
    EXPECT_EQ(builtFor(), (eng::Size{1080, 540}));
}

TEST_F(ScreenRelayout, ABattleKeepsItsShapeAndIsAskedAboutOncePerSize) {
    show(Lumbrix::createScene(3));
    const eng::Scene* battle = eng::Director::instance().getRunningScene();
    resize(1080);
    driver_.advance(2.0f);
    EXPECT_EQ(eng::Director::instance().getRunningScene(), battle);
    EXPECT_EQ(builtFor(), (eng::Size{960, 540}));
    EXPECT_EQ(asked_, 1);
    resize(720);
    driver_.advance(2.0f);
    EXPECT_EQ(eng::Director::instance().getRunningScene(), battle);
    EXPECT_EQ(asked_, 2);
}

} // namespace
