/*
 * Plays the defeat sounds, reports an ad code and wires three layout buttons, two leading to the
 * level screen and one to a retry. takeLevel comes first, so that the number label and the retry
 * work from the level kept in range.
 */
#include "screens/LoseLayer.hpp"

#include "assets/AssetNames.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

namespace {
constexpr int kPanel = 41;
constexpr int kNumber = 91;
constexpr int kBack = 44;
constexpr int kBackToo = 175;
constexpr int kRetry = 45;
constexpr int kAdResult = 1;
} // namespace

bool LoseLayer::init(int level) {
    if (!Layer::init()) {
        return false;
    }
    takeLevel(level);
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playEffectSound(lumbrix::assets::kSoundLose);
    GameData::showAd(kAdResult);

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutLose, true);
    showLevelNumber(root, {kPanel, kNumber});
    // Each button is looked up separately, so a missing one is logged and the others still
    // respond.
    handleClicks(root, kPanel, {kBackToo, kBack, kRetry});
    sound->playEffectSound(lumbrix::assets::kSoundFailed);
    return true;
}

void LoseLayer::onButton(int tag) {
    if (tag == kBack || tag == kBackToo) {
        toLevelScreen();
    } else if (tag == kRetry) {
        playLevel(lvl);
    }
}
