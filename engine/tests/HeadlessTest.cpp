#include "EngineTest.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace eng;

namespace {

// A screen with a counter label and a button (tag 5) that counts taps.
class CounterLayer : public Layer {
public:
    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        label_ = AtlasLabel::create("0", "digits.png", 4, 6, '0');
        addChild(label_, 1, 9);
        auto button = Button::create("quad.png");
        button->setScale(20);
        button->setPosition(300, 200);
        button->addTouchEventListener([this](Ref*, TouchEventType t) {
            if (t == TouchEventType::Ended) {
                // Shows the count as text, so that the dump can be searched for it.
                label_->setString(std::to_string(++taps_));
            }
        });
        addChild(button, 2, 5);
        // Exists only to be refused: "tap #6" must report no visible node although the tag is
        // there.
        auto hidden = Node::create();
        hidden->setVisible(false);
        hidden->setTag(6);
        addChild(hidden);
        return true;
    }
    int taps_ = 0;

private:
    RefPtr<AtlasLabel> label_;
};

class CounterApp : public Application {
public:
    bool launch() override {
        auto scene = Scene::create();
        scene->addChild(eng::create<CounterLayer>());
        Director::instance().runWithScene(scene);
        return true;
    }
    // Pauses the Director, so a wait between background and foreground adds no frames to the game.
    void enterBackground() override { Director::instance().stopAnimation(); }
    void enterForeground() override { Director::instance().startAnimation(); }
};

std::string writeScript(const std::string& name, const std::string& text) {
    auto path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << text;
    return path;
}

} // namespace

using Headless = EngineTest;

TEST_F(Headless, ScriptDrivesTapsKeysAndDumpsTheScene) {
    CounterApp app;
    ASSERT_TRUE(app.launch());
    HeadlessDriver drv(&app);
    const auto dir = std::filesystem::temp_directory_path();
    const std::string dump = (dir / "eng-headless-dump.json").string();
    const std::string shot = (dir / "eng-headless-shot.png").string();
    const std::string script =
        writeScript("eng-headless.txt", "# two taps on the button, one beside it\n"
                                        "wait 0.5\n"
                                        "tap #5\n"
                                        "tap 300 200\n"
                                        "  tap 10 10  \n"
                                        "drag 100 100 300 200 310 210\n"
                                        "background\nwait 1\nforeground\nkey back\n"
                                        "dump " +
                                            dump + "\nshot " + shot + "\n");
    EXPECT_EQ(drv.runScript(script), 0);
    const auto* layer =
        static_cast<CounterLayer*>(Director::instance().getRunningScene()->getChildren()[0].get());
    EXPECT_EQ(layer->taps_, 2); // the drag started outside the button: no tap
    std::ifstream in(dump);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string json = read.str();
    EXPECT_NE(json.find("\"type\": \"CounterLayer\""), std::string::npos);
    EXPECT_NE(json.find("\"text\": \"2\""), std::string::npos);
    EXPECT_NE(json.find("\"image\": \"quad.png\""), std::string::npos);
    EXPECT_NE(json.find("\"x\": 300.0"), std::string::npos);
    EXPECT_TRUE(std::filesystem::file_size(shot) > 0);
    // Half a second of frames, a second in the background that did not count, and the drag.
    EXPECT_GE(Director::instance().getTotalFrames(), 30u);
    std::filesystem::remove(dump);
    std::filesystem::remove(shot);
    std::filesystem::remove(script);
}

TEST_F(Headless, BadLinesAndMissingTagsStopTheScriptWithALine) {
    CounterApp app;
    ASSERT_TRUE(app.launch());
    HeadlessDriver drv(&app);
    struct Case {
        const char* line;
        const char* message;
    };
    for (const Case& c :
         {Case{"jump 1 2", "unknown command \"jump\""},
          Case{"tap 1", "bad \"tap\" line, expected: tap X Y or tap #TAG"},
          Case{"wait soon", "bad \"wait\" line, expected: wait SECONDS or wait http SECONDS"},
          // Decimal numbers only, the same with every standard library.
          Case{"wait +1", "bad \"wait\" line"}, Case{"wait 0x10", "bad \"wait\" line"},
          Case{"wait 1e400", "bad \"wait\" line"}, Case{"wait inf", "bad \"wait\" line"},
          Case{"tap 1,5 2", "bad \"tap\" line"}, Case{"drag 1 2 3", "bad \"drag\" line"},
          Case{"move 1", "bad \"move\" line, expected: move X Y"},
          Case{"focus now", "bad \"focus\" line, expected: focus"},
          Case{"tap #6", "no visible node with tag 6"},
          Case{"key home", "bad \"key\" line, expected: key back"}}) {
        logLines.clear();
        const std::string script =
            writeScript("eng-bad.txt", std::string("wait 0.1\n") + c.line + "\n");
        EXPECT_EQ(drv.runScript(script), 1) << c.line;
        ASSERT_EQ(logLines.size(), 1u) << c.line;
        EXPECT_EQ(logLines[0].rfind("script " + script + ":2: " + c.message, 0), 0u) << logLines[0];
        std::filesystem::remove(script);
    }
}

// The browser page runs a script a few frames per animation frame: the same frames, in the
// same order with the taps, as a run in one go, and a bad line stops it with the same line.
TEST_F(Headless, AScriptRunInPiecesStepsTheSameFrames) {
    CounterApp app;
    ASSERT_TRUE(app.launch());
    HeadlessDriver drv(&app);
    const std::string script =
        writeScript("eng-pieces.txt", "wait 0.5\ntap #5\nwait 0.25\ntap #5\nwait 0.1\njump\n");
    const auto* layer =
        static_cast<CounterLayer*>(Director::instance().getRunningScene()->getChildren()[0].get());
    ASSERT_TRUE(drv.loadScript(script));
    const auto start = Director::instance().getTotalFrames();
    std::vector<std::pair<unsigned long long, int>> seen; // frames stepped, taps so far
    HeadlessDriver::ScriptState state = HeadlessDriver::ScriptState::Running;
    while (state == HeadlessDriver::ScriptState::Running && seen.size() < 100) {
        state = drv.runScriptFrames(8);
        seen.emplace_back(Director::instance().getTotalFrames() - start, layer->taps_);
    }
    EXPECT_EQ(state, HeadlessDriver::ScriptState::Failed);
    // 30 frames, a tap, 15 frames, a tap, 6 frames: pieces of at most 8 frames each.
    const std::vector<std::pair<unsigned long long, int>> expected = {
        {8, 0}, {16, 0}, {24, 0}, {32, 1}, {40, 1}, {48, 2}, {51, 2}};
    EXPECT_EQ(seen, expected);
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back(), "script " + script + ":6: unknown command \"jump\"");
    std::filesystem::remove(script);
}

// A script's line may be anything: a 20 MB word reaches the log cut short, its size told.
TEST_F(Headless, AHugeScriptLineIsLoggedCapped) {
    CounterApp app;
    ASSERT_TRUE(app.launch());
    HeadlessDriver drv(&app);
    std::string word;
    word.resize(20'000'000, 'x');
    const std::string script = writeScript("eng-huge.txt", "wait 0.1\n" + word + "\t\n");
    ASSERT_TRUE(drv.loadScript(script));
    EXPECT_EQ(drv.runScriptFrames(1000), HeadlessDriver::ScriptState::Failed);
    ASSERT_FALSE(logLines.empty());
    const std::string& line = logLines.back();
    EXPECT_LT(line.size(), 2 * kLoggedTextLimit) << line.substr(0, 200);
    EXPECT_EQ(line.rfind("script " + script + ":2: unknown command \"xxx", 0), 0u);
    EXPECT_NE(line.find("... (20000018 bytes)"), std::string::npos)
        << line.substr(line.size() - 80);
    std::filesystem::remove(script);
}

TEST_F(Headless, AdvanceCountsWholeFrames) {
    runLayer();
    const auto before = Director::instance().getTotalFrames();
    // 0.3 s is 18 frames at 60 a second, and the 0.001 s below rounds up to one more, 19 in all.
    driver.advance(0.3f);
    driver.advance(0.001f); // any positive time is at least a frame
    EXPECT_EQ(Director::instance().getTotalFrames() - before, 19u);
}

// docs/headless.md is written by hand beside the driver's command table: its table of script
// commands lists exactly the forms the driver reads, which are the ones --help prints.
TEST(HeadlessDocs, ListExactlyTheCommandsTheDriverReads) {
    std::set<std::string> read;
    std::istringstream help(HeadlessDriver::scriptHelp());
    for (std::string line; std::getline(help, line);) {
        line.erase(0, 2); // the indent
        for (std::size_t or_ = 0; (or_ = line.find(" or ")) != std::string::npos;) {
            read.insert(line.substr(0, or_));
            line.erase(0, or_ + 4);
        }
        read.insert(line);
    }
    std::ifstream docs(docsFolder() + "/headless.md");
    ASSERT_TRUE(docs);
    std::set<std::string> documented;
    bool inScript = false;
    for (std::string line; std::getline(docs, line);) {
        if (line.starts_with("## ")) {
            inScript = line == "## Script";
        } else if (inScript && line.starts_with("| `")) {
            documented.insert(line.substr(3, line.find('`', 3) - 3));
        }
    }
    EXPECT_EQ(documented, read);
}
