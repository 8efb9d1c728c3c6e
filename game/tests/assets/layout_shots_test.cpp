// The layouts as the engine draws them, offscreen, at the visible widths of common screens
// (4:3, 16:9, 2:1 and the widest the backgrounds cover). The pictures are checked by pixels;
// with LUMBRIX_LAYOUT_SHOTS set to a folder they are also kept there as PNG files
// (tools/assets/layout-shots.sh writes docs/img/layouts/ that way).
#include "assets/AssetNames.hpp"
#include "eng/core/AtlasLabel.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/Sprite.hpp"
#include "eng/core/SpriteFrameCache.hpp"
#include "eng/core/UILoader.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Image.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace lumbrix::assets;

// Draws each screen offscreen and compares it, pixel by pixel, with a shot of an empty scene of
// the same width. A test passes shoot a fill function, which builds the scene from the add
// helpers; shoot draws one frame, saves it as PNG and reads it back, and uncovered gives the share
// of pixels left unchanged. Full screens must leave none, while the battle bar alone must leave
// nearly all.
constexpr float kDesignW = 960.0f;
constexpr float kH = 540.0f;
constexpr int kWidths[] = {720, 960, 1080, 1280};

// SetUp, shoot and TearDown each call this and must get the same folder, which holds because
// neither the variable nor the process id changes during a run.
fs::path shotDir() {
    if (const char* dir = std::getenv("LUMBRIX_LAYOUT_SHOTS")) {
        return dir;
    }
    // One folder per process: test cases and builds run side by side and would otherwise
    // read each other's half-written pictures.
    return fs::temp_directory_path() / ("lumbrix-layout-shots-" + std::to_string(getpid()));
}

class LayoutShots : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::instance().setSearchPaths({std::string(LUMBRIX_ASSET_ROOT) + "/"});
        fs::create_directories(shotDir());
    }
    void TearDown() override {
        // Only the temporary folder is deleted; one chosen through the variable keeps its
        // pictures.
        if (std::getenv("LUMBRIX_LAYOUT_SHOTS") == nullptr) {
            std::error_code ec;
            fs::remove_all(shotDir(), ec);
        }
        // The Director and the frame cache are shared by the whole process, so both are emptied to
        // keep one test's scene and frames out of the next.
        eng::Director::instance().reset();
        eng::SpriteFrameCache::instance().removeAll();
    }

    // Builds a scene with `fill` at visible width w, draws it and returns the picture.
    eng::Image shoot(int w, const std::string& name,
                     const std::function<void(eng::Scene&, float)>& fill) {
        auto& d = eng::Director::instance();
        // A test calls shoot many times, so the previous view and scene are dropped before a view
        // of another width is set.
        d.reset();
        d.setOpenGLView(eng::GLView::createOffscreen("assets", w, static_cast<int>(kH)));
        // The view is exactly as high as the design, so the height fits at scale 1 and one unit is
        // one pixel. The visible width is then w, not 960.
        d.getOpenGLView()->setDesignResolutionSize(kDesignW, kH,
                                                   eng::ResolutionPolicy::FixedHeight);
        auto scene = eng::Scene::create();
        // A failed ASSERT inside fill leaves only the function it stands in, so the shot is still
        // taken and the failure is reported beside it.
        fill(*scene, static_cast<float>(w));
        d.runWithScene(scene);
        eng::HeadlessDriver driver;
        // The scene has to be drawn once before there is a frame to save.
        driver.step();
        // The width is part of the name, as in home-960.png and home-1280.png, so the shots of one
        // screen do not overwrite each other.
        const fs::path path = shotDir() / (name + "-" + std::to_string(w) + ".png");
        EXPECT_TRUE(driver.screenshot(path.string()));
        eng::Image image;
        EXPECT_TRUE(image.initWithImageFile(path.string()));
        return image;
    }

    // The share of pixels that still show the empty screen's colour.
    static double uncovered(const eng::Image& shot, const eng::Image& empty) {
        const auto& a = shot.rgba();
        const auto& b = empty.rgba();
        if (a.size() != b.size() || a.empty()) {
            return 1.0;
        }
        std::size_t same = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            same += a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2];
        }
        return static_cast<double>(same) * 4 / static_cast<double>(a.size());
    }
};

// A layout added the way the screens add theirs: moved right by the visible origin's x (0)
// and by (W - 960) / 2, so the 960-unit design stays centred.
void addLayout(eng::Scene& scene, const char* file, float w, int z = 0) {
    auto root = eng::UILoader::load(file);
    ASSERT_TRUE(root) << file;
    // At width 720 this moves the layout by -120, at 960 by 0 and at 1280 by 160.
    root->setPositionX(root->getPositionX() + (w - kDesignW) * 0.5f);
    scene.addChild(root, z);
}

void addButton(eng::Scene& scene, const char* picture, float x, float y, float scale = 1.0f,
               bool flipped = false) {
    auto b = eng::Button::create(picture);
    ASSERT_TRUE(b) << picture;
    b->setFlippedX(flipped);
    b->setScale(scale);
    b->setPosition({x, y});
    // 110 lies above a layout added at the default 0 and below the battle bar at 2000.
    scene.addChild(b, 110);
}

// Gives 0 for a picture that does not load; the button made from the same picture then fails in
// addButton, so the error is not lost.
float widthOf(const char* picture) {
    eng::Image image;
    return image.initWithImageFile(picture) ? static_cast<float>(image.width()) : 0.0f;
}

// The buttons the screens make in code, where they put them.
void addMenuButtons(eng::Scene& scene, float w, bool home) {
    const float mw = widthOf(kMusicOn);
    // Half the picture's width in from the right edge: a picture 80 wide at w 960 gets x 920.
    addButton(scene, kMusicOn, w - mw / 2, kH - 60);
    if (home) {
        // The button is drawn at 0.7, so its distance from the corner uses the scaled width, for
        // both x and y: a width of 100 gives (35, 35).
        addButton(scene, kExitButton, 0.7f * widthOf(kExitButton) / 2,
                  0.7f * widthOf(kExitButton) / 2, 0.7f);
        addButton(scene, kPrivacyButton1, w, 30);
    } else {
        addButton(scene, kBackButton, widthOf(kBackButton) / 2, kH - 60, 1.0f, true);
    }
    addButton(scene, kMoreButtonDefault, w - 60, kH / 2);
}

struct Pen {
    float x, y, scale;
    int owner;
    const char* count;
    char letter;
    bool lit;
};

void addField(eng::Scene& scene, float w) {
    auto field = eng::Sprite::create(kField);
    ASSERT_TRUE(field);
    field->setPosition({w / 2, kH / 2});
    field->setScale(1.5f);
    scene.addChild(field, 0);
    ASSERT_TRUE(
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheepPlist, kSheepSheet));
}

// A pen as the battle builds it: base, owner's picture, count, highlight when lit.
void addPen(eng::Scene& scene, const Pen& p, float w) {
    auto pen = eng::Sprite::create(kPenBase);
    ASSERT_TRUE(pen);
    const float pw = pen->getContentSize().width;
    const float ph = pen->getContentSize().height;
    if (p.lit) {
        auto ring = eng::Sprite::create(kHighlight);
        ring->setPosition({pw / 2, ph / 2});
        pen->addChild(ring, 1);
    }
    if (p.owner >= 0) {
        char frame[kSheepFrameNameSize];
        std::snprintf(frame, sizeof frame, kSheepFrameFormat, p.owner, p.letter);
        auto picture = eng::Sprite::createWithSpriteFrameName(frame);
        ASSERT_TRUE(picture) << frame;
        picture->setPosition({pw / 2, ph / 2});
        picture->setFlippedX(p.x < w / 2);
        pen->addChild(picture, 100);
    }
    auto label =
        eng::AtlasLabel::create(p.count, kCountDigits, kCountDigitWidth, kCountDigitHeight, '0');
    label->setPosition({pw / 2, ph / 8});
    pen->addChild(label, 100);
    pen->setScale(p.scale);
    pen->setPosition({p.x, p.y});
    scene.addChild(pen, 100);
}

// A few pens and flocks of every owner on the field, as the battle draws them.
void addSampleBattle(eng::Scene& scene, float w) {
    addField(scene, w);
    const Pen pens[] = {
        {150, 400, 0.9f, 0, "64", 'c', true},    {330, 300, 0.55f, 0, "18", 'a', true},
        {520, 430, 0.55f, -1, "10", 'a', false}, {720, 390, 0.9f, 1, "45", 'b', false},
        {800, 160, 0.55f, 2, "23", 'b', false},  {560, 140, 0.35f, 3, "5", 'a', false},
        {260, 110, 0.35f, 4, "9", 'a', false},   {680, 250, 0.35f, 5, "850", 'd', false}};
    for (const auto& p : pens) {
        addPen(scene, p, w);
    }
    const struct {
        float x, y;
        const char* frame;
    } flocks[] = {{430, 330, "0_b1.png"}, {620, 300, "1_a1.png"}, {640, 200, "5_c1.png"}};
    for (const auto& f : flocks) {
        auto flock = eng::Sprite::createWithSpriteFrameName(f.frame);
        flock->setScale(0.3f);
        flock->setFlippedX(true);
        flock->setPosition({f.x, f.y});
        scene.addChild(flock, 112);
    }
}

TEST_F(LayoutShots, FullScreenLayoutsCoverEveryWidth) {
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        // The baseline is shot again for each width because uncovered needs pictures of equal
        // size.
        const auto empty = shoot(w, "empty", [](eng::Scene&, float) {});
        struct Screen {
            const char* name;
            std::function<void(eng::Scene&, float)> fill;
        };
        const Screen screens[] = {
            {"home",
             [](eng::Scene& s, float vw) {
                 addLayout(s, kLayoutHome, vw);
                 addMenuButtons(s, vw, true);
             }},
            {"groups",
             [](eng::Scene& s, float vw) {
                 addLayout(s, kLayoutGroups, vw);
                 addMenuButtons(s, vw, false);
             }},
            {"victory", [](eng::Scene& s, float vw) { addLayout(s, kLayoutWin, vw); }},
            {"defeat", [](eng::Scene& s, float vw) { addLayout(s, kLayoutLose, vw); }},
            {"more-games-tab0",
             [](eng::Scene& s, float vw) {
                 addLayout(s, kLayoutHome, vw);
                 addLayout(s, kDialogLayoutTab0, vw, 110);
             }},
            {"more-games-tab1",
             [](eng::Scene& s, float vw) {
                 addLayout(s, kLayoutHome, vw);
                 addLayout(s, kDialogLayoutTab1, vw, 110);
             }},
            {"battle",
             [](eng::Scene& s, float vw) {
                 addSampleBattle(s, vw);
                 addLayout(s, kLayoutBattleBar, vw, 2000);
                 addButton(s, kBackButton, vw - 50, kH - 45, 0.8f, true);
                 addButton(s, kMusicOn, vw - 50, kH - 110, 0.8f);
             }},
        };
        for (const auto& screen : screens) {
            SCOPED_TRACE(screen.name);
            // An exact 0.0 is sound here, since the share is a count divided by the total: a
            // single matching pixel already fails.
            EXPECT_EQ(uncovered(shoot(w, screen.name, screen.fill), empty), 0.0);
        }
    }
}

TEST_F(LayoutShots, LevelScreenBackgroundCoversEveryWidth) {
    for (int w : kWidths) {
        SCOPED_TRACE(w);
        const auto empty = shoot(w, "empty", [](eng::Scene&, float) {});
        const auto shot = shoot(w, "levels", [](eng::Scene& s, float vw) {
            auto bg = eng::Sprite::create(kLevelBackground);
            ASSERT_TRUE(bg);
            bg->setPosition({vw / 2, kH / 2});
            s.addChild(bg);
            // the grid of group 1 at progress 25: levels 21-26 open, the rest locked
            const float x0 = vw / 2 - 320;
            const float y0 = kH / 2 + 135;
            for (int i = 0; i < 20; ++i) {
                const int level = 20 + i;
                auto b = eng::Button::create(level > 25 ? kLevelLocked : kLevelUnlocked);
                b->setScale(0.7f);
                const int column = i % 5;
                const int row = i / 5;
                b->setPosition(
                    {x0 + static_cast<float>(column) * 160, y0 - static_cast<float>(row) * 90});
                auto label = eng::AtlasLabel::create(std::to_string(level + 1), kLevelDigits,
                                                     kLevelDigitWidth, kLevelDigitHeight, '0');
                label->setPosition({b->getContentSize().width / 2, b->getContentSize().height / 2});
                b->addChild(label, 3110);
                s.addChild(b);
            }
            addMenuButtons(s, vw, false);
        });
        EXPECT_EQ(uncovered(shot, empty), 0.0);
    }
}

// The owner colours, read from the palette the art is drawn with.
std::vector<std::array<int, 3>> ownerColours() {
    std::ifstream in(LUMBRIX_ART_PALETTE);
    std::vector<std::array<int, 3>> out;
    const std::regex colour(R"re("colour": "#([0-9A-Fa-f]{6})")re");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, colour)) {
            const unsigned long v = std::stoul(m[1].str(), nullptr, 16);
            out.push_back({static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF),
                           static_cast<int>(v & 0xFF)});
        }
    }
    return out;
}

// At 960 x 540 the smallest pen, with the fewest sheep, shows its owner's colour over a
// patch a player sees at a glance, and far more of it than of any other owner's colour
// (colour-blind players: the palette keeps the six apart under the simulations, cvd_check).
TEST_F(LayoutShots, EverySmallPensOwnerShowsAtAGlance) {
    const auto colours = ownerColours();
    ASSERT_EQ(colours.size(), 6u) << LUMBRIX_ART_PALETTE;
    for (int owner = 0; owner < 6; ++owner) {
        SCOPED_TRACE(owner);
        const auto shot =
            shoot(960, "small-pen-" + std::to_string(owner), [owner](auto& s, float vw) {
                addField(s, vw);
                addPen(s, {480, 270, 0.35f, owner, "5", 'a', false}, vw);
            });
        std::array<int, 6> near{};
        for (int y = 270 - 30; y < 270 + 30; ++y) {
            for (int x = 480 - 30; x < 480 + 30; ++x) {
                const std::uint8_t* p = shot.rgba().data() + (y * 960 + x) * 4;
                for (std::size_t c = 0; c < colours.size(); ++c) {
                    const auto& want = colours[c];
                    near[c] += std::abs(p[0] - want[0]) <= 20 && std::abs(p[1] - want[1]) <= 20 &&
                                       std::abs(p[2] - want[2]) <= 20
                                   ? 1
                                   : 0;
                }
            }
        }
        const auto own = static_cast<std::size_t>(owner);
        EXPECT_GE(near[own], 200) << "pixels of the owner's colour";
        for (std::size_t other = 0; other < near.size(); ++other) {
            if (other != own) {
                EXPECT_LT(near[other] * 4, near[own]) << "pixels of owner " << other << "'s colour";
            }
        }
    }
}

TEST_F(LayoutShots, BattleBarLeavesTheFieldFree) {
    // Over an empty scene the bar's layout may cover only a small plate.
    const auto empty = shoot(960, "empty", [](eng::Scene&, float) {});
    const auto bar = shoot(960, "battle-bar-alone",
                           [](eng::Scene& s, float vw) { addLayout(s, kLayoutBattleBar, vw); });
    // Of the 960 x 540 = 518400 pixels, fewer than 25920 may change.
    EXPECT_GT(uncovered(bar, empty), 0.95);
}

} // namespace
