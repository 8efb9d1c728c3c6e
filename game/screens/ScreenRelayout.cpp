/*
 * Recognises the running menu screen by the dynamic type of the scene's direct children; the first
 * match decides which screen is built afresh.
 */
#include "screens/ScreenRelayout.hpp"

#include "screens/HomeLayer.hpp"
#include "screens/LevelLayer.hpp"
#include "screens/LevelSubLayer.hpp"

namespace lumbrix {

eng::RefPtr<eng::Scene> relaidOutScreen(eng::Scene& running) {
    for (const auto& child : running.getChildren()) {
        if (dynamic_cast<const HomeLayer*>(child.get()) != nullptr) {
            return HomeLayer::createScene(0);
        }
        if (dynamic_cast<const LevelLayer*>(child.get()) != nullptr) {
            return LevelLayer::createScene(0);
        }
        // The group is read from the old layer, so the same group comes back.
        if (const auto* levels = dynamic_cast<const LevelSubLayer*>(child.get())) {
            return LevelSubLayer::createScene(levels->group());
        }
    }
    return nullptr;
}

} // namespace lumbrix
