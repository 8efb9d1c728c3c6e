// Growth and shrink of every pen, and the end of the battle.
#include "battle/Lumbrix.hpp"
#include "screens/LoseLayer.hpp"
#include "screens/WinLayer.hpp"

#include <eng/core/Director.hpp>
#include <eng/core/TransitionTurnOffTiles.hpp>

namespace {

constexpr float kResultTransition = 1.2f;

void showResult(const eng::RefPtr<eng::Scene>& scene) {
    if (scene) {
        eng::Director::instance().replaceScene(
            eng::TransitionTurnOffTiles::create(kResultTransition, scene));
    }
}

} // namespace

void Lumbrix::AddScore(float dt) {
    for (int i = 0; i < penCount; ++i) {
        if (SpriteModel* pen = pens[static_cast<std::size_t>(i)]) {
            pen->addScore(dt);
        }
    }
}

void Lumbrix::reduceScore(float dt) {
    for (int i = 0; i < penCount; ++i) {
        if (SpriteModel* pen = pens[static_cast<std::size_t>(i)]) {
            pen->reduceScore(dt);
        }
    }
}

void Lumbrix::checkWinOrLoose() {
    // Once the result scene is on its way, flocks still walking may capture pens but no
    // second result is handed over.
    if (decided) {
        return;
    }
    const int teams = teamsInPlay();
    bool won = true;
    for (int k = 0; k < teams && won; ++k) {
        won = getOwnerPens(level->teams[static_cast<std::size_t>(k)]) <= 0;
    }
    if (!won && getOwnerPens(0) > 0) {
        return;
    }
    setIspause(true);
    decided = true;
    playerWon = won;
    showResult(won ? WinLayer::createScene(getLevelNumber())
                   : LoseLayer::createScene(getLevelNumber()));
}
