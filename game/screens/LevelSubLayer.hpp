#pragma once

#include "screens/ScreenLayer.hpp"

#include <array>
#include <cstdint>

// The level screen of one group: a grid of twenty numbered levels, locked beyond the
// progress. Everything on it is made in code.
class LevelSubLayer : public lumbrix::Screen<LevelSubLayer> {
public:
    static constexpr int kLevelsPerGroup = 20;
    // Level L's button carries tag 1000 + L.
    static constexpr int kLevelTagBase = 1000;

    // With the more-games button. The group index 0..2 (another is logged and counted as the
    // nearest group).
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int group);

    LevelSubLayer() : Screen("LevelSubLayer") {}
    ~LevelSubLayer() override = default;
    using ScreenLayer::init;
    bool init(int group);
    [[nodiscard]] int group() const { return lvlGroup; }

protected:
    void onButton(int tag) override;
    void onBackKey() override { onButton(kBackTag); }

private:
    static constexpr int kBackTag = 103;

    // The progress value when the screen was made; the locks follow this copy.
    std::int32_t passedLvl = 0;
    // Non-owning: the layer owns the buttons.
    std::array<eng::Button*, kLevelsPerGroup> lvlBtns{};
    std::int32_t lvlGroup = 0;
};
