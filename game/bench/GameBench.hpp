#pragma once

// The start and end every game benchmark shares: the platform headless on the repository's
// assets and a data folder of the benchmark's own, the game's state, then the benchmarks.
#include "state/GameData.hpp"

#include <benchmark/benchmark.h>
#include <eng/base/Log.hpp>
#include <eng/base/RunOptions.hpp>
#include <eng/core/GLView.hpp>
#include <eng/platform/Platform.hpp>
#include <filesystem>
#include <string>

namespace gamebench {

// `prepare` runs once the platform is up, before the benchmarks.
template <class Prepare = void (*)()>
int run(
    int argc, char** argv, const std::string& dataFolder, Prepare prepare = [] {}) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / dataFolder;
    eng::RunOptions options;
    options.headless = true;
    options.assetsDir = LUMBRIX_BENCH_ASSETS;
    options.dataDir = dir.string();
    options.epoch = 1700000000;
    if (!eng::initPlatform(options)) {
        return 1;
    }
    eng::setLogToStderr(false);
    eng::GLView::setDefaultMode(true, 960, 540);
    GameData::sharedGameData();
    prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    eng::shutdownPlatform();
    return 0;
}

} // namespace gamebench
