// The idle home screen drawn as a window draws it (only what changed): its pulsing button and
// swinging more-games badge are all that moves. A pass of a calm window plays three frames and
// draws the last; a pass at full rate plays and draws one.
#include "GameBench.hpp"
#include "HeapCounter.hpp"
#include "battle/Lumbrix.hpp"
#include "screens/HomeLayer.hpp"
#include "screens/WinLayer.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <eng/core/Director.hpp>
#include <eng/core/GLView.hpp>
#include <eng/core/HeadlessDriver.hpp>
#include <eng/core/Scene.hpp>
#include <eng/core/TextureCache.hpp>
#include <eng/core/TransitionTurnOffTiles.hpp>
#include <functional>
#include <string>

namespace {

void idleHome(benchmark::State& state) {
    auto& director = eng::Director::instance();
    auto view = eng::GLView::create("screens bench");
    view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    director.setOpenGLView(view);
    director.runWithScene(HomeLayer::createScene(1));
    director.setDrawOnlyChanges(true);
    eng::HeadlessDriver driver;
    const auto frames = static_cast<int>(state.range(0));
    const auto pass = [&] {
        for (int i = 0; i < frames; ++i) {
            driver.step();
        }
        director.drawFrame();
    };
    // Three swings of the badge: from then on it comes from copies of its poses.
    for (int i = 0; i < 3 * 168 / frames; ++i) {
        pass();
    }
    long long redrawn = 0;
    const long before = eng::bench::heapAllocations.load();
    for (auto _ : state) {
        pass();
        redrawn += director.getRedrawnPixels();
    }
    const long made = eng::bench::heapAllocations.load() - before;
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(redrawn), benchmark::Counter::kAvgIterations);
    if (made != 0) {
        state.SkipWithError(
            ("idle passes made " + std::to_string(made) + " heap allocations").c_str());
    }
    director.setDrawOnlyChanges(false);
    director.reset();
}

void BM_IdleHomePass(benchmark::State& state) {
    idleHome(state);
}
// One swing and a half of the badge: every pose it passes.
BENCHMARK(BM_IdleHomePass)->Arg(1)->Arg(3)->Iterations(252)->Unit(benchmark::kMicrosecond);

// The frames of a transition as a window draws them, the one it starts in (which also builds
// the next screen) apart: the first of the run, pictures loaded ahead as a window loads them.
void transitionFrames(benchmark::State& state, const eng::RefPtr<eng::Scene>& from,
                      const std::function<void(eng::HeadlessDriver&)>& start, int frames) {
    auto& director = eng::Director::instance();
    auto view = eng::GLView::create("screens bench");
    view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    director.setOpenGLView(view);
    director.runWithScene(from);
    director.setDrawOnlyChanges(true);
    eng::HeadlessDriver driver;
    for (int i = 0; i < 120; ++i) { // two seconds, the pictures loaded ahead meanwhile
        driver.step();
        director.drawFrame();
    }
    eng::TextureCache::instance().waitForAsyncLoads();
    double first = 0;
    double sum = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto frame = [&](bool starting) {
            const auto t0 = std::chrono::steady_clock::now();
            if (starting) {
                start(driver);
            }
            driver.step();
            director.drawFrame();
            return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        };
        first = frame(true);
        for (int i = 1; i < frames; ++i) {
            const double took = frame(false);
            sum += took;
            worst = std::max(worst, took);
        }
    }
    state.counters["starting_us"] = first;
    state.counters["mean_us"] = sum / (frames - 1);
    state.counters["worst_us"] = worst;
    director.setDrawOnlyChanges(false);
    director.reset();
}

void BM_PageTurnFromHome(benchmark::State& state) {
    transitionFrames(
        state, HomeLayer::createScene(1),
        [](eng::HeadlessDriver& driver) { (void)driver.tapTag(102); }, 48);
}
BENCHMARK(BM_PageTurnFromHome)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_TilesToTheVictoryScreen(benchmark::State& state) {
    transitionFrames(
        state, Lumbrix::createScene(19),
        [](eng::HeadlessDriver&) {
            eng::Director::instance().replaceScene(
                eng::TransitionTurnOffTiles::create(1.2f, WinLayer::createScene(19)));
        },
        72);
}
BENCHMARK(BM_TilesToTheVictoryScreen)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return gamebench::run(argc, argv, "lumbrix-screens-bench");
}
