// The promoted-app list: one request per process until a reply carries apps, the reply
// walk, and the position-id rule, all observed through the Java host's trace, the HTTP
// trace and the log.

#include "PromoTestSupport.hpp"
#include "promo/PromoConfig.hpp"

#include <gtest/gtest.h>

namespace {

using namespace promotest;
using lumbrix::promo::kBuiltInPackagesTab0;
using lumbrix::promo::kBuiltInPackagesTab1;

constexpr int kVisibleSlots[] = {0, 1, 2, 3, 4, 5, 8, 9};

const std::string kShowAd = "java com/tolvex/sdk/TolvexUtil.showOrHideAd(I)V ";

std::size_t listRequests(const Capture& c) {
    return c.traceCount("http GET " + kListUrl + " tag=getHttp_handshake");
}

// Every visible slot of the open dialog, tapped in turn: the package each one hands over.
std::vector<std::string> tapAll(Game& game) {
    std::vector<std::string> out;
    for (int slot : kVisibleSlots) {
        out.push_back(tappedPackage(game, slot));
    }
    return out;
}

std::vector<std::string> builtIn(const std::array<const char*, 10>& names) {
    std::vector<std::string> out;
    for (int slot : kVisibleSlots) {
        out.emplace_back(names[static_cast<std::size_t>(slot)]);
    }
    return out;
}

TEST(ListFetch, FirstDialogRequestsAndBindsAndLaterDialogsBindFromMemory) {
    TestServer server;
    // The reply waits a little so that the slot is looked at before it can be bound.
    server.route(kListTarget, {200,
                               R"([{"posid": 3, "packagename": "com.test.three"},)"
                               R"( {"posid": 23, "packagename": "com.test.twentythree"}])",
                               std::chrono::milliseconds(500)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();

    EXPECT_EQ(game.capture().httpGets(),
              std::vector<std::string>{"http GET " + kListUrl + " tag=getHttp_handshake"});
    for (const char* line :
         {"loadNetApp...", "loadNetApp.totalsize:0", "loadNetApp.totalsize2:0",
          "loadNetApp...request from server!", "loadNetApp.request  server=http://127.0.0.1:18474/",
          "loadNetApp...set url ok", "loadNetApp...end"}) {
        EXPECT_TRUE(game.capture().hasLog(line)) << line;
    }
    EXPECT_TRUE(game.capture().hasLog("loadNetApp...surl=" + kListUrl));
    // Until the reply is bound the slot offers its built-in app.
    EXPECT_EQ(tappedPackage(game, 3), kBuiltInPackagesTab0[3]);

    ASSERT_TRUE(game.settle());
    EXPECT_TRUE(game.capture().hasLog("UIDating oba->size:2"));
    EXPECT_TRUE(game.capture().hasLog("posid:23"));
    EXPECT_TRUE(game.capture().hasLog("-------   getNetAppResponse end"));
    EXPECT_EQ(tappedPackage(game, 3), "com.test.three");

    // The other tab replaces the dialog: 1001 again with no 1002 between, and no request.
    game.capture().clear();
    ASSERT_TRUE(game.driver().tapTag(12));
    game.driver().step();
    EXPECT_EQ(game.capture().javaCalls(), std::vector<std::string>{kShowAd + "1001"});
    EXPECT_TRUE(game.capture().hasLog("loadNetApp.totalsize:2"));
    EXPECT_EQ(tappedPackage(game, 3), "com.test.twentythree");
    EXPECT_EQ(listRequests(game.capture()), 0u);

    // Its own tab button does nothing; the close button sends 1002 and removes the dialog.
    game.capture().clear();
    ASSERT_TRUE(game.driver().tapTag(12));
    EXPECT_TRUE(game.capture().javaCalls().empty());
    ASSERT_TRUE(game.driver().tapTag(13));
    game.driver().step();
    EXPECT_EQ(game.capture().javaCalls(), std::vector<std::string>{kShowAd + "1002"});
    EXPECT_FALSE(hasType(game.dump(), "UIDating"));

    // A dialog opened later binds from memory too.
    game.capture().clear();
    game.openDialog();
    EXPECT_EQ(tappedPackage(game, 3), "com.test.three");
    EXPECT_EQ(listRequests(game.capture()), 0u);
    EXPECT_EQ(server.requestCount(kListTarget), 1u);
}

TEST(ListFetch, PositionIdsPickTabAndSlotAndTheLaterRecordOrMemberWins) {
    TestServer server;
    server.route(kListTarget, {200, R"([
        {"packagename": "no.posid"},
        {"posid": 9, "packagename": "p9"},
        {"posid": 19, "packagename": "p19"},
        {"posid": 20, "packagename": "p20"},
        {"posid": 29, "packagename": "p29"},
        {"posid": 45, "packagename": "p45"},
        {"posid": 30, "packagename": "p30"},
        {"posid": -3, "packagename": "pm3"},
        {"posid": -23, "packagename": "pm23"},
        {"posid": 3.9, "packagename": "p3.9"},
        {"posid": 1, "packagename": "first1"},
        {"posid": 1, "packagename": "second1"},
        {"posid": 2},
        {"packagename": "dupA", "posid": 4, "packagename": "dupB"},
        {"posid": 8, "posid": 5, "packagename": "p5"},
        {"posid": 6, "packagename": "hidden6", "Posid": 8, "PackageName": "x"}
    ])"});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.settle());
    EXPECT_TRUE(game.capture().hasLog("posid:3"));

    auto tab0 = builtIn(kBuiltInPackagesTab0);
    tab0[0] = "no.posid";
    tab0[1] = "second1";
    tab0[2] = "";
    tab0[3] = "p3.9";
    tab0[4] = "dupB";
    tab0[5] = "p5";
    tab0[7] = "p9";
    EXPECT_EQ(tapAll(game), tab0);

    ASSERT_TRUE(game.driver().tapTag(12));
    game.driver().step();
    auto tab1 = builtIn(kBuiltInPackagesTab1);
    tab1[0] = "p20";
    tab1[5] = "p45";
    tab1[7] = "p29";
    EXPECT_EQ(tapAll(game), tab1);
}

TEST(ListFetch, SlotsSixAndSevenAreNeverShown) {
    TestServer server;
    server.route(kListTarget, {200, R"([{"posid": 6, "packagename": "six"}, {"posid": 27}])"});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.settle());
    for (int tab : {0, 1}) {
        if (tab == 1) {
            ASSERT_TRUE(game.driver().tapTag(12));
            game.driver().step();
        }
        const auto dump = game.dump();
        for (int slot = 0; slot < 10; ++slot) {
            bool visible = true;
            EXPECT_NE(iconImage(dump, slot, &visible), "") << tab << "/" << slot;
            EXPECT_EQ(visible, slot != 6 && slot != 7) << tab << "/" << slot;
            EXPECT_EQ(game.driver().findVisibleByTag(21 + slot) != nullptr, slot != 6 && slot != 7)
                << tab << "/" << slot;
        }
    }
}

// Replies that bring no apps leave the list empty, so the next dialog asks again; those of
// at most two characters are not even bound.
TEST(ListFetch, RepliesWithoutAppsLeaveTheListEmptyAndTheNextDialogAsksAgain) {
    struct Case {
        const char* name;
        bool listening;
        TestServer::Reply reply;
        bool bound; // the binding step ran
    };
    const Case cases[] = {
        {"refused", false, {}, false},
        {"dropped", true, {200, "", {}, true}, false},
        {"404 without body", true, {404, ""}, false},
        {"404 with a page", true, {404, "<html>not here</html>"}, true},
        {"two characters", true, {200, "[]"}, false},
        {"three characters", true, {200, "[ ]"}, true},
        {"not JSON", true, {200, "maintenance until noon"}, true},
        {"empty object", true, {200, "{ }"}, true},
        {"a number", true, {200, "12345"}, true},
        {"a text", true, {200, "\"hello\""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server(c.listening);
        if (c.listening) {
            server.route(kListTarget, c.reply);
        }
        Game game;
        game.run(game.sceneWithMoreGamesButton());
        game.openDialog();
        ASSERT_TRUE(game.settle());
        EXPECT_EQ(game.capture().hasLog("----- -getNetAppResponse data isnull return!"), !c.bound);
        EXPECT_EQ(game.capture().hasLog("-------   getNetAppResponse end"), c.bound);
        EXPECT_EQ(game.capture().logCount("UIDating oba->size"), 0u);
        EXPECT_EQ(tapAll(game), builtIn(kBuiltInPackagesTab0));

        ASSERT_TRUE(game.driver().tapTag(13));
        game.openDialog();
        EXPECT_EQ(listRequests(game.capture()), 2u);
        ASSERT_TRUE(game.settle());
    }
}

TEST(ListFetch, AnObjectOfObjectsIsWalkedLikeAnArray) {
    TestServer server;
    server.route(kListTarget, {200, R"({"first": {"posid": 3, "packagename": "obj.three"},)"
                                    R"( "second": {"posid": 9, "packagename": "obj.nine"}})"});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.settle());
    EXPECT_TRUE(game.capture().hasLog("UIDating oba->size:2"));
    EXPECT_EQ(tappedPackage(game, 3), "obj.three");
    EXPECT_EQ(tappedPackage(game, 9), "obj.nine");
}

// A member of the wrong type is skipped as if it were missing; odd elements still make
// (empty) records; nothing stops the walk.
TEST(ListFetch, MembersOfTheWrongTypeAreSkippedAndTheWalkGoesOn) {
    TestServer server;
    server.route(kListTarget, {200, R"([
        {"posid": 1, "packagename": 42, "iconurl": 7},
        {"posid": "2", "packagename": "text.posid"},
        {"posid": 1e20, "packagename": "huge.posid"},
        [4, "com.in.array"],
        "just text",
        {"posid": 3, "packagename": null, "iconurl": {"nested": true}},
        {"posid": 8, "packagename": "after.all"}
    ])"});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.settle());
    EXPECT_TRUE(game.capture().hasLog("UIDating oba->size:7"));

    auto expected = builtIn(kBuiltInPackagesTab0);
    // Records without a usable posid land on slot 0; the last of them, a bare text, has no
    // package name.
    expected[0] = "";
    expected[1] = "";
    expected[3] = "";
    expected[6] = "after.all";
    EXPECT_EQ(tapAll(game), expected);
}

// A hostile reply nested a million arrays deep (3 MB, under the HTTP client's cap) is read
// like any other odd element: one empty record, and the game goes on.
TEST(ListFetch, ADeeplyNestedReplyIsReadWithoutExhaustingTheStack) {
    constexpr std::size_t kDepth = 1'500'000;
    TestServer server;
    server.route(kListTarget, {200, R"([{"posid": 3, "packagename": "before.deep"}, )" +
                                        std::string(kDepth, '[') + std::string(kDepth, ']') + "]"});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.settle());
    EXPECT_TRUE(game.capture().hasLog("UIDating oba->size:2"));
    EXPECT_EQ(tappedPackage(game, 3), "before.deep");
    EXPECT_EQ(tappedPackage(game, 0), "");
}

// The server's text reaches the log in bounded lines: a reply shows its first 2 KB and its
// size (every opening of a dialog over a failing server logs it again), a record's texts
// likewise, with control characters escaped so that a line stays one line; a long list logs
// the members of its first 100 records and one line for the rest.
TEST(ListFetch, TheServersTextInTheLogIsCapped) {
    const std::string big = "not json " + std::string(4 * 1024 * 1024 - 100, 'x');
    std::string list = R"([{"posid": 3, "packagename": "evil\nGameData.init.load.", "iconurl": ")" +
                       std::string(10000, 'u') + R"("})";
    for (int i = 0; i < 999; ++i) {
        list += R"(, {"posid": 30})";
    }
    list += "]";
    // Each game's log lines: none longer than a capped text, and few bytes in all.
    const auto bounded = [](const Capture& capture, std::size_t most) {
        std::size_t bytes = 0;
        for (const auto& line : capture.log()) {
            bytes += line.size();
            EXPECT_LE(line.size(), 2200u) << line.substr(0, 80);
        }
        EXPECT_LT(bytes, most);
    };
    TestServer server;
    server.route(kListTarget, {200, big});
    {
        Game game;
        game.run(game.sceneWithMoreGamesButton());
        for (int i = 0; i < 5; ++i) {
            game.openDialog();
            ASSERT_TRUE(game.settle());
            ASSERT_TRUE(game.driver().tapTag(13));
            game.driver().step();
        }
        bounded(game.capture(), 60000);
        EXPECT_EQ(game.capture().logCount("return ret = not json xxx"), 5u);
        EXPECT_EQ(game.capture().logCount("... (" + std::to_string(big.size()) + " bytes)"), 5u);
    }
    server.route(kListTarget, {200, list});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.settle());
    bounded(game.capture(), 30000);
    EXPECT_TRUE(game.capture().hasLog("packagename:evil\\x0aGameData.init.load."));
    EXPECT_TRUE(game.capture().hasLog("iconurl:" + std::string(2048, 'u') + "... (10000 bytes)"));
    EXPECT_EQ(game.capture().logCount("posid:"), 100u);
    EXPECT_TRUE(game.capture().hasLog("UIDating: the members of the other 900 records are not "
                                      "logged"));
    EXPECT_EQ(tappedPackage(game, 3), "evil\nGameData.init.load.");
}

TEST(ListFetch, AReplyAfterItsDialogClosedFillsTheListAndLeavesTheDialogAlone) {
    TestServer server;
    server.route(kListTarget, {200, R"([{"posid": 5, "packagename": "late.five"}])",
                               std::chrono::milliseconds(300)});
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    ASSERT_TRUE(game.driver().tapTag(13));
    game.driver().step();
    ASSERT_FALSE(hasType(game.dump(), "UIDating"));
    ASSERT_TRUE(game.settle());
    EXPECT_TRUE(game.capture().hasLog("UIDating oba->size:1"));
    EXPECT_EQ(game.capture().logCount("DtModel::initNetPic"), 0u);

    game.openDialog();
    EXPECT_EQ(tappedPackage(game, 5), "late.five");
    EXPECT_EQ(listRequests(game.capture()), 1u);
}

} // namespace
