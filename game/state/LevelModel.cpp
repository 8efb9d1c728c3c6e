/*
 * Cuts a level's counts to what its arrays hold, and fetches the enemy tuning from GameData when
 * it is first wanted.
 */
#include "state/LevelModel.hpp"

#include "state/GameData.hpp"

#include <algorithm>

LevelModel::LevelModel(int idIn, int ballCountIn, int teamCountIn)
    : id(idIn), ballCount(std::clamp(ballCountIn, 0, maxBalls)),
      teamCount(std::clamp(teamCountIn, 0, maxTeams)) {}

StrategyModel* LevelModel::getStrategy() {
    if (!strategy) {
        strategy = GameData::sharedGameData()->getStrategyData(id);
    }
    return strategy.get();
}
