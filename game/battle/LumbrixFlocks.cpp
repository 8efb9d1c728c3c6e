// Flocks: the sprite pool, sends, legs around the pens in the way, walking and arrival.
#include "assets/AssetNames.hpp"
#include "battle/BattleRecorder.hpp"
#include "battle/BattleTables.hpp"
#include "battle/Lumbrix.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <eng/core/Director.hpp>

namespace {

// The single-precision pi the direction and line tests are tuned to.
constexpr float kPi = 3.1415925f;
constexpr float kFlockScale = 0.3f;
constexpr int kFlockZ = 112;
const eng::Vec2 kParked{-100.0f, -100.0f};

} // namespace

// Every slot is filled with the same hidden picture; getOrCreateSheep swaps in the right frame
// when a slot is taken.
void Lumbrix::createSheepPool() {
    // The whole pool is made at set-up (hidden), so sending never creates a sprite.
    char frame[lumbrix::assets::kSheepFrameNameSize];
    std::snprintf(frame, sizeof frame, lumbrix::assets::kSheepFrameFormat, 0, frameLetters[0]);
    for (int slot = 0; slot < kPoolSize; ++slot) {
        SpriteModel* sprite = addFlockSprite(frame);
        // A failure leaves the remaining slots null. getOrCreateSheep skips null slots and fills
        // them later with sprites it makes on demand.
        if (sprite == nullptr) {
            return;
        }
        sprite->setVisible(false);
        sprite->setIndex(slot);
        sheepPool[static_cast<std::size_t>(slot)] = sprite;
    }
}

SpriteModel* Lumbrix::addFlockSprite(const char* frame) {
    auto sprite = SpriteModel::createWithFrame(frame);
    if (!sprite) {
        return nullptr;
    }
    sprite->setScale(kFlockScale);
    sprite->setFlippedX(true);
    sprite->setPosition(kParked);
    // Being a child of the layer keeps the sprite alive after the local reference goes, so callers
    // can hold the raw pointer until it is removed from its parent.
    addChild(sprite, kFlockZ);
    return sprite.get();
}

// Takes the first idle pool sprite in slot order, and makes a new one only when none is idle. The
// flock size travels as the sprite's score, which RunSheepOver adds to or takes from the
// destination. The result is null only when a new sprite cannot be made.
SpriteModel* Lumbrix::getOrCreateSheep(int ownerIn, int n) {
    const int k = frameLetterIndex(static_cast<float>(n));
    char frame[lumbrix::assets::kSheepFrameNameSize];
    std::snprintf(frame, sizeof frame, lumbrix::assets::kSheepFrameFormat, ownerIn,
                  frameLetters[static_cast<std::size_t>(k)]);
    if (GameData::sharedGameData()->getBackGroundMusic()) {
        char bleat[32];
        // k counts from 0, the bleat files from 1.
        std::snprintf(bleat, sizeof bleat, lumbrix::assets::kBleatFormat, k + 1);
        SoundManager::sharedSoundManager()->playEffectSound(bleat);
    }
    for (SpriteModel* sprite : sheepPool) {
        if (sprite != nullptr && !sprite->isInUse()) {
            sprite->setInUse(true);
            sprite->setVisible(true);
            sprite->setSpriteFrame(frame);
            sprite->setScore(static_cast<float>(n));
            return sprite;
        }
    }
    SpriteModel* sprite = addFlockSprite(frame);
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->setScore(static_cast<float>(n));
    sprite->setInUse(true);
    // A null slot exists only where pool creation stopped early. A sprite placed there stays in
    // the pool for later flocks.
    const auto free = std::find(sheepPool.begin(), sheepPool.end(), nullptr);
    if (free != sheepPool.end()) {
        *free = sprite;
        sprite->setIndex(static_cast<int>(free - sheepPool.begin()));
    } else {
        // Serves this one flock and leaves the field when it arrives.
        sprite->setIndex(-1);
        unpooled.push_back(sprite);
    }
    return sprite;
}

void Lumbrix::goTo(SpriteModel* from, SpriteModel* to, int slot) {
    if (from == nullptr || to == nullptr) {
        return;
    }
    const StrategyModel* strategy = level ? level->getStrategy() : nullptr;
    const int cost = strategy != nullptr ? strategy->actionCost : StrategyModel(0).actionCost;
    if (slot >= 0 && slot < kMaxTeams) {
        // The timer may go below zero, and goEnemy lets the team act only above it. With a cost of
        // 5, a timer at 0.5 drops to -4.5; a team holding 3 pens earns 3 per second and must wait
        // 1.5 seconds.
        teamTimers[static_cast<std::size_t>(slot)] -= static_cast<float>(cost);
    }
    launchFlock(from, to);
}

void Lumbrix::launchFlock(SpriteModel* from, SpriteModel* to) {
    const int n = from->getHalfScore();
    SpriteModel* sheep = getOrCreateSheep(from->getOwner(), n);
    if (sheep == nullptr) {
        // No sprite to walk them: the half that was to leave stays at home.
        from->setScore(from->getScore() * 2);
        from->updateUI(0.0f);
        return;
    }
    sheep->setOwner(from->getOwner());
    // The position must be set before goTo(r), because RunSheep works out the walking time from
    // where the sprite stands.
    sheep->setPosition(from->getPosition());
    // The direction passed here is provisional: GetObstruct sets it from the two pens' positions.
    RunModel* r = newRun(1, from->getIndex(), to->getIndex(), sheep);
    // The owner is fixed at departure, so the flock keeps fighting for its sender even if the pen
    // it left is captured on the way.
    r->owner = from->getOwner();
    goTo(r);
}

// Called once at departure and again at the end of each detour leg. It looks for a blocking pen
// from the current start: with one, the flock walks to that pen's waypoint; without one, it walks
// straight to the destination.
void Lumbrix::goTo(RunModel* r) {
    if (r == nullptr || r->sheep == nullptr) {
        return;
    }
    if (getPen(r->toIndex) == nullptr) {
        // The sprite goes first, since releaseRun clears r->sheep.
        finishFlockSprite(r->sheep);
        releaseRun(r);
        return;
    }
    const int blocker = GetObstruct(r);
    if (blocker >= 0) {
        r->lastLeg = false;
        // The blocker becomes the start of the next leg, so GetObstruct then measures from it and
        // no longer counts it as an obstacle.
        r->fromIndex = blocker;
        r->waypoint = pens[static_cast<std::size_t>(blocker)]->getBottomPositon2();
        RunSheep(r->waypoint, r->toIndex, r);
    } else {
        r->lastLeg = true;
        RunSheep(pens[static_cast<std::size_t>(r->toIndex)]->getPosition(), r->toIndex, r);
    }
}

// Only pens inside the box spanned by the two centres, edges included, can block. Of those near
// enough to the line, the one closest to the start wins, and a tie keeps the lower index. It also
// updates r->toRight.
int Lumbrix::GetObstruct(RunModel* r) {
    const SpriteModel* fromPen = getPen(r->fromIndex);
    const SpriteModel* toPen = getPen(r->toIndex);
    if (fromPen == nullptr || toPen == nullptr) {
        return -1;
    }
    // Pen centres, also after a detour: the next leg starts from the pen walked around.
    const eng::Vec2 a = fromPen->getPosition();
    const eng::Vec2 b = toPen->getPosition();
    r->toRight = b.x > a.x ? 1 : 0;
    const bool up = b.y >= a.y;
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < penCount; ++i) {
        const SpriteModel* pen = pens[static_cast<std::size_t>(i)];
        if (i == r->fromIndex || i == r->toIndex || pen == nullptr) {
            continue;
        }
        const eng::Vec2 p = pen->getPosition();
        const bool inX = r->toRight == 1 ? (a.x <= p.x && p.x <= b.x) : (b.x <= p.x && p.x <= a.x);
        const bool inY = up ? (a.y <= p.y && p.y <= b.y) : (b.y <= p.y && p.y <= a.y);
        if (!inX || !inY || !IsOnLine(a, b, i)) {
            continue;
        }
        const float distance = (a - p).length();
        if (best < 0 || bestDistance > distance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Measures how far the pen's centre lies from the line, as distance times the sine of the angle
// between the two directions. For a = (0,0), b = (200,0) and a pen at (100,30), the distance is
// about 104.4 and the angle 16.7 degrees, giving 30: it blocks if the picture is taller than 60.
bool Lumbrix::IsOnLine(eng::Vec2 a, eng::Vec2 b, int i) {
    const SpriteModel* pen = getPen(i);
    if (pen == nullptr) {
        return false;
    }
    const eng::Vec2 p = pen->getPosition();
    float d = std::fabs(get360Angel(a, p) - get360Angel(a, b));
    if (d > 180) {
        // Taking off 180 only flips the sign of the sine, which fabs removes. Directions of 350
        // and 10 degrees differ by 340, which becomes 160, and its sine equals that of the true 20
        // degrees between them.
        d -= 180;
    }
    const float distance = (a - p).length();
    const float radians = d * kPi / 180.0f;
    const auto off = static_cast<float>(
        std::fabs(static_cast<double>(distance) * std::sin(static_cast<double>(radians))));
    // Half the base picture's own height, not scaled with the pen: small pens block a band
    // wider than they look.
    return off < pen->getTextureRect().size.height / 2;
}

float Lumbrix::get360Angel(eng::Vec2 from, eng::Vec2 to) {
    const eng::Vec2 v = to - from;
    float degrees = std::atan2(v.y, v.x) * 180.0f / kPi;
    // atan2 gives negative angles below the horizontal: straight down comes out as -90 and becomes
    // 270.
    if (degrees < 0) {
        degrees += 360;
    }
    return degrees;
}

void Lumbrix::RunSheep(eng::Vec2 point, int /*toIndex*/, RunModel* r) {
    SpriteModel* sheep = r->sheep;
    // Time follows from the sprite's own position, not the pen's centre, so speed is the same on
    // every leg: 250 units take 2.5 seconds.
    const float duration = (point - sheep->getPosition()).length() / kFlockSpeed;
    // The pictures face left: mirror them when walking right.
    sheep->setFlippedX(point.x > sheep->getPositionX());
    sheep->startWalk(point, duration);
    walking.push_back(r);
}

void Lumbrix::update(float dt) {
    if (recorded) {
        // Runs before the counter goes up, so the recorder sees the number of frames already
        // played.
        BattleRecorder::instance().beforeFrame(*this);
    }
    ++battleFrames;
    arrived.clear();
    for (RunModel* r : walking) {
        if (r->sheep->stepWalk(dt)) {
            // Arrivals are collected first and handled after the loop, because RunSheepOver can
            // start another leg, which appends to walking.
            arrived.push_back(r);
        }
    }
    // For the window benchmark: what a frame costs against the flocks it shows.
    eng::Director::instance().setFrameLogCount(static_cast<int>(walking.size()));
    if (arrived.empty()) {
        return;
    }
    // Must come before the arrivals are handled. A flock starting its next leg is added to walking
    // again and would otherwise be listed twice, and a released record no longer has a sprite to
    // ask.
    std::erase_if(walking, [](const RunModel* r) { return !r->sheep->isWalking(); });
    for (RunModel* r : arrived) {
        RunSheepOver(r->sheep, r);
    }
}

void Lumbrix::RunSheepOver(SpriteModel* /*sprite*/, RunModel* r) {
    if (!r->lastLeg) {
        goTo(r);
        return;
    }
    SpriteModel* sheep = r->sheep;
    SpriteModel* d = getPen(r->toIndex);
    if (d != nullptr) {
        // Ownership is compared on arrival, so a flock sent as reinforcement attacks if the pen
        // has changed hands meanwhile.
        const float sign = d->getOwner() == r->owner ? 1.0f : -1.0f;
        SoundManager::sharedSoundManager()->playEffectSound(lumbrix::assets::kSoundHit);
        d->setScore(d->getScore() + sign * sheep->getScore());
        d->updateUI();
        // Capture needs a score below zero: 8 sheep against 5 give -3 and take the pen, while 5
        // against 5 leave 0 and the defender keeps it.
        if (d->getOwner() != r->owner && d->getScore() < 0) {
            // captureWord changes the pen's owner, so the old owner is counted down before it and
            // the new one up after it. checkWinOrLoose reads these counts and must come last.
            countPen(d->getOwner(), -1);
            d->captureWord(sheep->getOwner());
            countPen(d->getOwner(), 1);
            checkWinOrLoose();
        }
    }
    finishFlockSprite(sheep);
    releaseRun(r);
}

void Lumbrix::finishFlockSprite(SpriteModel* sprite) {
    sprite->setVisible(false);
    sprite->setInUse(false);
    // Index -1 marks a sprite beyond the pool. It leaves the layer here, so callers must not use
    // the pointer afterwards.
    if (sprite->getIndex() < 0) {
        std::erase(unpooled, sprite);
        sprite->removeFromParent();
    }
}

// runStore owns every record, while freeRuns and walking hold plain pointers. These stay valid
// when runStore grows, because only the unique_ptrs move. A reused record is overwritten whole, so
// nothing remains of its last flock.
RunModel* Lumbrix::newRun(int toRight, int fromIndex, int toIndex, SpriteModel* sheep) {
    if (freeRuns.empty()) {
        runStore.push_back(std::make_unique<RunModel>(toRight, fromIndex, toIndex, sheep));
        return runStore.back().get();
    }
    RunModel* r = freeRuns.back();
    freeRuns.pop_back();
    *r = RunModel(toRight, fromIndex, toIndex, sheep);
    return r;
}

void Lumbrix::releaseRun(RunModel* r) {
    r->sheep = nullptr;
    freeRuns.push_back(r);
}

// Goes by the final destination, so flocks still on a detour count too.
float Lumbrix::incomingSheep(int penIndex, int ownerIn) const {
    float total = 0.0f;
    for (const RunModel* r : walking) {
        if (r->toIndex == penIndex && r->owner == ownerIn) {
            total += r->sheep->getScore();
        }
    }
    return total;
}
