// The library's way in for a Java activity: JNI_OnLoad, and the static native methods of
// com.tarvolen.lumbrix.engine.EngineBridge that start the engine and hand it frames, touches,
// the back key and the lifecycle. Frames are drawn into an offscreen surface, exactly as the
// headless driver draws them; the host counts the frames, the engine's frame loop plays them.
#include "app/AppDelegate.hpp"
#include "eng/Application.hpp"
#include "eng/DataFolder.hpp"
#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/FrameLoop.hpp"
#include "eng/HeadlessDriver.hpp"
#include "eng/Jni.hpp"
#include "eng/Log.hpp"
#include "eng/RunOptions.hpp"

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

namespace {

// The engine a Java host started: the one application object and the driver its entries go
// through. Made by nativeStart and kept until the process ends.
struct HostedEngine {
    AppDelegate app;
    eng::HeadlessDriver driver{&app};
    eng::FrameLoop loop{driver, {}}; // the host's clock: nativeStep's count of frames
};

std::unique_ptr<HostedEngine>& hosted() {
    static std::unique_ptr<HostedEngine> engine;
    return engine;
}

// A start is tried once per process; a second nativeStart changes nothing.
std::atomic<bool> g_startTried{false};

// The running engine, or null after one line saying that the entry was called too early.
HostedEngine* running(const char* entry) {
    HostedEngine* engine = hosted().get();
    if (engine == nullptr) {
        eng::logError("EngineBridge.%s: the engine is not running (nativeStart first); ignored",
                      entry);
    }
    return engine;
}

constexpr int kLargestSurface = 16384; // pixels a side

bool start(JNIEnv* env, jstring assetsDir, jstring dataDir, jstring logFile, jint widthPx,
           jint heightPx, jlong epochSeconds) {
    eng::RunOptions options;
    options.headless = true; // an offscreen surface
    options.soundWhenHeadless = true;
    options.assetsDir = eng::jni::toUtf8(env, assetsDir);
    options.dataDir = eng::jni::toUtf8(env, dataDir);
    options.width = widthPx;
    options.height = heightPx;
    if (epochSeconds != 0) {
        options.epoch = static_cast<std::time_t>(epochSeconds);
    }
    if (options.assetsDir.empty()) {
        eng::logError("EngineBridge.nativeStart: no assets directory given");
        return false;
    }
    if (widthPx <= 0 || heightPx <= 0 || widthPx > kLargestSurface || heightPx > kLargestSurface) {
        eng::logError("EngineBridge.nativeStart: a surface of %d x %d pixels cannot be drawn",
                      static_cast<int>(widthPx), static_cast<int>(heightPx));
        return false;
    }
    // The start hook's line belongs in the log file, so the file is opened before the
    // platform comes up (which would open it afresh).
    options.logFile = eng::jni::toUtf8(env, logFile);
    if (const std::string problem = eng::runFileProblem(options); !problem.empty()) {
        eng::logError("EngineBridge.nativeStart: %s", problem.c_str());
        return false;
    }
    if (const std::string file = std::exchange(options.logFile, {}); !file.empty()) {
        if (!eng::setLogFile(file)) {
            eng::logError("EngineBridge.nativeStart: cannot open log file %s", file.c_str());
            return false;
        }
    }
    auto engine = std::make_unique<HostedEngine>();
    AppDelegate::logStartHook();
    if (!eng::startApplication(engine->app, options)) {
        return false;
    }
    hosted() = std::move(engine);
    return true;
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::keepJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStart(
    JNIEnv* env, jclass, jstring assetsDir, jstring dataDir, jstring logFile, jint widthPx,
    jint heightPx, jlong epochSeconds) {
    if (g_startTried.exchange(true)) {
        eng::logError("EngineBridge.nativeStart: nativeStart was called before; nothing changed");
        return JNI_FALSE;
    }
    return start(env, assetsDir, dataDir, logFile, widthPx, heightPx, epochSeconds) ? JNI_TRUE
                                                                                    : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStep(JNIEnv*, jclass,
                                                                                jint frames) {
    // Once the game has asked to end (it had no host to leave through) nothing moves.
    if (HostedEngine* engine = running("nativeStep")) {
        engine->loop.pass(frames);
    }
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeTouch(JNIEnv*, jclass,
                                                                                 jint phase,
                                                                                 jfloat xPx,
                                                                                 jfloat yPx) {
    if (running("nativeTouch") == nullptr) {
        return;
    }
    eng::Director& director = eng::Director::instance();
    const eng::Vec2 pixel{xPx, yPx};
    const eng::Vec2 world = director.windowToWorld(pixel);
    eng::EventDispatcher& input = director.getEventDispatcher();
    switch (phase) {
    case 0:
        // A press on the bars around a scene drawn for another surface size touches nothing.
        if (director.getSceneViewport().containsPoint(pixel)) {
            input.touchBegan(world);
        }
        break;
    case 1:
        input.touchMoved(world);
        break;
    case 2:
        input.touchEnded(world);
        break;
    case 3:
        input.touchCancelled(world);
        break;
    default:
        eng::logError("EngineBridge.nativeTouch: unknown phase %d; ignored",
                      static_cast<int>(phase));
        break;
    }
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeKeyBack(JNIEnv*,
                                                                                   jclass) {
    if (HostedEngine* engine = running("nativeKeyBack")) {
        engine->driver.keyBack();
    }
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativePause(JNIEnv*, jclass) {
    if (HostedEngine* engine = running("nativePause")) {
        engine->driver.background();
    }
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeResume(JNIEnv*, jclass) {
    if (HostedEngine* engine = running("nativeResume")) {
        engine->driver.foreground();
    }
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeScreenshot(
    JNIEnv* env, jclass, jstring pngPath) {
    HostedEngine* engine = running("nativeScreenshot");
    if (engine == nullptr) {
        return JNI_FALSE;
    }
    const std::string path = eng::jni::toUtf8(env, pngPath);
    if (path.empty()) {
        eng::logError("EngineBridge.nativeScreenshot: no file given");
        return JNI_FALSE;
    }
    return engine->driver.screenshot(path) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeDumpScene(JNIEnv* env,
                                                                                        jclass) {
    HostedEngine* engine = running("nativeDumpScene");
    return eng::jni::newString(env, engine != nullptr ? engine->driver.dumpScene() : std::string());
}

} // extern "C"
