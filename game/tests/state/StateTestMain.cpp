// Every test of this program shares one GameData singleton, whose settings store lives in a
// temporary writable directory instead of the user's.
#include "TestSupport.hpp"
#include "eng/platform/Platform.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

class StateEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<statetest::TempDir>();
        eng::RunOptions options;
        options.headless = true;
        options.dataDir = dir_->path();
        ASSERT_TRUE(eng::initPlatform(options));
        eng::setLogToStderr(false);
    }
    void TearDown() override {
        eng::shutdownPlatform();
        dir_.reset();
    }

private:
    std::unique_ptr<statetest::TempDir> dir_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new StateEnvironment);

} // namespace
