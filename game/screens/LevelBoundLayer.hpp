#pragma once

#include "screens/ScreenLayer.hpp"

#include <cstdint>
#include <initializer_list>

namespace lumbrix {

// What the screens of one level share (the bar over its battle, the victory and the defeat
// screen): the level number, shown as the player counts it, and the two ways on from it.
class LevelBoundLayer : public ScreenLayer {
protected:
    using ScreenLayer::ScreenLayer;

    // Keeps the level number; one outside 0..59 is logged and counted as the nearest level.
    void takeLevel(int level);
    // The atlas label at `path` under the layout root shows the level as the player counts it.
    void showLevelNumber(eng::Node* root, std::initializer_list<int> path);
    // The level screen of the level's group, behind a backward page turn.
    void toLevelScreen() const;
    // The battle of `level`, behind a forward page turn.
    static void playLevel(int level);

    std::int32_t lvl = 0;
};

} // namespace lumbrix
