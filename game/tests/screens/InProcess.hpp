#pragma once

// Screens built in-process on an offscreen view, driven through the engine's headless
// driver and touch dispatch, with the log and the trace captured.

#include "app/AppDelegate.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/RunOptions.hpp"
#include "eng/base/Trace.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/core/Scene.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Platform.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace screens_test {

// The game's assets in the source tree (TestPaths.cpp).
[[nodiscard]] const char* screensTestAssets();

class InProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumbrix-screens-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        eng::RunOptions options;
        options.headless = true;
        options.dataDir = dir_.string();
        options.assetsDir = screensTestAssets();
        eng::setLogToStderr(false);
        ASSERT_TRUE(eng::initPlatform(options));
    }
    static void TearDownTestSuite() {
        eng::Director::instance().reset();
        eng::shutdownPlatform();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void SetUp() override {
        current_ = this;
        eng::setLogSink([](const std::string& l, void*) { current_->log_.push_back(l); }, nullptr);
        eng::setTraceSink([](const std::string& l, void*) { current_->trace_.push_back(l); },
                          nullptr);
        eng::FileUtils::instance().setSearchPaths({screensTestAssets()});
        useWidth(960);
    }
    void TearDown() override {
        eng::Director::instance().reset();
        eng::setLogSink(nullptr, nullptr);
        eng::setTraceSink(nullptr, nullptr);
        current_ = nullptr;
    }

    // A fresh offscreen view `width` pixels wide and 540 high: the visible area is as wide
    // in design units.
    static void useWidth(int width) { useSize(width, 540); }
    // A fresh offscreen view of that many pixels, set up as the game sets up its view.
    static void useSize(int width, int height) {
        eng::Director::instance().reset();
        auto view = eng::GLView::createOffscreen("screens", width, height);
        ASSERT_NE(view, nullptr);
        AppDelegate::setUpView(*view);
        eng::Director::instance().setOpenGLView(view);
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
    // Puts a layout file of that name in front of the game's own.
    void writeLayout(const std::string& name, const std::string& json) {
        const std::filesystem::path overrides = dir_ / "overrides";
        std::filesystem::create_directories(overrides);
        std::ofstream(overrides / name) << json;
        eng::FileUtils::instance().setSearchPaths({overrides.string(), screensTestAssets()});
    }

    inline static std::filesystem::path dir_;
    inline static InProcess* current_ = nullptr;
    eng::HeadlessDriver driver_;
    std::vector<std::string> log_;
    std::vector<std::string> trace_;
};

} // namespace screens_test
