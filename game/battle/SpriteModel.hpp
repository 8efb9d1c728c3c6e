#pragma once

#include "state/Ball.hpp"

#include <eng/base/RefPtr.hpp>
#include <eng/base/Ticks.hpp>
#include <eng/base/Vec2.hpp>
#include <eng/core/AtlasLabel.hpp>
#include <eng/core/Sprite.hpp>

// The battle's one sprite class. As a pen it shows the base, the owner's sheep picture, the
// count and the selection highlight, and it carries the pen's game state (owner, size, level
// group, sheep count) with its growth and shrink rules. As a flock sprite only the owner, the
// count, the in-use mark and the pool slot matter, plus the leg it is walking.
class SpriteModel : public eng::Sprite {
public:
    // A pen of that owner: the base picture with an empty sheep picture on it. Null when the
    // base cannot be loaded.
    [[nodiscard]] static eng::RefPtr<SpriteModel> create(int ownerIn);
    // A plain picture (the battle field). Null when it cannot be loaded.
    [[nodiscard]] static eng::RefPtr<SpriteModel> create(const char* imageFile);
    // A frame of the sprite-frame cache (flock sprites). Null when the frame is unknown.
    [[nodiscard]] static eng::RefPtr<SpriteModel> createWithFrame(const char* frameName);

    // Points for placing children and detours.
    [[nodiscard]] eng::Vec2 getCenterPositon() const;
    [[nodiscard]] eng::Vec2 getBottomPositon_half() const;
    // Just beyond the bottom edge of the scaled pen, in the layer's space.
    [[nodiscard]] eng::Vec2 getBottomPositon2() const;

    // Growth every 0.3 s and shrink of an overfull pen every second; neutral pens keep still.
    void addScore(float dt);
    void reduceScore(float dt);
    // Halves the count (the pen keeps the exact half) and returns the half sent out.
    int getHalfScore();
    void showHuang(bool show);
    // The pen changes hands after a fight; its count turns positive.
    void captureWord(int newOwner);
    // Faces the sheep towards the middle of the screen, then redraws everything.
    void updateUI();
    // Rewrites the count; changes the picture only when its letter changes or `force` is
    // non-zero.
    void updateUI(float force);

    // Set-up by the battle layer.
    void setIndex(int i) { index = i; }
    void setBaseScale(float s) { baseScale = s; }
    void setOwner(int o) { owner = o; }
    void setSize(int s) { size = s; }
    void setGroup(int g) { group = g; }
    void setScore(float s) { score = s; }
    void setInUse(bool u) { inUse = u; }
    void setBall(Ball* b) { ball = b; }
    void setScoreLabel(eng::AtlasLabel* label) { scoreLabel = label; }
    void setHuang(eng::Sprite* h) { huang = h; }

    [[nodiscard]] int getIndex() const { return index; }
    [[nodiscard]] float getBaseScale() const { return baseScale; }
    [[nodiscard]] int getOwner() const { return owner; }
    [[nodiscard]] int getFrameLevel() const { return frameLevel; }
    [[nodiscard]] int getSize() const { return size; }
    [[nodiscard]] bool isInUse() const { return inUse; }
    [[nodiscard]] int getGroup() const { return group; }
    [[nodiscard]] float getScore() const { return score; }
    [[nodiscard]] bool isHuangShown() const { return huangShown; }
    [[nodiscard]] Ball* getBall() const { return ball; }
    [[nodiscard]] eng::AtlasLabel* getScoreLabel() const { return scoreLabel; }
    [[nodiscard]] eng::Sprite* getPicture() const { return picture; }
    [[nodiscard]] eng::Sprite* getHuang() const { return huang; }

    // The leg a flock sprite walks: from where it stands to `to` in `duration` seconds.
    void startWalk(eng::Vec2 to, float duration);
    // Advances the walk; true once it has reached its end point (the walk then stops).
    bool stepWalk(float dt);
    [[nodiscard]] bool isWalking() const { return walking; }

private:
    // Growth and shrink rate of this pen's owner.
    [[nodiscard]] float ownerRate() const;

    int index = 0;
    float baseScale = 0.0f;
    int owner = -1;
    int frameLevel = -1;
    int size = 0;
    bool inUse = false;
    int group = 0;
    eng::AtlasLabel* scoreLabel = nullptr; // child of this pen
    float score = 0.0f;
    eng::Sprite* picture = nullptr; // child of this pen
    eng::Sprite* huang = nullptr;   // child of this pen
    bool huangShown = false;
    Ball* ball = nullptr; // the layout's record; the battle keeps the level alive

    bool walking = false;
    eng::Vec2 walkFrom;
    eng::Vec2 walkTo;
    // In whole ticks, so a leg of D units ends on the frame that reaches D / 100 s.
    eng::Ticks walkDuration = 0;
    eng::Ticks walkElapsed = 0;
};
