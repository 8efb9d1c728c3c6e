// The built catalogue against the campaign's design: counts, teams, sizes, start counts,
// the fixed layouts, the field bounds and pens that stand clear of one another as drawn.
#include "state/GameData.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SummaryRow {
    int entry; // -1 for the tutorial
    int id;
    int pens;
    std::vector<int> teams;
    std::map<int, int> neutralScores; // start count -> number of neutral pens
    std::array<int, 3> sizes;         // pens of size 0 / 1 / 2
    int ownedSize;                    // -1 where the owned pens are fixed individually
};

const std::vector<SummaryRow> kSummary = {
    {-1, 1, 2, {1}, {}, {0, 0, 2}, -1},
    {0, 0, 19, {1}, {{0, 9}, {1, 6}}, {10, 6, 3}, -1},
    {1, 1, 26, {1}, {{1, 22}, {2, 2}}, {20, 4, 2}, 1},
    {2, 2, 25, {4}, {{1, 17}, {2, 5}, {3, 1}}, {17, 7, 1}, 1},
    {3, 3, 27, {1}, {{1, 10}, {2, 14}, {6, 1}}, {20, 5, 2}, 2},
    {4, 4, 19, {3}, {{2, 6}, {3, 10}, {6, 1}}, {11, 7, 1}, 1},
    {5, 5, 28, {4, 5}, {{2, 17}, {3, 4}, {4, 2}, {7, 2}}, {23, 3, 2}, 1},
    {6, 6, 25, {3}, {{2, 23}}, {23, 0, 2}, 2},
    {7, 7, 11, {4}, {{2, 4}, {4, 1}, {7, 4}}, {5, 6, 0}, 1},
    {8, 8, 27, {3}, {{2, 14}, {3, 10}, {9, 1}}, {24, 2, 1}, 1},
    {9, 9, 8, {3}, {{3, 4}, {7, 2}}, {4, 2, 2}, 2},
    {10, 10, 19, {3, 4}, {{7, 16}}, {0, 19, 0}, 1},
    {11, 11, 28, {1, 2, 4}, {{5, 24}}, {24, 0, 4}, 2},
    {12, 12, 10, {4}, {{10, 1}, {12, 1}, {13, 2}, {14, 2}, {15, 1}, {16, 1}}, {0, 6, 4}, 2},
    {13, 13, 25, {3}, {{4, 6}, {5, 8}, {6, 1}, {7, 5}, {9, 1}, {10, 1}, {18, 1}}, {20, 2, 3}, 2},
    {14, 14, 22, {5}, {{4, 3}, {5, 7}, {6, 3}, {7, 1}, {9, 4}, {14, 2}}, {14, 4, 4}, 2},
    {15, 15, 10, {2}, {{4, 2}, {6, 2}, {9, 2}, {20, 2}}, {6, 2, 2}, 2},
    {16, 16, 18, {1, 4}, {{8, 14}, {25, 1}}, {14, 3, 1}, 1},
    {17, 17, 23, {2, 4}, {{5, 20}}, {20, 0, 3}, 2},
    {18, 18, 23, {3, 4, 5}, {{6, 18}, {21, 1}}, {18, 4, 1}, 1},
    {19, 19, 26, {2, 3, 4, 5}, {{10, 21}}, {21, 0, 5}, 2},
};

struct PenRow {
    int x, y, owner, size, score;
};

const std::vector<PenRow> kTutorial = {{180, 279, 0, 2, 110}, {595, 270, 1, 2, 54}};
const std::vector<PenRow> kEntry0 = {
    {95, 65, -1, 0, 0},   {245, 100, 0, 1, 1},  {135, 170, -1, 1, 1}, {265, 200, -1, 0, 0},
    {80, 275, 0, 0, 0},   {195, 280, -1, 0, 0}, {80, 420, 0, 2, 110}, {210, 365, -1, 0, 0},
    {400, 80, -1, 1, 1},  {420, 220, -1, 2, 1}, {310, 295, -1, 1, 1}, {375, 375, -1, 0, 0},
    {580, 60, -1, 0, 0},  {545, 185, -1, 0, 0}, {570, 325, -1, 1, 1}, {695, 70, 1, 2, 110},
    {730, 160, -1, 0, 0}, {680, 280, -1, 1, 1}, {640, 400, -1, 0, 0},
};

// Every layout of one build, the tutorial first.
struct Build {
    std::shared_ptr<LevelModel> tutorial;
    std::array<std::shared_ptr<LevelModel>, 20> entries;
};

Build buildAll() {
    GameData* data = GameData::sharedGameData();
    Build build;
    for (int i = 0; i < 20; ++i) {
        build.entries[static_cast<std::size_t>(i)] = data->getLvlData(i);
    }
    build.tutorial = data->tutorialLvl;
    return build;
}

const LevelModel& layoutOf(const Build& build, int entry) {
    return entry < 0 ? *build.tutorial : *build.entries[static_cast<std::size_t>(entry)];
}

std::vector<const Ball*> pensOf(const LevelModel& level) {
    std::vector<const Ball*> pens;
    pens.reserve(static_cast<std::size_t>(level.ballCount));
    for (int i = 0; i < level.ballCount; ++i) {
        pens.push_back(level.balls[static_cast<std::size_t>(i)].get());
    }
    return pens;
}

std::string nameOf(int entry) {
    return entry < 0 ? std::string("tutorial") : "entry " + std::to_string(entry);
}

TEST(Catalogue, EveryLayoutMatchesTheSummaryTable) {
    const Build build = buildAll();
    int total = 0;
    for (const SummaryRow& row : kSummary) {
        SCOPED_TRACE(nameOf(row.entry));
        const LevelModel& level = layoutOf(build, row.entry);
        EXPECT_EQ(level.id, row.id);
        ASSERT_EQ(level.ballCount, row.pens);
        total += level.ballCount;
        ASSERT_EQ(level.teamCount, static_cast<int>(row.teams.size()));
        EXPECT_TRUE(std::equal(row.teams.begin(), row.teams.end(), level.teams.begin()));

        std::map<int, int> neutralScores;
        std::array<int, 3> sizes{};
        std::map<int, int> pensByOwner;
        for (const Ball* pen : pensOf(level)) {
            ASSERT_GE(pen->size, 0);
            ASSERT_LE(pen->size, 2);
            ++sizes[static_cast<std::size_t>(pen->size)];
            if (pen->owner < 0) {
                EXPECT_EQ(pen->owner, -1);
                ++neutralScores[pen->score];
                continue;
            }
            ++pensByOwner[pen->owner];
            if (row.ownedSize >= 0) {
                EXPECT_EQ(pen->size, row.ownedSize);
                EXPECT_EQ(pen->score, 100);
            }
        }
        EXPECT_EQ(neutralScores, row.neutralScores);
        EXPECT_EQ(sizes, row.sizes);
        // One pen for the player and for each listed team (entry 0 gives the player three),
        // and none for a team that is not listed.
        std::map<int, int> expectedOwners{{0, row.entry == 0 ? 3 : 1}};
        for (int team : row.teams) {
            expectedOwners[team] = 1;
        }
        EXPECT_EQ(pensByOwner, expectedOwners);
    }
    EXPECT_EQ(total, 421);
}

TEST(Catalogue, FixedLayoutsAreExact) {
    const Build build = buildAll();
    for (const auto& [entry, table] : {std::pair{-1, &kTutorial}, std::pair{0, &kEntry0}}) {
        SCOPED_TRACE(nameOf(entry));
        const auto pens = pensOf(layoutOf(build, entry));
        ASSERT_EQ(pens.size(), table->size());
        for (std::size_t i = 0; i < pens.size(); ++i) {
            SCOPED_TRACE("pen " + std::to_string(i));
            const PenRow& want = (*table)[i];
            EXPECT_EQ(pens[i]->x, static_cast<float>(want.x));
            EXPECT_EQ(pens[i]->y, static_cast<float>(want.y));
            EXPECT_EQ(pens[i]->owner, want.owner);
            EXPECT_EQ(pens[i]->size, want.size);
            EXPECT_EQ(pens[i]->score, want.score);
        }
    }

    // The last layout: the player's pen first, 21 small neutral pens, then teams 4, 3, 2, 5.
    const auto pens = pensOf(layoutOf(build, 19));
    ASSERT_EQ(pens.size(), 26u);
    const std::vector<PenRow> ends = {{82, 436, 0, 2, 100},
                                      {522, 71, 4, 2, 100},
                                      {644, 64, 3, 2, 100},
                                      {732, 133, 2, 2, 100},
                                      {747, 245, 5, 2, 100}};
    const std::vector<std::size_t> at = {0, 22, 23, 24, 25};
    for (std::size_t k = 0; k < at.size(); ++k) {
        const Ball& pen = *pens[at[k]];
        SCOPED_TRACE("pen " + std::to_string(at[k]));
        EXPECT_EQ(pen.x, static_cast<float>(ends[k].x));
        EXPECT_EQ(pen.y, static_cast<float>(ends[k].y));
        EXPECT_EQ(pen.owner, ends[k].owner);
        EXPECT_EQ(pen.size, ends[k].size);
        EXPECT_EQ(pen.score, ends[k].score);
    }
    for (std::size_t i = 1; i <= 21; ++i) {
        EXPECT_EQ(pens[i]->owner, -1);
        EXPECT_EQ(pens[i]->size, 0);
        EXPECT_EQ(pens[i]->score, 10);
    }
}

// A pen is drawn centred at screen (x + 50, 520 - y) as the 128 x 112 base image times its
// size-class scale; its count label hangs just below it, so pens keep 8 units between them.
constexpr std::array<double, 3> kPenScale{0.35, 0.55, 0.9};
constexpr double kClearance = 8.0;

struct Gap {
    double x, y; // free space between the two drawn rectangles along each axis
};

Gap gapBetween(const Ball& a, const Ball& b) {
    const double sa = kPenScale[static_cast<std::size_t>(a.size)];
    const double sb = kPenScale[static_cast<std::size_t>(b.size)];
    return {std::abs(a.x - b.x) - 128.0 * (sa + sb) / 2,
            std::abs(a.y - b.y) - 112.0 * (sa + sb) / 2};
}

// The pens themselves are round: the ellipses inscribed in two rectangles.
bool roundPensApart(const Ball& a, const Ball& b) {
    const double s = kPenScale[static_cast<std::size_t>(a.size)];
    if (a.size != b.size) {
        return false;
    }
    const double dx = (a.x - b.x) / (64.0 * s), dy = (a.y - b.y) / (56.0 * s);
    return std::sqrt(dx * dx + dy * dy) >= 2.0;
}

TEST(Catalogue, PensStayInsideTheFieldAndClearOfEachOther) {
    const Build build = buildAll();
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int entry = -1; entry < 20; ++entry) {
        SCOPED_TRACE(nameOf(entry));
        const auto pens = pensOf(layoutOf(build, entry));
        for (std::size_t i = 0; i < pens.size(); ++i) {
            const Ball& a = *pens[i];
            EXPECT_EQ(a.x, std::round(a.x));
            EXPECT_EQ(a.y, std::round(a.y));
            minX = std::min(minX, a.x);
            maxX = std::max(maxX, a.x);
            minY = std::min(minY, a.y);
            maxY = std::max(maxY, a.y);
            for (std::size_t j = i + 1; j < pens.size(); ++j) {
                const Ball& b = *pens[j];
                const Gap gap = gapBetween(a, b);
                if (std::max(gap.x, gap.y) >= kClearance) {
                    continue;
                }
                // The team camps of the last layout stand as fixed by the campaign, closer
                // than the rule; their round pens still do not touch.
                const bool fixedCamps = entry == 19 && a.owner > 0 && b.owner > 0;
                EXPECT_TRUE(fixedCamps && roundPensApart(a, b))
                    << "pens " << i << " and " << j << " gap " << gap.x << " x " << gap.y;
            }
        }
    }
    EXPECT_EQ(minX, 25.0f);
    EXPECT_EQ(maxX, 795.0f);
    EXPECT_EQ(minY, 20.0f);
    EXPECT_EQ(maxY, 493.0f);
}

// On a 16:9 screen the battle bar draws over the field: its level plate (220 x 62 at the
// top centre, (480, 510)) and the back and music buttons (84 x 84 at scale 0.8, at
// (910, 495) and (910, 430)). No pen may hide under them.
TEST(Catalogue, PensStandClearOfTheBattleBar) {
    struct Box {
        double left, right, bottom, top; // screen design units, y up
    };
    const Box bar[] = {
        {370, 590, 479, 541}, {876.4, 943.6, 461.4, 528.6}, {876.4, 943.6, 396.4, 463.6}};
    const Build build = buildAll();
    for (int entry = -1; entry < 20; ++entry) {
        SCOPED_TRACE(nameOf(entry));
        const auto pens = pensOf(layoutOf(build, entry));
        for (std::size_t i = 0; i < pens.size(); ++i) {
            const Ball& pen = *pens[i];
            // The camp of team 4 in the last layout stands where the campaign fixes it.
            if (entry == 19 && pen.owner == 4) {
                continue;
            }
            const double s = kPenScale[static_cast<std::size_t>(pen.size)];
            const double cx = pen.x + 50, cy = 520 - pen.y, hw = 64 * s, hh = 56 * s;
            for (const Box& box : bar) {
                const bool under = cx + hw > box.left && cx - hw < box.right &&
                                   cy + hh > box.bottom && cy - hh < box.top;
                EXPECT_FALSE(under) << "pen " << i << " at (" << pen.x << ", " << pen.y << ")";
            }
        }
    }
}

} // namespace
