// The dialog's own behaviour beyond the list: the back key, the layout's place on wide
// screens, the hidden slots and the icons' pulses.

#include "PromoTestSupport.hpp"
#include "eng/core/Node.hpp"
#include "promo/DtModel.hpp"
#include "screens/HomeLayer.hpp"

#include <gtest/gtest.h>

namespace {

using namespace promotest;

TEST(Dialog, TheLayoutIsCentredOnScreensOfAnyWidth) {
    for (const auto& [width, panelX] : {std::pair{960, 480.0}, std::pair{1136, 568.0}}) {
        SCOPED_TRACE(width);
        Game::Options options;
        options.width = width;
        Game game(options);
        game.run(game.sceneWithMoreGamesButton());
        game.openDialog();
        const auto dump = game.dump();
        const auto panel = findTag(dump, 10);
        ASSERT_TRUE(panel);
        EXPECT_EQ((*panel)["x"].getDouble(), panelX);
        EXPECT_EQ((*panel)["y"].getDouble(), 270.0);
    }
}

TEST(Dialog, TheBackKeyClosesTheDialogAndTheScreenBeneathHearsItToo) {
    Game game;
    game.run(HomeLayer::createScene(1));
    game.openDialog();
    game.capture().clear();

    game.driver().keyBack();
    game.driver().step();
    EXPECT_FALSE(hasType(game.dump(), "UIDating"));
    const auto calls = game.capture().javaCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "java com/tolvex/sdk/TolvexUtil.showOrHideAd(I)V 1002");
    EXPECT_EQ(calls[1], "java com/tarvolen/lumbrix/LumbrixActivity.backButtonClicked()V");
}

// The dialog hides slots 6 and 7 itself, whatever the layout says and also when their
// picture is missing.
TEST(Dialog, SlotsSixAndSevenAreHiddenByTheDialogItself) {
    std::string layout;
    for (const auto byte : readFile(std::string(LUMBRIX_ASSET_DIR) + "/gmore/dt1.json")) {
        layout.push_back(static_cast<char>(byte));
    }
    for (auto at = layout.find("\"visible\": false"); at != std::string::npos;
         at = layout.find("\"visible\": false")) {
        layout.replace(at, 16, "\"visible\": true");
    }
    for (const bool pictureMissing : {false, true}) {
        SCOPED_TRACE(pictureMissing ? "x1 missing" : "all pictures");
        Game::Options options;
        options.replacedAssets["gmore/dt1.json"] = layout;
        if (pictureMissing) {
            options.missingAssets.push_back("gmore/dt/x1.rkjpg");
        }
        Game game(options);
        game.run(game.sceneWithMoreGamesButton());
        game.openDialog();
        for (int slot = 0; slot < 10; ++slot) {
            EXPECT_EQ(game.driver().findVisibleByTag(21 + slot) != nullptr, slot != 6 && slot != 7)
                << slot;
            bool visible = false;
            if (!iconImage(game.dump(), slot, &visible).empty()) {
                EXPECT_EQ(visible, slot != 6 && slot != 7) << slot;
            }
        }
    }
}

// The icon drawn over the slot button `slot` (its sibling at z-order 100 - slot).
eng::Node* slotIcon(Game& game, int slot) {
    eng::Node* button = game.driver().findVisibleByTag(21 + slot);
    if (button == nullptr) {
        return nullptr;
    }
    for (const auto& child : button->getParent()->getChildren()) {
        if (dynamic_cast<lumbrix::DtModel*>(child.get()) != nullptr &&
            child->getLocalZOrder() == 100 - slot) {
            return child.get();
        }
    }
    return nullptr;
}

// Slot 0 pulses to 1.05 and back every 1.8 s until tapped; a tapped icon pulses once to 1.1
// and back over 0.4 s and then rests.
TEST(Dialog, SlotZeroPulsesUntilTappedAndATappedIconPulsesOnce) {
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    eng::Node* first = slotIcon(game, 0);
    eng::Node* fourth = slotIcon(game, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(fourth, nullptr);
    // openDialog ran one frame of the pulse.
    game.driver().advance(0.9f - 1.0f / 60);
    EXPECT_NEAR(first->getScale(), 1.05f, 1e-4);
    EXPECT_NEAR(fourth->getScale(), 1.0f, 1e-4);

    for (eng::Node* icon : {first, fourth}) {
        ASSERT_TRUE(game.driver().tapTag(icon == first ? 21 : 25));
        game.driver().advance(0.2f);
        EXPECT_NEAR(icon->getScale(), 1.1f, 1e-4);
        game.driver().advance(0.2f);
        EXPECT_NEAR(icon->getScale(), 1.0f, 1e-4);
        game.driver().advance(1.3f);
        EXPECT_NEAR(icon->getScale(), 1.0f, 1e-4);
    }
}

} // namespace
