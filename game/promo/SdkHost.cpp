#include "promo/SdkHost.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/JavaBridge.hpp"

namespace lumbrix::promo {

void callSdkVoid(const char* method, int argument, const char* missingLine) {
    const auto info = eng::JavaBridge::getStaticMethodInfo(kSdkClass, method, "(I)V");
    if (!info) {
        eng::log("%s", missingLine);
        return;
    }
    eng::JavaBridge::callStaticVoidMethod(*info, argument);
}

void callSdkVoid(const char* method, const std::string& argument, const char* missingLine) {
    const auto info =
        eng::JavaBridge::getStaticMethodInfo(kSdkClass, method, "(Ljava/lang/String;)V");
    if (!info) {
        eng::log("%s", missingLine);
        return;
    }
    eng::JavaBridge::callStaticVoidMethod(*info, argument);
}

bool callSdkInt(const char* method, int& result) {
    const auto info = eng::JavaBridge::getStaticMethodInfo(kSdkClass, method, "()I");
    if (!info) {
        // The caller's variable is left untouched here; it is written only on success.
        return false;
    }
    result = eng::JavaBridge::callStaticIntMethod(*info);
    return true;
}

} // namespace lumbrix::promo
