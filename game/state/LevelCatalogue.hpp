#pragma once

#include "state/LevelModel.hpp"
#include "state/StrategyModel.hpp"

#include <array>
#include <memory>

// The campaign's built-in content: 20 field layouts, the two-pen tutorial and the one enemy
// tuning record. Every build makes fresh records, so a battle always starts from the built
// owners and counts; records are shared so that a battle keeps the build it started with.
struct LevelCatalogue {
    static constexpr int layoutCount = 20;

    std::array<std::shared_ptr<LevelModel>, layoutCount> levels; // entry i has id i
    std::shared_ptr<LevelModel> tutorial;
    std::shared_ptr<StrategyModel> strategy;

    [[nodiscard]] static LevelCatalogue build();
};
