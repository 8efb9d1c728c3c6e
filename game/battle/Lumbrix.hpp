#pragma once

#include "battle/Replay.hpp"
#include "battle/RunModel.hpp"
#include "battle/SpriteModel.hpp"
#include "state/LevelModel.hpp"

#include <array>
#include <cstdint>
#include <ctime>
#include <eng/base/RefPtr.hpp>
#include <eng/base/Size.hpp>
#include <eng/base/Vec2.hpp>
#include <eng/core/CustomCommand.hpp>
#include <eng/core/Layer.hpp>
#include <eng/core/Scene.hpp>
#include <memory>
#include <vector>

class GameData;

namespace eng {
class Event;
class LineDrawer;
class Touch;
} // namespace eng

// The battle layer: the field of pens, the flocks walking between them, the player's touch
// commands, the enemy teams and the outcome. One per battle scene.
class Lumbrix : public eng::Layer {
public:
    static constexpr int kMaxPens = LevelModel::maxBalls;
    static constexpr int kMaxFires = 10;
    static constexpr int kPoolSize = 60;
    static constexpr int kOwners = 6;
    static constexpr int kMaxTeams = 6;
    static constexpr int kLastLevel = 59;
    // The view the field is laid out for, in design units.
    static constexpr float kFieldWidth = 960.0f;
    static constexpr float kFieldHeight = 540.0f;
    // How fast a flock walks, in layer units per second.
    static constexpr float kFlockSpeed = 100.0f;
    // Keys of the layer's timers (pens grow, overfull pens shrink, enemy teams act).
    static constexpr const char* kTimerGrowth = "AddScore";
    static constexpr const char* kTimerShrink = "reduceScore";
    static constexpr const char* kTimerEnemy = "goEnemy";

    // The battle scene of level number L (0..59): this layer at z 1, the battle bar at z 2.
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int level);
    // The same scene on a layout of the caller's (tests, tools) in place of the catalogue's.
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int level,
                                                             std::shared_ptr<LevelModel> layout);
    [[nodiscard]] static eng::RefPtr<Lumbrix> create();

    Lumbrix();
    ~Lumbrix() override;

    // Builds the field of level number L; false only when the layer cannot initialise.
    // Kept: part of the battle layer's named interface (createScene uses the other one).
    bool initWord(int level);
    // Builds the field of level number L on the given layout.
    bool initWord(int level, std::shared_ptr<LevelModel> layout);
    // Places the pens of the layout and sets up touch reception.
    void InitLevel();
    void setIspause(bool pause) { ispause = pause; }

    // --- the player's commands ---
    void clearFires();

    // --- flocks ---
    // A flock sprite showing that owner's sheep for a flock of n, taken from the pool.
    SpriteModel* getOrCreateSheep(int ownerIn, int n);
    // An enemy team (by team slot) sends half of `from`'s sheep to `to`.
    void goTo(SpriteModel* from, SpriteModel* to, int slot);
    // Plans the next leg of a flock and starts it.
    void goTo(RunModel* r);
    // The pen in the way of the flock's current leg, or -1.
    int GetObstruct(RunModel* r);
    // Whether pen i stands close enough to the line through a and b to block it.
    bool IsOnLine(eng::Vec2 a, eng::Vec2 b, int i);
    // Direction from `from` to `to` in degrees, 0 to 360.
    static float get360Angel(eng::Vec2 from, eng::Vec2 to);
    void RunSheep(eng::Vec2 point, int toIndex, RunModel* r);
    // The end of a leg: plans the next one, or reinforces / fights the destination.
    void RunSheepOver(SpriteModel* sprite, RunModel* r);

    // --- enemy teams ---
    void goEnemy(float dt);
    // True with probability b / a.
    bool getRandomResult(int a, int b);
    SpriteModel* getMaxNum(int ownerIn);
    SpriteModel* gemMinEnmy(int ownerIn);
    SpriteModel* getNearest(int penIndex);
    SpriteModel* getRandomFigther(int ownerIn);
    SpriteModel* getRandomEnemy(int ownerIn);

    // --- outcome ---
    void AddScore(float dt);
    void reduceScore(float dt);
    void checkWinOrLoose();

    // --- read-only views (battle bar, bot, tests) ---
    [[nodiscard]] int getPenCount() const { return penCount; }
    // Pen i, or null outside the field.
    [[nodiscard]] SpriteModel* getPen(int i) const;
    [[nodiscard]] int getOwnerPens(int ownerIn) const;
    [[nodiscard]] float getTeamTimer(int slot) const;
    [[nodiscard]] int getFireCount() const { return fireCount; }
    [[nodiscard]] SpriteModel* getFire(int i) const;
    [[nodiscard]] SpriteModel* getTarget() const { return target; }
    [[nodiscard]] bool getIspause() const { return ispause; }
    // True once the battle has been won or lost and its result scene handed over.
    [[nodiscard]] bool isDecided() const { return decided; }
    [[nodiscard]] int getSubLevel() const { return subLevel; }
    [[nodiscard]] int getGroup() const { return group; }
    // The level number being played, as the result screens receive it.
    [[nodiscard]] int getLevelNumber() const { return subLevel + group * 20; }
    [[nodiscard]] const LevelModel* getLevel() const { return level.get(); }
    // Flocks on their way, in the order they were sent (records owned by this layer).
    [[nodiscard]] const std::vector<RunModel*>& getWalkingFlocks() const { return walking; }
    // Sheep of `ownerIn` walking towards pen `penIndex` right now.
    [[nodiscard]] float incomingSheep(int penIndex, int ownerIn) const;
    // The tutorial hand on level 0, else null.
    [[nodiscard]] eng::Sprite* getTutorialHand() const { return hand; }

    // --- replays ---
    // What the battle started from; replayable when it plays a level of the catalogue in a
    // view (a replay builds the same battle from the level number).
    [[nodiscard]] const ReplayHeader& getReplayHeader() const { return replayHeader; }
    [[nodiscard]] bool isReplayable() const { return replayable; }
    // Frames the battle has played since it entered the stage: input between two frames
    // belongs to the number of frames before it.
    [[nodiscard]] std::int32_t getBattleFrames() const { return battleFrames; }
    // Once decided: whether the player won.
    [[nodiscard]] bool isWon() const { return playerWon; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(eng::Renderer& renderer, const eng::Transform& transform,
              std::uint8_t opacity) override;

private:
    void noteStart(int levelNumber, std::time_t seed, eng::Size visible, const GameData* data);
    void fitFieldToView(eng::Size visible, eng::Vec2 origin);
    void showTutorialHand();
    void createSheepPool();
    // A flock sprite showing `frame`, parked off the field as a child of this layer; null
    // when the frame is unknown.
    SpriteModel* addFlockSprite(const char* frame);

    bool onTouchBegan(eng::Touch& touch, eng::Event& event);
    void onTouchMoved(eng::Touch& touch, eng::Event& event);
    void onTouchEnded(eng::Touch& touch, eng::Event& event);
    void onTouchCancelled();
    [[nodiscard]] static bool hits(const SpriteModel* pen, eng::Vec2 location);
    bool touchPen(SpriteModel* pen, bool onTarget);
    void setTarget(SpriteModel* pen);
    void letTargetGo();
    void sendPlayerFlock(SpriteModel* from, SpriteModel* to);
    void drawLines(eng::LineDrawer& drawer) const;

    // Flock records: taken from a free list filled at set-up, given back on arrival.
    RunModel* newRun(int toRight, int fromIndex, int toIndex, SpriteModel* sheep);
    // Half of `from`'s sheep set off for `to` under from's owner.
    void launchFlock(SpriteModel* from, SpriteModel* to);
    void releaseRun(RunModel* r);
    void finishFlockSprite(SpriteModel* sprite);

    // Adds `change` to the pens `ownerIn` holds; nobody's pens (-1) are not counted.
    void countPen(int ownerIn, int change);
    // Enemy teams of the layout (none without one), never more than the team slots.
    [[nodiscard]] int teamsInPlay() const;
    [[nodiscard]] bool listedTeamHoldsPen() const;
    template <class Wanted> SpriteModel* pickRandomPen(int outOf, Wanted wanted);
    [[nodiscard]] bool validPen(int i) const { return i >= 0 && i < penCount; }

    int penCount = 0;
    std::array<SpriteModel*, kMaxPens> pens{}; // children of this layer
    std::array<float, kMaxTeams> teamTimers{};
    std::array<int, kOwners> ownerPens{};
    bool ispause = false;
    SpriteModel* target = nullptr;
    std::array<SpriteModel*, kMaxFires> fires{};
    int fireCount = 0;
    eng::CustomCommand linesCommand;
    int subLevel = 0;
    int group = 0;
    // The layout being played; shared with the catalogue, kept for the whole battle because
    // the pens point into its records.
    std::shared_ptr<LevelModel> level;
    std::array<SpriteModel*, kPoolSize> sheepPool{}; // children of this layer

    bool decided = false;
    bool playerWon = false;
    ReplayHeader replayHeader;
    bool replayable = false;
    bool recorded = false; // by the battle recorder, from entering the stage to leaving it
    std::int32_t battleFrames = 0;
    eng::Sprite* hand = nullptr;                     // child of this layer
    std::vector<std::unique_ptr<RunModel>> runStore; // every record this layer made
    std::vector<RunModel*> freeRuns;
    std::vector<RunModel*> walking;
    std::vector<RunModel*> arrived;               // reused every frame
    std::vector<SpriteModel*> unpooled;           // flock sprites beyond the pool, while they walk
    std::array<SpriteModel*, kMaxPens> scratch{}; // candidate lists of the random choosers
};
