// The list request's address is the build's server address with the query appended
// unchanged; one that would not fit 399 characters sends nothing. Built once per address.

#include "PromoTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace promotest;

TEST(ListUrl, TheRequestGoesToTheBuildsAddressOrNowhere) {
    Game game;
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    const std::string expected = EXPECTED_LIST_URL;
    if (expected.empty()) {
        EXPECT_TRUE(game.capture().httpGets().empty());
        EXPECT_EQ(game.capture().logCount("no request sent"), 1u);
        EXPECT_EQ(game.capture().logCount("loadNetApp...set url ok"), 0u);
    } else {
        EXPECT_EQ(game.capture().httpGets(),
                  std::vector<std::string>{"http GET " + expected + " tag=getHttp_handshake"});
    }
}

} // namespace
