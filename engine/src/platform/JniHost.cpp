// The Java bridge on a real JVM: the library was loaded by System.loadLibrary, JNI_OnLoad
// handed over the VM, and every static call finds its class and method by name and
// signature at the moment of the call.
#include "eng/base/Log.hpp"
#include "eng/jni/Jni.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "platform/Utf16.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::jni {
namespace {

constexpr jint kVersion = JNI_VERSION_1_6;

std::atomic<JavaVM*> g_vm{nullptr};

// A thread the JVM did not start is attached on its first call and detached when it ends,
// so the JVM can still shut down.
struct ThreadAttachment {
    bool attached = false;
    ThreadAttachment() = default;
    ThreadAttachment(const ThreadAttachment&) = delete;
    ThreadAttachment& operator=(const ThreadAttachment&) = delete;
    ~ThreadAttachment() {
        if (JavaVM* vm = g_vm.load(); attached && vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local ThreadAttachment t_attachment;

// This thread's JNI environment, attaching the thread when the JVM does not know it yet.
JNIEnv* currentEnv() {
    JavaVM* vm = g_vm.load();
    if (vm == nullptr) {
        return nullptr;
    }
    void* found = nullptr;
    const jint state = vm->GetEnv(&found, kVersion);
    if (state == JNI_OK) {
        return static_cast<JNIEnv*>(found);
    }
    if (state != JNI_EDETACHED) {
        log("java: this JVM does not offer JNI 1.6 (%d)", static_cast<int>(state));
        return nullptr;
    }
    JNIEnv* env = nullptr;
#ifdef __ANDROID__
    const jint attached = vm->AttachCurrentThread(&env, nullptr);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK) {
        log("java: cannot attach this thread to the JVM (%d)", static_cast<int>(attached));
        return nullptr;
    }
    t_attachment.attached = true;
    return env;
}

// Clears the pending exception and says what it was: its toString(), e.g.
// "java.lang.IllegalStateException: no calendar".
std::string takePendingException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (thrown == nullptr) {
        return "an exception";
    }
    std::string text = "an exception that cannot describe itself";
    jclass type = env->GetObjectClass(thrown);
    const jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    auto* description = toString != nullptr
                            ? static_cast<jstring>(env->CallObjectMethod(thrown, toString))
                            : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (description != nullptr) {
        if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(description, chars);
        } else {
            env->ExceptionClear();
        }
    }
    if (description != nullptr) {
        env->DeleteLocalRef(description);
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
    return text;
}

// Lookups that fail leave NoClassDefFoundError or NoSuchMethodError pending; the caller
// logs its own line for a missing method, so these are cleared without a word.
void clearPending(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
}

// A found method: a global reference to its class (valid on every thread) and its id.
struct FoundMethod {
    jclass type = nullptr;
    jmethodID id = nullptr;
    FoundMethod(jclass t, jmethodID i) : type(t), id(i) {}
    FoundMethod(const FoundMethod&) = delete;
    FoundMethod& operator=(const FoundMethod&) = delete;
    ~FoundMethod() {
        if (JNIEnv* env = currentEnv()) {
            env->DeleteGlobalRef(type);
        }
    }
};

// The four forms the bridge offers: the JNI call made must match the method's signature.
bool argumentFits(const std::string& signature, const JavaArgument& argument) {
    if (std::holds_alternative<int>(argument)) {
        return signature == "(I)V";
    }
    if (std::holds_alternative<std::string>(argument)) {
        return signature == "(Ljava/lang/String;)V";
    }
    return signature == "()V" || signature == "()I";
}

class JvmHost final : public JavaHost {
public:
    std::optional<JavaMethodInfo> findStaticMethod(const std::string& className,
                                                   const std::string& methodName,
                                                   const std::string& signature) override {
        JNIEnv* env = currentEnv();
        if (env == nullptr) {
            return std::nullopt;
        }
        jclass local = env->FindClass(className.c_str());
        if (local == nullptr) {
            clearPending(env);
            return std::nullopt;
        }
        const jmethodID id = env->GetStaticMethodID(local, methodName.c_str(), signature.c_str());
        if (id == nullptr) {
            clearPending(env);
            env->DeleteLocalRef(local);
            return std::nullopt;
        }
        auto type = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        if (type == nullptr) {
            clearPending(env);
            return std::nullopt;
        }
        return JavaMethodInfo{className, methodName, signature,
                              std::make_shared<const FoundMethod>(type, id)};
    }

    int call(const JavaMethodInfo& method, const JavaArgument& argument) override {
        auto found = std::static_pointer_cast<const FoundMethod>(method.handle);
        JNIEnv* env = currentEnv();
        if (found == nullptr || env == nullptr) {
            return 0;
        }
        const std::string what = method.className + "." + method.methodName + method.signature;
        if (!argumentFits(method.signature, argument)) {
            log("java: %s cannot be called with the argument given; not called", what.c_str());
            return 0;
        }
        const bool returnsInt = method.signature == "()I";
        jint result = 0;
        if (const int* n = std::get_if<int>(&argument)) {
            env->CallStaticVoidMethod(found->type, found->id, static_cast<jint>(*n));
        } else if (const std::string* s = std::get_if<std::string>(&argument)) {
            jstring text = newString(env, *s);
            if (text == nullptr) {
                return 0;
            }
            env->CallStaticVoidMethod(found->type, found->id, text);
            env->DeleteLocalRef(text);
        } else if (returnsInt) {
            result = env->CallStaticIntMethod(found->type, found->id);
        } else {
            env->CallStaticVoidMethod(found->type, found->id);
        }
        if (env->ExceptionCheck()) {
            // The host's failure is not the game's: logged, cleared, and an int counts as 0.
            log("java: %s threw %s", what.c_str(), takePendingException(env).c_str());
            return 0;
        }
        return static_cast<int>(result);
    }
};

std::unique_ptr<JavaHost> makeJvmHost() {
    if (g_vm.load() == nullptr) {
        return nullptr;
    }
    return std::make_unique<JvmHost>();
}

} // namespace

jstring newString(JNIEnv* env, std::string_view utf8) {
    const std::vector<std::uint16_t> utf16 = utf16FromUtf8(utf8);
    jstring text = env->NewString(utf16.data(), static_cast<jsize>(utf16.size()));
    if (text == nullptr) {
        log("java: cannot make a Java string: %s", takePendingException(env).c_str());
    }
    return text;
}

namespace {
std::vector<std::uint16_t> utf16Of(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::vector<std::uint16_t> utf16(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, utf16.data());
    return utf16;
}
} // namespace

std::string toUtf8(JNIEnv* env, jstring text) {
    return text == nullptr ? std::string() : utf8FromUtf16(utf16Of(env, text));
}

std::optional<std::string> toPath(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return std::string();
    }
    const std::vector<std::uint16_t> utf16 = utf16Of(env, text);
    if (std::find(utf16.begin(), utf16.end(), std::uint16_t{0}) != utf16.end()) {
        return std::nullopt;
    }
    return utf8FromUtf16(utf16);
}

void keepJavaVM(JavaVM* vm) {
    g_vm.store(vm);
    JavaBridge::setDefaultHostFactory(vm != nullptr ? &makeJvmHost : nullptr);
}

} // namespace eng::jni
