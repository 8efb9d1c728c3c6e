/*
 * Plays the player's side by planning one gesture at a time and feeding it to the engine as touch
 * events. Each frame update advances a tick clock, then either sends the next event of the running
 * gesture or, when idle and due, asks think for a new plan. Help for a threatened own pen is tried
 * first, and an attack only when no such help is planned. Both planners rank pens in the shared
 * order array and write plan only on success. emitNext then walks plan from first pen to last, so
 * plan must not change until the finger is up.
 */
#include "battle/PlayerBot.hpp"

#include "battle/BattleTables.hpp"

#include <algorithm>
#include <cmath>
#include <eng/base/Log.hpp>
#include <eng/core/Director.hpp>
#include <eng/core/EventDispatcher.hpp>

namespace {

constexpr int kPlayer = 0;
constexpr int kEnemyOwners = 5;
// Pens with fewer sheep than this are left alone: their flocks would be too small to matter.
constexpr float kMinimumSource = 6.0f;
// Margin over the defenders expected on arrival, as a factor and in sheep.
constexpr float kSafetyFactor = 1.15f;
// With 20 defenders expected the attack needs 20 * 1.15 + 3 = 26 sheep, and strictly more than
// that must be sent.
constexpr float kSafetySheep = 3.0f;

// Sheep per second an enemy team's pen of this size gains in this group.
float enemyGrowthPerSecond(int size, int group) {
    // The growth table is read with a group from 0 to 2, so any other group takes the nearest of
    // these.
    const int g = std::clamp(group, 0, 2);
    return 2.0f * enemyGrowthByGroup[static_cast<std::size_t>(g)] *
           growthBySize[static_cast<std::size_t>(clampSizeClass(size))];
}

} // namespace

PlayerBot* PlayerBot::attach(eng::Scene& scene) {
    for (const auto& child : scene.getChildren()) {
        if (auto* battle = dynamic_cast<Lumbrix*>(child.get())) {
            auto bot = create(battle);
            if (!bot) {
                return nullptr;
            }
            // The loop walks the same child list that addChild extends, so it must be left right
            // after this, as the return does.
            scene.addChild(bot);
            return bot.get();
        }
    }
    eng::log("PlayerBot: the scene holds no battle");
    return nullptr;
}

void PlayerBot::joinEveryBattle() {
    eng::Director::instance().setSceneEnterObserver([](eng::Scene& scene) {
        const auto& children = scene.getChildren();
        const bool isBattle = std::any_of(children.begin(), children.end(), [](const auto& c) {
            return dynamic_cast<const Lumbrix*>(c.get()) != nullptr;
        });
        // Looking for a battle first keeps attach from logging a missing one on each scene that
        // has none.
        if (isBattle) {
            attach(scene);
        }
    });
}

eng::RefPtr<PlayerBot> PlayerBot::create(Lumbrix* battleIn) {
    return eng::create<PlayerBot>(battleIn);
}

bool PlayerBot::init(Lumbrix* battleIn) {
    if (!eng::Node::init() || battleIn == nullptr) {
        return false;
    }
    // The counted reference keeps the battle alive for as long as the bot reads from it.
    battle = eng::RefPtr<Lumbrix>(battleIn);
    scheduleUpdate();
    return true;
}

void PlayerBot::update(float dt) {
    clock += eng::toTicks(dt); // a frame's seconds are a whole number of ticks
    if (battle->isDecided()) {
        return;
    }
    // While a gesture runs, thinking is skipped, since a new plan would replace the pens the
    // finger is still passing over.
    if (nextEvent >= 0) {
        if (clock >= nextEventAt) {
            emitNext();
        }
        return;
    }
    if (clock < nextThink) {
        return;
    }
    // The next decision is timed from the start of this one, whether or not it finds a plan.
    nextThink = clock + kThinkInterval;
    if (think()) {
        nextEvent = 0;
        nextEventAt = clock;
        emitNext();
    }
}

eng::Vec2 PlayerBot::worldPositionOf(int penIndex) const {
    const SpriteModel* pen = battle->getPen(penIndex);
    return battle->convertToWorldSpace(pen->getPosition());
}

// Steps nextEvent from 0 to plan.count. A plan of two own pens and a target gives down, move, move
// and up, one kGestureStep apart.
void PlayerBot::emitNext() {
    auto& input = eng::Director::instance().getEventDispatcher();
    const int last = plan.count - 1;
    if (nextEvent == 0) {
        input.touchBegan(worldPositionOf(plan.pens[0]));
    } else if (nextEvent <= last) {
        input.touchMoved(worldPositionOf(plan.pens[static_cast<std::size_t>(nextEvent)]));
    } else {
        // Lifts the finger where the last move left it. That move is needed: onTouchEnded sends
        // sheep only when the pen under the finger is already highlighted.
        input.touchEnded(worldPositionOf(plan.pens[static_cast<std::size_t>(last)]));
        nextEvent = -1;
        return;
    }
    ++nextEvent;
    nextEventAt = clock + kGestureStep;
}

float PlayerBot::defendersOnArrival(const SpriteModel& pen, eng::Vec2 from) const {
    const int owner = pen.getOwner();
    float defenders = pen.getScore();
    // Only enemy pens are reckoned to grow and to get sheep from their own side on the way; a pen
    // with a negative owner counts with its present score.
    if (owner > 0) {
        const float seconds = (pen.getPosition() - from).length() / Lumbrix::kFlockSpeed;
        const float capacity =
            capacityBySize[static_cast<std::size_t>(clampSizeClass(pen.getSize()))];
        const float grown =
            defenders + enemyGrowthPerSecond(pen.getSize(), battle->getGroup()) * seconds;
        // The capacity limits growth but takes no sheep away: with 60 sheep, a capacity of 50 and
        // 65 grown, the result stays 60.
        defenders = std::max(defenders, std::min(grown, capacity));
        defenders += battle->incomingSheep(pen.getIndex(), owner);
    }
    // Falls below zero when the player's flocks already under way outnumber the defenders.
    return defenders - battle->incomingSheep(pen.getIndex(), kPlayer);
}

bool PlayerBot::think() {
    return planReinforcement() || planAttack();
}

// For each pen not owned by the player, adds sources strongest first until they suffice, then
// keeps the target with the best value for its cost.
bool PlayerBot::planAttack() {
    const Lumbrix& field = *battle;
    const int penCount = field.getPenCount();
    // Own pens worth sending from, strongest first (lower index on ties).
    int sources = 0;
    for (int i = 0; i < penCount; ++i) {
        const SpriteModel* pen = field.getPen(i);
        if (pen != nullptr && pen->getOwner() == kPlayer && pen->getScore() >= kMinimumSource) {
            order[static_cast<std::size_t>(sources++)] = i;
        }
    }
    if (sources == 0) {
        return false;
    }
    // std::sort with the index as tie-break: the order is total, and nothing is allocated.
    std::sort(order.begin(), order.begin() + sources, [&field](int a, int b) {
        const float sa = field.getPen(a)->getScore();
        const float sb = field.getPen(b)->getScore();
        return sa > sb || (sa == sb && a < b);
    });

    float bestRatio = 0.0f;
    Plan best;
    for (int t = 0; t < penCount; ++t) {
        const SpriteModel* target = field.getPen(t);
        if (target == nullptr || target->getOwner() == kPlayer) {
            continue;
        }
        Plan candidate;
        float sent = 0.0f;
        float farthest = 0.0f;
        eng::Vec2 farthestFrom = target->getPosition();
        bool enough = false;
        for (int s = 0; s < sources && candidate.count < Lumbrix::kMaxFires; ++s) {
            const SpriteModel* source = field.getPen(order[static_cast<std::size_t>(s)]);
            // The plan counts on half of a pen's sheep, rounded down: 15 sheep give 7.
            sent += std::trunc(source->getScore() / 2);
            candidate.pens[static_cast<std::size_t>(candidate.count++)] = source->getIndex();
            const float distance = (source->getPosition() - target->getPosition()).length();
            if (distance > farthest) {
                farthest = distance;
                farthestFrom = source->getPosition();
            }
            // Worked out anew for each source, because a farther one gives an enemy pen longer to
            // grow, so the need can rise along with the sheep sent.
            const float needed =
                defendersOnArrival(*target, farthestFrom) * kSafetyFactor + kSafetySheep;
            // Three sheep more under way than defenders give -3 * 1.15 + 3 = -0.45, and the target
            // is passed over because enough stays false.
            if (needed <= 0.0f) {
                // Flocks already on their way will take it.
                break;
            }
            if (sent > needed) {
                enough = true;
                break;
            }
        }
        if (!enough) {
            continue;
        }
        // Enemy pens count double (they stop growing against us), big pens more than small.
        const float value = (target->getOwner() > 0 ? 2.0f : 1.0f) *
                            (1.0f + 0.5f * static_cast<float>(target->getSize()));
        // An enemy pen of size 2 is worth 4; with 20 sheep sent from at most 200 units away the
        // ratio is 4 / (20 + 10 + 10) = 0.1.
        const float ratio = value / (sent + 10.0f + 0.05f * farthest);
        // On equal ratios the target with the lower index stays.
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = candidate;
            // The target goes behind at most kMaxFires sources, which is why the pens array has
            // one place more.
            best.pens[static_cast<std::size_t>(best.count++)] = t;
        }
    }
    if (best.count < 2) {
        return false;
    }
    plan = best;
    return true;
}

// Serves the first pen in index order that is short of sheep and can be given enough; pens that
// cannot be helped are passed over.
bool PlayerBot::planReinforcement() {
    const Lumbrix& field = *battle;
    const int penCount = field.getPenCount();
    for (int p = 0; p < penCount; ++p) {
        const SpriteModel* pen = field.getPen(p);
        if (pen == nullptr || pen->getOwner() != kPlayer) {
            continue;
        }
        float threat = 0.0f;
        for (int o = 1; o <= kEnemyOwners; ++o) {
            threat += field.incomingSheep(p, o);
        }
        // With 30 enemy sheep coming, 12 in the pen and 5 of the player's on the way, 13 are
        // missing.
        const float shortfall = threat - pen->getScore() - field.incomingSheep(p, kPlayer);
        if (shortfall <= 0.0f) {
            continue;
        }
        // Helpers nearest the threatened pen first.
        int helpers = 0;
        for (int i = 0; i < penCount; ++i) {
            const SpriteModel* helper = field.getPen(i);
            if (i != p && helper != nullptr && helper->getOwner() == kPlayer &&
                helper->getScore() >= kMinimumSource) {
                order[static_cast<std::size_t>(helpers++)] = i;
            }
        }
        std::sort(order.begin(), order.begin() + helpers, [&field, pen](int a, int b) {
            const float da = (field.getPen(a)->getPosition() - pen->getPosition()).length();
            const float db = (field.getPen(b)->getPosition() - pen->getPosition()).length();
            return da < db || (da == db && a < b);
        });
        Plan candidate;
        float sent = 0.0f;
        // One place of the selection stays free, because the threatened pen is an own pen and is
        // itself selected at the end.
        for (int h = 0; h < helpers && candidate.count < Lumbrix::kMaxFires - 1; ++h) {
            const SpriteModel* helper = field.getPen(order[static_cast<std::size_t>(h)]);
            sent += std::trunc(helper->getScore() / 2);
            candidate.pens[static_cast<std::size_t>(candidate.count++)] = helper->getIndex();
            if (sent > shortfall + kSafetySheep) {
                break;
            }
        }
        // The margin is a goal, not a condition: with 13 missing, helpers are added until more
        // than 16 are sent, but 14 from all helpers together will still do.
        if (candidate.count == 0 || sent <= shortfall) {
            continue;
        }
        // Released on the threatened pen, the selection sends to the last pen selected.
        candidate.pens[static_cast<std::size_t>(candidate.count++)] = p;
        plan = candidate;
        return true;
    }
    return false;
}
