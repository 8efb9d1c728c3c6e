// Frames drawn only where they changed must be pixel for pixel the frames a whole redraw
// gives. A busy battle with the bot playing, a drag drawing selection lines, and the
// screens with their transitions, each frame drawn both ways on the same view.

#include "InProcess.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "screens/HomeLayer.hpp"

#include <SDL.h>
#include <cstdint>
#include <eng/base/Clock.hpp>
#include <eng/core/TextureCache.hpp>
#include <vector>

namespace {

using screens_test::InProcess;

class FrameDamage : public InProcess {
protected:
    struct Tally {
        int frames = 0;
        int unchanged = 0; // frames that drew nothing
        int partial = 0;   // frames that drew less than the whole
    };

    static std::vector<std::uint32_t> pixels() {
        eng::GLView* view = eng::Director::instance().getOpenGLView();
        const eng::Size size = view->getFrameSize();
        const int w = static_cast<int>(size.width);
        const int h = static_cast<int>(size.height);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        EXPECT_EQ(SDL_RenderReadPixels(view->getRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       out.data(), w * 4),
                  0);
        return out;
    }

    // Advances `frames` frames; each is drawn tracking changes, read back, drawn whole and
    // read back again. Stops at the first frame that differs.
    void compareFrames(int frames, Tally& tally) {
        eng::Director& director = eng::Director::instance();
        const eng::Size size = director.getOpenGLView()->getFrameSize();
        const auto whole = static_cast<long long>(size.width * size.height);
        for (int i = 0; i < frames; ++i) {
            driver_.step();
            drawAndCompare(tally, whole);
            if (HasFailure()) {
                return;
            }
        }
    }

    void drawAndCompare(Tally& tally, long long whole) {
        eng::Director& director = eng::Director::instance();
        director.setDrawOnlyChanges(true);
        director.drawFrame();
        const long long redrawn = director.getRedrawnPixels();
        const auto tracked = pixels();
        director.setDrawOnlyChanges(false);
        director.drawFrame();
        const auto full = pixels();
        ++tally.frames;
        tally.unchanged += redrawn == 0 ? 1 : 0;
        tally.partial += redrawn > 0 && redrawn < whole ? 1 : 0;
        std::size_t differing = 0;
        for (std::size_t p = 0; p < full.size(); ++p) {
            differing += tracked[p] != full[p] ? 1 : 0;
        }
        ASSERT_EQ(differing, 0u) << "frame " << tally.frames << " redrew " << redrawn << " pixels";
    }
};

TEST_F(FrameDamage, BusyBattleWithTheBotMatchesWholeRedraws) {
    // One battle every run: the clock seeds its random choices, and some seeds have a frame
    // whose damage passes half the screen (drawn whole, as it should be).
    eng::Clock::setFixedEpoch(1700000000);
    auto scene = Lumbrix::createScene(19);
    show(scene);
    PlayerBot::attach(*scene);
    driver_.advance(4.0f); // flocks under way
    // The pictures loaded ahead (from the first frame drawn) all in, so that when the loader
    // thread gets to them does not decide what a frame draws.
    eng::Director::instance().drawFrame();
    eng::TextureCache::instance().waitForAsyncLoads();
    driver_.step();
    Tally tally;
    compareFrames(120, tally);
    // A screenshot in the middle draws the changes of its frame; the frames after it compare
    // with it.
    driver_.step();
    eng::Director::instance().setDrawOnlyChanges(true);
    ASSERT_TRUE(driver_.screenshot((dir_ / "middle.png").string()));
    compareFrames(120, tally);
    // The scaled field and pens come from scaled copies: moving flocks redraw only around
    // themselves.
    EXPECT_EQ(tally.partial, tally.frames - 1) << "the battle redrew whole frames";
    eng::Clock::setFixedEpoch(std::nullopt);
}

TEST_F(FrameDamage, DragLinesAndScreenChangesMatchWholeRedraws) {
    show(HomeLayer::createScene(1));
    Tally tally;
    compareFrames(30, tally); // the pulsing button alone, after a first whole frame
    EXPECT_EQ(tally.partial, tally.frames - 1) << "the idle home screen redrew whole frames";

    // Home to the level groups: a page turn, then the still screen.
    ASSERT_TRUE(driver_.tapTag(102));
    compareFrames(90, tally);

    // A battle with a finger dragged from an own pen towards another pen and held: the
    // selection lines follow it.
    auto scene = Lumbrix::createScene(1);
    eng::Director::instance().replaceScene(scene);
    driver_.step();
    auto* battle = dynamic_cast<Lumbrix*>(scene->getChildren().front().get());
    ASSERT_NE(battle, nullptr);
    const eng::Node* own = nullptr;
    const eng::Node* other = nullptr;
    for (int i = 0; i < battle->getPenCount(); ++i) {
        const auto* pen = battle->getPen(i);
        (pen->getOwner() == 0 && own == nullptr ? own : other) = pen;
    }
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    const eng::Vec2 from = own->convertToWorldSpace(own->getAnchorPointInPoints());
    const eng::Vec2 to = other->convertToWorldSpace(other->getAnchorPointInPoints());
    const eng::Size size = eng::Director::instance().getOpenGLView()->getFrameSize();
    const auto whole = static_cast<long long>(size.width * size.height);
    driver_.touchDown(from);
    for (int i = 1; i <= 30; ++i) {
        driver_.touchMove(from + (to - from) * (static_cast<float>(i) / 30.0f));
        driver_.step();
        drawAndCompare(tally, whole);
        if (HasFatalFailure()) {
            return;
        }
    }
    driver_.touchUp(to);
    compareFrames(60, tally);
    EXPECT_GT(tally.unchanged + tally.partial, 0);
}

} // namespace
