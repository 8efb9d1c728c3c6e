#include "app/HostedEngine.hpp"

#include "app/AppDelegate.hpp"
#include "assets/AssetNames.hpp"
#include "battle/BattleRecorder.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/RunOptions.hpp"
#include "eng/core/Application.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/FrameLoop.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/platform/DataFolder.hpp"
#include "eng/platform/Platform.hpp"
#include "promo/UIDating.hpp"
#include "promo/UIDtBtn.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <utility>
#include <vector>

namespace hosted {
namespace {

// The calls a host makes, for the lines that name them and the refusals said once.
enum class Call : std::uint8_t {
    Start,
    Stop,
    Step,
    Touch,
    KeyBack,
    Pause,
    Resume,
    Log,
    Screenshot,
    DumpScene,
    Draw,
    PlayLevel,
    AttachWindow,
    DetachWindow,
    DrawWindow,
};

const char* nameOf(Call call) {
    switch (call) {
    case Call::Start:
        return "nativeStart";
    case Call::Stop:
        return "nativeStop";
    case Call::Step:
        return "nativeStep";
    case Call::Touch:
        return "nativeTouch";
    case Call::KeyBack:
        return "nativeKeyBack";
    case Call::Pause:
        return "nativePause";
    case Call::Resume:
        return "nativeResume";
    case Call::Log:
        return "nativeLog";
    case Call::Screenshot:
        return "nativeScreenshot";
    case Call::DumpScene:
        return "nativeDumpScene";
    case Call::Draw:
        return "nativeDraw";
    case Call::PlayLevel:
        return "nativePlayLevel";
    case Call::AttachWindow:
        return "nativeAttachWindow";
    case Call::DetachWindow:
        return "nativeDetachWindow";
    case Call::DrawWindow:
        return "nativeDrawWindow";
    }
    return "?";
}

// Input another thread handed over, delivered on the engine's thread.
struct Queued {
    enum class Kind : std::uint8_t { Touch, Back, Pause, Resume, Log };
    Kind kind = Kind::Touch;
    int phase = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
};

// What every thread may look at, under the mutex: whether an engine runs and on which
// thread, and the input queued for it. A fixed ring: steady input allocates nothing, and a
// thread that floods it waits for nothing (what does not fit is dropped).
constexpr std::size_t kQueueSize = 1024;
struct Shared {
    std::mutex mutex;
    bool running = false;
    bool ended = false; // the game ended itself
    std::thread::id owner;
    std::string ownerName;
    std::array<Queued, kQueueSize> ring;
    std::size_t head = 0;
    std::size_t count = 0;
    bool overflowSaid = false;
    std::string startProblem;
};

Shared& shared() {
    static Shared s;
    return s;
}

// Starts and stops, one at a time.
std::mutex& lifecycle() {
    static std::mutex m;
    return m;
}

// The running engine; only its own thread touches it.
struct Engine {
    AppDelegate app;
    eng::HeadlessDriver driver{&app};
    eng::FrameLoop loop{driver, {}}; // the host's clock: nativeStep's count of frames
    std::vector<SDL_Rect> changed;
    int depth = 0;                // calls of the engine's on the stack (a host method may call in)
    bool drawsChanges = false;    // the host shows the frame: only changes are drawn
    bool surfaceStale = false;    // a screenshot drew frames the host's surface has not had
    const void* window = nullptr; // the host's window drawn into, when one is attached
    std::string videoDriver;      // SDL's, for that window

    Engine() { changed.reserve(64); }
};

std::unique_ptr<Engine>& engine() {
    static std::unique_ptr<Engine> e;
    return e;
}

std::string systemThreadName() {
    std::array<char, 32> name{};
    if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0) {
        return "?";
    }
    return name.data();
}

std::atomic<ThreadNamer> g_namer{&systemThreadName};

// Calls refused on this thread so far: each is said once.
thread_local std::uint32_t t_refused = 0;
// This thread is starting the engine: the host's lines from the calls the launch makes go
// straight into the log.
thread_local bool t_starting = false;

void sayNotRunning(Call call) {
    eng::logError("EngineBridge.%s: the engine is not running (nativeStart first); ignored",
                  nameOf(call));
}

void refuse(Call call, const std::string& ownerName) {
    const auto bit = std::uint32_t{1} << static_cast<unsigned>(call);
    if ((t_refused & bit) != 0) {
        return;
    }
    t_refused |= bit;
    const std::string here = g_namer.load()();
    eng::logError("EngineBridge.%s: called on thread \"%s\", which is not the engine's thread "
                  "\"%s\"; refused (said once for this thread)",
                  nameOf(call), here.c_str(), ownerName.c_str());
}

// Keeps the engine's count of calls on the stack while one runs.
class InCall {
public:
    explicit InCall(Engine& engine) : engine_(engine) { ++engine_.depth; }
    ~InCall() { --engine_.depth; }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

private:
    Engine& engine_;
};

// The engine, when this is its thread and no call of its is under way that this one could
// break (a host method calling back in); otherwise null after saying why.
Engine* mine(Call call) {
    Shared& s = shared();
    std::unique_lock lock(s.mutex);
    if (!s.running) {
        lock.unlock();
        sayNotRunning(call);
        return nullptr;
    }
    if (s.owner != std::this_thread::get_id()) {
        const std::string owner = s.ownerName;
        lock.unlock();
        refuse(call, owner);
        return nullptr;
    }
    lock.unlock();
    Engine* e = engine().get();
    if (e->depth > 0) {
        eng::logError("EngineBridge.%s: called from inside another of the engine's calls (a host "
                      "method); refused",
                      nameOf(call));
        return nullptr;
    }
    return e;
}

enum class Route { Here, Queued, Dropped };

// Input: handled here on the engine's thread, queued from any other (and from a host method
// the game called, so the game's frame is not entered twice), dropped without an engine.
Route route(Call call, Queued item) {
    Shared& s = shared();
    std::unique_lock lock(s.mutex);
    if (!s.running) {
        lock.unlock();
        sayNotRunning(call);
        return Route::Dropped;
    }
    if (s.owner == std::this_thread::get_id() && engine()->depth == 0) {
        return Route::Here;
    }
    if (s.count == kQueueSize) {
        const bool say = !s.overflowSaid;
        s.overflowSaid = true;
        lock.unlock();
        if (say) {
            eng::logError("EngineBridge: %zu inputs are waiting for the engine's thread to step; "
                          "more are dropped until it does",
                          kQueueSize);
        }
        return Route::Dropped;
    }
    s.ring[(s.head + s.count) % kQueueSize] = std::move(item);
    ++s.count;
    return Route::Queued;
}

bool gameEnded() {
    return eng::Director::instance().isEndRequested();
}

void deliverTouch(int phase, float xPx, float yPx) {
    eng::Director& director = eng::Director::instance();
    const eng::Vec2 pixel{xPx, yPx};
    const eng::Vec2 world = director.windowToWorld(pixel);
    eng::EventDispatcher& input = director.getEventDispatcher();
    switch (phase) {
    case kTouchDown:
        // A press on the bars around a scene drawn for another surface size touches nothing.
        if (director.getSceneViewport().containsPoint(pixel)) {
            input.touchBegan(world);
        }
        break;
    case kTouchMove:
        input.touchMoved(world);
        break;
    case kTouchUp:
        input.touchEnded(world);
        break;
    default:
        input.touchCancelled(world);
        break;
    }
}

// One host line: no line breaks or NULs of its own, and not without end.
void writeHostLine(std::string_view line) {
    constexpr std::size_t kLongest = 2000;
    std::string text(line.substr(0, kLongest));
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; }, ' ');
    eng::log("%s", text.c_str());
}

// Once the game has ended itself, input reaches no game code; log lines still go out.
void apply(Engine& e, const Queued& item) {
    if (item.kind == Queued::Kind::Log) {
        writeHostLine(item.text);
        return;
    }
    if (gameEnded()) {
        return;
    }
    const InCall inCall(e);
    switch (item.kind) {
    case Queued::Kind::Touch:
        deliverTouch(item.phase, item.x, item.y);
        break;
    case Queued::Kind::Back:
        e.driver.keyBack();
        break;
    case Queued::Kind::Pause:
        e.driver.background();
        break;
    case Queued::Kind::Resume:
        e.driver.foreground();
        break;
    case Queued::Kind::Log:
        break;
    }
}

// What was queued when delivery began; what comes meanwhile waits for the next frame.
void deliverQueued(Engine& e) {
    Shared& s = shared();
    std::size_t left = 0;
    {
        const std::lock_guard lock(s.mutex);
        left = s.count;
    }
    Queued item;
    for (; left > 0; --left) {
        {
            const std::lock_guard lock(s.mutex);
            if (s.count == 0) {
                return;
            }
            item = std::move(s.ring[s.head]);
            s.ring[s.head].text.clear();
            s.head = (s.head + 1) % kQueueSize;
            if (--s.count == 0) {
                s.overflowSaid = false;
            }
        }
        apply(e, item);
    }
}

void clearQueue(Shared& s) {
    for (Queued& q : s.ring) {
        q.text = std::string();
    }
    s.head = 0;
    s.count = 0;
    s.overflowSaid = false;
}

// The assets a start needs: a folder holding the home screen's layout.
bool assetsUsable(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const char* home = lumbrix::assets::kLayoutHome;
    if (dir.empty()) {
        eng::logError("EngineBridge.nativeStart: no assets folder given");
    } else if (!fs::exists(dir, ec)) {
        eng::logError("EngineBridge.nativeStart: the assets folder %s does not exist", dir.c_str());
    } else if (!fs::is_directory(dir, ec)) {
        eng::logError("EngineBridge.nativeStart: %s is not a folder of assets", dir.c_str());
    } else if (fs::is_empty(dir, ec)) {
        eng::logError("EngineBridge.nativeStart: the assets folder %s is empty", dir.c_str());
    } else if (!fs::is_regular_file(fs::path(dir) / home, ec)) {
        eng::logError("EngineBridge.nativeStart: the assets folder %s holds no game assets (no %s)",
                      dir.c_str(), home);
    } else {
        return true;
    }
    return false;
}

// What one run of the engine leaves in process-wide state, forgotten so that the next start
// is a fresh launch; the stored progress is read again from the store.
void forgetTheRun() {
    BattleRecorder::instance().disable(); // the next launch turns it on for its folder
    GameData::forgetStored();
    SoundManager::forgetHeldMusic();
    lumbrix::UIDtBtn::forgetHostAnswers();
    lumbrix::UIDating::forgetNetApps();
}

bool launch(const StartRequest& request) {
    if (!assetsUsable(request.assetsDir)) {
        return false;
    }
    if (request.width <= 0 || request.height <= 0 || request.width > kLargestSurface ||
        request.height > kLargestSurface) {
        eng::logError("EngineBridge.nativeStart: a surface of %d x %d pixels cannot be drawn",
                      request.width, request.height);
        return false;
    }
    eng::RunOptions options;
    options.headless = true; // an offscreen frame, shown by the host
    options.soundWhenHeadless = true;
    options.assetsDir = request.assetsDir;
    options.dataDir = request.dataDir;
    options.width = request.width;
    options.height = request.height;
    if (request.epoch != 0) {
        options.epoch = request.epoch;
    }
    options.logFile = request.logFile;
    if (const std::string problem = eng::runFileProblem(options); !problem.empty()) {
        eng::logError("EngineBridge.nativeStart: %s", problem.c_str());
        return false;
    }
    options.logFile.clear(); // opened here, not by the platform
    // The folder first: a second game must not turn over the log of the one playing there.
    if (!eng::claimDataFolder(options)) {
        return false;
    }
    if (!request.logFile.empty()) {
        if (!eng::openLogKeepingLast(request.logFile)) {
            eng::logError("EngineBridge.nativeStart: cannot open log file %s",
                          request.logFile.c_str());
            eng::releaseDataFolder();
            return false;
        }
        eng::setLogEcho(eng::LogEcho::Problems); // the file has it all
    }
    auto e = std::make_unique<Engine>();
    AppDelegate::logStartHook();
    if (!eng::startApplication(e->app, options)) {
        eng::releaseDataFolder();
        forgetTheRun();
        return false;
    }
    engine() = std::move(e);
    return true;
}

// After a stop or a failed start: the log goes back to stderr alone.
void closeLog() {
    static_cast<void>(eng::setLogFile(""));
    eng::setLogEcho(eng::LogEcho::Everything);
}

void endRun() {
    eng::stopApplication();
    // SDL keeps some state per thread (its error text) that only its own threads free.
    SDL_TLSCleanup();
    eng::releaseDataFolder();
    forgetTheRun();
    engine().reset();
    eng::log("EngineBridge.nativeStop: the engine stopped");
    closeLog();
}

} // namespace

bool start(const StartRequest& request) {
    const std::lock_guard starting(lifecycle());
    Shared& s = shared();
    std::string owner;
    bool running = false;
    {
        const std::lock_guard lock(s.mutex);
        running = s.running;
        owner = s.ownerName;
    }
    const unsigned long problemsBefore = eng::lastProblem().count;
    bool started = false;
    if (running) {
        eng::logError("EngineBridge.nativeStart: the engine runs already (on thread \"%s\"); "
                      "nativeStop first",
                      owner.c_str());
    } else {
        t_starting = true;
        started = launch(request);
        t_starting = false;
        if (!started) {
            closeLog();
        }
    }
    const eng::LastProblem problem = eng::lastProblem();
    const std::lock_guard lock(s.mutex);
    if (!started) {
        s.startProblem =
            problem.count != problemsBefore ? problem.line : "EngineBridge.nativeStart: failed";
        return false;
    }
    s.startProblem.clear();
    s.running = true;
    s.ended = false;
    s.owner = std::this_thread::get_id();
    s.ownerName = g_namer.load()();
    clearQueue(s);
    return true;
}

void refuseStart(const std::string& line) {
    eng::logError("%s", line.c_str());
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    s.startProblem = line;
}

std::string startProblem() {
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    return s.startProblem;
}

bool stop(bool ownerGone) {
    const std::lock_guard stopping(lifecycle());
    Shared& s = shared();
    {
        std::unique_lock lock(s.mutex);
        if (!s.running) {
            lock.unlock();
            sayNotRunning(Call::Stop);
            return false;
        }
        if (s.owner != std::this_thread::get_id() && !ownerGone) {
            const std::string owner = s.ownerName;
            lock.unlock();
            refuse(Call::Stop, owner);
            return false;
        }
        if (s.owner == std::this_thread::get_id() && engine()->depth > 0) {
            lock.unlock();
            eng::logError("EngineBridge.nativeStop: called from inside another of the engine's "
                          "calls (a host method); refused");
            return false;
        }
        s.running = false;
        clearQueue(s);
    }
    endRun();
    return true;
}

void stopWhenUnloaded() {
    const std::lock_guard stopping(lifecycle());
    Shared& s = shared();
    {
        const std::lock_guard lock(s.mutex);
        if (!s.running) {
            return;
        }
        s.running = false;
        clearQueue(s);
    }
    eng::logError("EngineBridge: the library is unloaded while the engine runs; stopping it");
    endRun();
}

bool isRunning() {
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    return s.running;
}

bool step(int frames) {
    Engine* e = mine(Call::Step);
    if (e == nullptr) {
        Shared& s = shared();
        const std::lock_guard lock(s.mutex);
        return s.running && !s.ended;
    }
    {
        const InCall inCall(*e);
        deliverQueued(*e);
        for (int i = 0; i < frames && !gameEnded(); ++i) {
            if (i > 0) {
                deliverQueued(*e);
            }
            e->loop.pass(1);
        }
    }
    const bool ended = gameEnded();
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    s.ended = ended;
    return !ended;
}

void touch(int phase, float xPx, float yPx) {
    if (phase < kTouchDown || phase > kTouchCancel) {
        eng::logError("EngineBridge.nativeTouch: unknown phase %d; ignored", phase);
        return;
    }
    Queued item;
    item.kind = Queued::Kind::Touch;
    item.phase = phase;
    item.x = xPx;
    item.y = yPx;
    if (route(Call::Touch, item) == Route::Here) {
        apply(*engine(), item);
    }
}

bool keyBack() {
    Queued item;
    item.kind = Queued::Kind::Back;
    switch (route(Call::KeyBack, item)) {
    case Route::Queued:
        return true;
    case Route::Dropped:
        return false;
    case Route::Here:
        break;
    }
    Engine& e = *engine();
    if (gameEnded()) {
        return false;
    }
    const InCall inCall(e);
    return e.driver.keyBack();
}

void pause() {
    Queued item;
    item.kind = Queued::Kind::Pause;
    if (route(Call::Pause, item) == Route::Here) {
        apply(*engine(), item);
    }
}

void resume() {
    Queued item;
    item.kind = Queued::Kind::Resume;
    if (route(Call::Resume, item) == Route::Here) {
        apply(*engine(), item);
    }
}

void log(std::string_view line) {
    if (t_starting) {
        writeHostLine(line);
        return;
    }
    Queued item;
    item.kind = Queued::Kind::Log;
    item.text = line;
    if (route(Call::Log, std::move(item)) == Route::Here) {
        writeHostLine(line);
    }
}

bool screenshot(const std::string& path) {
    Engine* e = mine(Call::Screenshot);
    if (e == nullptr) {
        return false;
    }
    if (path.empty()) {
        eng::logError("EngineBridge.nativeScreenshot: no file given");
        return false;
    }
    const InCall inCall(*e);
    // Drawn for the file, those changes are not on the host's surface yet.
    e->surfaceStale = e->drawsChanges;
    return e->driver.screenshot(path);
}

std::optional<std::string> dumpScene() {
    Engine* e = mine(Call::DumpScene);
    if (e == nullptr) {
        return std::nullopt;
    }
    const InCall inCall(*e);
    return e->driver.dumpScene();
}

bool playLevel(int level, bool autoplay) {
    Engine* e = mine(Call::PlayLevel);
    if (e == nullptr) {
        return false;
    }
    if (level < 0 || level > Lumbrix::kLastLevel) {
        eng::logError("EngineBridge.nativePlayLevel: no level %d (0 to %d); ignored", level,
                      Lumbrix::kLastLevel);
        return false;
    }
    const InCall inCall(*e);
    if (autoplay) {
        PlayerBot::joinEveryBattle();
    }
    auto scene = Lumbrix::createScene(level);
    if (!scene) {
        return false;
    }
    eng::Director& director = eng::Director::instance();
    director.replaceScene(scene);
    director.applyPendingScene();
    return true;
}

std::optional<std::span<const SDL_Rect>> draw(int width, int height, bool newSurface,
                                              std::size_t limit) {
    Engine* e = mine(Call::Draw);
    if (e == nullptr) {
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > kLargestSurface || height > kLargestSurface ||
        limit == 0) {
        eng::logError("EngineBridge.nativeDraw: a surface of %d x %d pixels (room for %zu "
                      "rectangles) cannot be drawn",
                      width, height, limit);
        return std::nullopt;
    }
    if (e->window != nullptr) {
        eng::logError("EngineBridge.nativeDraw: the engine draws into the host's window "
                      "(nativeDetachWindow first); refused");
        return std::nullopt;
    }
    const InCall inCall(*e);
    eng::Director& director = eng::Director::instance();
    eng::GLView* view = director.getOpenGLView();
    if (view == nullptr) {
        return std::nullopt;
    }
    if (!e->drawsChanges) {
        director.setDrawOnlyChanges(true);
        e->drawsChanges = true;
        newSurface = true;
    }
    const eng::Size frame = view->getFrameSize();
    if (static_cast<int>(frame.width) != width || static_cast<int>(frame.height) != height) {
        view->setFrameSize(width, height);
        newSurface = true;
    }
    if (newSurface || e->surfaceStale) {
        director.invalidateFrame();
        e->surfaceStale = false;
    }
    director.drawFrame();
    e->changed.clear();
    std::span<const SDL_Rect> changes;
    if (!director.getLastFrameChanges(changes)) {
        return std::span<const SDL_Rect>{};
    }
    if (changes.empty()) {
        e->changed.push_back({0, 0, width, height});
    } else if (changes.size() <= limit) {
        e->changed.assign(changes.begin(), changes.end());
    } else {
        SDL_Rect around = changes.front();
        for (const SDL_Rect& r : changes.subspan(1)) {
            SDL_UnionRect(&around, &r, &around);
        }
        e->changed.push_back(around);
    }
    return std::span<const SDL_Rect>(e->changed);
}

void copyPixels(std::span<const SDL_Rect> rects, std::uint32_t* dest, int width) {
    const eng::GLView* view = eng::Director::instance().getOpenGLView();
    const SDL_Surface* frame = view != nullptr ? view->getFrameSurface() : nullptr;
    if (frame == nullptr || dest == nullptr || frame->w != width) {
        return;
    }
    const SDL_Rect whole{0, 0, frame->w, frame->h};
    for (const SDL_Rect& r : rects) {
        SDL_Rect part;
        if (SDL_IntersectRect(&r, &whole, &part) != SDL_TRUE) {
            continue;
        }
        const auto* rows = static_cast<const std::uint8_t*>(frame->pixels);
        for (int y = part.y; y < part.y + part.h; ++y) {
            const auto* from = rows + static_cast<std::ptrdiff_t>(y) * frame->pitch +
                               static_cast<std::ptrdiff_t>(part.x) * 4;
            std::memcpy(dest + static_cast<std::ptrdiff_t>(y) * width + part.x, from,
                        static_cast<std::size_t>(part.w) * 4);
        }
    }
}

namespace {

// Puts a view of the window (or an offscreen frame of `width` x `height` when there is none)
// in the director's hands, with the design resolution of the view before it.
bool takeView(Engine& e, int width, int height) {
    eng::Director& director = eng::Director::instance();
    eng::RefPtr<eng::GLView> view;
    if (e.window != nullptr) {
        // The window's driver, whatever the run's video hint says (the offscreen one).
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, e.videoDriver.c_str(), SDL_HINT_OVERRIDE);
        view = eng::GLView::adoptWindow("Lumbrix", e.window);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    } else {
        view = eng::GLView::createOffscreen("Lumbrix", width, height);
    }
    if (!view) {
        return false;
    }
    AppDelegate::setUpView(*view);
    director.setOpenGLView(view);
    director.setDrawOnlyChanges(true);
    e.drawsChanges = true;
    director.invalidateFrame();
    return true;
}

} // namespace

bool attachWindow(const void* nativeWindow, const char* driver) {
    Engine* e = mine(Call::AttachWindow);
    if (e == nullptr) {
        return false;
    }
    if (nativeWindow == nullptr || driver == nullptr) {
        eng::logError("EngineBridge.nativeAttachWindow: no window given; refused");
        return false;
    }
    const InCall inCall(*e);
    e->window = nativeWindow;
    e->videoDriver = driver;
    if (takeView(*e, 0, 0)) {
        return true;
    }
    e->window = nullptr;
    eng::logError("EngineBridge.nativeAttachWindow: the engine cannot draw into that window; "
                  "it goes on drawing offscreen");
    return false;
}

void detachWindow() {
    Engine* e = mine(Call::DetachWindow);
    if (e == nullptr || e->window == nullptr) {
        return;
    }
    const InCall inCall(*e);
    const eng::Size frame = eng::Director::instance().getOpenGLView()->getFrameSize();
    e->window = nullptr;
    static_cast<void>(takeView(*e, static_cast<int>(frame.width), static_cast<int>(frame.height)));
}

std::optional<int> drawWindow(int width, int height, bool whole) {
    Engine* e = mine(Call::DrawWindow);
    if (e == nullptr) {
        return std::nullopt;
    }
    if (e->window == nullptr) {
        eng::logError("EngineBridge.nativeDrawWindow: no window is attached "
                      "(nativeAttachWindow first); refused");
        return std::nullopt;
    }
    const InCall inCall(*e);
    eng::Director& director = eng::Director::instance();
    const eng::Size frame = director.getOpenGLView()->getFrameSize();
    if (static_cast<int>(frame.width) != width || static_cast<int>(frame.height) != height) {
        // The window took a new size: SDL's framebuffer for it is made again.
        if (!takeView(*e, width, height)) {
            e->window = nullptr;
            static_cast<void>(takeView(*e, width, height));
            return std::nullopt;
        }
    } else if (whole || e->surfaceStale) {
        director.invalidateFrame();
    }
    e->surfaceStale = false;
    director.drawFrame();
    // SDL reads no input from the host's window, but what its connection brings in must not
    // pile up unread.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::span<const SDL_Rect> changes;
    return director.getLastFrameChanges(changes)
               ? static_cast<int>(std::max<std::size_t>(changes.size(), 1))
               : 0;
}

void setThreadNamer(ThreadNamer namer) {
    g_namer.store(namer != nullptr ? namer : &systemThreadName);
}

} // namespace hosted
