#pragma once

#include "battle/Lumbrix.hpp"

#include <array>
#include <eng/base/RefPtr.hpp>
#include <eng/base/Vec2.hpp>
#include <eng/core/Node.hpp>
#include <eng/core/Scene.hpp>

// Plays the player's side of a battle for demos, soak tests and benchmarks. It only reads the
// field and acts through the engine's touch input exactly as a finger does: down on an own
// pen, moves over further own pens, up on the target. It draws no random numbers, so a battle
// with a fixed clock plays out the same every time.
class PlayerBot : public eng::Node {
public:
    // Between two decisions (1 s), and between two touch events of one gesture (0.08 s), in
    // engine ticks, so that the bot's clock adds up exactly frame by frame.
    static constexpr eng::Ticks kThinkInterval = eng::kTicksPerSecond;
    static constexpr eng::Ticks kGestureStep = eng::kTicksPerSecond * 8 / 100;

    // Adds a bot to the battle scene (it lives as long as the scene). Null, with a log line,
    // when the scene holds no battle layer.
    static PlayerBot* attach(eng::Scene& scene);
    // From now on every battle the player reaches, however it starts, gets its bot (the
    // director's scene-enter observer; Director::reset ends it).
    static void joinEveryBattle();
    [[nodiscard]] static eng::RefPtr<PlayerBot> create(Lumbrix* battle);

    using eng::Node::init;
    bool init(Lumbrix* battle);
    void update(float dt) override;

private:
    // A gesture: the own pens to select in order, then the pen to lift the finger on.
    struct Plan {
        std::array<int, Lumbrix::kMaxFires + 1> pens{};
        int count = 0;
    };

    // Picks the next gesture; false when nothing is worth doing now.
    bool think();
    bool planAttack();
    bool planReinforcement();
    // Sends the next touch event of the current gesture.
    void emitNext();
    [[nodiscard]] eng::Vec2 worldPositionOf(int penIndex) const;
    // Sheep the pen will hold when a flock leaving now could reach it from `from`.
    [[nodiscard]] float defendersOnArrival(const SpriteModel& pen, eng::Vec2 from) const;

    eng::RefPtr<Lumbrix> battle;
    Plan plan;
    int nextEvent = -1; // index into plan.pens of the next touch event; -1 when idle
    eng::Ticks clock = 0;
    eng::Ticks nextThink = eng::kTicksPerSecond / 2;
    eng::Ticks nextEventAt = 0;
    std::array<int, Lumbrix::kMaxPens> order{}; // scratch for ranking pens
};
