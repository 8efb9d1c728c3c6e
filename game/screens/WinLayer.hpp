#pragma once

#include "screens/ScreenLayer.hpp"

#include <cstdint>

// The victory screen: raises the progress, shows the level number and offers the level
// screen, a replay and the next level. No back key, no music of its own.
class WinLayer : public lumbrix::ScreenLayer {
public:
    // The level number 0..59 just won.
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int level);
    [[nodiscard]] static eng::RefPtr<WinLayer> create(int level);

    WinLayer() : ScreenLayer("WinLayer") {}
    ~WinLayer() override = default;
    using ScreenLayer::init;
    bool init(int level);

protected:
    void onButton(int tag) override;

private:
    std::int32_t lvl = 0;
};
