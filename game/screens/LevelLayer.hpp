#pragma once

#include "screens/ScreenLayer.hpp"

// The level-group screen: three groups of twenty, each open once the progress reaches it.
class LevelLayer : public lumbrix::Screen<LevelLayer> {
public:
    // With the more-games button. The argument is ignored (-1 from home, 0 from the level
    // screen).
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int unused);

    LevelLayer() : Screen("LevelLayer") {}
    ~LevelLayer() override = default;
    using ScreenLayer::init;
    bool init(int unused);

    // Back to the home screen.
    void goHome();

protected:
    void onButton(int tag) override;
    void onBackKey() override { goHome(); }
};
