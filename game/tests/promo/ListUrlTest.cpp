// The list request's address is the server address with the query appended unchanged; one
// that would not fit 399 characters sends nothing, and without an address nothing is asked.

#include "PromoTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace promotest;

struct UrlCase {
    const char* name;
    std::string base;
    std::string expected; // empty: no request
};

const std::string kQuery = "/vistro_do.jsp?Action=getMore&ArgLen=2&Arg2=0&Arg1=0";
// 347 characters: the request URL is exactly 399.
const std::string kLongBase = kBase + "/" + std::string(324, 'a');

// Named in the test's output by its case, not by its bytes.
void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << c.name;
}

class ListUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(ListUrl, TheRequestGoesToTheAddressOrNowhere) {
    Game::Options options;
    options.serverUrl = GetParam().base;
    Game game(std::move(options));
    game.run(game.sceneWithMoreGamesButton());
    game.openDialog();
    const std::string& expected = GetParam().expected;
    if (expected.empty()) {
        EXPECT_TRUE(game.capture().httpGets().empty());
        EXPECT_EQ(game.capture().logCount("no request sent"), 1u);
        EXPECT_EQ(game.capture().logCount("loadNetApp...set url ok"), 0u);
    } else {
        EXPECT_EQ(game.capture().httpGets(),
                  std::vector<std::string>{"http GET " + expected + " tag=getHttp_handshake"});
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, ListUrl,
                         testing::Values(UrlCase{"slash", kBase + "/", kBase + "/" + kQuery},
                                         UrlCase{"noslash", kBase, kBase + kQuery},
                                         UrlCase{"limit", kLongBase, kLongBase + kQuery},
                                         UrlCase{"toolong", kLongBase + "a", ""},
                                         UrlCase{"none", "", ""}),
                         [](const testing::TestParamInfo<UrlCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
