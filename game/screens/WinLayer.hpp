#pragma once

#include "screens/LevelBoundLayer.hpp"

// The victory screen of level 0..59: raises the progress, shows the level number and offers
// the level screen, a replay and the next level. No back key, no music of its own.
class WinLayer : public lumbrix::Screen<WinLayer, lumbrix::LevelBoundLayer> {
public:
    WinLayer() : Screen("WinLayer") {}
    ~WinLayer() override = default;
    using ScreenLayer::init;
    bool init(int level);

protected:
    void onButton(int tag) override;
};
