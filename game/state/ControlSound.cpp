/*
 * Forwards the Java host's music request to the shared SoundManager, value unchanged.
 */
#include "state/ControlSound.hpp"

#include "state/SoundManager.hpp"

extern "C" JNIEXPORT void JNICALL
Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound(JNIEnv*, jclass, jint value) {
    SoundManager::sharedSoundManager()->controlSound(static_cast<int>(value));
}
