#pragma once

#include "screens/LevelBoundLayer.hpp"

// The defeat screen of level 0..59: shows the level number and offers the level screen or a
// retry. No back key, no music of its own, nothing stored.
class LoseLayer : public lumbrix::Screen<LoseLayer, lumbrix::LevelBoundLayer> {
public:
    LoseLayer() : Screen("LoseLayer") {}
    ~LoseLayer() override = default;
    using ScreenLayer::init;
    bool init(int level);

protected:
    void onButton(int tag) override;
};
