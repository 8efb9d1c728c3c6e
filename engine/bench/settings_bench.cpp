// A flush of the game's state writes nine keys at once; it must take well under one frame
// (16.7 ms), each write durable on return. The game flushes them in one commit; nine separate
// commits are the comparison. Opening runs the whole integrity check once a launch.
#include "eng/platform/Settings.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The store opened on a fresh file in its own temporary folder for one benchmark, which is
// skipped when there is no such folder.
class BenchStore {
public:
    explicit BenchStore(benchmark::State& state) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumbrix-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            state.SkipWithError("no temp dir");
            return;
        }
        dir_ = pattern;
        eng::Settings::instance().openFile(file());
    }
    ~BenchStore() {
        eng::Settings::instance().close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;
    [[nodiscard]] bool ok() const { return !dir_.empty(); }
    [[nodiscard]] std::string file() const { return dir_ + "/settings.sqlite"; }

private:
    std::string dir_;
};

void NineSettingsWrites(benchmark::State& state) {
    const BenchStore store(state);
    if (!store.ok()) {
        return;
    }
    eng::Settings& s = eng::Settings::instance();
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
}
BENCHMARK(NineSettingsWrites)->Unit(benchmark::kMicrosecond);

void FlushOfNineInOneCommit(benchmark::State& state) {
    const BenchStore store(state);
    if (!store.ok()) {
        return;
    }
    eng::Settings& s = eng::Settings::instance();
    int level = 0;
    for (auto _ : state) {
        ++level;
        s.setValues({{"isFirstTime", false},
                     {"taskFinished", 1},
                     {"highScore", 0},
                     {"lastLoadDate", std::string()},
                     {"continueLoginDay", 0},
                     {"backGroundMusic", (level & 1) != 0},
                     {"sound", true},
                     {"data_lvl", level % 61},
                     {"data_curr_lvl", 0}});
    }
}
BENCHMARK(FlushOfNineInOneCommit)->Unit(benchmark::kMicrosecond);

// A launch's open of a store holding the game's keys, with its integrity check.
void OpenTheStore(benchmark::State& state) {
    const BenchStore store(state);
    if (!store.ok()) {
        return;
    }
    eng::Settings& s = eng::Settings::instance();
    for (const char* key :
         {"isFirstTime", "taskFinished", "highScore", "lastLoadDate", "continueLoginDay",
          "backGroundMusic", "sound", "data_lvl", "data_curr_lvl"}) {
        s.setInt(key, 1);
    }
    s.close();
    for (auto _ : state) {
        s.openFile(store.file());
        benchmark::DoNotOptimize(s.getInt("data_lvl"));
        s.close();
    }
}
BENCHMARK(OpenTheStore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
