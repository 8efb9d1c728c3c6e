#pragma once

#include "screens/LevelBoundLayer.hpp"

// The bar over the battle of level 0..59: the level number, a back button to the group's
// level screen and the music button. The battle scene adds it above its field (create; the
// bar alone in a scene, createScene, is not used); it never pauses the battle.
class GameInfoLayer : public lumbrix::Screen<GameInfoLayer, lumbrix::LevelBoundLayer> {
public:
    GameInfoLayer() : Screen("GameInfoLayer") {}
    ~GameInfoLayer() override = default;
    using ScreenLayer::init;
    bool init(int level);

    // Leaves the battle for the level screen of its group.
    void goHome();

protected:
    void onButton(int tag) override;
    void onBackKey() override { goHome(); }
};
