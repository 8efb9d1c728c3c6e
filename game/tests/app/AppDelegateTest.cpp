/*
 * Launches an AppDelegate and checks what the shared Director holds afterwards. Each case gives
 * the delegate a callback returning a counting scene, so the test can read how much time the
 * running scene was given. The parameterised cases cover screen shapes and context attributes, one
 * case launches onto an existing view, and the last moves time through background and foreground.
 */
#include "app/AppDelegate.hpp"

#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/core/Node.hpp"
#include "eng/core/Scene.hpp"

#include <gtest/gtest.h>

namespace {

// A first scene whose timer counts the time the director lets pass.
struct CountingScene {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    float elapsed = 0;
    // The timer's callback keeps this, so the object must stay where it is while the scene can
    // still tick.
    CountingScene() {
        scene->schedule([this](float dt) { elapsed += dt; }, 0.1f, "count");
    }
};

class AppDelegateTest : public ::testing::Test {
protected:
    // The director is shared by the whole process; without the reset one case's view and scene
    // would reach the next.
    void TearDown() override { eng::Director::instance().reset(); }
};

struct Screen {
    int width;
    int height;
    float visibleWidth;
    eng::Rect drawn; // window pixels the scene is drawn in
};

class LaunchOnScreen : public AppDelegateTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(LaunchOnScreen, SetsUpTheViewAndRunsTheFirstScene) {
    const Screen s = GetParam();
    eng::GLView::setDefaultMode(true, s.width, s.height);
    CountingScene first;
    AppDelegate app([&] { return first.scene; });
    // Zeroed first, so the values checked below can only come from initContextAttributes().
    eng::GLView::setContextAttributes({0, 0, 0, 0, 0, 0});
    app.initContextAttributes();
    ASSERT_TRUE(app.launch());

    eng::Director& d = eng::Director::instance();
    ASSERT_NE(d.getOpenGLView(), nullptr);
    EXPECT_EQ(d.getOpenGLView()->getName(), "My Game");
    EXPECT_FLOAT_EQ(d.getVisibleSize().width, s.visibleWidth);
    EXPECT_FLOAT_EQ(d.getVisibleSize().height, 540.0f);
    EXPECT_FLOAT_EQ(d.getVisibleOrigin().x, 0.0f);
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_EQ(d.getRunningScene(), first.scene.get());
    EXPECT_EQ(d.getSceneViewport(), s.drawn);

    const eng::ContextAttributes attrs = eng::GLView::getContextAttributes();
    EXPECT_EQ(attrs.red, 8);
    EXPECT_EQ(attrs.green, 8);
    EXPECT_EQ(attrs.blue, 8);
    EXPECT_EQ(attrs.alpha, 8);
    EXPECT_EQ(attrs.depth, 24);
    EXPECT_EQ(attrs.stencil, 8);
}

// The visible height stays 540 and the width follows the shape: 1280x720 gives 540 * 16 / 9 = 960.
// At 450x800 the 4:3 limit gives a height of 450 * 3 / 4 = 337.5, drawn as 338, with (800 - 338) /
// 2 = 231 below it.
INSTANTIATE_TEST_SUITE_P(Aspects, LaunchOnScreen,
                         // Outside 4:3 to 64:27 the nearest shape, between bars.
                         ::testing::Values(Screen{1280, 720, 960, {0, 0, 1280, 720}},
                                           Screen{1080, 540, 1080, {0, 0, 1080, 540}},
                                           Screen{1024, 768, 720, {0, 0, 1024, 768}},
                                           Screen{2560, 1080, 1280, {0, 0, 2560, 1080}},
                                           Screen{450, 800, 720, {0, 231, 450, 338}},
                                           Screen{1000, 1000, 720, {0, 125, 1000, 750}},
                                           Screen{3440, 1080, 1280, {440, 0, 2560, 1080}}),
                         [](const auto& param) {
                             // Test names must be unique, so two entries may not share a window
                             // size.
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

TEST_F(AppDelegateTest, UsesAViewThatIsAlreadyThere) {
    auto view = eng::GLView::createOffscreen("existing", 1080, 540);
    ASSERT_NE(view, nullptr);
    eng::Director::instance().setOpenGLView(view);
    CountingScene first;
    AppDelegate app([&] { return first.scene; });
    ASSERT_TRUE(app.launch());
    eng::Director& d = eng::Director::instance();
    EXPECT_EQ(d.getOpenGLView(), view.get());
    EXPECT_FLOAT_EQ(d.getVisibleSize().width, 1080.0f);
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(d.isDisplayStats());
}

TEST_F(AppDelegateTest, BackgroundStopsTheClockAndForegroundRestartsIt) {
    eng::GLView::setDefaultMode(true, 960, 540);
    CountingScene first;
    AppDelegate app([&] { return first.scene; });
    ASSERT_TRUE(app.launch());
    eng::HeadlessDriver driver(&app);

    driver.advance(1.0f);
    const float before = first.elapsed;
    // The timer fires every 0.1 s, so up to one interval may still be uncounted; the tolerance is
    // just above that.
    EXPECT_NEAR(before, 1.0f, 0.11f);
    // Repeated to show that no round leaks time or loses the scene.
    for (int i = 0; i < 3; ++i) {
        driver.background();
        EXPECT_FALSE(eng::Director::instance().isAnimating());
        driver.advance(5.0f);
        EXPECT_FLOAT_EQ(first.elapsed, before) << "a timer moved in the background";
        driver.foreground();
        EXPECT_EQ(eng::Director::instance().getRunningScene(), first.scene.get());
    }
    // The 15 s spent in the background must not be caught up: the total is near 2, not 17.
    driver.advance(1.0f);
    EXPECT_NEAR(first.elapsed, before + 1.0f, 0.11f);
}

} // namespace
