/*
 * Assembles the first screen and sends each button's tag to a page turn, the music switch or the
 * exit. createScene wraps the layer with menuSceneWith and then adds the privacy button as a
 * separate layer. init takes two buttons from the layout and makes the exit and music buttons in
 * code, yet the taps of all four reach onButton.
 */
#include "screens/HomeLayer.hpp"

#include "assets/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "eng/core/Actions.hpp"
#include "eng/core/Director.hpp"
#include "promo/UIPrivcy.hpp"
#include "screens/LevelLayer.hpp"
#include "state/GameData.hpp"

#include <algorithm>

namespace {
constexpr int kPanel = 100;
constexpr int kContinue = 101;
constexpr int kGroups = 102;
constexpr int kExit = 103;
constexpr int kMusic = 202;
// Narrow screens move the two big buttons this far left.
constexpr int kNarrowShift = 50;
} // namespace

eng::RefPtr<eng::Scene> HomeLayer::createScene(int unused) {
    auto scene = lumbrix::menuSceneWith(create(unused));
    if (scene) {
        lumbrix::UIPrivcy::PopPriv(scene.get(), 1);
    }
    return scene;
}

bool HomeLayer::init(int /*unused*/) {
    if (!Layer::init()) {
        return false;
    }
    registerBackKey();
    const auto& director = eng::Director::instance();
    const eng::Size visible = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();

    eng::Node* root = loadLayout(lumbrix::assets::kLayoutHome, true);
    // Both buttons get the handler and the narrow-screen shift; if the layout lacks one, the other
    // still works.
    for (const int tag : {kContinue, kGroups}) {
        auto* button = findWidget<eng::Button>(root, {kPanel, tag});
        if (button == nullptr) {
            continue;
        }
        handleClicks(button);
        button->setPosition(GameData::get4sPoint(button->getPosition(), visible, kNarrowShift));
        if (tag == kContinue) {
            button->setAmbient(true); // the pulse is decoration
            // One pulse lasts 1.2 s, 0.6 s up to 1.05 and 0.6 s down to 0.95, and repeats without
            // end.
            button->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(0.6f, 1.05f), eng::ScaleTo::create(0.6f, 0.95f)})));
        }
    }

    if (auto* exit =
            makeButton(lumbrix::assets::kExitButton, lumbrix::assets::kExitButtonPressed, kExit)) {
        // The content size is unscaled, so the 0.7 scale below does not change the centre worked
        // out here: a picture 100 wide is centred 50 from the left edge.
        const eng::Size size = exit->getContentSize();
        exit->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
        exit->setScale(0.7f);
    }
    makeMenuMusicButton(kMusic);
    ShowBtnMusic();
    return true;
}

void HomeLayer::onButton(int tag) {
    switch (tag) {
    case kContinue:
        // The progress value doubles as the index of the next level to play: progress 12 opens
        // level 12. Once the whole campaign is won it is 60, one past the last level, and min
        // brings it back to kLastLevel.
        lumbrix::turnPageTo(
            Lumbrix::createScene(std::min(lumbrix::progressValue(), Lumbrix::kLastLevel)),
            lumbrix::PageTurn::Forward);
        break;
    case kGroups:
        lumbrix::turnPageTo(LevelLayer::createScene(-1), lumbrix::PageTurn::Forward);
        break;
    case kMusic:
        toggleMusic();
        break;
    case kExit:
        GameData::ExitGame();
        break;
    default:
        break;
    }
}

void HomeLayer::onBackKey() {
    GameData::ExitGame();
}
