// Steady frames of the engine: a scene with 60 walking sprites, counters that change on a
// timer, a button, a swinging badge and a layer drawing lines through a custom command. After a
// warm-up a frame (timers, actions, drawing, and a held touch moving) must not touch the heap; a
// run that sees an allocation reports it as an error.
#include "HeapCounter.hpp"
#include "eng/Engine.hpp"
#include "eng/platform/Audio.hpp"
#include "eng/platform/Platform.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kSprites = 60;
constexpr int kLabels = 10;
const std::string kEffect = "sounds/arrival-of-a-flock.mp3";

// Lines from every walking sprite to the centre, drawn in the layer's coordinates.
class FieldLayer : public eng::Layer {
public:
    static eng::RefPtr<FieldLayer> create() { return eng::create<FieldLayer>(); }

    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        lines_.func = [this](eng::LineDrawer& drawer) {
            for (const auto& s : sprites_) {
                drawer.drawLine(s->getPosition(), {480, 270}, 2.0f, {255, 0, 0, 255});
            }
        };
        for (int i = 0; i < kSprites; ++i) {
            auto sprite =
                eng::Sprite::createWithSpriteFrameName(i % 2 == 0 ? "red.png" : "tall.png");
            const float y = 20.0f + static_cast<float>(i) * 8.0f;
            sprite->setPosition(40, y);
            sprite->setScale(3.0f);
            sprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::MoveTo::create(0.5f + static_cast<float>(i % 7) * 0.1f, {900, y}),
                 eng::MoveTo::create(0.4f, {40, y}),
                 eng::CallFunc::create([s = sprite.get(), i] { s->setFlippedX(i % 3 == 0); })})));
            addChild(sprite, i % 5);
            sprites_.push_back(sprite.get());
        }
        for (int i = 0; i < kLabels; ++i) {
            auto label = eng::AtlasLabel::create("0", "digits.png", 8, 8, '0');
            label->setPosition(60.0f + static_cast<float>(i) * 80.0f, 500);
            addChild(label, 10);
            labels_.push_back(label.get());
        }
        schedule(
            [this](float) {
                ++count_;
                for (std::size_t i = 0; i < labels_.size(); ++i) {
                    labels_[i]->setString(std::to_string(count_ * (i + 1) % 1000));
                }
                // What a battle does when a flock arrives: an effect and a log line.
                eng::Audio::instance().playEffect(kEffect);
                eng::log("steady scene: count %u", count_);
            },
            0.3f, "count");
        auto button = eng::Button::create("quad.png", "quad.png", "");
        button->setPosition(480, 60);
        addChild(button, 20);
        // A badge swinging back and forth, as the more-games button does (one swing a second).
        auto badge = eng::Sprite::createWithSpriteFrameName("red.png");
        badge->setPosition(900, 270);
        badge->setScale(6.0f);
        badge->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::RotateTo::create(0.5f, 30.0f), eng::RotateTo::create(0.5f, -30.0f)})));
        addChild(badge, 20);
        return true;
    }

    void draw(eng::Renderer& renderer, const eng::Transform& transform, std::uint8_t) override {
        lines_.init(getGlobalZOrder() + 100, transform);
        renderer.addCommand(lines_);
    }

private:
    eng::CustomCommand lines_;
    std::vector<eng::Sprite*> sprites_; // non-owning: children of this layer
    std::vector<eng::AtlasLabel*> labels_;
    unsigned count_ = 0;
};

class SteadyScene {
public:
    // Warmed up drawing as the frames measured will (only the changes, or whole).
    explicit SteadyScene(bool onlyChanges) {
        auto& director = eng::Director::instance();
        director.reset();
        auto view = eng::GLView::createOffscreen("frame bench", 960, 540);
        view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
        director.setOpenGLView(view);
        if (!eng::SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist",
                                                                       "sheet.png")) {
            std::abort(); // the test data is missing: nothing to measure
        }
        auto scene = eng::Scene::create();
        layer_ = FieldLayer::create();
        scene->addChild(layer_);
        // A held touch, claimed by a listener, that moves every frame.
        auto touch = eng::TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [](eng::Touch&, eng::Event&) { return true; };
        touch->onTouchMoved = [this](eng::Touch& t, eng::Event&) { last_ = t.getLocation(); };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(touch, layer_.get());
        director.runWithScene(scene);
        director.setDrawOnlyChanges(onlyChanges);
        director.getEventDispatcher().touchBegan({100, 100});
        // Long enough for every sequence to pass all its steps and every buffer to grow.
        for (int i = 0; i < 240; ++i) {
            frame(true);
        }
    }
    ~SteadyScene() {
        eng::Director::instance().reset();
        eng::SpriteFrameCache::instance().removeAll();
        eng::TextureCache::instance().removeAllTextures();
    }
    SteadyScene(const SteadyScene&) = delete;
    SteadyScene& operator=(const SteadyScene&) = delete;

    void frame(bool draw) {
        auto& director = eng::Director::instance();
        ++frames_;
        director.getEventDispatcher().touchMoved(
            {100.0f + static_cast<float>(frames_ % 100), 100.0f});
        director.tick(1.0f / 60.0f);
        if (draw) {
            director.drawFrame();
        }
    }

private:
    eng::RefPtr<FieldLayer> layer_;
    eng::Vec2 last_;
    long frames_ = 0;
};

void run(benchmark::State& state, bool draw, bool onlyChanges = false) {
    SteadyScene scene(onlyChanges);
    const long before = eng::bench::heapAllocations.load();
    for (auto _ : state) {
        scene.frame(draw);
    }
    const long made = eng::bench::heapAllocations.load() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    if (made != 0) {
        state.SkipWithError(
            ("steady frames made " + std::to_string(made) + " heap allocations").c_str());
    }
}

// Timers, actions and the held touch: what a headless frame costs.
void BM_SteadyTick(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_SteadyTick)->Iterations(600);

// The same with the frame drawn through the software renderer.
void BM_SteadyDrawnFrame(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_SteadyDrawnFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same drawn as a window draws: only what changed since the last frame.
void BM_SteadyChangedFrame(benchmark::State& state) {
    run(state, true, true);
}
BENCHMARK(BM_SteadyChangedFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

// One opaque picture of 960x540 copied over the whole frame by the software renderer, from
// a texture of `format` into a frame of ARGB8888 (a window's).
void copyOverFrame(benchmark::State& state, Uint32 format) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 960, 540, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = frame != nullptr ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    SDL_Texture* picture =
        renderer != nullptr
            ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, 960, 540)
            : nullptr;
    if (picture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        const std::vector<std::uint32_t> pixels(960 * 540, 0xff4080c0u);
        SDL_UpdateTexture(picture, nullptr, pixels.data(), 960 * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        for (auto _ : state) {
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
            SDL_RenderFlush(renderer);
            benchmark::ClobberMemory();
        }
    }
    if (picture != nullptr) {
        SDL_DestroyTexture(picture);
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(frame);
}

// A picture as the game's pictures are kept (RGBA), converted to the frame's order on the way:
// the unit of the older figures.
void BM_FullScreenCopy(benchmark::State& state) {
    copyOverFrame(state, SDL_PIXELFORMAT_RGBA32);
}
BENCHMARK(BM_FullScreenCopy)->Unit(benchmark::kMicrosecond);

// A picture already in the frame's pixel order: a plain blit, row by row. The unit frame
// costs are given in, measured in the same run.
void BM_FullScreenBlit(benchmark::State& state) {
    copyOverFrame(state, SDL_PIXELFORMAT_ARGB8888);
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    eng::RunOptions options;
    options.headless = true;
    options.assetsDir = ENG_BENCH_DATA;
    options.dataDir = (std::filesystem::temp_directory_path() / "eng-frame-bench").string();
    if (!eng::initPlatform(options)) {
        return 1;
    }
    eng::setLogToStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    eng::shutdownPlatform();
    return 0;
}
