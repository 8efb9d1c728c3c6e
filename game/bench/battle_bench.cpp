// Steady play of a battle: after a warm-up, a frame should cost little and allocate nothing
// in the battle's own code (timers, touches, flocks, drawing).
#include "GameBench.hpp"
#include "HeapCounter.hpp"
#include "battle/BattleRecorder.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "battle/Replay.hpp"
#include "battle/ReplayFolder.hpp"
#include "state/GameData.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <eng/core/Director.hpp>
#include <eng/core/GLView.hpp>
#include <eng/core/HeadlessDriver.hpp>
#include <eng/core/Scene.hpp>
#include <eng/platform/FileUtils.hpp>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

namespace {

// A battle of the given level with the bot playing, warmed up for `warmUp` seconds.
class RunningBattle {
public:
    RunningBattle(int level, float warmUp, bool bot = true) {
        auto view = eng::GLView::create("battle bench");
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        eng::Director::instance().setOpenGLView(view);
        auto scene = Lumbrix::createScene(level);
        for (const auto& child : scene->getChildren()) {
            if (auto layer = eng::refCast<Lumbrix>(child)) {
                battle = layer;
            }
        }
        eng::Director::instance().runWithScene(scene);
        if (bot) {
            PlayerBot::attach(*scene);
        }
        driver.advance(warmUp);
    }
    ~RunningBattle() {
        battle = nullptr;
        eng::Director::instance().reset();
    }
    RunningBattle(const RunningBattle&) = delete;
    RunningBattle& operator=(const RunningBattle&) = delete;

    eng::HeadlessDriver driver;
    eng::RefPtr<Lumbrix> battle;
};

void reportAllocations(benchmark::State& state, long before) {
    const long made = eng::bench::heapAllocations.load() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    if (made != 0) {
        state.SkipWithError(
            ("steady frames made " + std::to_string(made) + " heap allocations").c_str());
    }
}

// One frame of the benchmark's level per iteration, with what the frames allocated and the
// flocks still walking at the end.
void stepBattle(benchmark::State& state) {
    RunningBattle run(static_cast<int>(state.range(0)), 10.0f);
    const long before = eng::bench::heapAllocations.load();
    for (auto _ : state) {
        run.driver.step();
    }
    reportAllocations(state, before);
    state.counters["flocks"] = static_cast<double>(run.battle->getWalkingFlocks().size());
}

void BM_BattleFrame(benchmark::State& state) {
    stepBattle(state);
}
// Ten seconds of play, within the battle (the bot needs longer than that to win).
BENCHMARK(BM_BattleFrame)->Arg(5)->Arg(19)->Arg(45)->Iterations(600);

// The same with music and sound switched off: what the battle's own code allocates, without
// the audio engine's effect path.
void BM_BattleFrameSilent(benchmark::State& state) {
    GameData* data = GameData::sharedGameData();
    const bool music = data->getBackGroundMusic();
    const bool sound = data->getSound();
    data->setBackGroundMusic(false);
    data->setSound(false);
    stepBattle(state);
    data->setBackGroundMusic(music);
    data->setSound(sound);
}
BENCHMARK(BM_BattleFrameSilent)->Arg(5)->Arg(19)->Arg(45)->Iterations(600);

// The same with the battle recorded, as the player's are: every touch of the bot goes into the
// recorder's buffer, made before the battle starts.
void BM_BattleFrameRecorded(benchmark::State& state) {
    BattleRecorder::instance().enable(eng::FileUtils::instance().writablePath());
    stepBattle(state);
    BattleRecorder::instance().disable();
}
BENCHMARK(BM_BattleFrameRecorded)->Arg(5)->Arg(45)->Iterations(600);

// Keeping a recording at the battle's end: its text, the file and the folder's upkeep, for a
// battle of `range(0)` touches (a minute's play has a few thousand; a recording keeps at most
// a hundred thousand).
void BM_RecordingKept(benchmark::State& state) {
    Replay replay;
    replay.header = {replayGameVersion(), 5, 1700000000, 1920, 1080, 960.0f, 540.0f, true, true};
    for (int i = 0; i < state.range(0); ++i) {
        replay.events.push_back({i / 4, ReplayEvent::Kind::Move, 0,
                                 100.0f + static_cast<float>(i % 700) / 3.0f,
                                 200.0f + static_cast<float>(i % 300) / 7.0f});
    }
    replay.endFrame = replay.events.back().frame;
    const ReplayFolder folder(eng::FileUtils::instance().writablePath());
    for (auto _ : state) {
        (void)folder.keep("battle-00000001.txt", formatReplay(replay));
    }
}
BENCHMARK(BM_RecordingKept)
    ->Arg(3000)
    ->Arg(static_cast<long>(kReplayMaxEvents))
    ->Unit(benchmark::kMillisecond);

// The same frame of an empty scene: what the engine itself costs and allocates.
void BM_EmptyFrame(benchmark::State& state) {
    auto view = eng::GLView::create("battle bench");
    view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    eng::Director::instance().setOpenGLView(view);
    eng::Director::instance().runWithScene(eng::Scene::create());
    eng::HeadlessDriver driver;
    driver.advance(1.0f);
    const long before = eng::bench::heapAllocations.load();
    for (auto _ : state) {
        driver.step();
    }
    reportAllocations(state, before);
    eng::Director::instance().reset();
}
BENCHMARK(BM_EmptyFrame)->Iterations(600);

void BM_BattleDrawnFrame(benchmark::State& state) {
    RunningBattle run(static_cast<int>(state.range(0)), 10.0f);
    auto& director = eng::Director::instance();
    const long before = eng::bench::heapAllocations.load();
    for (auto _ : state) {
        run.driver.step();
        director.drawFrame();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_BattleDrawnFrame)->Arg(19)->Iterations(120);

// The same drawn as a window draws: only what changed since the frame before. Besides the
// mean: the pixels drawn again, the 99th percentile frame, and each frame's time against the flocks
// walking in it (the least-squares line: a frame without flocks, each flock).
void BM_BattleChangedFrame(benchmark::State& state) {
    RunningBattle run(static_cast<int>(state.range(0)), 10.0f);
    auto& director = eng::Director::instance();
    director.setDrawOnlyChanges(true);
    director.drawFrame();
    std::vector<std::pair<double, double>> frames; // flocks, microseconds
    frames.reserve(static_cast<std::size_t>(state.max_iterations));
    const long before = eng::bench::heapAllocations.load();
    long long redrawn = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run.driver.step();
        director.drawFrame();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        redrawn += director.getRedrawnPixels();
        frames.emplace_back(static_cast<double>(run.battle->getWalkingFlocks().size()),
                            took.count());
    }
    reportAllocations(state, before);
    director.setDrawOnlyChanges(false);
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(redrawn), benchmark::Counter::kAvgIterations);
    double mx = 0;
    double my = 0;
    for (const auto& [x, y] : frames) {
        mx += x / static_cast<double>(frames.size());
        my += y / static_cast<double>(frames.size());
    }
    double sxx = 0;
    double sxy = 0;
    for (const auto& [x, y] : frames) {
        sxx += (x - mx) * (x - mx);
        sxy += (x - mx) * (y - my);
    }
    const double slope = sxx > 0 ? sxy / sxx : 0;
    std::vector<double> times;
    times.reserve(frames.size());
    for (const auto& f : frames) {
        times.push_back(f.second);
    }
    std::sort(times.begin(), times.end());
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100];
    state.counters["us_per_flock"] = slope;
    state.counters["us_without"] = my - slope * mx;
    state.counters["flocks"] = mx;
}
BENCHMARK(BM_BattleChangedFrame)->Arg(19)->Iterations(600)->Unit(benchmark::kMicrosecond);

// What walking flocks alone cost: level 19 with the enemy teams held back and no bot, the
// given number of flocks sent between pens far apart, each frame drawn as a window draws it.
// The difference between the counts is the cost of a flock.
void BM_FlocksWalking(benchmark::State& state) {
    RunningBattle run(19, 0.0f, false);
    Lumbrix& battle = *run.battle;
    battle.setIspause(true);
    auto& director = eng::Director::instance();
    director.setDrawOnlyChanges(true);
    const int pens = battle.getPenCount();
    int sent = 0;
    for (int a = 0; a < pens && sent < state.range(0); ++a) {
        for (int b = 0; b < pens && sent < state.range(0); ++b) {
            SpriteModel* from = battle.getPen(a);
            SpriteModel* to = battle.getPen(b);
            if ((from->getPosition() - to->getPosition()).length() > 400.0f) {
                battle.goTo(from, to, -1);
                ++sent;
            }
        }
    }
    run.driver.step();
    director.drawFrame();
    const long before = eng::bench::heapAllocations.load();
    for (auto _ : state) {
        run.driver.step();
        director.drawFrame();
    }
    reportAllocations(state, before);
    director.setDrawOnlyChanges(false);
    state.counters["flocks"] = static_cast<double>(battle.getWalkingFlocks().size());
}
// Two seconds: every flock is still on its way at the end.
BENCHMARK(BM_FlocksWalking)
    ->Arg(0)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return gamebench::run(argc, argv, "lumbrix-battle-bench");
}
