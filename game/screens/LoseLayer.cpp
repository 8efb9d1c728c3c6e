#include "screens/LoseLayer.hpp"

#include "app/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "screens/LevelSubLayer.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <algorithm>
#include <string>

namespace {
constexpr int kPanel = 41;
constexpr int kNumber = 91;
constexpr int kBack = 44;
constexpr int kBackToo = 175;
constexpr int kRetry = 45;
constexpr int kAdResult = 1;
} // namespace

eng::RefPtr<eng::Scene> LoseLayer::createScene(int level) {
    return lumbrix::sceneWith(create(level));
}

eng::RefPtr<LoseLayer> LoseLayer::create(int level) {
    return eng::create<LoseLayer>(level);
}

bool LoseLayer::init(int level) {
    if (!Layer::init()) {
        return false;
    }
    lvl = std::clamp(level, 0, 59);
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playEffectSound(lumbrix::assets::kSoundLose);
    GameData::showAd(kAdResult);

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutLose, true);
    if (auto* number = findWidget<eng::AtlasLabel>(root, {kPanel, kNumber})) {
        number->setString(std::to_string(lvl + 1));
    }
    for (const int tag : {kBackToo, kBack, kRetry}) {
        handleClicks(findWidget<eng::Button>(root, {kPanel, tag}));
    }
    sound->playEffectSound(lumbrix::assets::kSoundFailed);
    return true;
}

void LoseLayer::onButton(int tag) {
    if (tag == kBack || tag == kBackToo) {
        lumbrix::turnPageTo(LevelSubLayer::createScene(lvl / LevelSubLayer::kLevelsPerGroup),
                            lumbrix::PageTurn::Backward);
    } else if (tag == kRetry) {
        lumbrix::turnPageTo(Lumbrix::createScene(lvl), lumbrix::PageTurn::Forward);
    }
}
