#include "eng/core/FrameLoop.hpp"

#include "base/LineChannel.hpp"
#include "core/FramePacer.hpp"
#include "core/WindowInput.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/platform/Platform.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

namespace eng {
namespace {

// One line per pass of the wall clock, for the frame benchmark: wall clock and the process's
// CPU time in nanoseconds, whether a frame was shown, 1 when a transition ran through the
// pass, 2 when one started in it (that pass also built the next screen), and the count the
// game gave for the frame (Director::setFrameLogCount: the battle's walking flocks).
class FrameLog {
public:
    explicit FrameLog(const std::string& path) {
        if (!path.empty() && (file_ = detail::openWithoutWaiting(path)) == nullptr) {
            log("frame log %s: cannot be written", path.c_str());
        }
    }
    ~FrameLog() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    void add(bool presented, int transition, int count) {
        if (file_ == nullptr) {
            return;
        }
        timespec wall{};
        timespec cpu{};
        clock_gettime(CLOCK_MONOTONIC, &wall);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(file_, "%lld %lld %d %d %d\n", nanos(wall), nanos(cpu), presented ? 1 : 0,
                     transition, count);
    }

private:
    static long long nanos(const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    std::FILE* file_ = nullptr;
};

using State = FrameLoop::State;

// Once nothing but ambient decoration has changed for half a second without input, a window
// draws every third frame: 20 pictures a second of a pulse or a swing. The clock still counts
// every frame (each pass plays the frames due), and input brings every frame back at once.
constexpr int kCalmAfter = 30;
constexpr int kCalmStride = 3;

bool calm() {
    return Director::instance().getCalmFrames() >= kCalmAfter;
}

} // namespace

struct FrameLoop::Impl {
    HeadlessDriver& driver;
    Setup setup;
    detail::WindowEvents events;
    FramePacer pacer;
    FrameLog frameLog;
    std::uint64_t pacedAt = 0;

    Impl(HeadlessDriver& d, Setup s)
        : driver(d), setup(std::move(s)),
          events(d, setup.input == Input::Desktop || setup.input == Input::Watch,
                 setup.input == Input::Watch),
          pacer(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()),
          frameLog(setup.clock == Clock::Wall ? setup.frameLog : std::string()) {}

    [[nodiscard]] bool scripted() const {
        return setup.clock == Clock::Script || !setup.script.empty() || setup.feed != nullptr;
    }
    // The script's or the feed's frames.
    HeadlessDriver::ScriptState runFrames(long frames);
    State wallClockPass();
    State playFrames(int due, Ticks frame);
    void draw(bool transitionRan);
    State scriptPass(long frames);
    State hostPass(long frames);
};

// Whole frames of the frame interval, as in a headless run, then the frame drawn.
State FrameLoop::Impl::wallClockPass() {
    Director& director = Director::instance();
    const bool transitionRan = director.isInTransition();
    pacedAt = SDL_GetPerformanceCounter();
    const Ticks frame =
        std::max(toTicks(director.getAnimationInterval()), FramePacer::kShortestFrame);
    updatePlatform();
    // Calm, the frames drawn keep one phase of the frame count, so a swing or a pulse shows
    // the same poses round after round and their copies serve for good.
    const int stride = calm() ? kCalmStride : 1;
    const State state = playFrames(pacer.framesDue(pacedAt, frame, stride), frame);
    if (state != State::Failed) {
        draw(transitionRan);
    }
    return state;
}

HeadlessDriver::ScriptState FrameLoop::Impl::runFrames(long frames) {
    if (setup.feed == nullptr) {
        return driver.runScriptFrames(frames);
    }
    switch (setup.feed->playFrames(driver, frames)) {
    case FrameFeed::State::Running:
        return HeadlessDriver::ScriptState::Running;
    case FrameFeed::State::Done:
        return HeadlessDriver::ScriptState::Done;
    case FrameFeed::State::Failed:
        break;
    }
    return HeadlessDriver::ScriptState::Failed;
}

// A window's script takes the frames that are due for its waits; its other lines run as
// their turn comes. A feed takes them too, as many times over as its speed says.
State FrameLoop::Impl::playFrames(int due, Ticks frame) {
    Director& director = Director::instance();
    if (!scripted()) {
        for (int i = 0; i < due; ++i) {
            director.tick(frame);
        }
        return State::Running;
    }
    const long speed = setup.feed != nullptr ? std::max(1, setup.feedSpeed) : 1;
    const auto script = runFrames(due * speed);
    if (script == HeadlessDriver::ScriptState::Failed) {
        return State::Failed;
    }
    if (script == HeadlessDriver::ScriptState::Done) {
        director.end(); // the frame the script ended in is still shown
    }
    return State::Running;
}

void FrameLoop::Impl::draw(bool transitionRan) {
    Director& director = Director::instance();
    const unsigned long long shown = director.getPresentedFrames();
    const int transition = !director.isInTransition() ? 0 : transitionRan ? 1 : 2;
    director.drawFrame();
    frameLog.add(director.getPresentedFrames() != shown, transition, director.getFrameLogCount());
    GLView* view = director.getOpenGLView();
    if (view != nullptr && director.getPresentedFrames() > 0) {
        view->checkRendererProbe();
    }
}

State FrameLoop::Impl::scriptPass(long frames) {
    switch (runFrames(frames)) {
    case HeadlessDriver::ScriptState::Running:
        return State::Running;
    case HeadlessDriver::ScriptState::Done:
        return State::Done;
    case HeadlessDriver::ScriptState::Failed:
        break;
    }
    return State::Failed;
}

State FrameLoop::Impl::hostPass(long frames) {
    for (long i = 0; i < frames && !Director::instance().isEndRequested(); ++i) {
        driver.step();
    }
    return State::Running;
}

FrameLoop::FrameLoop(HeadlessDriver& driver, Setup setup)
    : impl_(std::make_unique<Impl>(driver, std::move(setup))) {}

FrameLoop::~FrameLoop() = default;

bool FrameLoop::start() {
    if (impl_->setup.clock == Clock::Wall) {
        Director::instance().setDrawOnlyChanges(impl_->setup.drawOnlyChanges);
    }
    return !impl_->scripted() || impl_->setup.feed != nullptr ||
           impl_->driver.loadScript(impl_->setup.script);
}

State FrameLoop::pass(long frames) {
    if (impl_->setup.input != Input::None && impl_->events.readAll() > 0) {
        Director::instance().noteInput();
    }
    State state = State::Running;
    switch (impl_->setup.clock) {
    case Clock::Wall:
        state = impl_->wallClockPass();
        break;
    case Clock::Script:
        state = impl_->scriptPass(frames);
        break;
    case Clock::Host:
        state = impl_->hostPass(frames);
        break;
    }
    if (state == State::Running && Director::instance().isEndRequested()) {
        state = State::Done;
    }
    return state;
}

int FrameLoop::run(Wait wait, long frames) {
    if (!start()) {
        return 1;
    }
    State state = Director::instance().isEndRequested() ? State::Done : State::Running;
    while (state == State::Running) {
        state = pass(frames);
        if (state == State::Running) {
            wait(*this);
        }
    }
    return state == State::Failed ? 1 : 0;
}

bool FrameLoop::scripted() const {
    return impl_->scripted();
}

std::uint64_t FrameLoop::pacedAt() const {
    return impl_->pacedAt;
}

bool FrameLoop::isCalm() const {
    return calm();
}

double FrameLoop::passInterval() const {
    const double frame = Director::instance().getAnimationInterval();
    return isCalm() ? frame * kCalmStride : frame;
}

void FrameLoop::skipTimeAway() {
    impl_->pacer.skipTo(SDL_GetPerformanceCounter());
}

} // namespace eng
