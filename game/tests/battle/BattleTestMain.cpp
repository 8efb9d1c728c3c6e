// The battle tests share one headless platform: the real assets, a settings store in a
// temporary directory, silent audio that still writes its trace, and a fixed clock.
#include "BattleFixture.hpp"
#include "state/GameData.hpp"

#include <cstdlib>
#include <eng/base/Log.hpp>
#include <eng/base/RunOptions.hpp>
#include <eng/core/GLView.hpp>
#include <eng/platform/Platform.hpp>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string dir = (std::filesystem::temp_directory_path() / "lumbrix-battle-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    eng::RunOptions options;
    options.headless = true;
    options.assetsDir = LUMBRIX_TEST_ASSETS;
    options.dataDir = dir;
    options.epoch = battletest::kEpoch;
    if (!eng::initPlatform(options)) {
        return 1;
    }
    eng::setLogToStderr(false);
    eng::GLView::setDefaultMode(true, 960, 540);
    // The store's first launch happens here, not inside the first test that plays.
    GameData::sharedGameData();
    const int result = RUN_ALL_TESTS();
    eng::shutdownPlatform();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}
