// The library's way in for a Java activity: JNI_OnLoad and JNI_OnUnload, and the static native
// methods of com.tarvolen.lumbrix.engine.EngineBridge that start and stop the engine and hand
// it frames, touches, the back key, the lifecycle and the surface to fill. The engine itself,
// and who may call it from which thread, is HostedEngine's; this file turns Java's values
// into its own and back.
#include "app/HostedEngine.hpp"
#include "eng/base/Log.hpp"
#include "eng/jni/Jni.hpp"
#include "eng/platform/JavaBridge.hpp"

#include <cstdint>
#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#include <jawt_md.h>
#endif
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

namespace {

JavaVM* g_vm = nullptr;

// The Java thread that runs the engine (a global reference), to tell whether it has ended
// without stopping it; and the pixels last drawn into (a weak one), to know a new surface.
std::mutex g_refsMutex;
jobject g_engineThread = nullptr;
jweak g_lastPixels = nullptr;

// This thread's environment when the JVM knows the thread (nothing is attached here).
JNIEnv* currentEnv() {
    void* env = nullptr;
    if (g_vm == nullptr || g_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

bool cleared(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return true;
}

// Thread.currentThread() as a local reference; null after clearing what went wrong.
jobject currentThread(JNIEnv* env) {
    jclass type = env->FindClass("java/lang/Thread");
    if (!cleared(env) || type == nullptr) {
        return nullptr;
    }
    const jmethodID current = env->GetStaticMethodID(type, "currentThread", "()Ljava/lang/Thread;");
    jobject thread =
        cleared(env) && current != nullptr ? env->CallStaticObjectMethod(type, current) : nullptr;
    if (!cleared(env)) {
        thread = nullptr;
    }
    env->DeleteLocalRef(type);
    return thread;
}

// The Java name of the calling thread, for the lines that refuse a call.
std::string javaThreadName() {
    JNIEnv* env = currentEnv();
    jobject thread = env != nullptr ? currentThread(env) : nullptr;
    if (thread == nullptr) {
        return "(a thread the JVM does not know)";
    }
    std::string name = "?";
    jclass type = env->GetObjectClass(thread);
    const jmethodID getName = env->GetMethodID(type, "getName", "()Ljava/lang/String;");
    if (cleared(env) && getName != nullptr) {
        auto* text = static_cast<jstring>(env->CallObjectMethod(thread, getName));
        if (cleared(env) && text != nullptr) {
            name = eng::jni::toUtf8(env, text);
            env->DeleteLocalRef(text);
        }
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thread);
    return name;
}

void forgetRefs(JNIEnv* env) {
    const std::lock_guard lock(g_refsMutex);
    if (env != nullptr && g_engineThread != nullptr) {
        env->DeleteGlobalRef(g_engineThread);
    }
    if (env != nullptr && g_lastPixels != nullptr) {
        env->DeleteWeakGlobalRef(g_lastPixels);
    }
    g_engineThread = nullptr;
    g_lastPixels = nullptr;
}

// True when the engine's Java thread has ended (and this is another one).
bool engineThreadEnded(JNIEnv* env) {
    const std::lock_guard lock(g_refsMutex);
    if (g_engineThread == nullptr) {
        return false;
    }
    jobject here = currentThread(env);
    const bool same = here != nullptr && env->IsSameObject(here, g_engineThread) == JNI_TRUE;
    if (here != nullptr) {
        env->DeleteLocalRef(here);
    }
    if (same) {
        return false;
    }
    jclass type = env->GetObjectClass(g_engineThread);
    const jmethodID isAlive = env->GetMethodID(type, "isAlive", "()Z");
    bool alive = true;
    if (cleared(env) && isAlive != nullptr) {
        alive = env->CallBooleanMethod(g_engineThread, isAlive) == JNI_TRUE;
        alive = !cleared(env) || alive;
    }
    env->DeleteLocalRef(type);
    return !alive;
}

std::string holdsNul(const char* call, const char* what) {
    return std::string("EngineBridge.") + call + ": the " + what +
           " holds the character U+0000, which no file name may; refused";
}

// A path argument: nullopt, after one line naming the call and the argument, when it holds
// U+0000. A refused start's line is also the start's problem.
std::optional<std::string> pathArgument(JNIEnv* env, jstring text, const char* call,
                                        const char* what) {
    std::optional<std::string> path = eng::jni::toPath(env, text);
    if (!path) {
        const std::string line = holdsNul(call, what);
        if (std::string_view(call) == "nativeStart") {
            hosted::refuseStart(line);
        } else {
            eng::logError("%s", line.c_str());
        }
    }
    return path;
}

#if defined(__linux__) && !defined(__ANDROID__)
// JAWT, the JVM's way to a component's native window: libjawt.so of the JVM that loaded us
// (found by java.home; the library does not link it, so a JVM without AWT still loads us).
using GetAwt = jboolean(JNICALL*)(JNIEnv*, JAWT*);

GetAwt findJawt(JNIEnv* env) {
    jclass system = env->FindClass("java/lang/System");
    const jmethodID getProperty =
        cleared(env) && system != nullptr
            ? env->GetStaticMethodID(system, "getProperty",
                                     "(Ljava/lang/String;)Ljava/lang/String;")
            : nullptr;
    if (!cleared(env) || getProperty == nullptr) {
        return nullptr;
    }
    jstring key = eng::jni::newString(env, "java.home");
    auto* home = key != nullptr
                     ? static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key))
                     : nullptr;
    std::string library;
    if (cleared(env) && home != nullptr) {
        library = eng::jni::toUtf8(env, home) + "/lib/libjawt.so";
    }
    for (jobject local :
         {static_cast<jobject>(home), static_cast<jobject>(key), static_cast<jobject>(system)}) {
        if (local != nullptr) {
            env->DeleteLocalRef(local);
        }
    }
    void* jawt = library.empty() ? nullptr : dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (jawt == nullptr) {
        eng::logError("EngineBridge.nativeAttachWindow: no JAWT in this JVM (%s)", dlerror());
        return nullptr;
    }
    return reinterpret_cast<GetAwt>(dlsym(jawt, "JAWT_GetAWT"));
}

// The X11 window of an AWT component that is on screen; 0 when it has none.
unsigned long x11WindowOf(JNIEnv* env, jobject component) {
    static const GetAwt getAwt = findJawt(env);
    JAWT awt{};
    awt.version = JAWT_VERSION_9;
    if (getAwt == nullptr || getAwt(env, &awt) == JNI_FALSE) {
        return 0;
    }
    JAWT_DrawingSurface* surface = awt.GetDrawingSurface(env, component);
    if (surface == nullptr) {
        cleared(env);
        return 0;
    }
    unsigned long window = 0;
    if ((surface->Lock(surface) & JAWT_LOCK_ERROR) == 0) {
        if (JAWT_DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface)) {
            window = static_cast<JAWT_X11DrawingSurfaceInfo*>(info->platformInfo)->drawable;
            surface->FreeDrawingSurfaceInfo(info);
        }
        surface->Unlock(surface);
    }
    awt.FreeDrawingSurface(surface);
    return window;
}
#endif

jboolean start(JNIEnv* env, jstring assetsDir, jstring dataDir, jstring logFile, jint widthPx,
               jint heightPx, jlong epochSeconds) {
    const char* call = "nativeStart";
    auto assets = pathArgument(env, assetsDir, call, "assets folder");
    auto data = assets ? pathArgument(env, dataDir, call, "data folder") : std::nullopt;
    auto log = data ? pathArgument(env, logFile, call, "log file") : std::nullopt;
    if (!log) {
        return JNI_FALSE;
    }
    hosted::StartRequest request;
    request.assetsDir = std::move(*assets);
    request.dataDir = std::move(*data);
    request.logFile = std::move(*log);
    request.width = widthPx;
    request.height = heightPx;
    request.epoch = static_cast<std::time_t>(epochSeconds);
    if (!hosted::start(request)) {
        return JNI_FALSE;
    }
    jobject thread = currentThread(env);
    const std::lock_guard lock(g_refsMutex);
    g_engineThread = thread != nullptr ? env->NewGlobalRef(thread) : nullptr;
    if (thread != nullptr) {
        env->DeleteLocalRef(thread);
    }
    return JNI_TRUE;
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    eng::jni::keepJavaVM(vm);
    hosted::setThreadNamer(&javaThreadName);
    return JNI_VERSION_1_6;
}

// The class loader that loaded the library is gone: no Java code can call in any more, and
// the library's code is about to be unmapped. Nothing of it may go on running.
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    hosted::stopWhenUnloaded();
    forgetRefs(currentEnv());
    hosted::setThreadNamer(nullptr);
    eng::jni::keepJavaVM(nullptr);
    eng::JavaBridge::setHost(nullptr);
    g_vm = nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStart(
    JNIEnv* env, jclass, jstring assetsDir, jstring dataDir, jstring logFile, jint widthPx,
    jint heightPx, jlong epochSeconds) {
    return start(env, assetsDir, dataDir, logFile, widthPx, heightPx, epochSeconds);
}

JNIEXPORT jstring JNICALL
Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStartProblem(JNIEnv* env, jclass) {
    return eng::jni::newString(env, hosted::startProblem());
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStop(JNIEnv* env,
                                                                                    jclass) {
    const bool gone = engineThreadEnded(env);
    if (gone) {
        eng::logError("EngineBridge.nativeStop: the engine's thread has ended without stopping "
                      "it; stopping it from this one");
    }
    if (!hosted::stop(gone)) {
        return JNI_FALSE;
    }
    forgetRefs(env);
    return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeStep(JNIEnv*, jclass,
                                                                                    jint frames) {
    return hosted::step(frames) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeTouch(JNIEnv*, jclass,
                                                                                 jint phase,
                                                                                 jfloat xPx,
                                                                                 jfloat yPx) {
    hosted::touch(phase, xPx, yPx);
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeKeyBack(JNIEnv*,
                                                                                       jclass) {
    return hosted::keyBack() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativePause(JNIEnv*, jclass) {
    hosted::pause();
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeResume(JNIEnv*, jclass) {
    hosted::resume();
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeLog(JNIEnv* env, jclass,
                                                                               jstring line) {
    hosted::log(eng::jni::toUtf8(env, line));
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeScreenshot(
    JNIEnv* env, jclass, jstring pngPath) {
    const auto path = pathArgument(env, pngPath, "nativeScreenshot", "file name");
    return path && hosted::screenshot(*path) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeDumpScene(JNIEnv* env,
                                                                                        jclass) {
    return eng::jni::newString(env, hosted::dumpScene().value_or(std::string()));
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativePlayLevel(
    JNIEnv*, jclass, jint level, jboolean autoplay) {
    return hosted::playLevel(level, autoplay == JNI_TRUE) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeDraw(
    JNIEnv* env, jclass, jintArray pixels, jint widthPx, jint heightPx, jintArray rects) {
    if (pixels == nullptr || rects == nullptr) {
        eng::logError("EngineBridge.nativeDraw: no pixels or no room for rectangles; refused");
        return -1;
    }
    const auto room = static_cast<std::int64_t>(env->GetArrayLength(pixels));
    if (widthPx > 0 && heightPx > 0 && static_cast<std::int64_t>(widthPx) * heightPx > room) {
        eng::logError("EngineBridge.nativeDraw: %lld pixels cannot hold a surface of %d x %d; "
                      "refused",
                      static_cast<long long>(room), static_cast<int>(widthPx),
                      static_cast<int>(heightPx));
        return -1;
    }
    bool newSurface = false;
    {
        // Only the engine's thread gets past hosted::draw; the reference is its own.
        const std::lock_guard lock(g_refsMutex);
        if (g_lastPixels == nullptr || env->IsSameObject(pixels, g_lastPixels) != JNI_TRUE) {
            newSurface = true;
        }
    }
    const auto limit = static_cast<std::size_t>(env->GetArrayLength(rects) / 4);
    const auto drawn = hosted::draw(widthPx, heightPx, newSurface, limit);
    if (!drawn) {
        return -1;
    }
    if (newSurface) {
        const std::lock_guard lock(g_refsMutex);
        if (g_lastPixels != nullptr) {
            env->DeleteWeakGlobalRef(g_lastPixels);
        }
        g_lastPixels = env->NewWeakGlobalRef(pixels);
    }
    if (drawn->empty()) {
        return 0;
    }
    void* into = env->GetPrimitiveArrayCritical(pixels, nullptr);
    if (into == nullptr) {
        cleared(env);
        return -1;
    }
    hosted::copyPixels(*drawn, static_cast<std::uint32_t*>(into), widthPx);
    env->ReleasePrimitiveArrayCritical(pixels, into, 0);
    jsize at = 0;
    for (const SDL_Rect& r : *drawn) {
        const jint four[] = {r.x, r.y, r.w, r.h};
        env->SetIntArrayRegion(rects, at, 4, four);
        at += 4;
    }
    return static_cast<jint>(drawn->size());
}

JNIEXPORT jboolean JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeAttachWindow(
    JNIEnv* env, jclass, jobject component) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!hosted::isRunning()) {
        return hosted::attachWindow(nullptr, nullptr) ? JNI_TRUE : JNI_FALSE; // says why
    }
    const unsigned long window = component != nullptr ? x11WindowOf(env, component) : 0;
    if (window == 0) {
        eng::logError("EngineBridge.nativeAttachWindow: the component has no X11 window (is it "
                      "on screen, on an X11 desktop?); refused");
        return JNI_FALSE;
    }
    // An X11 window is an integer id that SDL takes in a pointer's place.
    const void* handle = reinterpret_cast<const void*>(window); // NOLINT(performance-no-int-to-ptr)
    return hosted::attachWindow(handle, "x11") ? JNI_TRUE : JNI_FALSE;
#else
    (void)env;
    (void)component;
    eng::logError("EngineBridge.nativeAttachWindow: no window of this platform can be drawn "
                  "into; refused");
    return JNI_FALSE;
#endif
}

JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeDetachWindow(JNIEnv*,
                                                                                        jclass) {
    hosted::detachWindow();
}

JNIEXPORT jint JNICALL Java_com_tarvolen_lumbrix_engine_EngineBridge_nativeDrawWindow(
    JNIEnv*, jclass, jint widthPx, jint heightPx, jboolean whole) {
    return hosted::drawWindow(widthPx, heightPx, whole == JNI_TRUE).value_or(-1);
}

} // extern "C"
