// A flush of the game's state writes nine keys at once; it must take well under one frame
// (16.7 ms), each write durable on return.
#include "eng/Settings.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void NineSettingsWrites(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "lumbrix-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temp dir");
        return;
    }
    eng::Settings& s = eng::Settings::instance();
    s.openFile(dir + "/settings.sqlite");
    int level = 0;
    for (auto _ : state) {
        ++level;
        s.setBool("isFirstTime", false);
        s.setInt("taskFinished", 1);
        s.setInt("highScore", 0);
        s.setString("lastLoadDate", "");
        s.setInt("continueLoginDay", 0);
        s.setBool("backGroundMusic", (level & 1) != 0);
        s.setBool("sound", true);
        s.setInt("data_lvl", level % 61);
        s.setInt("data_curr_lvl", 0);
    }
    s.close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(NineSettingsWrites)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
