// What the game binary cannot show from outside: a victory that must not flush, a layout
// that lacks widgets, the touch phases that must not act, and levels outside the campaign.
// Built in-process and driven through the engine's headless driver and touch dispatch.

#include "InProcess.hpp"
#include "eng/core/AtlasLabel.hpp"
#include "eng/platform/Settings.hpp"
#include "screens/GameInfoLayer.hpp"
#include "screens/LevelSubLayer.hpp"
#include "screens/LoseLayer.hpp"
#include "screens/WinLayer.hpp"
#include "state/GameData.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

using ResultScreen = screens_test::InProcess;

TEST_F(ResultScreen, VictoryBelowTheProgressWritesNothing) {
    GameData* data = GameData::sharedGameData();
    data->data_lvl = 60;
    data->Doflush();
    data->data_lvl = 7;
    show(WinLayer::createScene(0));
    EXPECT_EQ(data->data_lvl, 7);
    EXPECT_EQ(eng::Settings::instance().getInt("data_lvl"), 60) << "flushed without a change";
}

// Only a touch that ends on the button acts: pressing, moving and sliding off do nothing and
// log nothing.
TEST_F(ResultScreen, OnlyAFinishedTouchActs) {
    show(LoseLayer::createScene(12));
    const eng::Vec2 retry = centreOf(45);
    driver_.touchDown(retry);
    driver_.touchMove(retry + eng::Vec2{2, 2});
    driver_.advance(0.2f);
    driver_.touchUp({5, 5}); // released outside: cancelled
    driver_.advance(1.0f);
    EXPECT_EQ(running(), "LoseLayer");
    EXPECT_EQ(logged("LoseLayer>>>>>>>>>>>>>>>>>> click"), 0);

    driver_.touchDown(retry);
    driver_.touchUp(retry);
    driver_.advance(1.0f);
    EXPECT_EQ(logged("LoseLayer>>>>>>>>>>>>>>>>>> click"), 1);
    EXPECT_EQ(running(), "Lumbrix");
    EXPECT_TRUE(traced("scene replaced transition=pageturn duration=0.80 backward=0"));
}

// A layout without the next button and the level label: both are named in the log, and the
// screen works with what it has.
TEST_F(ResultScreen, AMissingWidgetIsLoggedAndTheScreenGoesOn) {
    writeLayout("dy_chenggong.json", R"({"format": "lumbrix-layout", "version": 1,
        "design": [960, 540], "root": {"type": "node", "children": [
          {"type": "node", "tag": 41, "children": [
            {"type": "button", "tag": 200, "x": 300, "y": 200, "normal": "ui/btn_menu.png"},
            {"type": "button", "tag": 201, "x": 500, "y": 200, "normal": "ui/btn_close.png"},
            {"type": "button", "tag": 202, "x": 700, "y": 200, "normal": "ui/btn_replay.png"}
          ]}]}})");
    show(WinLayer::createScene(3));
    EXPECT_EQ(logged("WinLayer: dy_chenggong.json has no button with tag 203 under 41; going "
                     "on without it"),
              1);
    EXPECT_EQ(logged("WinLayer: dy_chenggong.json has no atlas label with tag 91 under 41; "
                     "going on without it"),
              1);
    ASSERT_TRUE(driver_.tapTag(201));
    driver_.advance(1.0f);
    EXPECT_EQ(running(), "LevelSubLayer");
}

TEST_F(ResultScreen, AMissingLayoutLeavesAnEmptyScreenThatStillRuns) {
    writeLayout("dy_shibai.json", "{ not json");
    show(LoseLayer::createScene(3));
    EXPECT_EQ(running(), "LoseLayer");
    EXPECT_EQ(logged("LoseLayer: layout dy_shibai.json missing; the screen goes on without it"), 1);
    EXPECT_EQ(logged("LoseLayer: dy_shibai.json has no widget with tag 41 under the root; going "
                     "on without it"),
              1);
}

// The battle and the result screens are handed a level, the level screen a group: one outside
// the campaign is named in the log and counted as the nearest, so nothing reads past the
// last level or raises the progress beyond 60.
TEST_F(ResultScreen, ALevelOutsideTheCampaignIsLoggedAndCountedAsTheNearest) {
    struct Case {
        std::function<eng::RefPtr<eng::Scene>()> make;
        std::string line;
        int label; // the level number's label, or a level button that must be shown
        std::string text;
        int progress; // the progress value afterwards, from 12
    };
    const Case cases[] = {
        {[] { return GameInfoLayer::createScene(75); },
         "GameInfoLayer: level 75 is not in the campaign; counting it as 59", 107, "60", 12},
        {[] { return WinLayer::createScene(60); },
         "WinLayer: level 60 is not in the campaign; counting it as 59", 91, "60", 60},
        {[] { return LoseLayer::createScene(-3); },
         "LoseLayer: level -3 is not in the campaign; counting it as 0", 91, "1", 12},
        {[] { return LevelSubLayer::createScene(5); },
         "LevelSubLayer: level group 5 is not in the campaign; counting it as 2", 1059, "", 12},
    };
    GameData* data = GameData::sharedGameData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        data->data_lvl = 12;
        log_.clear();
        show(c.make());
        EXPECT_EQ(logged(c.line), 1);
        eng::Node* label = driver_.findVisibleByTag(c.label);
        ASSERT_NE(label, nullptr);
        if (!c.text.empty()) {
            const auto* digits = dynamic_cast<eng::AtlasLabel*>(label);
            ASSERT_NE(digits, nullptr);
            EXPECT_EQ(digits->getString(), c.text);
        }
        EXPECT_EQ(data->data_lvl, c.progress);
        useWidth(960);
    }
}

} // namespace
