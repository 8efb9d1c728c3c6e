// The enemy teams: each earns time by the pens it holds and spends it on flocks, sent by
// one of three rules (the weakest pen, the nearest pen, a random pen).
#include "battle/Lumbrix.hpp"

#include <cstdlib>

namespace {

// A random index below n: |lrand48() mod n|. Only the main thread draws from the generator.
int randomBelow(int n) {
    return static_cast<int>(std::labs(lrand48() % n)); // NOLINT(concurrency-mt-unsafe)
}

} // namespace

bool Lumbrix::getRandomResult(int a, int b) {
    if (a <= 0) {
        return false;
    }
    return randomBelow(a) < b;
}

bool Lumbrix::listedTeamHoldsPen() const {
    const int teams = teamsInPlay();
    for (int k = 0; k < teams; ++k) {
        if (getOwnerPens(level->teams[static_cast<std::size_t>(k)]) > 0) {
            return true;
        }
    }
    return false;
}

void Lumbrix::goEnemy(float dt) {
    if (ispause || !listedTeamHoldsPen()) {
        return;
    }
    const StrategyModel* strategy = level->getStrategy();
    const StrategyModel defaults(0);
    if (strategy == nullptr) {
        strategy = &defaults;
    }
    const int teams = teamsInPlay();
    for (int j = 0; j < teams; ++j) {
        const int t = level->teams[static_cast<std::size_t>(j)];
        float& timer = teamTimers[static_cast<std::size_t>(j)];
        const int held = getOwnerPens(t);
        timer += static_cast<float>(held) * dt;
        if (held <= 0 || !(timer > 0)) {
            continue;
        }
        // A team whose pens are all empty finds no source for the first two rules and goes
        // on to the next, just as when it finds no destination.
        if (getRandomResult(10, strategy->weakestChance)) {
            if (SpriteModel* from = getMaxNum(t)) {
                if (SpriteModel* to = gemMinEnmy(t)) {
                    goTo(from, to, j);
                    return;
                }
            }
        }
        if (getRandomResult(10, strategy->nearestChance)) {
            if (SpriteModel* from = getMaxNum(t)) {
                if (SpriteModel* to = getNearest(from->getIndex())) {
                    goTo(from, to, j);
                    return;
                }
            }
        }
        if (SpriteModel* from = getRandomFigther(t)) {
            if (SpriteModel* to = getRandomEnemy(t)) {
                goTo(from, to, j);
                return;
            }
        }
    }
}

SpriteModel* Lumbrix::getMaxNum(int ownerIn) {
    int best = 0;
    SpriteModel* found = nullptr;
    for (int i = 0; i < penCount; ++i) {
        SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        // The best is kept truncated, so 10.5 after 10.7 still counts as more.
        if (pen != nullptr && pen->getOwner() == ownerIn &&
            pen->getScore() > static_cast<float>(best)) {
            found = pen;
            best = static_cast<int>(pen->getScore());
        }
    }
    return found;
}

SpriteModel* Lumbrix::gemMinEnmy(int ownerIn) {
    int best = 1000;
    SpriteModel* found = nullptr;
    for (int i = 0; i < penCount; ++i) {
        SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        if (pen != nullptr && pen->getOwner() != ownerIn &&
            pen->getScore() < static_cast<float>(best)) {
            found = pen;
            best = static_cast<int>(pen->getScore());
        }
    }
    return found;
}

SpriteModel* Lumbrix::getNearest(int penIndex) {
    const SpriteModel* from = getPen(penIndex);
    if (from == nullptr) {
        return nullptr;
    }
    const int o = from->getOwner();
    float best = 1110.0f;
    SpriteModel* found = nullptr;
    for (int i = 0; i < penCount; ++i) {
        SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        if (pen == nullptr || pen->getOwner() == o) {
            continue;
        }
        const float distance = (from->getPosition() - pen->getPosition()).length();
        if (best > distance) {
            found = pen;
            best = distance;
        }
    }
    return found;
}

// One of `outOf` pens drawn at random from those `wanted` picks out, in field order; null
// when the draw falls beyond the pens found.
template <class Wanted> SpriteModel* Lumbrix::pickRandomPen(int outOf, Wanted wanted) {
    int listed = 0;
    for (int i = 0; i < penCount; ++i) {
        SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        if (pen != nullptr && wanted(*pen)) {
            scratch[static_cast<std::size_t>(listed++)] = pen;
        }
    }
    const int pick = randomBelow(outOf);
    return pick < listed ? scratch[static_cast<std::size_t>(pick)] : nullptr;
}

SpriteModel* Lumbrix::getRandomFigther(int ownerIn) {
    const int held = getOwnerPens(ownerIn);
    if (held <= 0) {
        return nullptr;
    }
    return pickRandomPen(held,
                         [ownerIn](const SpriteModel& pen) { return pen.getOwner() == ownerIn; });
}

SpriteModel* Lumbrix::getRandomEnemy(int ownerIn) {
    const int n = penCount - getOwnerPens(ownerIn);
    if (n < 1) {
        return nullptr;
    }
    return pickRandomPen(n,
                         [ownerIn](const SpriteModel& pen) { return pen.getOwner() != ownerIn; });
}
