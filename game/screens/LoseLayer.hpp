#pragma once

#include "screens/ScreenLayer.hpp"

#include <cstdint>

// The defeat screen: shows the level number and offers the level screen or a retry.
// No back key, no music of its own, nothing stored.
class LoseLayer : public lumbrix::ScreenLayer {
public:
    // The level number 0..59 just lost.
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int level);
    [[nodiscard]] static eng::RefPtr<LoseLayer> create(int level);

    LoseLayer() : ScreenLayer("LoseLayer") {}
    ~LoseLayer() override = default;
    using ScreenLayer::init;
    bool init(int level);

protected:
    void onButton(int tag) override;

private:
    std::int32_t lvl = 0;
};
