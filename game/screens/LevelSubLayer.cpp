#include "screens/LevelSubLayer.hpp"

#include "assets/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/Sprite.hpp"
#include "screens/LevelLayer.hpp"

#include <algorithm>
#include <string>

namespace {
constexpr int kMusic = 102;
constexpr int kGroupCount = 3;
// The grid: five columns 160 apart, four rows 90 apart, centred on the visible area.
constexpr int kColumns = 5;
constexpr float kColumnStep = 160.0f;
constexpr float kRowStep = 90.0f;
constexpr float kLevelScale = 0.7f;
constexpr float kDesignWidth = 960.0f;
// The number sits above the button's own picture.
constexpr int kNumberZ = 3110;
} // namespace

eng::RefPtr<eng::Scene> LevelSubLayer::createScene(int group) {
    return lumbrix::menuSceneWith(create(group));
}

bool LevelSubLayer::init(int group) {
    if (!Layer::init()) {
        return false;
    }
    lvlGroup = inCampaign("level group", group, kGroupCount - 1);
    registerBackKey();
    passedLvl = lumbrix::progressValue();

    const eng::Size visible = eng::Director::instance().getVisibleSize();

    if (auto background = eng::Sprite::create(lumbrix::assets::kLevelBackground)) {
        background->setPosition(visible.width / 2, visible.height / 2);
        addChild(background);
    }

    // On a screen narrower than the 960 the grid is laid out for (4:3), it would run off
    // both edges and its fifth column would sit under the more-games button at the right
    // edge: there it shrinks with the screen and moves left to keep that button clear.
    const float fit = std::min(1.0f, visible.width / kDesignWidth);
    const float centreX = visible.width / 2 - (kDesignWidth - fit * kDesignWidth) / 8;
    const float columnStep = kColumnStep * fit;
    const float rowStep = kRowStep * fit;
    const float x0 = centreX - 2 * columnStep;
    const float y0 = visible.height / 2 + 1.5f * rowStep;
    for (int i = 0; i < kLevelsPerGroup; ++i) {
        const int level = kLevelsPerGroup * lvlGroup + i;
        auto button = eng::Button::create();
        if (!button) {
            continue;
        }
        lvlBtns[static_cast<std::size_t>(i)] = button.get();
        button->setScale(kLevelScale * fit);
        button->setTag(kLevelTagBase + level);
        const int column = i % kColumns;
        const int row = i / kColumns;
        button->setPosition(x0 + static_cast<float>(column) * columnStep,
                            y0 - static_cast<float>(row) * rowStep);
        addChild(button);
        const bool locked = passedLvl < level;
        button->loadTextureNormal(locked ? lumbrix::assets::kLevelLocked
                                         : lumbrix::assets::kLevelUnlocked);
        handleClicks(button.get());
        if (auto number = eng::AtlasLabel::create("0", lumbrix::assets::kLevelDigits,
                                                  lumbrix::assets::kLevelDigitWidth,
                                                  lumbrix::assets::kLevelDigitHeight, '0')) {
            number->setString(std::to_string(level + 1));
            button->addChild(number, kNumberZ);
            const eng::Size size = button->getContentSize();
            number->setPosition(size.width / 2, size.height / 2);
        }
        // A locked level takes no touch at all.
        if (locked) {
            button->setTouchEnabled(false);
        }
    }

    makeMenuBackButton(kBackTag);
    makeMenuMusicButton(kMusic);
    ShowBtnMusic();
    return true;
}

void LevelSubLayer::onButton(int tag) {
    const int first = kLevelTagBase + kLevelsPerGroup * lvlGroup;
    if (tag >= first && tag < first + kLevelsPerGroup) {
        lumbrix::turnPageTo(Lumbrix::createScene(tag - kLevelTagBase), lumbrix::PageTurn::Forward);
    } else if (tag == kMusic) {
        toggleMusic();
    } else if (tag == kBackTag) {
        lumbrix::turnPageTo(LevelLayer::createScene(0), lumbrix::PageTurn::Backward);
    }
}
