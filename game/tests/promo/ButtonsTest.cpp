// The more-games button (date test on the game's clock, picture by package type, the tap)
// and the privacy-notice button, driven through the headless driver and observed through
// the Java host's trace and the scene dump.

#include "PromoTestSupport.hpp"
#include "assets/AssetNames.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/KeyCode.hpp"
#include "eng/core/KeyListener.hpp"
#include "eng/core/Layer.hpp"
#include "promo/UIDtBtn.hpp"
#include "promo/UIPrivcy.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace promotest;
namespace assets = lumbrix::assets;

// 2024-03-15 12:00 UTC; the tests run with TZ=UTC.
constexpr std::time_t kMarch15 = 1710504000;

// Start of the trace line for a call to this Java class; the tests append the method, its
// signature and the argument, as in "disableExitDialog(I)V 1".
const std::string kSdk = "java com/tolvex/sdk/TolvexUtil.";

struct DateCase {
    const char* name;
    // A day written as the number yyyymmdd, so later days compare greater; an empty value makes a
    // host that lacks the method.
    std::optional<int> openDay;
    std::optional<int> pkgType;
    bool shown;
    // Null when the button is not expected, since no picture is compared then.
    const char* picture;
    std::size_t openDayAsks; // over two screens built
    std::size_t pkgTypeAsks;
};

// The test framework finds this by argument lookup and prints the case's name in failures instead
// of the struct's raw bytes.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class MoreGamesButton : public testing::TestWithParam<DateCase> {};

// The fixed clock makes today 20240315, and the button shows once the open day is not later than
// that.
TEST_P(MoreGamesButton, ShowsFromTheOpenDateWithThePictureOfThePackageType) {
    const DateCase& c = GetParam();
    setenv("TZ", "UTC", 1);
    Game::Options options;
    options.host.openDay = c.openDay;
    options.host.pkgType = c.pkgType;
    options.epoch = kMarch15;
    Game game(options);
    // Two screens are built though only the first is run: the second shows whether the host's
    // answers were remembered.
    auto first = game.sceneWithMoreGamesButton();
    auto second = game.sceneWithMoreGamesButton();
    game.run(first);

    const auto dump = game.dump();
    const auto button = findTag(dump, lumbrix::UIDtBtn::kButtonTag);
    ASSERT_EQ(button.has_value(), c.shown);
    if (button.has_value()) {
        EXPECT_EQ((*button)["image"].getString(), c.picture);
        EXPECT_EQ((*button)["x"].getDouble(), 900.0);
        EXPECT_EQ((*button)["y"].getDouble(), 270.0);
    }
    const auto& capture = game.capture();
    // Each screen goes through both getters, so these lines appear twice, whereas the trace
    // counted below shows how often the host was really asked.
    EXPECT_EQ(capture.logCount("UIDtBtn::getShowTime "), 2u);
    EXPECT_EQ(capture.logCount("UIDtBtn::getPkgType "), 2u);
    EXPECT_EQ(capture.traceCount("TolvexUtil.getOpenday()I"), c.openDayAsks);
    EXPECT_EQ(capture.traceCount("TolvexUtil.getPkgType()I"), c.pkgTypeAsks);
    // The message about a missing method must appear exactly when the case gives no value.
    EXPECT_EQ(capture.hasLog("jni-java: getShowTime method not exist!"), !c.openDay);
    EXPECT_EQ(capture.hasLog("jni-java: getPkgType method not exist!"), !c.pkgType);
}

// 20240316 is after today and hides the button, while today's own date already shows it. An open
// day of 0, -1 or no method at all also shows it. Types 1 and 2 have their own pictures and the
// rest share the default. An answer of -1 is not kept, so two screens ask twice; other answers,
// and a missing method, are asked for once.
INSTANTIATE_TEST_SUITE_P(
    Dates, MoreGamesButton,
    testing::Values(DateCase{"LaterThanToday", 20240316, 1, false, nullptr, 1, 1},
                    DateCase{"Today", 20240315, 2, true, assets::kMoreButtonType2, 1, 1},
                    DateCase{"Earlier", 20230101, 1, true, assets::kMoreButtonType1, 1, 1},
                    DateCase{"MinusOneAskedAgain", -1, -1, true, assets::kMoreButtonDefault, 2, 2},
                    DateCase{"OtherType", 0, 3, true, assets::kMoreButtonDefault, 1, 1},
                    DateCase{"HostWithoutTheMethods", std::nullopt, std::nullopt, true,
                             assets::kMoreButtonDefault, 1, 1}),
    [](const testing::TestParamInfo<DateCase>& param) { return std::string(param.param.name); });

TEST(MoreGamesButtonTap, OnlyAFinishedTouchDisablesTheExitDialogThenOpensTheDialog) {
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    // Drops what building the screen recorded, so the exact lists below hold only what the touches
    // cause.
    game.capture().clear();
    // Pressed, then released outside: cancelled, nothing happens.
    game.driver().touchDown({900, 270});
    game.driver().touchMove({700, 100});
    game.driver().touchUp({700, 100});
    EXPECT_TRUE(game.capture().javaCalls().empty());
    EXPECT_EQ(game.capture().logCount("click"), 0u);

    game.openDialog();
    // Compares the whole list, so the order matters and no further Java call may slip in.
    EXPECT_EQ(game.capture().javaCalls(),
              (std::vector<std::string>{kSdk + "disableExitDialog(I)V 1",
                                        kSdk + "showOrHideAd(I)V 1001"}));
    EXPECT_TRUE(game.capture().hasLog("UIDtBtn>>>>>>>>>>>>>>>>>> click"));
    EXPECT_TRUE(game.capture().hasLog("CommonUtils::disableExitDialog "));
    // The dialog opens above the button, which stays.
    EXPECT_TRUE(hasType(game.dump(), "UIDating"));
    EXPECT_TRUE(findTag(game.dump(), lumbrix::UIDtBtn::kButtonTag));
}

// Missing host methods are logged and passed over; neither the dialog nor a tap inside it depends
// on them.
TEST(MoreGamesButtonTap, AHostWithoutTheMethodsStillOpensTheDialog) {
    Game::Options options;
    options.host.sdkVoidMethods = false;
    Game game(options);
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    EXPECT_TRUE(hasType(game.dump(), "UIDating"));
    EXPECT_TRUE(game.capture().hasLog("jni-java: disableExitDialog method not exist!"));
    EXPECT_TRUE(game.capture().hasLog("jni-java: payProp method not exist!"));
    // The helper's text for a tap that led to no showApp call. The tap comes first because it
    // produces the message checked next.
    EXPECT_EQ(tappedPackage(game, 0), "<no showApp call>");
    EXPECT_TRUE(game.capture().hasLog("jni-java: showApp method not exist!"));
}

// Runs the same touches against a host with the method and one without, so that only the Java side
// may differ.
TEST(PrivacyButton, SitsHalfOffTheRightEdgeAndEveryFinishedTouchAsksTheHost) {
    for (const bool hostHasIt : {true, false}) {
        SCOPED_TRACE(hostHasIt);
        Game::Options options;
        options.host.sdkVoidMethods = hostHasIt;
        Game game(options);
        auto scene = eng::Scene::create();
        scene->addChild(eng::Layer::create(), 0);
        lumbrix::UIPrivcy::PopPriv(scene.get(), 1);
        game.run(scene);

        const auto dump = game.dump();
        const auto button = findTag(dump, lumbrix::UIPrivcy::kButtonTag);
        ASSERT_TRUE(button);
        EXPECT_EQ((*button)["image"].getString(), assets::kPrivacyButton1);
        // The button's centre lies on the right edge of the 960-wide screen, so only its left half
        // can be touched; the taps below aim at x = 950.
        EXPECT_EQ((*button)["x"].getDouble(), 960.0);
        EXPECT_EQ((*button)["y"].getDouble(), 30.0);

        // Pressed on the button but released far from it, which must not count as a click.
        game.driver().touchDown({950, 30});
        game.driver().touchUp({500, 300});
        EXPECT_EQ(game.capture().logCount("click"), 0u);
        game.driver().tap({950, 30});
        // A second tap has to ask again: the button neither disables itself nor remembers the
        // first request.
        game.driver().tap({950, 30});
        EXPECT_EQ(game.capture().logCount("UIPrivcy>>>>>>>>>>>>>>>>>> click"), 2u);
        EXPECT_EQ(game.capture().logCount("CommonUtils::showPrivcyDlg "), 2u);
        // The click and the request are logged twice in both rounds; a host with the method gets
        // two calls and no complaint, one without it gets no call and two complaints.
        EXPECT_EQ(game.capture().traceCount(kSdk + "showPrivcyDlg(I)V 1"), hostHasIt ? 2u : 0u);
        EXPECT_EQ(game.capture().logCount("jni-java: showPrivcyDlg method not exist!"),
                  hostHasIt ? 0u : 2u);
    }
}

} // namespace
