// The game in a real window (run under xvfb-run) at shapes the layouts are not made for: a
// phone held upright, the smallest 16:9 window and a 21:9 monitor (and headless at the same
// sizes). Each screen must show whole inside black bars, as the scene dumps and the pictures
// tell, and the window must not go below its smallest size or lose its clicks to the bars.

#include "GameRun.hpp"
#include "eng/platform/Image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using screens_test::DumpNode;
using screens_test::GameRun;
using screens_test::SceneDump;

using Box = std::array<double, 4>; // left, bottom, right, top

// Pictures keep a few units of clear margin (the battle bar's two buttons only touch).
constexpr double kSlack = 3.0;

bool inside(const Box& b, double width) {
    return b[0] >= -kSlack && b[1] >= -kSlack && b[2] <= width + kSlack && b[3] <= 540 + kSlack;
}

bool overlap(const Box& a, const Box& b) {
    return std::min(a[2], b[2]) - std::max(a[0], b[0]) > kSlack &&
           std::min(a[3], b[3]) - std::max(a[1], b[1]) > kSlack;
}

std::string text(const Box& b) {
    return "(" + std::to_string(b[0]) + ".." + std::to_string(b[2]) + ", " + std::to_string(b[1]) +
           ".." + std::to_string(b[3]) + ")";
}

struct Seen {
    std::string what;
    Box box;
    bool button;
    std::vector<const void*> path; // the node and its ancestors, to skip a button's own badge
};

// What a player must see whole on a screen: buttons, labels, the title, and the battle's pens
// and flocks. The more-games and privacy buttons are left to the layout test, which knows the
// badge is a swinging disc and the privacy pill is meant to stand half off the edge.
void collect(const DumpNode& node, std::vector<const void*> path, std::vector<Seen>& out) {
    if (!node.visible()) {
        return;
    }
    const std::string type = node.type();
    if (type == "UIDtBtn" || type == "UIPrivcy") {
        return;
    }
    path.push_back(&node);
    Box box{};
    const bool isField = type == "SpriteModel" && node.image() == "dy/dy_jm/bj0.jpg";
    const bool wanted = type == "Button" || type == "AtlasLabel" ||
                        (type == "ImageView" && node.name() == "title") ||
                        (type == "SpriteModel" && !isField);
    if (wanted && node.box(box)) {
        out.push_back({type + " " + std::to_string(node.tag()), box, type == "Button", path});
    }
    for (const DumpNode& child : node.children()) {
        collect(child, path, out);
    }
}

bool related(const Seen& a, const Seen& b) {
    const auto has = [](const Seen& s, const void* n) {
        return std::find(s.path.begin(), s.path.end(), n) != s.path.end();
    };
    return has(a, b.path.back()) || has(b, a.path.back());
}

void expectWholeAndApart(const SceneDump& dump, double width) {
    ASSERT_TRUE(dump.ok());
    Box area{};
    ASSERT_TRUE(dump.root().box(area));
    EXPECT_EQ(area, (Box{0, 0, width, 540})) << "the visible area";
    std::vector<Seen> seen;
    for (const DumpNode& layer : dump.root().children()) {
        collect(layer, {}, seen);
    }
    EXPECT_GT(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(inside(s.box, width)) << s.what << " cut off at " << text(s.box);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            const Seen& a = seen[i];
            const Seen& b = seen[j];
            if (a.button && b.button && !related(a, b)) {
                EXPECT_FALSE(overlap(a.box, b.box))
                    << a.what << " " << text(a.box) << " covers " << b.what << " " << text(b.box);
            }
        }
    }
}

// The window's picture: the scene drawn in the middle at the largest scale that fits, black
// bars around it, and the scene's own pixels up to its edges (where the scale leaves half a
// pixel, the outermost row or column may stay black).
void expectLetterboxed(const std::string& file, int w, int h, double width) {
    eng::Image image;
    ASSERT_TRUE(image.initWithImageFile(file)) << file;
    ASSERT_EQ(image.width(), w);
    ASSERT_EQ(image.height(), h);
    const double s = std::min(w / width, h / 540.0);
    const int sw = static_cast<int>(std::lround(width * s));
    const int sh = static_cast<int>(std::lround(540 * s));
    const int left = static_cast<int>(std::lround((w - sw) / 2.0));
    const int top = static_cast<int>(std::lround((h - sh) / 2.0));
    const auto black = [&](int x, int y) {
        const std::uint8_t* p = image.rgba().data() + (static_cast<std::size_t>(y) * w + x) * 4;
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    };
    long barPixels = 0;
    long lit = 0;
    long edge = 0;
    long darkEdge = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool scene = x >= left && x < left + sw && y >= top && y < top + sh;
            if (!scene) {
                ++barPixels;
                lit += black(x, y) ? 0 : 1;
            } else if (x == left + 1 || x == left + sw - 2 || y == top + 1 || y == top + sh - 2) {
                ++edge;
                darkEdge += black(x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(lit, 0) << file << ": " << lit << " of " << barPixels << " bar pixels drawn on";
    EXPECT_LT(darkEdge * 100, edge) << file << ": the scene does not reach its edges";
}

struct Shape {
    int w;
    int h;
    double visibleWidth; // the shape the screens are laid out for
};

constexpr const char* kScreens[] = {"home", "groups", "levels", "battle"};

// In windows side by side, and headless at the same --size.
TEST(WindowShapes, EveryScreenShowsWholeBetweenBarsInPortraitSmallAndUltrawideWindows) {
    const Shape shapes[] = {{450, 800, 720}, {640, 360, 960}, {2560, 1080, 1280},
                            {450, 800, 720}, {640, 360, 960}, {2560, 1080, 1280}};
    const std::size_t windows = 3; // the first three; the others headless
    std::vector<std::unique_ptr<GameRun>> runs;
    std::vector<std::future<int>> codes;
    for (const Shape& shape : shapes) {
        runs.push_back(std::make_unique<GameRun>());
        GameRun& run = *runs.back();
        run.seed(25);
        if (runs.size() <= windows) {
            run.useWindow();
        }
        // The three windows play side by side.
        codes.push_back(std::async(std::launch::async, [&run, shape] {
            return run.run({"wait 0.8", "shot home.png", "dump home.json", "tap #102", "wait 1",
                            "shot groups.png", "dump groups.json", "tap #113", "wait 1",
                            "shot levels.png", "dump levels.json", "tap #1025", "wait 2",
                            "shot battle.png", "dump battle.json"},
                           "--no-focus-pause", shape.w, shape.h);
        }));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Shape& shape = shapes[i];
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) +
                     (i < windows ? " in a window" : " headless"));
        ASSERT_EQ(codes[i].get(), 0);
        for (const std::string screen : kScreens) {
            SCOPED_TRACE(screen);
            expectWholeAndApart(runs[i]->dump(screen + ".json"), shape.visibleWidth);
            expectLetterboxed(runs[i]->path(screen + ".png").string(), shape.w, shape.h,
                              shape.visibleWidth);
        }
        EXPECT_TRUE(runs[i]->dump("battle.json").has("Lumbrix"));
    }
}

TEST(WindowShapes, TheWindowKeepsItsSmallestSizeAndClicksLandOnTheLetterboxedScene) {
    GameRun run;
    run.seed(25);
    // Upright, the 720 x 540 home screen is drawn at 0.625, 231 pixels from the top: its play
    // button (design 310, 222) shows at pixel (194, 430). Then the window is sized far below
    // its smallest, as a bare X server lets anyone do.
    run.useWindow("id=$(xdotool search --sync --name '^Lumbrix$' | head -1) && sleep 1 && "
                  "xdotool mousemove --window \"$id\" 194 430 click 1 && sleep 2 && "
                  "xdotool windowsize \"$id\" 160 90");
    ASSERT_EQ(
        run.run({"wait 5", "shot small.png", "dump small.json"}, "--no-focus-pause", 450, 800), 0);
    EXPECT_TRUE(run.dump("small.json").has("Lumbrix")) << "the click missed the play button";
    eng::Image image;
    ASSERT_TRUE(image.initWithImageFile(run.path("small.png").string()));
    // Back at its smallest, not at 160 x 90.
    EXPECT_EQ(image.width(), 450);
    EXPECT_EQ(image.height(), 360);
}

} // namespace
