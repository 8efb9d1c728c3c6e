#include "EngineTest.hpp"
#include "core/FrameRenderer.hpp"
#include "core/TriangleFill.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace eng;

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Pixel (x, y) of a PNG, y counted from the top.
SDL_Color pixel(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_Color c;
    SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool near(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

class LineLayer : public Layer {
public:
    explicit LineLayer(Vec2 from = {100, 500}, Vec2 to = {300, 500}, float width = 4) {
        lines_.func = [=](LineDrawer& d) { d.drawLine(from, to, width, Color4B::red()); };
    }
    void draw(Renderer& r, const Transform& t, std::uint8_t) override {
        lines_.init(getGlobalZOrder() + 100, t);
        r.addCommand(lines_);
    }

private:
    CustomCommand lines_;
};

// Untextured triangles given in pixels, drawn as one shape of the draw queue, as a line drawer's
// pieces are.
class TriangleLayer : public Layer {
public:
    TriangleLayer(std::vector<SDL_Vertex> vertices, std::vector<int> indices)
        : vertices_(std::move(vertices)), indices_(std::move(indices)) {}
    void draw(Renderer& r, const Transform& t, std::uint8_t) override {
        command_.func = [this, &r](LineDrawer&) {
            static_cast<FrameRenderer&>(r).addShape(vertices_, indices_);
        };
        command_.init(getGlobalZOrder() + 100, t);
        r.addCommand(command_);
    }

private:
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    CustomCommand command_;
};

// A picture whose alpha runs through every step, for the blending to show its rounding, with
// a wholly opaque middle (copied, not blended, where it is drawn at full opacity).
void writeSoftPicture(const std::string& path) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(s);
    for (int y = 0; y < 16; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < 24; ++x) {
            const bool middle = x >= 6 && x < 18 && y >= 4 && y < 12;
            const Uint8 rgba[4] = {static_cast<Uint8>(x * 10), static_cast<Uint8>(y * 15), 200,
                                   middle ? Uint8{255}
                                          : static_cast<Uint8>((x * 11 + y * 29) % 256)};
            std::memcpy(row + x * 4, rgba, 4);
        }
    }
    ASSERT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0);
}

// A 960x540 view drawn in software, handed to the director: a window's framebuffer (no
// alpha; SDL's dummy video) or offscreen pixels (alpha).
struct SoftwareView {
    explicit SoftwareView(bool inWindow) : window(inWindow) {
        if (window) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
            GLView::setRendererChoice(RendererChoice::Software);
            view = GLView::createWindow("software", 960, 540);
            GLView::setRendererChoice(RendererChoice::Auto);
        } else {
            view = GLView::createOffscreen("software", 960, 540);
        }
        if (view) {
            view->setDesignResolutionSize(960, 540, ResolutionPolicy::FixedHeight);
            Director::instance().setOpenGLView(view);
        }
    }
    ~SoftwareView() {
        Director::instance().reset();
        view.reset();
        if (window) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    SoftwareView(const SoftwareView&) = delete;
    SoftwareView& operator=(const SoftwareView&) = delete;
    bool window;
    RefPtr<GLView> view;
};

// fn(view) in a window's framebuffer and in offscreen pixels, each a new view drawn in
// software.
void inBothSoftwareViews(const std::function<void(GLView&)>& fn) {
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "offscreen");
        Director::instance().reset();
        SoftwareView software(window);
        ASSERT_TRUE(software.view);
        fn(*software.view);
    }
}

std::vector<Uint32> framePixels(GLView& view) {
    std::vector<Uint32> out(960 * 540);
    EXPECT_EQ(SDL_RenderReadPixels(view.getRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                   out.data(), 960 * 4),
              0);
    return out;
}

// The frame drawn only where it changed (`afterTracked` runs then), then whole by SDL itself:
// the pixels that differ.
std::size_t trackedAgainstWhole(GLView& view, const std::function<void()>& afterTracked = {}) {
    Director& d = Director::instance();
    d.setDrawOnlyChanges(true);
    d.drawFrame();
    const auto tracked = framePixels(view);
    if (afterTracked) {
        afterTracked();
    }
    d.setDrawOnlyChanges(false);
    d.drawFrame();
    const auto whole = framePixels(view);
    std::size_t differing = 0;
    for (std::size_t p = 0; p < whole.size(); ++p) {
        differing += tracked[p] != whole[p] ? 1 : 0;
    }
    return differing;
}

// A picture over everything else in `scene`, to walk across what is drawn beneath.
RefPtr<Sprite> addWalker(Scene& scene, float scale, Vec2 at) {
    auto walker = Sprite::create("quad.png");
    walker->setScale(scale);
    walker->setPosition(at);
    scene.addChild(walker, 200);
    return walker;
}

} // namespace

using Render = EngineTest;

TEST_F(Render, OffscreenScreenshotShowsSpritesFlipsLabelsAndLinesOnTop) {
    auto scene = Scene::create();
    auto layer = eng::create<LineLayer>();
    scene->addChild(layer);
    // quad.png: red top-left, green top-right, blue bottom-left, white bottom-right; x25 = 100 px.
    auto plain = Sprite::create("quad.png");
    plain->setScale(25);
    plain->setPosition(100, 100); // covers x 50..150, y 50..150 (y up)
    layer->addChild(plain);
    auto flipped = Sprite::create("quad.png");
    flipped->setScale(25);
    flipped->setFlippedX(true);
    flipped->setPosition(300, 100);
    layer->addChild(flipped);
    auto turned = Sprite::create("quad.png");
    turned->setScale(25);
    turned->setRotation(90); // clockwise: the red top-left corner goes to the top right
    turned->setPosition(500, 100);
    layer->addChild(turned);
    auto faded = Sprite::create("quad.png");
    faded->setScale(25);
    faded->setPosition(700, 100);
    faded->setOpacity(0);
    layer->addChild(faded);
    // Under the line: a sprite at z 1000 of the layer still draws below the command (+100 global).
    auto under = Sprite::create("quad.png");
    under->setScale(25);
    under->setPosition(200, 500);
    layer->addChild(under, 1000);
    auto digits = AtlasLabel::create("09", "digits.png", 4, 6, '0');
    digits->setScale(10);
    digits->setPosition(480, 300); // 80x60 px centred
    layer->addChild(digits);
    Director::instance().runWithScene(scene);

    const auto path = scratchFile("render");
    ASSERT_TRUE(driver.screenshot(path));
    SurfacePtr shot(IMG_Load(path.c_str()));
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->w, 960);
    ASSERT_EQ(shot->h, 540);
    // Screen rows count from the top: design y 125 is row 540 - 125 = 415.
    EXPECT_TRUE(near(pixel(shot.get(), 75, 415), 255, 0, 0));      // plain top-left: red
    EXPECT_TRUE(near(pixel(shot.get(), 125, 465), 255, 255, 255)); // plain bottom-right: white
    EXPECT_TRUE(near(pixel(shot.get(), 275, 415), 0, 255, 0));     // flipped top-left: green
    EXPECT_TRUE(near(pixel(shot.get(), 525, 415), 255, 0, 0));     // turned top-right: red
    EXPECT_TRUE(near(pixel(shot.get(), 475, 415), 0, 0, 255));     // turned top-left: blue
    EXPECT_TRUE(near(pixel(shot.get(), 700, 440), 0, 0, 0));       // fully faded: background
    EXPECT_TRUE(near(pixel(shot.get(), 200, 40), 255, 0, 0));      // line over the white corner
    EXPECT_TRUE(near(pixel(shot.get(), 225, 60), 255, 255, 255));  // below the line: the sprite
    EXPECT_TRUE(near(pixel(shot.get(), 460, 240), 10, 10, 10));    // digit 0: level 10
    EXPECT_TRUE(near(pixel(shot.get(), 500, 240), 190, 190, 190)); // digit 9: level 190
    std::filesystem::remove(path);
}

// A 2-unit line at 1 and 2 pixels a unit: across it, the red adds up to its width (seen down a
// column of a slanted line, width / cos of the slant), and its edges blend (no stair steps).
TEST_F(Render, LinesKeepTheirWidthWithSmoothEdgesAtAnyScale) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        useView(960 * scale, 540 * scale);
        auto scene = Scene::create();
        scene->addChild(eng::makeRef<LineLayer>(Vec2{100, 100}, Vec2{400, 300}, 2.0f));
        Director::instance().runWithScene(scene);
        const auto path = scratchFile("line");
        ASSERT_TRUE(driver.screenshot(path));
        SurfacePtr shot(IMG_Load(path.c_str()));
        ASSERT_TRUE(shot);
        const float slant = std::hypot(300.0f, 200.0f) / 300.0f;
        for (const int x : {180, 250, 320}) {
            float red = 0;
            int blended = 0;
            for (int y = 0; y < shot->h; ++y) {
                const SDL_Color c = pixel(shot.get(), x * scale, y);
                red += static_cast<float>(c.r) / 255.0f;
                blended += c.r > 0 && c.r < 255 ? 1 : 0;
            }
            // SDL's rasteriser takes edge pixels generously: up to about half a pixel more.
            EXPECT_NEAR(red, 2.0f * static_cast<float>(scale) * slant, 0.6f) << "column " << x;
            EXPECT_GE(blended, 2) << "column " << x;
        }
        std::filesystem::remove(path);
        Director::instance().reset();
    }
}

TEST_F(Render, TransitionsDrawBothScenesPartway) {
    auto solid = [](const char* file) {
        auto scene = Scene::create();
        auto s = Sprite::create(file);
        s->setScale(300); // far larger than the screen
        s->setPosition(480, 270);
        scene->addChild(s);
        return scene;
    };
    Director& d = Director::instance();
    const auto path = scratchFile("transition");
    for (const bool tiles : {false, true}) {
        d.reset();
        useView(960, 540);
        d.runWithScene(solid("quad.png"));
        auto next = Scene::create(); // empty: black
        if (tiles) {
            d.replaceScene(TransitionTurnOffTiles::create(1.2f, next));
        } else {
            d.replaceScene(TransitionPageTurn::create(0.8f, next, false));
        }
        // A quarter of the way the old picture still covers most of the screen; half way
        // both are on screen.
        for (const float part : {0.25f, 0.5f}) {
            driver.advance((tiles ? 1.2f : 0.8f) / 4.0f); // a quarter more
            ASSERT_TRUE(driver.screenshot(path));
            SurfacePtr shot(IMG_Load(path.c_str()));
            ASSERT_TRUE(shot);
            int black = 0;
            int lit = 0;
            for (int y = 0; y < 540; y += 10) {
                for (int x = 0; x < 960; x += 10) {
                    const SDL_Color c = pixel(shot.get(), x, y);
                    (c.r + c.g + c.b < 30 ? black : lit)++;
                }
            }
            SCOPED_TRACE(testing::Message() << (tiles ? "tiles" : "page") << " at " << part);
            EXPECT_GT(black, part == 0.5f ? 500 : 0);
            EXPECT_GT(lit, part == 0.5f ? 500 : 2 * black);
        }
    }
    std::filesystem::remove(path);
}

// Drawing only what changed: after each kind of change a frame redraws a part of the screen
// around the node, and nothing at all when nothing changed (the lines drawn each frame by a
// custom command included).
TEST_F(Render, AFrameRedrawsOnlyAroundWhatChanged) {
    auto scene = Scene::create();
    auto layer = eng::create<LineLayer>();
    scene->addChild(layer);
    auto sprite = Sprite::create("quad.png");
    sprite->setScale(10);
    sprite->setPosition(480, 270);
    layer->addChild(sprite);
    Director& d = Director::instance();
    d.runWithScene(scene);
    d.setDrawOnlyChanges(true);
    d.drawFrame();
    constexpr long long kWhole = 960LL * 540;
    EXPECT_EQ(d.getRedrawnPixels(), kWhole) << "the first frame";
    const struct {
        const char* what;
        std::function<void()> change;
        bool redraws;
    } cases[] = {
        {"nothing", [] {}, false},
        {"moved", [&] { sprite->setPosition(520, 270); }, true},
        {"moved to where it is", [&] { sprite->setPosition(520, 270); }, false},
        {"scaled", [&] { sprite->setScale(12); }, true},
        {"turned", [&] { sprite->setRotation(30); }, true},
        {"faded", [&] { sprite->setOpacity(128); }, true},
        {"flipped", [&] { sprite->setFlippedX(true); }, true},
        {"hidden", [&] { sprite->setVisible(false); }, true},
        {"shown", [&] { sprite->setVisible(true); }, true},
        {"another added",
         [&] {
             auto other = Sprite::create("quad.png");
             other->setPosition(100, 100);
             layer->addChild(other);
         },
         true},
        {"removed", [&] { sprite->removeFromParent(); }, true},
        {"nothing again", [] {}, false},
    };
    for (const auto& c : cases) {
        c.change();
        d.drawFrame();
        const long long redrawn = d.getRedrawnPixels();
        if (c.redraws) {
            EXPECT_GT(redrawn, 0) << c.what;
            EXPECT_LT(redrawn, kWhole / 8) << c.what;
        } else {
            EXPECT_EQ(redrawn, 0) << c.what;
        }
    }
}

// A turned picture drawn again in a pose it had before comes from a copy of that pose, laid
// into the frame with SDL's own blending arithmetic: pixel for pixel what SDL draws, into a
// window's framebuffer (no alpha) and offscreen (alpha), faded, opaque, partly off the frame.
TEST_F(Render, TurnedPicturesFromCopiesOfTheirPosesMatchSDLsOwnDrawing) {
    const auto soft = scratchFile("soft");
    writeSoftPicture(soft);
    const struct {
        const char* file;
        float x, y, scale;
        std::uint8_t opacity;
    } looks[] = {
        {soft.c_str(), 200.3f, 300.7f, 5.0f, 255},
        {soft.c_str(), 420.5f, 200.25f, 3.3f, 170},
        {"quad.png", 800.6f, 120.4f, 17.0f, 255}, // opaque: copied, not blended
        {"quad.png", 650.0f, 350.0f, 12.0f, 90},
        {soft.c_str(), 5.0f, 530.0f, 6.0f, 200}, // partly off the frame's left and top
    };
    const float angles[] = {0.7f, 13.1f, 29.0f, 47.5f, 91.3f, 180.2f, 271.9f, -33.3f};
    inBothSoftwareViews([&](GLView& view) {
        ASSERT_NE(view.getFrameSurface(), nullptr);
        auto scene = Scene::create();
        auto back = Sprite::create("quad.png"); // the four colours blended across the screen
        back->setScale(240, 135);
        back->setPosition(480, 270);
        scene->addChild(back);
        std::vector<RefPtr<Sprite>> turned;
        for (const auto& look : looks) {
            auto s = Sprite::create(look.file);
            ASSERT_TRUE(s);
            s->setPosition(look.x, look.y);
            s->setScale(look.scale);
            s->setOpacity(look.opacity);
            scene->addChild(s);
            turned.push_back(s);
        }
        Director::instance().runWithScene(scene);
        // Two swings through the same angles: the second takes every pose from its copy.
        int fromCopies = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const float angle : angles) {
                for (std::size_t k = 0; k < turned.size(); ++k) {
                    turned[k]->setRotation(angle + 7.0f * static_cast<float>(k));
                }
                ASSERT_EQ(trackedAgainstWhole(view,
                                              [&] {
                                                  fromCopies +=
                                                      pass == 1
                                                          ? static_cast<FrameRenderer&>(
                                                                Director::instance().getRenderer())
                                                                .getTurnedCopiesDrawn()
                                                          : 0;
                                              }),
                          0u)
                    << "pass " << pass << ", angle " << angle;
            }
        }
        // All but a turn so slight that its corners cut to an upright rectangle, which SDL
        // draws as a blit.
        EXPECT_GE(fromCopies, static_cast<int>(std::size(angles) * std::size(looks)) - 2);
    });
    std::filesystem::remove(soft);
}

// A line is redrawn only where something else changed, cut by that rectangle: its pixels are
// those of the whole line drawn at once, in a window and offscreen.
TEST_F(Render, LinesCutWhereSomethingMovesOverThemMatchWholeRedraws) {
    inBothSoftwareViews([&](GLView& view) {
        auto scene = Scene::create();
        for (const auto& [from, to, width] : {std::tuple{Vec2{80, 60}, Vec2{900, 470}, 1.5f},
                                              std::tuple{Vec2{100, 500}, Vec2{860, 90}, 4.0f},
                                              std::tuple{Vec2{480, 20}, Vec2{530, 520}, 9.0f}}) {
            RefPtr<LineLayer> line(new LineLayer(from, to, width));
            ASSERT_TRUE(line->init());
            scene->addChild(line);
        }
        auto walker = addWalker(*scene, 7.3f, {60, 270});
        Director::instance().runWithScene(scene);
        ASSERT_EQ(trackedAgainstWhole(view), 0u); // the first frame, drawn whole
        for (int frame = 0; frame < 40; ++frame) {
            walker->setPosition(walker->getPosition() + Vec2{21.5f, frame % 2 == 0 ? 3.0f : -2.0f});
            long long redrawn = 0;
            ASSERT_EQ(trackedAgainstWhole(
                          view, [&] { redrawn = Director::instance().getRedrawnPixels(); }),
                      0u)
                << "frame " << frame;
            EXPECT_LT(redrawn, 960 * 540 / 8) << "frame " << frame; // not grown along the lines
        }
    });
}

// Untextured triangles blended straight into the view's pixels give SDL's own pixels, drawn
// whole and cut by the rectangles that something moving over them damages, in a window (no
// alpha) and offscreen (alpha): corners anywhere in a pixel, either winding, every channel
// weighed between the corners, translucent and clear, flat, past each edge of the frame; an
// upright rectangle of one colour, which SDL fills by arithmetic of its own, is left to SDL.
TEST_F(Render, TrianglesBlendedStraightIntoTheFrameMatchSDLsOwnDrawing) {
    std::uint32_t seed = 0x9e3779b9u;
    const auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    const auto color = [&] {
        return SDL_Color{static_cast<Uint8>(next(256)), static_cast<Uint8>(next(256)),
                         static_cast<Uint8>(next(256)),
                         static_cast<Uint8>(next(4) == 0 ? 255 * next(2) : next(256))};
    };
    struct Piece {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Piece> pieces;
    // Around the middle and across each edge of the frame (x, y: where the piece's corners
    // gather).
    for (const auto& [x, y] :
         {std::pair{480, 270}, std::pair{300, 200}, std::pair{650, 380}, std::pair{-20, 100},
          std::pair{200, -25}, std::pair{950, 300}, std::pair{500, 530}}) {
        for (int k = 0; k < 6; ++k) {
            Piece p;
            const int corners = 3 + next(4);
            // Half of them on a grid of whole pixels, whose edges pass through the middles
            // of pixels, where the top-left rule decides.
            const int grid = k % 2 == 0 ? 1 : 6;
            for (int c = 0; c < corners; ++c) {
                const float fx = static_cast<float>(x + grid * next(160 / grid) - 80) +
                                 (grid == 1 ? 0.125f * static_cast<float>(next(8)) : 0.0f);
                const float fy = static_cast<float>(y + grid * next(120 / grid) - 60) +
                                 (grid == 1 ? 0.125f * static_cast<float>(next(8)) : 0.0f);
                p.vertices.push_back({{fx, fy}, color(), {0, 0}});
            }
            for (int t = 0; t < 2 + next(3); ++t) {
                for (int c = 0; c < 3; ++c) {
                    p.indices.push_back(next(corners));
                }
            }
            pieces.push_back(std::move(p));
        }
    }
    // Edges at 1:1 and 1:3 through the middles of pixels, each triangle in both windings.
    for (const auto& [dx, dy] : {std::pair{30, 30}, std::pair{10, 30}, std::pair{-30, 10}}) {
        for (const bool clockwise : {true, false}) {
            const float x = 560.0f + static_cast<float>(pieces.size() % 4) * 45.0f;
            const float y = 60.0f + static_cast<float>(pieces.size() % 3) * 45.0f;
            Piece p{{{{x, y}, color(), {0, 0}},
                     {{x + static_cast<float>(dx), y + static_cast<float>(dy)}, color(), {0, 0}},
                     {{x, y + 30.0f}, color(), {0, 0}}},
                    {0, clockwise ? 1 : 2, clockwise ? 2 : 1}};
            pieces.push_back(std::move(p));
        }
    }
    const SDL_Color blue{40, 60, 220, 160};
    pieces.push_back({{{{100, 400}, blue, {0, 0}},
                       {{160, 400}, blue, {0, 0}},
                       {{160, 440}, blue, {0, 0}},
                       {{100, 440}, blue, {0, 0}}},
                      {0, 1, 2, 0, 2, 3}});
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "offscreen");
        Director::instance().reset();
        SoftwareView software(window);
        ASSERT_TRUE(software.view);
        ASSERT_TRUE(detail::canFillTriangles(*software.view->getFrameSurface()));
        auto scene = Scene::create();
        auto back = Sprite::create("quad.png"); // the four colours blended across the screen
        back->setScale(240, 135);
        back->setPosition(480, 270);
        scene->addChild(back);
        for (const Piece& p : pieces) {
            scene->addChild(eng::makeRef<TriangleLayer>(p.vertices, p.indices));
        }
        auto walker = addWalker(*scene, 9.0f, {0, 270});
        Director::instance().runWithScene(scene);
        ASSERT_EQ(trackedAgainstWhole(*software.view), 0u); // the first frame, drawn whole
        for (int frame = 0; frame < 48; ++frame) {
            walker->setPosition(walker->getPosition() + Vec2{20.5f, frame % 4 < 2 ? 9.0f : -11.0f});
            ASSERT_EQ(trackedAgainstWhole(*software.view), 0u) << "frame " << frame;
        }
    }
    // All but the upright rectangle were drawn here rather than by SDL.
    const auto fills = [](const Piece& p) {
        return detail::fillsAsTriangles(p.vertices, p.indices);
    };
    EXPECT_EQ(std::count_if(pieces.begin(), pieces.end(), fills),
              static_cast<std::ptrdiff_t>(pieces.size()) - 1);
}

// A scaled or mirrored picture comes from a copy scaled (and mirrored) as SDL does it, copied
// 1:1; where it is opaque and untinted, from a copy in the frame's own pixel order. Pixel for
// pixel what SDL draws: whole pictures and parts of one, mirrored or not,
// scaled up, down or not, faded, moving, cut by the frame's edge, into a window's framebuffer
// (no alpha), offscreen (alpha) and into a page turn's two pictures.
TEST_F(Render, ScaledAndMirroredPicturesFromCopiesMatchSDLsOwnDrawing) {
    const auto soft = scratchFile("soft");
    writeSoftPicture(soft);
    const Rect whole{0, 0, 24, 16};
    const Rect part{3, 2, 15, 11}; // a frame of a sheet
    const struct {
        const char* file;
        Rect rect;
        bool flipX;
        float scale;
        std::uint8_t opacity;
        float x, y;
    } looks[] = {
        {soft.c_str(), whole, true, 1.0f, 255, 100, 100},        // mirrored only
        {soft.c_str(), part, true, 1.0f, 255, 200, 100},         // a part, mirrored only
        {soft.c_str(), part, true, 0.6f, 255, 300, 100},         // a part, mirrored, smaller
        {soft.c_str(), whole, true, 2.5f, 255, 400, 300},        // mirrored, larger
        {soft.c_str(), whole, true, 3.3f, 150, 600, 300},        // mirrored, faded
        {soft.c_str(), part, false, 4.0f, 255, 200, 400},        // scaled: its middle copied
        {"quad.png", {0, 0, 2, 2}, false, 17.0f, 255, 800, 120}, // opaque
        {"quad.png", {0, 0, 2, 2}, true, 12.0f, 255, 700, 450},  // opaque, mirrored
        {soft.c_str(), whole, true, 6.0f, 200, 5, 530},          // cut by the frame's corner
    };
    const auto sceneOf = [&](std::vector<RefPtr<Sprite>>& sprites) {
        auto scene = Scene::create();
        auto back = Sprite::create("quad.png"); // opaque, scaled: a plain copy
        back->setScale(240, 135);
        back->setPosition(480, 270);
        scene->addChild(back);
        for (const auto& look : looks) {
            auto s = Sprite::create(look.file);
            s->setTextureRect(look.rect); // a part: a frame of a sheet
            s->setFlippedX(look.flipX);
            s->setScale(look.scale);
            s->setOpacity(look.opacity);
            s->setPosition(look.x, look.y);
            scene->addChild(s);
            sprites.push_back(s);
        }
        return scene;
    };
    inBothSoftwareViews([&](GLView& view) {
        std::vector<RefPtr<Sprite>> sprites;
        Director::instance().runWithScene(sceneOf(sprites));
        for (int frame = 0; frame < 12; ++frame) {
            for (const auto& s : sprites) {
                s->setPosition(s->getPosition() + Vec2{2.5f, frame % 2 == 0 ? 1.0f : -1.0f});
            }
            ASSERT_EQ(trackedAgainstWhole(view), 0u) << "frame " << frame;
        }
        std::vector<RefPtr<Sprite>> next;
        Director::instance().replaceScene(TransitionPageTurn::create(0.3f, sceneOf(next), false));
        for (int frame = 0; frame < 18; ++frame) {
            Director::instance().tick(1.0f / 60.0f);
            for (const auto& s : next) {
                s->setPosition(s->getPosition() - Vec2{1.5f, 0.0f});
            }
            ASSERT_EQ(trackedAgainstWhole(view), 0u) << "page turn frame " << frame;
        }
    });
    std::filesystem::remove(soft);
}

// A page turn drawn in software reads the page's pixels from a copy the director keeps as the
// page's picture is drawn. A page turn that reads the other picture, or reads it from a scene
// drawn only where it differs from the last one drawn there, still takes the page whole:
// forward A to B, then backward B to C, where C differs from B by one picture and wholly from A.
TEST_F(Render, APageTurnReadsThePageWholeWhicheverPictureItIs) {
    // Backgrounds copied 1:1 from scaled copies: a moved marker damages only around itself.
    const auto sceneOf = [](const char* file, Vec2 scale, Vec2 at) {
        auto scene = Scene::create();
        auto back = Sprite::create(file);
        back->setScale(scale.x, scale.y);
        back->setPosition(480, 270);
        scene->addChild(back);
        auto marker = Sprite::create("quad.png");
        marker->setScale(20);
        marker->setPosition(at);
        scene->addChild(marker);
        return scene;
    };
    inBothSoftwareViews([&](GLView& view) {
        Director& d = Director::instance();
        d.runWithScene(sceneOf("sheet.png", {60, 68}, {100, 100}));
        const auto turn = [&](const RefPtr<Scene>& next, bool backward) {
            d.replaceScene(TransitionPageTurn::create(0.3f, next, backward));
            // Mostly frames drawn as a window draws them; every sixth also drawn whole.
            for (int frame = 0; frame < 24; ++frame) {
                d.tick(1.0f / 60.0f);
                if (frame % 6 != 5) {
                    d.setDrawOnlyChanges(true);
                    d.drawFrame();
                    continue;
                }
                ASSERT_EQ(trackedAgainstWhole(view), 0u)
                    << (backward ? "backward" : "forward") << " frame " << frame;
            }
        };
        const auto b = sceneOf("quad.png", {240, 135}, {300, 300});
        turn(b, false);
        turn(sceneOf("quad.png", {240, 135}, {700, 300}), true);
    });
}
