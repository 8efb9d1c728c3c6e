#pragma once

#include <cstdint>

// The enemy teams' tuning, shared by every level. Chances are in tenths.
struct StrategyModel {
    explicit StrategyModel(int idIn) : id(idIn) {}

    std::int32_t id;
    bool spareFlag = false;
    float spareScaleA = 1.0f;
    float spareScaleB = 1.0f;
    float spareLimit = 10.0f;
    std::int32_t weakestChance = 1; // tries the attack-the-weakest rule
    std::int32_t spareChanceA = 1;
    std::int32_t spareChanceB = 1;
    std::int32_t nearestChance = 1; // tries the attack-the-nearest rule
    std::int32_t actionCost = 10;   // taken from a team's timer for each flock it sends
};
