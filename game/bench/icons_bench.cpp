// The more-games dialog opening with ten cached icons: 1024 x 1024 pictures in the engine's
// container, inside the icon cap. They decode on the texture-loading thread, so the longest
// frame from the opening until every icon shows should stay near an idle frame of the
// dialog. Set against both: decoding the ten icons in one go, which is what one frame used
// to do when the dialog bound them.
#include "GameBench.hpp"
#include "promo/DtModel.hpp"
#include "promo/UIDating.hpp"
#include "state/GameData.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <eng/core/Director.hpp>
#include <eng/core/GLView.hpp>
#include <eng/core/HeadlessDriver.hpp>
#include <eng/core/Scene.hpp>
#include <eng/core/TextureCache.hpp>
#include <eng/platform/Container.hpp>
#include <eng/platform/FileUtils.hpp>
#include <eng/platform/HttpClient.hpp>
#include <eng/platform/Image.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using lumbrix::DtModel;
using lumbrix::UIDating;

constexpr int kIcons = 10;
constexpr int kSide = 1024;

std::vector<std::string> iconPaths;

// Noise, so that the pictures cost what real ones do to inflate and unfilter.
std::vector<std::uint8_t> noisyPng(const std::string& scratch, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ABGR8888);
    std::minstd_rand random(seed);
    auto* pixels = static_cast<std::uint8_t*>(s->pixels);
    for (int i = 0; i < s->pitch * kSide; ++i) {
        pixels[i] = static_cast<std::uint8_t>(random() & 0x3f); // compressible, not trivially
    }
    IMG_SavePNG(s, scratch.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ten icons in the cache and the promoted-app list naming them, as a server would have sent.
void prepareIcons() {
    auto probe = DtModel::create("gmore/dt/x1.rkjpg");
    std::string list = "[";
    for (int i = 0; i < kIcons; ++i) {
        const std::string url = "http://icons.example/bench/" + std::to_string(i) + ".png";
        const std::string path = probe->getImagePath(url);
        const auto png = noisyPng(path + ".scratch", static_cast<unsigned>(i + 1));
        const auto packed = eng::container::pack(png.data(), png.size());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()),
                   static_cast<std::streamsize>(packed.size()));
        std::filesystem::remove(path + ".scratch");
        iconPaths.push_back(path);
        list += (i > 0 ? "," : "") + std::string("{\"posid\":") + std::to_string(i) +
                ",\"iconurl\":\"" + url + "\"}";
    }
    list += "]";
    eng::HttpResponse reply;
    reply.succeeded = true;
    reply.responseCode = 200;
    reply.body.assign(list.begin(), list.end());
    // A dialog that is not on screen keeps the list for the next one and binds nothing.
    UIDating::create(0)->getNetAppResponse(eng::HttpClient::instance(), reply);
}

void forgetIconTextures() {
    for (const auto& path : iconPaths) {
        eng::TextureCache::instance().removeTextureForKey(path);
    }
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class DialogScene {
public:
    DialogScene() {
        auto view = eng::GLView::create("icons bench");
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        eng::Director::instance().setOpenGLView(view);
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        driver.advance(0.1f);
    }
    ~DialogScene() { eng::Director::instance().reset(); }
    DialogScene(const DialogScene&) = delete;
    DialogScene& operator=(const DialogScene&) = delete;

    // One frame as the loop runs it: events, timers, async loads, drawing.
    void frame() {
        driver.step();
        eng::Director::instance().drawFrame();
    }

    eng::HeadlessDriver driver;
    eng::RefPtr<eng::Scene> scene;
};

// The time is the longest frame from the opening (the opening counted in its first frame)
// until the last icon shows.
void BM_LongestFrameWhileTenIconsArrive(benchmark::State& state) {
    DialogScene run;
    double frames = 0;
    for (auto _ : state) {
        forgetIconTextures();
        double longest = 0;
        auto start = std::chrono::steady_clock::now();
        UIDating::PopDating(run.scene.get(), 0);
        run.frame();
        longest = seconds(start);
        while (eng::TextureCache::instance().hasPendingAsyncLoads()) {
            start = std::chrono::steady_clock::now();
            run.frame();
            longest = std::max(longest, seconds(start));
            frames += 1;
        }
        state.SetIterationTime(longest);
        state.PauseTiming();
        for (const auto& child : std::vector(run.scene->getChildren())) {
            if (eng::refCast<UIDating>(child)) {
                child->removeFromParent();
            }
        }
        run.frame();
        state.ResumeTiming();
    }
    state.counters["frames until shown"] =
        benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LongestFrameWhileTenIconsArrive)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A frame of the open dialog with its ten icons showing.
void BM_IdleDialogFrame(benchmark::State& state) {
    DialogScene run;
    UIDating::PopDating(run.scene.get(), 0);
    while (eng::TextureCache::instance().hasPendingAsyncLoads()) {
        run.frame();
    }
    for (auto _ : state) {
        run.frame();
    }
}
BENCHMARK(BM_IdleDialogFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// The ten icons decoded one after another, as one frame used to do.
void BM_DecodeTenIconsInOneGo(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& path : iconPaths) {
            eng::Image image;
            benchmark::DoNotOptimize(image.initWithImageFile(path, eng::kDownloadImageLimits));
        }
    }
}
BENCHMARK(BM_DecodeTenIconsInOneGo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    const std::string folder = "lumbrix-icons-bench";
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / folder);
    const int status = gamebench::run(argc, argv, folder, prepareIcons);
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / folder);
    return status;
}
