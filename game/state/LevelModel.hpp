#pragma once

#include "state/Ball.hpp"
#include "state/StrategyModel.hpp"

#include <array>
#include <cstdint>
#include <memory>

// One battle field: its pens and the enemy teams that take part.
// The level owns its pens; a pen sprite keeps a non-owning Ball* into `balls`, which stays
// valid for as long as the level lives (the battle holds the level by shared_ptr).
class LevelModel {
public:
    static constexpr int maxBalls = 40;
    static constexpr int maxTeams = 5;

    // Counts beyond the arrays are cut to fit them.
    LevelModel(int idIn, int ballCountIn, int teamCountIn);

    // The shared enemy tuning: asked from GameData once, then kept. Empty (and asked again
    // next time) while GameData gives none. Non-owning; valid while the level lives.
    StrategyModel* getStrategy();

    std::int32_t id;
    std::int32_t ballCount;
    std::int32_t teamCount = 1;
    std::array<std::int32_t, maxTeams> teams{};        // owners 1..5, the first teamCount used
    std::array<std::unique_ptr<Ball>, maxBalls> balls; // the first ballCount used
    std::shared_ptr<StrategyModel> strategy;
};
