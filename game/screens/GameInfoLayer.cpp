#include "screens/GameInfoLayer.hpp"

#include "app/AssetNames.hpp"
#include "eng/Director.hpp"
#include "screens/LevelSubLayer.hpp"
#include "state/GameData.hpp"

#include <algorithm>
#include <string>

namespace {
constexpr int kPanel = 105;
constexpr int kNumber = 107;
constexpr int kBack = 103;
constexpr int kMusic = 202;
constexpr float kButtonScale = 0.8f;
// Advertisement codes the host knows: the bar shown, the battle left.
constexpr int kAdBarShown = 1001;
constexpr int kAdLeft = 1;
} // namespace

eng::RefPtr<eng::Scene> GameInfoLayer::createScene(int level) {
    return lumbrix::sceneWith(create(level));
}

eng::RefPtr<GameInfoLayer> GameInfoLayer::create(int level) {
    return eng::create<GameInfoLayer>(level);
}

bool GameInfoLayer::init(int level) {
    if (!Layer::init()) {
        return false;
    }
    lvl = std::clamp(level, 0, 59);
    registerBackKey();
    GameData::showAd(kAdBarShown);
    const eng::Size visible = eng::Director::instance().getVisibleSize();

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutBattleBar, true);
    if (auto* number = findWidget<eng::AtlasLabel>(root, {kPanel, kNumber})) {
        number->setString(std::to_string(lvl + 1));
    }

    if (auto* back = makeButton(lumbrix::assets::kBackButton, "", kBack)) {
        back->setFlippedX(true);
        back->setScale(kButtonScale);
        back->setPosition(visible.width - 50, visible.height - 45);
    }
    if (auto* music = makeMusicButton(kMusic, lumbrix::assets::kMusicBattle)) {
        music->setScale(kButtonScale);
        music->setPosition(visible.width - 50, visible.height - 110);
    }
    ShowBtnMusic();
    return true;
}

void GameInfoLayer::goHome() {
    GameData::showAd(kAdLeft);
    lumbrix::turnPageTo(LevelSubLayer::createScene(lvl / LevelSubLayer::kLevelsPerGroup),
                        lumbrix::PageTurn::Backward);
}

void GameInfoLayer::onButton(int tag) {
    if (tag == kMusic) {
        toggleMusic();
    } else if (tag == kBack) {
        goHome();
    }
}
