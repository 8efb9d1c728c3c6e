/*
 * Loads layouts, pictures and sprite sheets and checks both what is built from good input and what
 * is refused and logged for bad input. Layouts are examined by walking the widget tree by tag and
 * by tapping on it; pictures go through the texture cache, on the calling thread and on its loader
 * thread; sheets go through the sprite frame cache. The log lines gathered by the fixture tell one
 * failure from another, so a test clears them between cases or counts one exact line.
 */
#include "EngineTest.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <cstdint>

using namespace eng;

namespace {

// Looks for a part of a line, for messages whose full wording does not matter. It cannot show that
// a message came only once; tests that need this compare or count the lines themselves.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

} // namespace

using Loader = EngineTest;

TEST_F(Loader, LayoutBuildsTheWidgetTreeWithItsProperties) {
    RefPtr<Node> root = UILoader::load("layout.json");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    auto* backdrop = root->getChildByTag<ImageView>(10);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getContentSize(), Size(960, 540)); // the picture stretched to it
    EXPECT_EQ(backdrop->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* play = backdrop->getChildByTag<Button>(101);
    auto* off = backdrop->getChildByTag<Button>(102);
    auto* count = backdrop->getChildByTag<AtlasLabel>(103);
    auto* gone = backdrop->getChildByTag<ImageView>(106);
    ASSERT_TRUE(play && off && count && gone);
    // The content size stays that of the picture, and the scale is kept apart from it: 4 by 4 at
    // scale 10 covers 40 by 40.
    EXPECT_EQ(play->getContentSize(), Size(4, 4));
    EXPECT_EQ(play->getScaleX(), 10.0f);
    EXPECT_TRUE(play->isTouchEnabled());
    EXPECT_FALSE(off->isTouchEnabled());
    EXPECT_TRUE(off->isFlippedX());
    EXPECT_EQ(off->getOpacity(), 128);
    EXPECT_EQ(count->getString(), "42");
    EXPECT_EQ(count->getContentSize(), Size(8, 6));
    EXPECT_FALSE(count->isVisible());
    EXPECT_EQ(gone->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(gone->getRotation(), 30.0f);
    // z-order first, then file order.
    std::vector<int> order;
    // The child list itself is in drawing order, so reading the tags off it shows how the loader
    // placed the widgets.
    for (const auto& c : backdrop->getChildren()) {
        order.push_back(c->getTag());
    }
    EXPECT_EQ(order, (std::vector<int>{103, 106, 102, 101}));

    // The unknown type is skipped with its subtree, the missing picture named.
    EXPECT_EQ(backdrop->getChildByTag(104), nullptr);
    EXPECT_TRUE(anyLineHas(logLines, "layout layout.json: unknown widget type \"slider\" skipped"));
    EXPECT_TRUE(anyLineHas(logLines, "missing.png"));
}

TEST_F(Loader, LayoutTouchesReachButtonsAndTheBackdropSwallowsTheRest) {
    Layer& layer = runLayer();
    RefPtr<Node> root = UILoader::load("layout.json");
    ASSERT_TRUE(root);
    layer.addChild(root);
    int beneath = 0;
    auto under = Node::create();
    under->setContentSize({960, 540});
    // The negative z puts this node beneath the layout, so it is asked only about touches that the
    // layout lets through.
    layer.addChild(under, -1);
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch&, Event&) { return ++beneath, true; };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l,
                                                                                     under.get());
    int played = 0;
    Node* backdrop = root->getChildByTag(10);
    ASSERT_NE(backdrop, nullptr);
    auto* play = backdrop->getChildByTag<Button>(101);
    ASSERT_NE(play, nullptr);
    play->addTouchEventListener(
        [&](Ref*, TouchEventType t) { played += t == TouchEventType::Ended; });

    // Backdrop centre at (480, 270), so its children's origin is the screen's.
    driver.tap({100, 100});
    EXPECT_EQ(played, 1);
    driver.tap({700, 400});
    EXPECT_EQ(beneath, 0);
    // Hiding the backdrop lets the same tap through. This also shows that the listener beneath was
    // working, so the 0 before it was due to the backdrop.
    root->getChildByTag(10)->setVisible(false);
    driver.tap({700, 400});
    EXPECT_EQ(beneath, 1);
}

TEST_F(Loader, BrokenOrWrongFilesGiveOneLineAndNothing) {
    // An empty json stands for the file broken.json on disk; any other text is parsed directly
    // under the name x.json. The expected text is only the start of the line.
    struct Case {
        const char* what;
        std::string json;
        std::string expected;
    };
    // Stops right after the root key, so a case adds the root's value and one closing brace.
    const std::string header = R"({"format":"lumbrix-layout","version":1,"root":)";
    // Deep enough that code calling itself once for each level would be likely to run out of
    // stack. The arrays get past the parser and fail as a root that is no widget; the widgets fail
    // at the limit of 64, with one line and not one for each level.
    const int deep = 200000;
    std::string deepWidgets;
    for (int i = 0; i < deep; ++i) {
        deepWidgets += R"({"type":"node","children":[)";
    }
    deepWidgets += R"({"type":"node"})";
    for (int i = 0; i < deep; ++i) {
        deepWidgets += "]}";
    }
    const Case cases[] = {
        {"deep arrays", header + std::string(deep, '[') + std::string(deep, ']') + "}",
         "layout x.json: no root widget"},
        {"deep widgets", header + deepWidgets + "}",
         "layout x.json: widgets nested deeper than 64 levels"},
        {"truncated", "", "layout broken.json: JSON error at offset"},
        {"wrong format", R"({"format":"other","version":1,"root":{"type":"node"}})",
         "layout x.json: not a lumbrix-layout file of version 1"},
        {"no root", R"({"format":"lumbrix-layout","version":1})", "layout x.json: no root widget"},
        {"unknown root", R"({"format":"lumbrix-layout","version":1,"root":{"type":"dial"}})",
         "layout x.json: unknown widget type \"dial\" skipped"},
    };
    for (const Case& c : cases) {
        logLines.clear();
        RefPtr<Node> node = c.json.empty() ? UILoader::load("broken.json")
                                           : UILoader::loadFromString(c.json, "x.json");
        EXPECT_FALSE(node) << c.what;
        ASSERT_EQ(logLines.size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix; whatever follows, such as the offset of a JSON error, is left open.
        EXPECT_EQ(logLines[0].rfind(c.expected, 0), 0u) << logLines[0];
    }
    logLines.clear();
    EXPECT_FALSE(UILoader::load("nowhere.json"));
    EXPECT_EQ(logLines, (std::vector<std::string>{"layout nowhere.json: file not found"}));
}

// A picture that does not decode is tried once a run, however it is asked for (the loader
// thread ahead of a screen, then the screen itself, then again), and logged once; a file that
// changes meanwhile is tried again.
TEST_F(Loader, APictureThatFailsToDecodeIsTriedOnceUntilItChanges) {
    const std::string file = scratchFile("undecodable");
    std::filesystem::copy_file(engineTestData() + "/quad.png", file,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(file, 60); // the signature and a cut header
    const std::string line = "cannot decode image " + file;
    const struct {
        const char* what;
        bool async; // the loader thread asks, not the caller
    } asks[] = {{"the loader ahead of a screen", true},
                {"a screen", false},
                {"another screen", false},
                {"the loader again", true}};
    // Nothing waits between the asks, so the calling thread may ask while the loader still has the
    // same file in hand. Either may be the one that fails first; there must be one line in both
    // cases.
    for (const auto& ask : asks) {
        if (ask.async) {
            TextureCache::instance().addImageAsync(file, nullptr);
        } else {
            EXPECT_FALSE(TextureCache::instance().addImage(file)) << ask.what;
        }
    }
    // The count is final only once the loader thread has finished its queue.
    TextureCache::instance().waitForAsyncLoads();
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), line), 1);

    // Puts the whole picture back under the same path, so only a change in the file can tell the
    // cache to forget the failure.
    std::filesystem::copy_file(engineTestData() + "/quad.png", file,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(TextureCache::instance().addImage(file));
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), line), 1);
    std::filesystem::remove(file);
}

// A host stops the engine (the loader's queue dropped) and starts it again: the pictures the
// loader had not done yet are loaded afresh, nothing waits for the dropped jobs, and a
// picture that failed is tried again in the new run.
TEST_F(Loader, AfterAShutdownThePicturesQueuedBeforeLoadAgain) {
    // A picture that takes the loader a while: it is still at the first of the jobs when
    // the shutdown comes.
    const std::string large = scratchFile("large.png");
    {
        // Random bytes hardly compress, so these 2048 by 2048 pixels of 4 bytes, 16 MiB in all,
        // make a large PNG that is slow to decode.
        SDL_Surface* noise =
            SDL_CreateRGBSurfaceWithFormat(0, 2048, 2048, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(noise, nullptr);
        auto* bytes = static_cast<std::uint8_t*>(noise->pixels);
        std::uint32_t seed = 12345;
        for (int i = 0; i < noise->pitch * noise->h; ++i) {
            // The unsigned product wraps round at 32 bits, as the generator needs. The top byte is
            // taken because the low bits of such a sequence repeat after a few steps. The fixed
            // seed gives the same picture each time.
            seed = seed * 1664525u + 1013904223u;
            bytes[i] = static_cast<std::uint8_t>(seed >> 24);
        }
        ASSERT_EQ(IMG_SavePNG(noise, large.c_str()), 0);
        SDL_FreeSurface(noise);
    }
    const std::string broken = scratchFile("undecodable-again");
    std::filesystem::copy_file(engineTestData() + "/quad.png", broken,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(broken, 60);
    TextureCache& cache = TextureCache::instance();
    // Fails and is logged in the first run, so the same request after the shutdown must bring the
    // second of the two lines counted below.
    EXPECT_FALSE(cache.addImage(broken));
    for (int i = 0; i < 20; ++i) {
        cache.addImageAsync(large, nullptr);
    }
    cache.shutdown();
    EXPECT_FALSE(cache.hasPendingAsyncLoads());
    EXPECT_TRUE(cache.addImage(large)); // returns: nothing waits for the dropped jobs
    EXPECT_FALSE(cache.addImage(broken));
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "cannot decode image " + broken), 2);
    std::filesystem::remove(broken);
    std::filesystem::remove(large);
}

TEST_F(Loader, SpriteSheetFramesCarryRectsRotationAndSizes) {
    auto& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist")); // picture from the metadata
    SpriteFrame* red = cache.getSpriteFrameByName("red.png");
    SpriteFrame* tall = cache.getSpriteFrameByName("tall.png");
    ASSERT_TRUE(red && tall);
    EXPECT_EQ(red->getRect(), Rect(0, 0, 8, 8));
    EXPECT_FALSE(red->isRotated());
    EXPECT_TRUE(tall->isRotated());
    EXPECT_EQ(tall->getRect(), Rect(8, 0, 4, 8));
    EXPECT_EQ(tall->getOffset(), Vec2(1, -1));
    EXPECT_EQ(tall->getOriginalSize(), Size(4, 10));

    auto sprite = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_TRUE(sprite);
    sprite->setSpriteFrame("tall.png");
    // The frame was trimmed: the sprite takes the original height of 10 as its size, while the
    // texture rectangle keeps the 8 rows that are in the sheet.
    EXPECT_EQ(sprite->getContentSize(), Size(4, 10));
    EXPECT_EQ(sprite->getTextureRect().size.height, 8.0f);
    EXPECT_EQ(sprite->getSpriteFrameName(), "tall.png");
    sprite->setSpriteFrame("nope.png"); // logged, picture kept
    EXPECT_EQ(sprite->getSpriteFrameName(), "tall.png");
    // Compares the whole log, so loading the sheet and changing to a known frame must have logged
    // nothing. It stands before the last call, whose own logging is not checked.
    EXPECT_EQ(logLines, (std::vector<std::string>{"sprite frame not found: nope.png"}));
    EXPECT_FALSE(Sprite::createWithSpriteFrameName("nope.png"));
}

TEST_F(Loader, BrokenSpriteSheetsFailWithALine) {
    auto& cache = SpriteFrameCache::instance();
    EXPECT_FALSE(cache.addSpriteFramesWithFile("layout.json"));
    EXPECT_TRUE(anyLineHas(logLines, "sprite sheet layout.json: not a property list"));
    logLines.clear();
    // The sheet itself is good; the second argument replaces the picture named in its metadata
    // with one that does not exist.
    EXPECT_FALSE(cache.addSpriteFramesWithFile("sheet.plist", "missing.png"));
    EXPECT_EQ(logLines.size(), 1u);
    // A sheet without its picture must leave no frames behind. The cache is shared by all tests,
    // so this also needs the red.png added by the test above to be gone.
    EXPECT_EQ(cache.getSpriteFrameByName("red.png"), nullptr);
}
