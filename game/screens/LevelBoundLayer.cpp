/*
 * Keeps the level a screen belongs to and turns it into a label, a group or a new battle;
 * takeLevel must run before the others read lvl.
 */
#include "screens/LevelBoundLayer.hpp"

#include "battle/Lumbrix.hpp"
#include "screens/LevelSubLayer.hpp"

#include <string>

namespace lumbrix {

void LevelBoundLayer::takeLevel(int level) {
    lvl = inCampaign("level", level, Lumbrix::kLastLevel);
}

void LevelBoundLayer::showLevelNumber(eng::Node* root, std::initializer_list<int> path) {
    if (auto* number = findWidget<eng::AtlasLabel>(root, path)) {
        number->setString(std::to_string(lvl + 1));
    }
}

void LevelBoundLayer::toLevelScreen() const {
    // Integer division gives the group: level 37 / 20 is group 1.
    turnPageTo(LevelSubLayer::createScene(lvl / LevelSubLayer::kLevelsPerGroup),
               PageTurn::Backward);
}

void LevelBoundLayer::playLevel(int level) {
    turnPageTo(Lumbrix::createScene(level), PageTurn::Forward);
}

} // namespace lumbrix
