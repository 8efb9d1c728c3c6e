// The dialog's own behaviour beyond the list: the back key and the layout's place on wide
// screens.

#include "PromoTestSupport.hpp"
#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/KeyCode.hpp"
#include "eng/KeyListener.hpp"
#include "eng/Layer.hpp"
#include "eng/Log.hpp"
#include "state/GameData.hpp"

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
        const rapidjson::Value* panel = findTag(dump, 10);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ((*panel)["x"].GetDouble(), panelX);
        EXPECT_EQ((*panel)["y"].GetDouble(), 270.0);
    }
}

// A screen whose back key asks the Java host to leave the app, as the home screen does.
class ExitOnBack : public eng::Layer {
public:
    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        auto keys = eng::KeyListener::create();
        keys->onKeyReleased = [](int code, eng::Event&) {
            if (code == eng::KeyCode::Back) {
                GameData::ExitGame();
            }
        };
        eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                              this);
        return true;
    }
};

TEST(Dialog, TheBackKeyClosesTheDialogAndTheScreenBeneathHearsItToo) {
    Game game;
    auto scene = eng::Scene::create();
    scene->addChild(eng::create<ExitOnBack>(), 0);
    lumbrix::UIDtBtn::PopDating(scene.get());
    game.run(scene);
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

} // namespace
