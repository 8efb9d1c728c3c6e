#pragma once

#include "eng/Engine.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// The folder of the engine tests' data (TestPaths.cpp).
[[nodiscard]] std::string engineTestData();
// The checkout's docs/ folder.
[[nodiscard]] std::string docsFolder();

// An offscreen 960x540 view, the test data on the search path, and the log and trace lines
// of the test collected.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::instance().reset();
        eng::FileUtils::instance().setSearchPaths({engineTestData() + "/"});
        useView(960, 540);
        eng::setLogToStderr(false);
        eng::setLogSink(
            [](const std::string& line, void* self) {
                static_cast<EngineTest*>(self)->logLines.push_back(line);
            },
            this);
        eng::setTraceSink(
            [](const std::string& line, void* self) {
                static_cast<EngineTest*>(self)->traceLines.push_back(line);
            },
            this);
    }
    void TearDown() override {
        eng::Director::instance().reset();
        eng::setLogSink(nullptr, nullptr);
        eng::setTraceSink(nullptr, nullptr);
        eng::setLogToStderr(true);
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAllTextures();
    }

    // A scratch file of this test and process: ctest runs the cases side by side, and other
    // checkouts may run the same tests at the same time.
    static std::string scratchFile(const std::string& stem) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return (std::filesystem::temp_directory_path() /
                ("eng-" + stem + "-" + test + "-" + std::to_string(getpid()) + ".png"))
            .string();
    }

    static void useView(int w, int h) {
        auto view = eng::GLView::createOffscreen("test", w, h);
        // A failed ASSERT leaves only this function; the caller carries on.
        ASSERT_TRUE(view);
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        eng::Director::instance().setOpenGLView(view);
    }

    // A running scene with one full-screen layer to put things on.
    eng::Layer& runLayer() {
        auto scene = eng::Scene::create();
        auto layer = eng::Layer::create();
        scene->addChild(layer);
        eng::Director::instance().runWithScene(scene);
        // The scene keeps the layer alive once the local pointers are gone, so the reference lasts
        // as long as that scene.
        return *layer;
    }

    eng::HeadlessDriver driver;
    std::vector<std::string> logLines;
    std::vector<std::string> traceLines;
};
