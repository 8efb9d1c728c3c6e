#include "platform/RapidJson.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A reintroduced `value == 5` or `value == std::string(...)` in these helpers recurses
// forever here; ctest's short time-out for this binary turns that into a failure.
TEST(Json, ComparisonsThatRecurseUnderCpp20AreDoneThroughTheHelpers) {
    eng::json::Document doc;
    ASSERT_TRUE(eng::json::parse(R"({"posid": 5, "packagename": "com.a", "x": 3.9})", doc));
    const auto& posid = doc["posid"];
    const auto& name = doc["packagename"];
    EXPECT_TRUE(eng::json::equals(posid, 5));
    EXPECT_FALSE(eng::json::equals(posid, 6));
    EXPECT_FALSE(eng::json::equals(name, 5));
    EXPECT_TRUE(eng::json::equals(name, std::string("com.a")));
    EXPECT_FALSE(eng::json::equals(name, std::string("com.b")));
    EXPECT_FALSE(eng::json::equals(posid, std::string("5")));
    EXPECT_FALSE(eng::json::equals(doc["x"], 3));
    EXPECT_TRUE(eng::json::nameIs(doc.MemberBegin(), "posid"));
    EXPECT_FALSE(eng::json::nameIs(doc.MemberBegin(), "Posid"));
}

// The promoted-app list relies on members staying in order, duplicates included.
TEST(Json, MembersKeepTheirOrderAndDuplicates) {
    eng::json::Document doc;
    ASSERT_TRUE(eng::json::parse(R"([{"posid": 1, "iconurl": "a", "posid": 2}])", doc));
    std::vector<std::string> seen;
    const rapidjson::Value& first = doc[0];
    for (auto m = first.MemberBegin(); m != first.MemberEnd(); ++m) {
        seen.push_back(
            std::string(m->name.GetString()) + "=" +
            (m->value.IsInt() ? std::to_string(m->value.GetInt()) : m->value.GetString()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"posid=1", "iconurl=a", "posid=2"}));
    const std::string notTerminated = "[1]garbage";
    EXPECT_TRUE(eng::json::parse(std::string_view(notTerminated).substr(0, 3), doc));
    EXPECT_FALSE(eng::json::parse("[1,", doc));
}
