// What a player sees on 4:3, 16:9 and 2:1 screens: on every screen the buttons, labels and
// titles stand wholly on screen and none covers another, the swinging more-games badge
// included. Each screen is built as the game builds it and measured in world space.

#include "InProcess.hpp"
#include "screens/GameInfoLayer.hpp"
#include "screens/HomeLayer.hpp"
#include "screens/LevelLayer.hpp"
#include "screens/LevelSubLayer.hpp"
#include "screens/LoseLayer.hpp"
#include "screens/WinLayer.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// One thing on screen, found in the scene layer of that type by tag (or by name when the tag
// is -1). The more-games badge is a disc: it swings, and its picture is round.
struct Want {
    const char* layer;
    int tag;
    const char* name = "";
    bool whole = true; // false: meant to stand half off the edge
    bool round = false;
};

struct Piece {
    std::string what;
    const eng::Node* node;
    eng::Rect box; // world space; for a disc its centre square
    bool whole;
    bool round;
};

const eng::Node* findBelow(const eng::Node& from, const Want& want) {
    for (const auto& child : from.getChildren()) {
        if (want.tag >= 0 ? child->getTag() == want.tag : child->getName() == want.name) {
            return child.get();
        }
        if (const eng::Node* found = findBelow(*child, want)) {
            return found;
        }
    }
    return nullptr;
}

eng::Rect worldBox(const eng::Node& node, bool round) {
    const eng::Size size = node.getContentSize();
    if (round) {
        const eng::Vec2 centre = node.convertToWorldSpace(node.getAnchorPointInPoints());
        const float radius = size.width / 2 * node.getScale();
        return {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
    }
    const eng::Vec2 a = node.convertToWorldSpace({0, 0});
    const eng::Vec2 b = node.convertToWorldSpace({size.width, size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool isAncestor(const eng::Node* maybe, const eng::Node* of) {
    for (const eng::Node* n = of->getParent(); n != nullptr; n = n->getParent()) {
        if (n == maybe) {
            return true;
        }
    }
    return false;
}

// Pictures keep a few units of clear margin around what they draw (the battle bar's back
// and music buttons, 65 apart at 0.8 of 84, only touch): boxes that meet or overlap by less
// than that do not cover each other.
constexpr float kSlack = 3.0f;

bool overlap(const Piece& a, const Piece& b) {
    if (a.round || b.round) {
        const Piece& disc = a.round ? a : b;
        const Piece& other = a.round ? b : a;
        const float r = disc.box.size.width / 2;
        const float cx = disc.box.getMidX();
        const float cy = disc.box.getMidY();
        const float nx = std::clamp(cx, other.box.getMinX(), other.box.getMaxX());
        const float ny = std::clamp(cy, other.box.getMinY(), other.box.getMaxY());
        return std::hypot(cx - nx, cy - ny) < r - kSlack;
    }
    return std::min(a.box.getMaxX(), b.box.getMaxX()) - std::max(a.box.getMinX(), b.box.getMinX()) >
               kSlack &&
           std::min(a.box.getMaxY(), b.box.getMaxY()) - std::max(a.box.getMinY(), b.box.getMinY()) >
               kSlack;
}

std::string text(const eng::Rect& r) {
    return "(" + std::to_string(r.getMinX()) + ".." + std::to_string(r.getMaxX()) + ", " +
           std::to_string(r.getMinY()) + ".." + std::to_string(r.getMaxY()) + ")";
}

struct ScreenCase {
    const char* name;
    std::function<eng::RefPtr<eng::Scene>()> make;
    std::vector<Want> wants;
};

std::vector<Want> levelGrid() {
    std::vector<Want> wants = {{"LevelSubLayer", 103}, {"LevelSubLayer", 102}, {"UIDtBtn", 104}};
    wants.back().round = true;
    for (int tag = 1020; tag < 1040; ++tag) {
        wants.push_back({"LevelSubLayer", tag});
    }
    return wants;
}

const ScreenCase kScreens[] = {
    {"home",
     [] { return HomeLayer::createScene(1); },
     {{"HomeLayer", 101},
      {"HomeLayer", 102},
      {"HomeLayer", -1, "title"},
      {"HomeLayer", 103},
      {"HomeLayer", 202},
      {"UIDtBtn", 104, "", true, true},
      {"UIPrivcy", 104, "", false}}},
    {"groups",
     [] { return LevelLayer::createScene(0); },
     {{"LevelLayer", 112},
      {"LevelLayer", 113},
      {"LevelLayer", 114},
      {"LevelLayer", -1, "title"},
      {"LevelLayer", 103},
      {"LevelLayer", 102},
      {"UIDtBtn", 104, "", true, true}}},
    {"levels", [] { return LevelSubLayer::createScene(1); }, levelGrid()},
    {"bar",
     [] { return GameInfoLayer::createScene(12); },
     {{"GameInfoLayer", 105}, {"GameInfoLayer", 103}, {"GameInfoLayer", 202}}},
    {"victory",
     [] { return WinLayer::createScene(12); },
     {{"WinLayer", 41},
      {"WinLayer", 91},
      {"WinLayer", 200},
      {"WinLayer", 201},
      {"WinLayer", 202},
      {"WinLayer", 203}}},
    {"defeat",
     [] { return LoseLayer::createScene(12); },
     {{"LoseLayer", 41},
      {"LoseLayer", 91},
      {"LoseLayer", 44},
      {"LoseLayer", 175},
      {"LoseLayer", 45}}},
};

using LayoutFit = screens_test::InProcess;

struct Shape {
    int width; // pixels
    int height;
    float visibleWidth; // design units the screens are laid out for
};

// The shapes of the layouts (4:3 to 64:27), and windows outside them, which show the nearest.
const Shape kShapes[] = {
    {720, 540, 720}, {960, 540, 960},    {1080, 540, 1080},  {1280, 540, 1280}, {450, 800, 720},
    {640, 360, 960}, {2560, 1080, 1280}, {3440, 1080, 1280}, {1600, 1200, 720}, {540, 540, 720},
};

TEST_F(LayoutFit, EveryScreenIsWholeAndNothingCoversAnything) {
    for (const Shape& shape : kShapes) {
        const float width = shape.visibleWidth;
        for (const ScreenCase& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(shape.width) + "x" +
                         std::to_string(shape.height));
            useSize(shape.width, shape.height);
            ASSERT_EQ(eng::Director::instance().getVisibleSize(), eng::Size(width, 540));
            show(screen.make());
            eng::Scene* scene = eng::Director::instance().getRunningScene();
            ASSERT_NE(scene, nullptr);
            std::vector<Piece> pieces;
            for (const Want& want : screen.wants) {
                const eng::Node* found = nullptr;
                for (const auto& layer : scene->getChildren()) {
                    if (found == nullptr && layer->getTypeName() == want.layer) {
                        found = findBelow(*layer, want);
                    }
                }
                const std::string what =
                    std::string(want.layer) + " " +
                    (want.tag >= 0 ? std::to_string(want.tag) : std::string(want.name));
                ASSERT_NE(found, nullptr) << what;
                pieces.push_back(
                    {what, found, worldBox(*found, want.round), want.whole, want.round});
            }
            for (const Piece& p : pieces) {
                if (p.whole) {
                    EXPECT_TRUE(p.box.getMinX() >= -kSlack && p.box.getMaxX() <= width + kSlack &&
                                p.box.getMinY() >= -kSlack && p.box.getMaxY() <= 540 + kSlack)
                        << p.what << " cut off at " << text(p.box);
                }
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                    const Piece& a = pieces[i];
                    const Piece& b = pieces[j];
                    if (isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) {
                        continue;
                    }
                    EXPECT_FALSE(overlap(a, b)) << a.what << " " << text(a.box) << " covers "
                                                << b.what << " " << text(b.box);
                }
            }
        }
    }
}

} // namespace
