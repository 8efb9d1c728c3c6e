/*
 * Shows the level groups and opens the level screen of the one tapped. init compares each group
 * with the stored progress: an open group gets a touch handler and loses its badge, a locked one
 * keeps the badge and gets no handler. The back button and the back key share goHome.
 */
#include "screens/LevelLayer.hpp"

#include "assets/AssetNames.hpp"
#include "screens/HomeLayer.hpp"
#include "screens/LevelSubLayer.hpp"
#include "state/SoundManager.hpp"

namespace {
constexpr int kPanel = 111;
constexpr int kFirstGroup = 112;
constexpr int kFirstBadge = 147;
constexpr int kGroupCount = 3;
constexpr int kBack = 103;
constexpr int kMusic = 102;
constexpr int kLevelsPerGroup = 20;
} // namespace

eng::RefPtr<eng::Scene> LevelLayer::createScene(int unused) {
    return lumbrix::menuSceneWith(create(unused));
}

bool LevelLayer::init(int /*unused*/) {
    if (!Layer::init()) {
        return false;
    }
    registerBackKey();
    SoundManager::sharedSoundManager()->stopAllEffectSound();

    // This layout is centred only, not moved by the visible origin.
    eng::Node* root = loadLayout(lumbrix::assets::kLayoutGroups, false);
    // Integer division gives the highest open group: progress 19 gives 0, so group 0 alone is
    // open, and 20 gives 1. Progress 60 gives 3, past the last index 2, which simply leaves all
    // the groups open.
    const int openGroups = lumbrix::progressValue() / kLevelsPerGroup;
    for (int g = 0; g < kGroupCount; ++g) {
        const bool open = g <= openGroups;
        // A locked group's button has no handler: tapping it does nothing.
        auto* group = findWidget<eng::Button>(root, {kPanel, kFirstGroup + g});
        if (open) {
            handleClicks(group);
        }
        // Badge tags run parallel to the group tags: group 1 is button 113 and its badge is 148
        // inside it.
        if (auto* badge = findWidget<eng::Button>(root, {kPanel, kFirstGroup + g, kFirstBadge + g});
            badge != nullptr && open) {
            badge->setVisible(false);
        }
    }

    makeMenuBackButton(kBack);
    makeMenuMusicButton(kMusic);
    ShowBtnMusic();
    return true;
}

void LevelLayer::goHome() {
    lumbrix::turnPageTo(HomeLayer::createScene(0), lumbrix::PageTurn::Backward);
}

void LevelLayer::onButton(int tag) {
    if (tag >= kFirstGroup && tag < kFirstGroup + kGroupCount) {
        // The tag's offset from kFirstGroup is the group index: 114 gives 2.
        lumbrix::turnPageTo(LevelSubLayer::createScene(tag - kFirstGroup),
                            lumbrix::PageTurn::Forward);
    } else if (tag == kMusic) {
        toggleMusic();
    } else if (tag == kBack) {
        goHome();
    }
}
