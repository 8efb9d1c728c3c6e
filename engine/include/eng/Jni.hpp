#pragma once

// The JNI types that the game's native entry points use. On Android they come from the
// platform's jni.h; elsewhere these stand-ins keep the same signatures and export rules.
#ifdef __ANDROID__
#include <jni.h>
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
