/*
 * Sets up the victory screen once, then waits for button tags. Setup takes the level first,
 * because the progress update and the next button's visibility read lvl, and onButton later uses
 * the same value to replay or move on.
 */
#include "screens/WinLayer.hpp"

#include "assets/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

namespace {
constexpr int kPanel = 41;
constexpr int kNumber = 91;
constexpr int kBack = 200;
constexpr int kBackToo = 201;
constexpr int kReplay = 202;
constexpr int kNext = 203;
constexpr int kAdResult = 1;
} // namespace

bool WinLayer::init(int level) {
    if (!Layer::init()) {
        return false;
    }
    // A level outside the campaign must neither raise the progress past 60 nor lead anywhere.
    takeLevel(level);
    GameData::showAd(kAdResult);
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playEffectSound(lumbrix::assets::kSoundWin);

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutWin, true);
    eng::Node* panel = findWidget<eng::Node>(root, {kPanel});
    sound->playEffectSound(lumbrix::assets::kSoundApplause);

    GameData* data = GameData::sharedGameData();
    // Progress only grows: with data_lvl at 12, winning level 4 compares 12 < 5 and writes
    // nothing, while winning level 12 stores 13.
    if (data->data_lvl < lvl + 1) {
        data->data_lvl = lvl + 1;
        data->Doflush();
    }

    handleClicks(root, kPanel, {kBack, kBackToo, kReplay, kNext});
    // There is no level after the last one: its victory offers no next button.
    if (lvl == Lumbrix::kLastLevel && panel != nullptr) {
        if (auto* next = panel->getChildByTag(kNext)) {
            next->setVisible(false);
        }
    }
    showLevelNumber(root, {kPanel, kNumber});
    return true;
}

void WinLayer::onButton(int tag) {
    switch (tag) {
    case kBack:
    case kBackToo:
        toLevelScreen();
        break;
    case kReplay:
        playLevel(lvl);
        break;
    case kNext:
        // Holds even if the button was not hidden, as when the panel is not found: lvl + 1 never
        // passes the last level.
        if (lvl < Lumbrix::kLastLevel) {
            playLevel(lvl + 1);
        }
        break;
    default:
        break;
    }
}
