// The battle layer's set-up: the scene, the field, the pens and the timers.
#include "battle/Lumbrix.hpp"

#include "assets/AssetNames.hpp"
#include "battle/BattleRecorder.hpp"
#include "battle/BattleTables.hpp"
#include "screens/GameInfoLayer.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <algorithm>
#include <cstdlib>
#include <eng/base/Clock.hpp>
#include <eng/base/Log.hpp>
#include <eng/core/Actions.hpp>
#include <eng/core/AtlasLabel.hpp>
#include <eng/core/Director.hpp>
#include <eng/core/EventDispatcher.hpp>
#include <eng/core/GLView.hpp>
#include <eng/core/Renderer.hpp>
#include <eng/core/SpriteFrameCache.hpp>
#include <eng/core/TouchListener.hpp>
#include <string>
#include <utility>

namespace {

// Room made at set-up so that sends, legs and arrivals never allocate in steady play.
constexpr std::size_t kFlockCapacity = 256;
// Records built ahead. The other half of the 256 reserved places is room for pointers only.
constexpr std::size_t kPreparedRecords = 128;

} // namespace

eng::RefPtr<eng::Scene> Lumbrix::createScene(int level) {
    return createScene(level, nullptr);
}

eng::RefPtr<eng::Scene> Lumbrix::createScene(int level, std::shared_ptr<LevelModel> layout) {
    auto scene = eng::Scene::create();
    auto layer = create();
    if (!scene || !layer) {
        return scene;
    }
    layer->initWord(level, std::move(layout));
    scene->addChild(layer, 1);
    if (auto bar = GameInfoLayer::create(layer->getLevelNumber())) {
        scene->addChild(bar, 2);
    }
    return scene;
}

eng::RefPtr<Lumbrix> Lumbrix::create() {
    return eng::create<Lumbrix>();
}

Lumbrix::Lumbrix() {
    // The command is a member used again at each draw, so its callback is bound once here.
    linesCommand.func = [this](eng::LineDrawer& drawer) { drawLines(drawer); };
}

Lumbrix::~Lumbrix() {
    // A battle always leaves the stage before it goes; should one not, its recording ends
    // here rather than hearing input for a battle that is gone.
    if (recorded) {
        BattleRecorder::instance().end(*this, ReplayOutcome::Quit);
    }
}

bool Lumbrix::initWord(int levelIn) {
    return initWord(levelIn, nullptr);
}

// Pens are laid out for a view 960 wide. On a narrower screen (4:3) the pens on the right
// would stand beyond its edge, out of reach, so the field is scaled down to fit; on a wider
// one (2:1) it is centred. A 16:9 screen shows it exactly as laid out.
void Lumbrix::fitFieldToView(eng::Size visible, eng::Vec2 origin) {
    // A view 720 wide gives 720 / 960 = 0.75, which fills the width and splits the spare height
    // evenly. A view 1080 wide keeps scale 1 and gets a margin of (1080 - 960) / 2 = 60 on each
    // side.
    const float scale = std::min(1.0f, visible.width / kFieldWidth);
    setScale(scale);
    setPosition(origin.x + (visible.width - kFieldWidth * scale) / 2,
                origin.y + (visible.height - kFieldHeight * scale) / 2);
}

bool Lumbrix::initWord(int levelIn, std::shared_ptr<LevelModel> layout) {
    // Every random choice of the battle comes from this seed: a fixed clock (--epoch) makes
    // the whole battle repeatable. Only the main thread draws from the generator.
    const std::time_t seed = eng::Clock::now();
    srand48(static_cast<long>(seed)); // NOLINT(concurrency-mt-unsafe)
    if (!eng::Layer::init()) {
        return false;
    }
    int levelNumber = levelIn;
    if (levelNumber < 0 || levelNumber > kLastLevel) {
        levelNumber = std::clamp(levelIn, 0, kLastLevel);
        eng::log("Lumbrix: level %i is not in 0..%i, playing level %i", levelIn, kLastLevel,
                 levelNumber);
    }
    subLevel = levelNumber % 20;
    group = levelNumber / 20;

    auto& director = eng::Director::instance();
    const eng::Size visible = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();

    (void)eng::SpriteFrameCache::instance().addSpriteFramesWithFile(lumbrix::assets::kSheepPlist,
                                                                    lumbrix::assets::kSheepSheet);

    fires.fill(nullptr);
    fireCount = 0;

    fitFieldToView(visible, origin);

    if (auto field = SpriteModel::create(lumbrix::assets::kField)) {
        // The middle of the field; fitFieldToView puts it in the middle of the screen.
        field->setPosition(kFieldWidth / 2, kFieldHeight / 2);
        field->setScale(1.5f);
        addChild(field, 0);
    }

    sheepPool.fill(nullptr);

    if (layout) {
        level = std::move(layout);
    } else {
        GameData* data = GameData::sharedGameData();
        level = data->getLvlData(subLevel);
        if (levelNumber == 0) {
            level = data->tutorialLvl;
        }
        noteStart(levelNumber, seed, visible, data);
    }
    if (levelNumber == 0) {
        SoundManager::sharedSoundManager()->playEffectSound(lumbrix::assets::kSoundTutorial);
    }
    if (!level) {
        eng::log("Lumbrix: no layout for level %i", levelNumber);
    }

    InitLevel();
    if (levelNumber == 0) {
        showTutorialHand();
    }

    createSheepPool();
    runStore.reserve(kFlockCapacity);
    freeRuns.reserve(kFlockCapacity);
    walking.reserve(kFlockCapacity);
    arrived.reserve(kFlockCapacity);
    unpooled.reserve(kPoolSize);
    for (std::size_t i = 0; i < kPreparedRecords; ++i) {
        runStore.push_back(std::make_unique<RunModel>(1, 0, 0, nullptr));
        freeRuns.push_back(runStore.back().get());
    }

    schedule([this](float dt) { AddScore(dt); }, 0.3f, kTimerGrowth);
    schedule([this](float dt) { reduceScore(dt); }, 1.0f, kTimerShrink);
    schedule([this](float dt) { goEnemy(dt); }, 0.5f, kTimerEnemy);
    // Flocks walk frame by frame.
    scheduleUpdate();
    return true;
}

// A battle of the catalogue's is made again from its level number, its clock, its view and
// the switches its bar and sounds read.
void Lumbrix::noteStart(int levelNumber, std::time_t seed, eng::Size visible,
                        const GameData* data) {
    const eng::GLView* view = eng::Director::instance().getOpenGLView();
    replayable = view != nullptr && data != nullptr;
    if (!replayable) {
        return;
    }
    const eng::Size pixels = view->getFrameSize();
    replayHeader.version = replayGameVersion();
    replayHeader.level = levelNumber;
    replayHeader.epoch = seed;
    replayHeader.pixelWidth = static_cast<int>(pixels.width);
    replayHeader.pixelHeight = static_cast<int>(pixels.height);
    replayHeader.visibleWidth = visible.width;
    replayHeader.visibleHeight = visible.height;
    replayHeader.music = data->backGroundMusic;
    replayHeader.sound = data->sound;
}

void Lumbrix::onEnter() {
    eng::Layer::onEnter();
    recorded = recorded || BattleRecorder::instance().begin(*this);
}

void Lumbrix::onExit() {
    if (recorded) {
        recorded = false;
        // Still the running scene when the game closes in a transition to another one.
        const bool replaced = eng::Director::instance().getRunningScene() != nullptr;
        BattleRecorder::instance().end(
            *this, decided    ? (playerWon ? ReplayOutcome::Won : ReplayOutcome::Lost)
                   : replaced ? ReplayOutcome::Left
                              : ReplayOutcome::Quit);
    }
    eng::Layer::onExit();
}

void Lumbrix::InitLevel() {
    penCount = level ? std::clamp(level->ballCount, 0, kMaxPens) : 0;

    auto listener = eng::TouchListener::create();
    listener->onTouchBegan = [this](eng::Touch& touch, eng::Event& event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](eng::Touch& touch, eng::Event& event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](eng::Touch& touch, eng::Event& event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](eng::Touch& /*touch*/, eng::Event& /*event*/) {
        onTouchCancelled();
    };
    listener->setSwallowTouches(true);

    ownerPens.fill(0);
    auto& dispatcher = eng::Director::instance().getEventDispatcher();
    for (int j = 0; j < penCount; ++j) {
        Ball* b = level->balls[static_cast<std::size_t>(j)].get();
        if (b == nullptr) {
            eng::log("Lumbrix: layout %i has no pen %i", level->id, j);
            continue;
        }
        auto pen = SpriteModel::create(b->owner);
        if (!pen) {
            continue;
        }
        // A pen counts for its owner only once it stands on the field.
        countPen(b->owner, 1);
        const float scale = penScaleBySize[static_cast<std::size_t>(clampSizeClass(b->size))];
        pen->setIndex(j);
        pen->setBall(b);
        pen->setOwner(b->owner);
        pen->setBaseScale(scale);
        pen->setScale(scale);
        pen->setSize(b->size);
        pen->setGroup(group);

        auto label = eng::AtlasLabel::create("0", lumbrix::assets::kCountDigits,
                                             lumbrix::assets::kCountDigitWidth,
                                             lumbrix::assets::kCountDigitHeight, '0');
        pen->setScoreLabel(label.get());
        pen->setScore(static_cast<float>(b->score));
        if (label) {
            pen->addChild(label, 100);
            label->setPosition(pen->getBottomPositon_half());
        }

        dispatcher.addEventListenerWithSceneGraphPriority(listener->clone(), pen.get());

        if (auto huang = eng::Sprite::create(lumbrix::assets::kHighlight)) {
            pen->setHuang(huang.get());
            huang->setVisible(false);
            pen->addChild(huang, 1);
            huang->setPosition(pen->getCenterPositon());
        }

        pen->setPosition(b->x + 50, 520 - b->y);
        // On the field first, so that the picture faces the middle of the screen.
        addChild(pen, 100);
        pen->updateUI();
        pens[static_cast<std::size_t>(j)] = pen.get();
    }

    const int teams = teamsInPlay();
    for (int k = 0; k < teams; ++k) {
        teamTimers[static_cast<std::size_t>(k)] = -1.0f;
    }
}

// Moves the hand from pen 0 to pen 1 three times, 2 seconds a round, then fades it for half a
// second, 6.5 seconds in all. Without both pens no hand is shown.
void Lumbrix::showTutorialHand() {
    SpriteModel* from = getPen(0);
    SpriteModel* to = getPen(1);
    if (from == nullptr || to == nullptr) {
        return;
    }
    auto sprite = eng::Sprite::create(lumbrix::assets::kTutorialHand);
    if (!sprite) {
        return;
    }
    // The fingertip is at the top centre of the picture.
    sprite->setAnchorPoint({0.5f, 1.0f});
    sprite->setPosition(from->getPosition());
    sprite->setScale(0.6f);
    addChild(sprite, 100);
    hand = sprite.get();
    const eng::Vec2 a = from->getPosition();
    const eng::Vec2 b = to->getPosition();
    sprite->runAction(eng::Sequence::create({
        eng::MoveTo::create(1.9f, b),
        eng::MoveTo::create(0.1f, a),
        eng::MoveTo::create(1.9f, b),
        eng::MoveTo::create(0.1f, a),
        eng::MoveTo::create(1.9f, b),
        eng::MoveTo::create(0.1f, a),
        eng::FadeOut::create(0.5f),
    }));
}

// teamCount is a public field, so it is clamped again here to keep loops over the teams inside
// their arrays.
int Lumbrix::teamsInPlay() const {
    return level ? std::clamp(level->teamCount, 0, LevelModel::maxTeams) : 0;
}

SpriteModel* Lumbrix::getPen(int i) const {
    return validPen(i) ? pens[static_cast<std::size_t>(i)] : nullptr;
}

// Neutral pens, owner -1, fall outside the range and enter no total.
void Lumbrix::countPen(int ownerIn, int change) {
    if (ownerIn >= 0 && ownerIn < kOwners) {
        ownerPens[static_cast<std::size_t>(ownerIn)] += change;
    }
}

int Lumbrix::getOwnerPens(int ownerIn) const {
    return ownerIn >= 0 && ownerIn < kOwners ? ownerPens[static_cast<std::size_t>(ownerIn)] : 0;
}

// An unknown slot gives 0, which differs from the -1 a playing team starts with.
float Lumbrix::getTeamTimer(int slot) const {
    return slot >= 0 && slot < kMaxTeams ? teamTimers[static_cast<std::size_t>(slot)] : 0.0f;
}

// The limit is fireCount, not the array's size, so every index gives null after set-up.
SpriteModel* Lumbrix::getFire(int i) const {
    return i >= 0 && i < fireCount ? fires[static_cast<std::size_t>(i)] : nullptr;
}

// The command is set up anew at each draw with the current transform, so the lines follow the
// field's scale and position.
void Lumbrix::draw(eng::Renderer& renderer, const eng::Transform& transform, std::uint8_t opacity) {
    eng::Layer::draw(renderer, transform, opacity);
    // The drag lines go over the pens and the flocks.
    linesCommand.init(getGlobalZOrder() + 100, transform);
    renderer.addCommand(linesCommand);
}
