// A busy battle in a real window of the X server (run under xvfb-run), drawn as the window
// loop draws it: only what changed, straight into the window's framebuffer, with screenshots
// taken in the middle. After every frame the window must show, pixel for pixel, what was
// drawn: a shot that drew changes the window never saw left stale counts on it.
// And when the window may present less often: only while nothing but decoration moves.

#include "InProcess.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "eng/core/FrameLoop.hpp"
#include "screens/HomeLayer.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <cstring>

namespace {

class WindowDamage : public screens_test::InProcess {
protected:
    void SetUp() override {
        InProcess::SetUp();
        eng::Director::instance().reset();
        eng::GLView::setRendererChoice(eng::RendererChoice::Software);
        auto view = eng::GLView::createWindow("damage", 640, 360);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->keepsItsPixels());
        AppDelegate::setUpView(*view);
        eng::Director::instance().setOpenGLView(view);
        eng::Director::instance().setDrawOnlyChanges(true);
    }

    // Pixels that differ between what the X server shows in the window and the frame drawn.
    static long shownDiffersFromDrawn() {
        eng::GLView* view = eng::Director::instance().getOpenGLView();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(view->getWindow(), &info) != SDL_TRUE ||
            info.subsystem != SDL_SYSWM_X11) {
            ADD_FAILURE() << "not an X11 window";
            return -1;
        }
        SDL_Surface* drawn = view->getFrameSurface();
        XImage* shown = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0,
                                  static_cast<unsigned>(drawn->w), static_cast<unsigned>(drawn->h),
                                  AllPlanes, ZPixmap);
        if (shown == nullptr) {
            ADD_FAILURE() << "cannot read the window";
            return -1;
        }
        long differing = 0;
        for (int y = 0; y < drawn->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(drawn->pixels) +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn->pitch);
            for (int x = 0; x < drawn->w; ++x) {
                std::uint32_t value = 0;
                std::memcpy(&value, row + static_cast<std::size_t>(x) * 4, 4);
                std::uint8_t r = 0;
                std::uint8_t g = 0;
                std::uint8_t b = 0;
                SDL_GetRGB(value, drawn->format, &r, &g, &b);
                const unsigned long pixel = XGetPixel(shown, x, y);
                const auto sr = static_cast<std::uint8_t>((pixel & shown->red_mask) >> 16);
                const auto sg = static_cast<std::uint8_t>((pixel & shown->green_mask) >> 8);
                const auto sb = static_cast<std::uint8_t>(pixel & shown->blue_mask);
                differing += r != sr || g != sg || b != sb ? 1 : 0;
            }
        }
        XDestroyImage(shown);
        return differing;
    }
};

TEST_F(WindowDamage, TheWindowShowsEveryFrameAfterShotsInTheMiddleOfABattle) {
    auto scene = Lumbrix::createScene(19);
    show(scene);
    PlayerBot::attach(*scene);
    driver_.advance(4.0f); // flocks under way, counts growing
    eng::Director& director = eng::Director::instance();
    const std::string shot = (dir_ / "middle.png").string();
    long partial = 0;
    for (int frame = 1; frame <= 180; ++frame) {
        driver_.step();
        if (frame % 45 == 0) {
            ASSERT_TRUE(driver_.screenshot(shot));
        } else {
            director.drawFrame();
        }
        const long redrawn = director.getRedrawnPixels();
        partial += redrawn > 0 && redrawn < 640L * 360L ? 1 : 0;
        ASSERT_EQ(shownDiffersFromDrawn(), 0) << "frame " << frame;
    }
    EXPECT_GT(partial, 100) << "the frames were drawn whole, not only where they changed";
}

// Half a second of nothing but the home screen's pulse and swinging badge makes a window's
// picture calm (it presents every third frame); input, a page turn or a battle's moving
// counts end it at once, and a battle never gets there.
TEST_F(WindowDamage, OnlyAmbientDecorationMovingMakesThePictureCalm) {
    eng::Director& director = eng::Director::instance();
    eng::FrameLoop::Setup setup;
    setup.input = eng::FrameLoop::Input::Desktop; // the host's clock: a pass steps its frames
    eng::FrameLoop loop(driver_, setup);
    const auto drawnFrames = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            loop.pass(1);
            director.drawFrame();
        }
    };
    show(HomeLayer::createScene(1));
    drawnFrames(29);
    EXPECT_FALSE(loop.isCalm()) << "the first frame is not calm: it drew the screen whole";
    drawnFrames(2);
    EXPECT_TRUE(loop.isCalm());
    EXPECT_DOUBLE_EQ(loop.passInterval(), 3.0 / 60.0);

    // A pointer move that changes nothing on the screen still wakes it.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    ASSERT_EQ(SDL_PushEvent(&move), 1);
    loop.pass(1);
    EXPECT_FALSE(loop.isCalm());
    EXPECT_DOUBLE_EQ(loop.passInterval(), 1.0 / 60.0);
    drawnFrames(40);
    EXPECT_TRUE(loop.isCalm());

    ASSERT_TRUE(driver_.tapTag(102)); // the level groups: a page turn
    drawnFrames(1);
    EXPECT_FALSE(loop.isCalm());

    auto battle = Lumbrix::createScene(19);
    director.replaceScene(battle);
    PlayerBot::attach(*battle);
    int calm = 0;
    for (int i = 0; i < 240; ++i) {
        drawnFrames(1);
        calm += loop.isCalm() ? 1 : 0;
    }
    EXPECT_EQ(calm, 0) << "a battle's frames counted as calm";
}

} // namespace
