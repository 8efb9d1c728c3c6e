/*
 * Builds the controls laid over a running battle and routes their taps. init takes the level
 * before it shows the number, then adds a back and a music button in code at the right edge. The
 * back button and the back key both end in goHome, which reports an ad code and then turns the
 * page to the level screen.
 */
#include "screens/GameInfoLayer.hpp"

#include "assets/AssetNames.hpp"
#include "eng/core/Director.hpp"
#include "state/GameData.hpp"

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

bool GameInfoLayer::init(int level) {
    if (!Layer::init()) {
        return false;
    }
    takeLevel(level);
    registerBackKey();
    GameData::showAd(kAdBarShown);
    const eng::Size visible = eng::Director::instance().getVisibleSize();

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutBattleBar, true);
    showLevelNumber(root, {kPanel, kNumber});

    if (auto* back = makeButton(lumbrix::assets::kBackButton, "", kBack)) {
        back->setFlippedX(true);
        back->setScale(kButtonScale);
        back->setPosition(visible.width - 50, visible.height - 45);
    }
    if (auto* music = makeMusicButton(kMusic, lumbrix::assets::kMusicBattle)) {
        music->setScale(kButtonScale);
        music->setPosition(visible.width - 50, visible.height - 110);
    }
    // This has to follow makeMusicButton: ShowBtnMusic returns at once while btnMusic is null, and
    // it plays the track stored there.
    ShowBtnMusic();
    return true;
}

void GameInfoLayer::goHome() {
    GameData::showAd(kAdLeft);
    toLevelScreen();
}

void GameInfoLayer::onButton(int tag) {
    if (tag == kMusic) {
        toggleMusic();
    } else if (tag == kBack) {
        goHome();
    }
}
