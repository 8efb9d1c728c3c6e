#pragma once

#include "state/Ball.hpp" // capacityBySize and clampSizeClass, which the pen record needs

#include <array>

// Constant tables of the battle, indexed by size class (0 small, 1 medium, 2 large),
// level group (0..2) or sheep count.

// Scale of a pen's pictures on the field.
inline constexpr std::array<float, 3> penScaleBySize{0.35f, 0.55f, 0.9f};
// Growth factor of a pen: big pens fill faster.
inline constexpr std::array<float, 3> growthBySize{1.0f, 1.5f, 2.0f};
// Growth and shrink rate of an enemy team's pen; the player's pens use 0.5 in every group.
inline constexpr std::array<float, 3> enemyGrowthByGroup{0.4f, 0.5f, 0.65f};
inline constexpr float playerGrowthRate = 0.5f;

// Sheep counts that pick the picture letter of a pen or a flock. The scan stops at the
// first threshold the count falls short of, so the last entry never decides anything.
inline constexpr std::array<int, 5> frameThresholds{0, 20, 50, 800, 120};
inline constexpr std::array<char, 4> frameLetters{'a', 'b', 'c', 'd'};

// Index into frameLetters for a sheep count: a below 20, b from 20, c from 50, d from 800.
constexpr int frameLetterIndex(float count) {
    int index = 0;
    for (int i = 0; i < static_cast<int>(frameThresholds.size()); ++i) {
        if (count < static_cast<float>(frameThresholds[static_cast<std::size_t>(i)])) {
            break;
        }
        index = i;
    }
    return index < static_cast<int>(frameLetters.size())
               ? index
               : static_cast<int>(frameLetters.size()) - 1;
}
