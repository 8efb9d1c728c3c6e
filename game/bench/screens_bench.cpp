// The idle home screen drawn as a window draws it (only what changed): its pulsing button and
// swinging more-games badge are all that moves. A pass of a calm window plays three frames and
// draws the last; a pass at full rate plays and draws one.
#include "GameBench.hpp"
#include "HeapCounter.hpp"
#include "screens/HomeLayer.hpp"

#include <benchmark/benchmark.h>
#include <eng/Director.hpp>
#include <eng/GLView.hpp>
#include <eng/HeadlessDriver.hpp>
#include <eng/Scene.hpp>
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

} // namespace

int main(int argc, char** argv) {
    return gamebench::run(argc, argv, "lumbrix-screens-bench");
}
