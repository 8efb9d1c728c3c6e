#pragma once

// The JNI edge: the types of the library's native entry points, for the units that define
// them (target eng_jni; no part of the public headers). With a JDK (or on Android) they come
// from jni.h; a build without one keeps these stand-ins, with the same signatures and export
// rules, for the entry every build exports.
#if defined(__ANDROID__) || defined(LUMBRIX_HAVE_JNI)
#include <jni.h>
#include <optional>
#include <string>
#include <string_view>

namespace eng::jni {

// Keeps the VM the library was loaded into (the library's JNI_OnLoad calls it). From then on
// the Java bridge's default host is that VM's classes: each static call finds its class and
// method at the moment of the call.
void keepJavaVM(JavaVM* vm);

// A Java string (a local reference) of UTF-8 text; a broken sequence becomes U+FFFD. Null,
// with the exception cleared and logged, when the JVM cannot make it.
[[nodiscard]] jstring newString(JNIEnv* env, std::string_view utf8);
// The UTF-8 text of a Java string; null reads as empty.
[[nodiscard]] std::string toUtf8(JNIEnv* env, jstring text);
// The same for a string that names a file: nullopt when it holds U+0000, which no file name
// may (cut there, it would name another file).
[[nodiscard]] std::optional<std::string> toPath(JNIEnv* env, jstring text);

} // namespace eng::jni
#else
#include <cstdint>

struct LumbrixJniEnvStandIn;
struct LumbrixJniObjectStandIn;
using JNIEnv = LumbrixJniEnvStandIn;
using jobject = LumbrixJniObjectStandIn*;
using jclass = jobject;
using jint = std::int32_t;

#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
#endif
