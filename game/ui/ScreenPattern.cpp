/*
 * Narrows widget touch events to finished ones, logging each under the caller's class name.
 */
#include "ui/ScreenPattern.hpp"

#include "eng/base/Log.hpp"

namespace lumbrix {

bool acceptClick(int touchType, const char* className) {
    if (touchType != kTouchEnded) {
        return false;
    }
    eng::log("%s>>>>>>>>>>>>>>>>>> click", className);
    return true;
}

} // namespace lumbrix
