#pragma once

#include "screens/ScreenLayer.hpp"

#include <cstdint>

// The bar over a battle: the level number, a back button to the group's level screen and the
// music button. The battle scene adds it above its field; it never pauses the battle.
class GameInfoLayer : public lumbrix::ScreenLayer {
public:
    // The bar alone in a scene (the battle builds its own scene and uses create).
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int level);
    // The bar for level number 0..59.
    [[nodiscard]] static eng::RefPtr<GameInfoLayer> create(int level);

    GameInfoLayer() : ScreenLayer("GameInfoLayer") {}
    ~GameInfoLayer() override = default;
    using ScreenLayer::init;
    bool init(int level);

    // Leaves the battle for the level screen of its group.
    void goHome();

protected:
    void onButton(int tag) override;
    void onBackKey() override { goHome(); }

private:
    std::int32_t lvl = 0;
};
