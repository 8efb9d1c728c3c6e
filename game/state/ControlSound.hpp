#pragma once

// The Java host's music entry, which every build exports. Only its own unit and its tests
// see the JNI edge (eng_jni); the rest of the game calls SoundManager::controlSound.
#include "eng/jni/Jni.hpp"

// Called by the Java host, from its own thread: 0 pauses the music, anything else resumes it.
extern "C" JNIEXPORT void JNICALL Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound(JNIEnv*,
                                                                                         jclass,
                                                                                         jint);
