#include "screens/WinLayer.hpp"

#include "app/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "eng/Log.hpp"
#include "screens/LevelSubLayer.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <string>

namespace {
constexpr int kPanel = 41;
constexpr int kNumber = 91;
constexpr int kBack = 200;
constexpr int kBackToo = 201;
constexpr int kReplay = 202;
constexpr int kNext = 203;
constexpr int kLastLevel = 59;
constexpr int kAdResult = 1;
} // namespace

eng::RefPtr<eng::Scene> WinLayer::createScene(int level) {
    return lumbrix::sceneWith(create(level));
}

eng::RefPtr<WinLayer> WinLayer::create(int level) {
    return eng::create<WinLayer>(level);
}

bool WinLayer::init(int level) {
    if (!Layer::init()) {
        return false;
    }
    // A level outside the campaign must neither raise the progress past 60 nor lead anywhere.
    if (level < 0 || level > kLastLevel) {
        eng::log("WinLayer: level %i is not in the campaign; counting it as %i", level,
                 level < 0 ? 0 : kLastLevel);
        level = level < 0 ? 0 : kLastLevel;
    }
    lvl = level;
    GameData::showAd(kAdResult);
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playEffectSound(lumbrix::assets::kSoundWin);

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutWin, true);
    eng::Node* panel = findWidget<eng::Node>(root, {kPanel});
    sound->playEffectSound(lumbrix::assets::kSoundApplause);

    GameData* data = GameData::sharedGameData();
    if (data->data_lvl < lvl + 1) {
        data->data_lvl = lvl + 1;
        data->Doflush();
    }

    for (const int tag : {kBack, kBackToo, kReplay, kNext}) {
        handleClicks(findWidget<eng::Button>(root, {kPanel, tag}));
    }
    // There is no level after the last one: its victory offers no next button.
    if (lvl == kLastLevel && panel != nullptr) {
        if (auto* next = panel->getChildByTag(kNext)) {
            next->setVisible(false);
        }
    }
    if (auto* number = findWidget<eng::AtlasLabel>(root, {kPanel, kNumber})) {
        number->setString(std::to_string(lvl + 1));
    }
    return true;
}

void WinLayer::onButton(int tag) {
    switch (tag) {
    case kBack:
    case kBackToo:
        lumbrix::turnPageTo(LevelSubLayer::createScene(lvl / LevelSubLayer::kLevelsPerGroup),
                            lumbrix::PageTurn::Backward);
        break;
    case kReplay:
        lumbrix::turnPageTo(Lumbrix::createScene(lvl), lumbrix::PageTurn::Forward);
        break;
    case kNext:
        if (lvl < kLastLevel) {
            lumbrix::turnPageTo(Lumbrix::createScene(lvl + 1), lumbrix::PageTurn::Forward);
        }
        break;
    default:
        break;
    }
}
