// A real window on SDL's stand-in display (the dummy video driver, 1024x768, no GL at all):
// its title, fullscreen, and the place it keeps for the next run.
#include "EngineTest.hpp"

#include <SDL.h>

using namespace eng;

namespace {
class WindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EngineTest::TearDown();
    }
};
} // namespace

TEST_F(WindowTest, AWindowTakesTheRunsTitleAndGoesFullscreenAndBack) {
    GLView::setDefaultWindow(
        {"Lumbrix", "quad.png", WindowLook::kCentred, WindowLook::kCentred, false});
    RefPtr<GLView> view = GLView::createWindow("My Game", 800, 450);
    GLView::setDefaultWindow({});
    ASSERT_TRUE(view);
    view->setDesignResolutionSize(960, 540, ResolutionPolicy::FixedHeight);
    EXPECT_STREQ(SDL_GetWindowTitle(view->getWindow()), "Lumbrix");
    EXPECT_EQ(view->getName(), "My Game");
    EXPECT_FALSE(view->isFullscreen());
    EXPECT_EQ(view->getVisibleSize().width, 960.0f);

    view->setFullscreen(true);
    EXPECT_TRUE(view->isFullscreen());
    EXPECT_EQ(view->getFrameSize().width, 1024.0f);
    EXPECT_EQ(view->getFrameSize().height, 768.0f);
    EXPECT_EQ(view->getVisibleSize().width, 720.0f); // 540 high, as on any resize
    const WindowPlace whileFullscreen = view->getWindowPlace();
    EXPECT_TRUE(whileFullscreen.fullscreen);
    EXPECT_EQ(whileFullscreen.width, 800); // where leaving fullscreen goes back to
    EXPECT_EQ(whileFullscreen.height, 450);

    view->setFullscreen(false);
    EXPECT_FALSE(view->isFullscreen());
    EXPECT_FALSE(view->getWindowPlace().fullscreen);
    EXPECT_EQ(view->getWindowPlace().width, 800);
    view.reset(); // the window goes before the video it lives on
}
