// What the game binary cannot show from outside: a victory that must not flush, a layout
// that lacks widgets, and the touch phases that must not act. Built in-process and driven
// through the engine's headless driver and touch dispatch.

#include "eng/Director.hpp"
#include "eng/FileUtils.hpp"
#include "eng/GLView.hpp"
#include "eng/HeadlessDriver.hpp"
#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/RunOptions.hpp"
#include "eng/Settings.hpp"
#include "eng/Trace.hpp"
#include "screens/LoseLayer.hpp"
#include "screens/WinLayer.hpp"
#include "state/GameData.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string>* g_log = nullptr;
std::vector<std::string>* g_trace = nullptr;

class ResultScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "lumbrix-results-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        eng::RunOptions options;
        options.headless = true;
        options.dataDir = dir_.string();
        options.assetsDir = LUMBRIX_ASSETS;
        eng::setLogToStderr(false);
        ASSERT_TRUE(eng::initPlatform(options));
    }
    static void TearDownTestSuite() {
        eng::Director::instance().reset();
        eng::shutdownPlatform();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void SetUp() override {
        g_log = &log_;
        g_trace = &trace_;
        eng::setLogSink([](const std::string& l, void*) { g_log->push_back(l); }, nullptr);
        eng::setTraceSink([](const std::string& l, void*) { g_trace->push_back(l); }, nullptr);
        eng::FileUtils::instance().setSearchPaths({LUMBRIX_ASSETS});
        auto view = eng::GLView::createOffscreen("results", 960, 540);
        ASSERT_NE(view, nullptr);
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        eng::Director::instance().setOpenGLView(view);
    }
    void TearDown() override {
        eng::Director::instance().reset();
        eng::setLogSink(nullptr, nullptr);
        eng::setTraceSink(nullptr, nullptr);
    }

    void show(const eng::RefPtr<eng::Scene>& scene) {
        ASSERT_NE(scene, nullptr);
        eng::Director::instance().runWithScene(scene);
        driver_.advance(0.1f);
    }
    // The screen layer on top of the running scene, by its type name.
    [[nodiscard]] static std::string running() {
        eng::Scene* scene = eng::Director::instance().getRunningScene();
        if (scene == nullptr || scene->getChildren().empty()) {
            return "nothing";
        }
        return scene->getChildren().front()->getTypeName();
    }
    [[nodiscard]] eng::Vec2 centreOf(int tag) const {
        eng::Node* node = driver_.findVisibleByTag(tag);
        return node != nullptr ? node->convertToWorldSpace(node->getAnchorPointInPoints())
                               : eng::Vec2{-100, -100};
    }
    [[nodiscard]] long logged(const std::string& line) const {
        return std::count(log_.begin(), log_.end(), line);
    }
    [[nodiscard]] bool traced(const std::string& line) const {
        return std::find(trace_.begin(), trace_.end(), line) != trace_.end();
    }
    void writeLayout(const std::string& name, const std::string& json) {
        const fs::path overrides = dir_ / "overrides";
        fs::create_directories(overrides);
        std::ofstream(overrides / name) << json;
        eng::FileUtils::instance().setSearchPaths({overrides.string(), LUMBRIX_ASSETS});
    }

    static fs::path dir_;
    eng::HeadlessDriver driver_;
    std::vector<std::string> log_;
    std::vector<std::string> trace_;
};

fs::path ResultScreen::dir_;

TEST_F(ResultScreen, VictoryBelowTheProgressWritesNothing) {
    GameData* data = GameData::sharedGameData();
    data->data_lvl = 60;
    data->Doflush();
    data->data_lvl = 7;
    show(WinLayer::createScene(0));
    EXPECT_EQ(data->data_lvl, 7);
    EXPECT_EQ(eng::Settings::instance().getInt("data_lvl"), 60) << "flushed without a change";
}

// Only a touch that ends on the button acts: pressing, moving and sliding off do nothing and
// log nothing.
TEST_F(ResultScreen, OnlyAFinishedTouchActs) {
    show(LoseLayer::createScene(12));
    const eng::Vec2 retry = centreOf(45);
    driver_.touchDown(retry);
    driver_.touchMove(retry + eng::Vec2{2, 2});
    driver_.advance(0.2f);
    driver_.touchUp({5, 5}); // released outside: cancelled
    driver_.advance(1.0f);
    EXPECT_EQ(running(), "LoseLayer");
    EXPECT_EQ(logged("LoseLayer>>>>>>>>>>>>>>>>>> click"), 0);

    driver_.touchDown(retry);
    driver_.touchUp(retry);
    driver_.advance(1.0f);
    EXPECT_EQ(logged("LoseLayer>>>>>>>>>>>>>>>>>> click"), 1);
    EXPECT_EQ(running(), "Lumbrix");
    EXPECT_TRUE(traced("scene replaced transition=pageturn duration=0.80 backward=0"));
}

// A layout without the next button and the level label: both are named in the log, and the
// screen works with what it has.
TEST_F(ResultScreen, AMissingWidgetIsLoggedAndTheScreenGoesOn) {
    writeLayout("dy_chenggong.json", R"({"format": "lumbrix-layout", "version": 1,
        "design": [960, 540], "root": {"type": "node", "children": [
          {"type": "node", "tag": 41, "children": [
            {"type": "button", "tag": 200, "x": 300, "y": 200, "normal": "ui/btn_menu.png"},
            {"type": "button", "tag": 201, "x": 500, "y": 200, "normal": "ui/btn_close.png"},
            {"type": "button", "tag": 202, "x": 700, "y": 200, "normal": "ui/btn_replay.png"}
          ]}]}})");
    show(WinLayer::createScene(3));
    EXPECT_EQ(logged("WinLayer: dy_chenggong.json has no button with tag 203 under 41; going "
                     "on without it"),
              1);
    EXPECT_EQ(logged("WinLayer: dy_chenggong.json has no atlas label with tag 91 under 41; "
                     "going on without it"),
              1);
    ASSERT_TRUE(driver_.tapTag(201));
    driver_.advance(1.0f);
    EXPECT_EQ(running(), "LevelSubLayer");
}

TEST_F(ResultScreen, AMissingLayoutLeavesAnEmptyScreenThatStillRuns) {
    writeLayout("dy_shibai.json", "{ not json");
    show(LoseLayer::createScene(3));
    EXPECT_EQ(running(), "LoseLayer");
    EXPECT_EQ(logged("LoseLayer: layout dy_shibai.json missing; the screen goes on without it"), 1);
    EXPECT_EQ(logged("LoseLayer: dy_shibai.json has no widget with tag 41 under the root; going "
                     "on without it"),
              1);
}

} // namespace
