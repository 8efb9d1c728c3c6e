// The dialog's own behaviour beyond the list: the back key and the layout's place on wide
// screens.

#include "PromoTestSupport.hpp"
#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/KeyCode.hpp"
#include "eng/KeyListener.hpp"
#include "eng/Layer.hpp"
#include "eng/Log.hpp"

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
        const rapidjson::Value* panel = findTag(game.dump(), 10);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ((*panel)["x"].GetDouble(), panelX);
        EXPECT_EQ((*panel)["y"].GetDouble(), 270.0);
    }
}

} // namespace
