#pragma once

#include "screens/ScreenLayer.hpp"

// The first screen: continue the campaign, open the level groups, music on/off, leave.
class HomeLayer : public lumbrix::Screen<HomeLayer> {
public:
    // With the more-games and the privacy-notice buttons. The argument is ignored (1 at
    // launch, 0 from the level groups).
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int unused);

    HomeLayer() : Screen("HomeLayer") {}
    ~HomeLayer() override = default;
    using ScreenLayer::init;
    bool init(int unused);

protected:
    void onButton(int tag) override;
    void onBackKey() override;
};
