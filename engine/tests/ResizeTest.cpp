#include "EngineTest.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace eng;

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Rgb {
    int r, g, b;
};

Rgb pixel(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

bool near(Rgb c, Rgb want) {
    return std::abs(c.r - want.r) <= 8 && std::abs(c.g - want.g) <= 8 &&
           std::abs(c.b - want.b) <= 8;
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// A screen laid out from the visible size once, as the game's screens are: quad.png (red
// top-left, green top-right, blue bottom-left, white bottom-right) stretched over the whole
// visible area, a backdrop of the same picture reaching far past it, and a 40x40 button at (100,
// 100).
struct Screen {
    RefPtr<Scene> scene;
    Button* button = nullptr; // non-owning; the scene holds it
    int clicks = 0;
};

std::unique_ptr<Screen> buildScreen() {
    auto screen = std::make_unique<Screen>();
    const Size visible = Director::instance().getVisibleSize();
    screen->scene = Scene::create();
    auto backdrop = Sprite::create("quad.png");
    backdrop->setScale(1000);
    backdrop->setPosition(visible.width / 2, visible.height / 2);
    screen->scene->addChild(backdrop, -1);
    auto frame = Sprite::create("quad.png");
    frame->setScale(visible.width / 4, visible.height / 4);
    frame->setPosition(visible.width / 2, visible.height / 2);
    screen->scene->addChild(frame);
    auto button = Button::create("quad.png");
    button->setScale(10);
    button->setPosition(100, 100);
    Screen* raw = screen.get();
    button->addTouchEventListener([raw](Ref*, TouchEventType type) {
        if (type == TouchEventType::Ended) {
            ++raw->clicks;
        }
    });
    screen->button = button.get();
    screen->scene->addChild(button, 1);
    return screen;
}

// A click where the window shows pixel (x, y), as the window's mouse events deliver it.
void click(Vec2 windowPixel) {
    Director& d = Director::instance();
    EventDispatcher& input = d.getEventDispatcher();
    input.touchBegan(d.windowToWorld(windowPixel));
    input.touchEnded(d.windowToWorld(windowPixel));
}

} // namespace

class Resize : public EngineTest {
protected:
    SurfacePtr shoot() {
        const auto path = scratchFile("resize");
        EXPECT_TRUE(driver.screenshot(path));
        SurfacePtr shot(IMG_Load(path.c_str()));
        std::filesystem::remove(path);
        return shot;
    }

    // The whole frame picture inside `area` (window pixels, y down), black outside it.
    void expectDrawnIn(SDL_Surface* shot, const Rect& area) {
        const int left = static_cast<int>(area.getMinX());
        const int top = static_cast<int>(area.getMinY());
        const int right = static_cast<int>(area.getMaxX()) - 1;
        const int bottom = static_cast<int>(area.getMaxY()) - 1;
        EXPECT_TRUE(near(pixel(shot, left + 2, top + 2), kRed));
        EXPECT_TRUE(near(pixel(shot, right - 2, top + 2), kGreen));
        EXPECT_TRUE(near(pixel(shot, left + 2, bottom - 2), kBlue));
        EXPECT_TRUE(near(pixel(shot, right - 2, bottom - 2), kWhite));
        const int midX = (left + right) / 2;
        const int midY = (top + bottom) / 2;
        if (left > 0) {
            EXPECT_TRUE(near(pixel(shot, left - 2, midY), kBlack));
            EXPECT_TRUE(near(pixel(shot, right + 2, midY), kBlack));
        }
        if (top > 0) {
            EXPECT_TRUE(near(pixel(shot, midX, top - 2), kBlack));
            EXPECT_TRUE(near(pixel(shot, midX, bottom + 2), kBlack));
        }
    }
};

TEST_F(Resize, RunningSceneIsDrawnWholeCentredBetweenBarsAndClicksLandOnWhatIsDrawn) {
    struct Case {
        int w, h;
        Rect drawn;        // window pixels the 960x540 screen is drawn in
        Vec2 buttonCentre; // where the button shows, window pixels
    };
    const Case cases[] = {
        {1440, 540, {240, 0, 960, 540}, {340, 440}},   // wider: bars left and right
        {480, 540, {0, 135, 480, 270}, {50, 355}},     // narrower: bars above and below
        {1920, 1080, {0, 0, 1920, 1080}, {200, 880}},  // same aspect, larger: fills, no bars
        {1000, 1000, {0, 219, 1000, 563}, {104, 677}}, // square: scale 1000/960, rounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Director& d = Director::instance();
        d.reset();
        useView(960, 540);
        auto screen = buildScreen();
        d.runWithScene(screen->scene);
        d.getOpenGLView()->setFrameSize(c.w, c.h);
        driver.step();

        EXPECT_EQ(screen->scene->getLayoutSize(), Size(960, 540));
        EXPECT_EQ(d.getSceneViewport(), c.drawn);
        SurfacePtr shot = shoot();
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->w, c.w);
        // The backdrop reaches past the screen but never into the bars.
        expectDrawnIn(shot.get(), c.drawn);

        click(c.buttonCentre);
        EXPECT_EQ(screen->clicks, 1);
        // Where the button was drawn before the resize it no longer is.
        click({100, 440});
        EXPECT_EQ(screen->clicks, 1);
    }
}

TEST_F(Resize, ScenesBuiltAfterAResizeUseTheNewWidthAndFillTheWindow) {
    Director& d = Director::instance();
    auto first = buildScreen();
    d.runWithScene(first->scene);
    d.getOpenGLView()->setFrameSize(1440, 540);
    EXPECT_EQ(d.getVisibleSize(), Size(1440, 540));

    // Built in the middle of a transition, both keep their own sizes until it ends.
    auto second = buildScreen();
    d.replaceScene(TransitionPageTurn::create(0.5f, second->scene, false));
    driver.step();
    ASSERT_TRUE(d.isInTransition());
    EXPECT_EQ(second->scene->getLayoutSize(), Size(1440, 540));
    EXPECT_EQ(second->scene->getContentSize(), Size(1440, 540));
    EXPECT_EQ(first->scene->getLayoutSize(), Size(960, 540));
    driver.advance(1.0f);
    ASSERT_FALSE(d.isInTransition());
    ASSERT_EQ(d.getRunningScene(), second->scene.get());
    EXPECT_EQ(d.getSceneViewport(), Rect(0, 0, 1440, 540));
    SurfacePtr shot = shoot();
    ASSERT_TRUE(shot);
    expectDrawnIn(shot.get(), {0, 0, 1440, 540});
    click({100, 440});
    EXPECT_EQ(second->clicks, 1);

    // A resize during a transition: the incoming scene is letterboxed to the size it was
    // built for once the transition ends.
    auto third = buildScreen();
    d.replaceScene(TransitionTurnOffTiles::create(0.5f, third->scene));
    driver.step();
    d.getOpenGLView()->setFrameSize(960, 540);
    driver.advance(0.1f);
    ASSERT_TRUE(d.isInTransition());
    SurfacePtr partway = shoot();
    ASSERT_TRUE(partway);
    EXPECT_EQ(partway->w, 960);
    driver.advance(1.0f);
    ASSERT_EQ(d.getRunningScene(), third->scene.get());
    EXPECT_EQ(d.getVisibleSize(), Size(960, 540));
    const Rect drawn{0, 90, 960, 360}; // 1440x540 at scale 2/3
    EXPECT_EQ(d.getSceneViewport(), drawn);
    shot = shoot();
    ASSERT_TRUE(shot);
    expectDrawnIn(shot.get(), drawn);
}
