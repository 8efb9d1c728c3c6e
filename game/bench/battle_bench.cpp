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

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <eng/Director.hpp>
#include <eng/FileUtils.hpp>
#include <eng/GLView.hpp>
#include <eng/HeadlessDriver.hpp>
#include <eng/Scene.hpp>
#include <filesystem>
#include <new>

namespace {

// A battle of the given level with the bot playing, warmed up for `warmUp` seconds.
class RunningBattle {
public:
    RunningBattle(int level, float warmUp) {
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
        PlayerBot::attach(*scene);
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

} // namespace

int main(int argc, char** argv) {
    return gamebench::run(argc, argv, "lumbrix-battle-bench");
}
