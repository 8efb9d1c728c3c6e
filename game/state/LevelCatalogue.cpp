#include "state/LevelCatalogue.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

namespace {

// One pen as the layout tables write it: layout x and y (y grows downward), owner
// (-1 nobody, 0 the player, 1..5 an enemy team), size class and start count.
struct PenSpec {
    int x, y, owner, size, score;
};

// Enemy teams in the order the battle reads them, padded with zeros.
struct LayoutSpec {
    int id;
    std::array<int, LevelModel::maxTeams> teams;
    std::span<const PenSpec> pens;
};

// Pens are at least 8 units apart as drawn (base image 128 x 112 times 0.35 / 0.55 / 0.9),
// leaving room for each count label below its pen. In every layout the owned pens share
// one size and start with 100 sheep; the rest is neutral ground to fight over.

// The last stand: four teams crowd the far corner; the player's land fans out in arcs.
constexpr PenSpec kLayout19[] = {
    {82, 436, 0, 2, 100},  {129, 291, -1, 0, 10}, {220, 340, -1, 0, 10}, {261, 423, -1, 0, 10},
    {105, 172, -1, 0, 10}, {232, 200, -1, 0, 10}, {335, 266, -1, 0, 10}, {398, 359, -1, 0, 10},
    {410, 464, -1, 0, 10}, {99, 52, -1, 0, 10},   {246, 75, -1, 0, 10},  {378, 133, -1, 0, 10},
    {480, 221, -1, 0, 10}, {543, 330, -1, 0, 10}, {562, 449, -1, 0, 10}, {640, 170, -1, 0, 10},
    {640, 475, -1, 0, 10}, {770, 420, -1, 0, 10}, {30, 60, -1, 0, 10},   {300, 480, -1, 0, 10},
    {380, 61, -1, 0, 10},  {30, 300, -1, 0, 10},  {522, 71, 4, 2, 100},  {644, 64, 3, 2, 100},
    {732, 133, 2, 2, 100}, {747, 245, 5, 2, 100},
};
// The compass: four camps at the points of the compass, one great pen at the heart.
constexpr PenSpec kLayout18[] = {
    {40, 256, 0, 1, 100}, {180, 120, -1, 0, 6},  {290, 180, -1, 0, 6},  {180, 390, -1, 0, 6},
    {290, 330, -1, 0, 6}, {640, 120, -1, 0, 6},  {530, 180, -1, 0, 6},  {640, 390, -1, 0, 6},
    {530, 330, -1, 0, 6}, {100, 40, -1, 0, 6},   {100, 473, -1, 0, 6},  {720, 40, -1, 0, 6},
    {720, 473, -1, 0, 6}, {250, 256, -1, 0, 6},  {570, 256, -1, 0, 6},  {260, 40, -1, 0, 6},
    {560, 473, -1, 0, 6}, {260, 473, -1, 0, 6},  {563, 40, -1, 0, 6},   {410, 256, -1, 2, 21},
    {410, 72, 3, 1, 100}, {780, 257, 4, 1, 100}, {410, 441, 5, 1, 100},
};
// Three roads: a Y of small pens joins three big camps; the middle is open ground.
constexpr PenSpec kLayout17[] = {
    {95, 435, 0, 2, 100}, {202, 389, -1, 0, 5}, {271, 359, -1, 0, 5},  {341, 330, -1, 0, 5},
    {410, 176, -1, 0, 5}, {410, 242, -1, 0, 5}, {618, 389, -1, 0, 5},  {549, 359, -1, 0, 5},
    {479, 330, -1, 0, 5}, {410, 300, -1, 0, 5}, {100, 120, -1, 0, 5},  {720, 120, -1, 0, 5},
    {240, 60, -1, 0, 5},  {580, 60, -1, 0, 5},  {410, 480, -1, 0, 5},  {30, 290, -1, 0, 5},
    {790, 290, -1, 0, 5}, {250, 480, -1, 0, 5}, {570, 480, -1, 0, 5},  {230, 200, -1, 0, 5},
    {590, 200, -1, 0, 5}, {410, 92, 2, 2, 100}, {725, 435, 4, 2, 100},
};
// Round table: a ring of small pens around one huge pen; three camps outside the ring.
constexpr PenSpec kLayout16[] = {
    {35, 256, 0, 1, 100}, {625, 256, -1, 0, 8},  {604, 330, -1, 0, 8}, {544, 389, -1, 0, 8},
    {458, 422, -1, 0, 8}, {362, 422, -1, 0, 8},  {276, 389, -1, 0, 8}, {216, 330, -1, 0, 8},
    {195, 256, -1, 0, 8}, {216, 182, -1, 0, 8},  {276, 123, -1, 0, 8}, {362, 90, -1, 0, 8},
    {458, 90, -1, 0, 8},  {544, 123, -1, 0, 8},  {604, 182, -1, 0, 8}, {410, 256, -1, 2, 25},
    {730, 48, 1, 1, 100}, {730, 465, 4, 1, 100},
};
// The gate: two rich medium pens stand on either side of the straight road.
constexpr PenSpec kLayout15[] = {
    {90, 420, 0, 2, 100}, {355, 150, -1, 1, 20}, {465, 363, -1, 1, 20}, {240, 450, -1, 0, 4},
    {25, 280, -1, 0, 6},  {230, 20, -1, 0, 9},   {580, 63, -1, 0, 4},   {795, 233, -1, 0, 6},
    {590, 493, -1, 0, 9}, {730, 93, 2, 2, 100},
};
// Twin hills: each side has a great pen on a hill with two medium pens beside it.
constexpr PenSpec kLayout14[] = {
    {85, 70, 0, 2, 100},  {250, 335, -1, 2, 14}, {570, 178, -1, 2, 14}, {110, 330, -1, 1, 9},
    {330, 460, -1, 1, 9}, {710, 183, -1, 1, 9},  {490, 72, -1, 1, 9},   {60, 180, -1, 0, 5},
    {230, 50, -1, 0, 5},  {180, 200, -1, 0, 4},  {330, 200, -1, 0, 5},  {410, 61, -1, 0, 6},
    {760, 333, -1, 0, 5}, {590, 463, -1, 0, 5},  {640, 313, -1, 0, 4},  {490, 313, -1, 0, 5},
    {410, 453, -1, 0, 6}, {50, 470, -1, 0, 4},   {150, 470, -1, 0, 6},  {770, 43, -1, 0, 7},
    {670, 43, -1, 0, 5},  {735, 443, 5, 2, 100},
};
// The valley: two walls of small pens along the road between the camps; the great pen in the
// valley.
constexpr PenSpec kLayout13[] = {
    {80, 430, 0, 2, 100}, {153, 239, -1, 0, 4}, {230, 198, -1, 0, 5},  {308, 157, -1, 0, 7},
    {386, 116, -1, 0, 7}, {464, 75, -1, 0, 5},  {542, 61, -1, 0, 4},   {667, 274, -1, 0, 4},
    {590, 315, -1, 0, 5}, {512, 356, -1, 0, 7}, {434, 397, -1, 0, 7},  {356, 438, -1, 0, 5},
    {278, 479, -1, 0, 4}, {60, 300, -1, 0, 5},  {220, 470, -1, 0, 4},  {250, 370, -1, 0, 5},
    {470, 470, -1, 0, 6}, {760, 213, -1, 0, 5}, {600, 43, -1, 0, 4},   {570, 143, -1, 0, 5},
    {350, 61, -1, 0, 7},  {120, 70, -1, 1, 9},  {700, 443, -1, 1, 10}, {410, 256, -1, 2, 18},
    {740, 83, 3, 2, 100},
};
// The fortress: two great neutral pens in the middle, guarded by six medium ones.
constexpr PenSpec kLayout12[] = {
    {80, 256, 0, 2, 100},  {230, 110, -1, 1, 13}, {230, 403, -1, 1, 14}, {590, 110, -1, 1, 13},
    {590, 403, -1, 1, 14}, {410, 256, -1, 1, 10}, {410, 473, -1, 1, 12}, {410, 130, -1, 2, 15},
    {410, 370, -1, 2, 16}, {740, 256, 4, 2, 100},
};
// Four corners: four big camps around two rings of small pens, free for all.
constexpr PenSpec kLayout11[] = {
    {85, 440, 0, 2, 100}, {530, 294, -1, 0, 5}, {460, 348, -1, 0, 5}, {360, 348, -1, 0, 5},
    {290, 294, -1, 0, 5}, {290, 218, -1, 0, 5}, {360, 164, -1, 0, 5}, {460, 164, -1, 0, 5},
    {530, 218, -1, 0, 5}, {690, 306, -1, 0, 5}, {615, 394, -1, 0, 5}, {485, 444, -1, 0, 5},
    {335, 444, -1, 0, 5}, {205, 394, -1, 0, 5}, {130, 306, -1, 0, 5}, {130, 206, -1, 0, 5},
    {205, 118, -1, 0, 5}, {335, 68, -1, 0, 5},  {485, 68, -1, 0, 5},  {615, 118, -1, 0, 5},
    {690, 206, -1, 0, 5}, {410, 61, -1, 0, 5},  {410, 451, -1, 0, 5}, {30, 256, -1, 0, 5},
    {790, 256, -1, 0, 5}, {735, 73, 1, 2, 100}, {85, 73, 2, 2, 100},  {735, 440, 4, 2, 100},
};
// The hive: nineteen medium pens in a hexagon, three camps on alternate corners.
constexpr PenSpec kLayout10[] = {
    {250, 440, 0, 1, 100}, {410, 72, -1, 1, 7},  {570, 72, -1, 1, 7},   {170, 151, -1, 1, 7},
    {330, 151, -1, 1, 7},  {490, 151, -1, 1, 7}, {650, 151, -1, 1, 7},  {90, 256, -1, 1, 7},
    {250, 256, -1, 1, 7},  {410, 256, -1, 1, 7}, {570, 256, -1, 1, 7},  {170, 361, -1, 1, 7},
    {330, 361, -1, 1, 7},  {490, 361, -1, 1, 7}, {650, 361, -1, 1, 7},  {410, 440, -1, 1, 7},
    {570, 440, -1, 1, 7},  {250, 72, 3, 1, 100}, {730, 256, 4, 1, 100},
};
// The crossing: two small pens bar the straight road, rich medium pens wait on the flanks.
constexpr PenSpec kLayout9[] = {
    {410, 421, 0, 2, 100}, {410, 313, -1, 0, 3}, {120, 430, -1, 0, 3}, {410, 200, -1, 0, 3},
    {700, 83, -1, 0, 3},   {150, 256, -1, 1, 7}, {670, 257, -1, 1, 7}, {410, 92, 3, 2, 100},
};
// Honeycomb: staggered rows of small pens around one big pen; a corridor runs down the middle.
constexpr PenSpec kLayout8[] = {
    {40, 440, 0, 1, 100}, {170, 61, -1, 0, 2},  {290, 61, -1, 0, 3},  {530, 61, -1, 0, 3},
    {650, 61, -1, 0, 2},  {110, 150, -1, 0, 2}, {230, 150, -1, 0, 2}, {350, 150, -1, 0, 3},
    {470, 150, -1, 0, 3}, {590, 150, -1, 0, 2}, {710, 150, -1, 0, 2}, {170, 256, -1, 0, 2},
    {290, 256, -1, 0, 3}, {530, 256, -1, 0, 3}, {650, 256, -1, 0, 2}, {110, 363, -1, 0, 2},
    {230, 363, -1, 0, 2}, {350, 363, -1, 0, 3}, {470, 363, -1, 0, 3}, {590, 363, -1, 0, 2},
    {710, 363, -1, 0, 2}, {170, 463, -1, 0, 2}, {290, 463, -1, 0, 3}, {530, 463, -1, 0, 3},
    {650, 463, -1, 0, 2}, {410, 256, -1, 2, 9}, {780, 73, 3, 1, 100},
};
// Diamond: four rich medium pens around a small heart.
constexpr PenSpec kLayout7[] = {
    {70, 256, 0, 1, 100}, {410, 256, -1, 0, 4}, {220, 110, -1, 0, 2},  {220, 400, -1, 0, 2},
    {600, 110, -1, 0, 2}, {600, 400, -1, 0, 2}, {410, 90, -1, 1, 7},   {270, 256, -1, 1, 7},
    {410, 423, -1, 1, 7}, {550, 257, -1, 1, 7}, {750, 257, 4, 1, 100},
};
// Three lanes: long rows of small pens between two big camps.
constexpr PenSpec kLayout6[] = {
    {60, 256, 0, 2, 100},  {95, 61, -1, 0, 2},   {185, 61, -1, 0, 2},  {275, 61, -1, 0, 2},
    {365, 61, -1, 0, 2},   {455, 61, -1, 0, 2},  {545, 61, -1, 0, 2},  {635, 61, -1, 0, 2},
    {725, 61, -1, 0, 2},   {180, 256, -1, 0, 2}, {256, 256, -1, 0, 2}, {332, 256, -1, 0, 2},
    {408, 256, -1, 0, 2},  {484, 256, -1, 0, 2}, {560, 256, -1, 0, 2}, {636, 256, -1, 0, 2},
    {95, 453, -1, 0, 2},   {185, 453, -1, 0, 2}, {275, 453, -1, 0, 2}, {365, 453, -1, 0, 2},
    {455, 453, -1, 0, 2},  {545, 453, -1, 0, 2}, {635, 453, -1, 0, 2}, {725, 453, -1, 0, 2},
    {760, 257, 3, 2, 100},
};
// Three camps: the player bottom-left, purple top-left, sky-blue on the right; two big prizes on
// the way.
constexpr PenSpec kLayout5[] = {
    {60, 440, 0, 1, 100}, {60, 250, -1, 0, 3},  {160, 150, -1, 0, 2}, {160, 350, -1, 0, 2},
    {60, 340, -1, 0, 3},  {250, 250, -1, 0, 4}, {330, 150, -1, 0, 2}, {330, 360, -1, 0, 2},
    {430, 256, -1, 0, 4}, {170, 470, -1, 0, 2}, {290, 460, -1, 0, 2}, {410, 470, -1, 0, 2},
    {530, 440, -1, 0, 2}, {640, 470, -1, 0, 2}, {170, 40, -1, 0, 2},  {290, 50, -1, 0, 2},
    {410, 61, -1, 0, 2},  {530, 70, -1, 0, 2},  {560, 160, -1, 0, 2}, {560, 350, -1, 0, 2},
    {700, 120, -1, 0, 3}, {700, 390, -1, 0, 3}, {760, 450, -1, 0, 2}, {760, 60, -1, 0, 2},
    {420, 140, -1, 2, 7}, {420, 370, -1, 2, 7}, {60, 60, 4, 1, 100},  {750, 256, 5, 1, 100},
};
// Islands: each camp on its own island, two side islands with a medium pen, the big pen in the
// middle.
constexpr PenSpec kLayout4[] = {
    {70, 60, 0, 1, 100},  {60, 165, -1, 0, 2},  {180, 50, -1, 0, 2},   {760, 348, -1, 0, 2},
    {640, 463, -1, 0, 2}, {60, 355, -1, 0, 3},  {205, 470, -1, 0, 3},  {760, 158, -1, 0, 3},
    {615, 43, -1, 0, 3},  {300, 160, -1, 0, 2}, {520, 353, -1, 0, 2},  {410, 400, -1, 0, 3},
    {110, 445, -1, 1, 3}, {710, 68, -1, 1, 3},  {280, 270, -1, 1, 3},  {540, 243, -1, 1, 3},
    {410, 120, -1, 1, 3}, {410, 256, -1, 2, 6}, {750, 453, 3, 1, 100},
};
// The ring: a ring of small pens around a rich medium pen; big camps in opposite corners.
constexpr PenSpec kLayout3[] = {
    {85, 430, 0, 2, 100}, {655, 292, -1, 0, 2}, {618, 359, -1, 0, 1}, {549, 410, -1, 0, 2},
    {459, 437, -1, 0, 1}, {361, 437, -1, 0, 2}, {271, 410, -1, 0, 1}, {202, 359, -1, 0, 2},
    {165, 292, -1, 0, 1}, {165, 220, -1, 0, 2}, {202, 153, -1, 0, 1}, {271, 102, -1, 0, 2},
    {361, 75, -1, 0, 1},  {459, 75, -1, 0, 2},  {549, 102, -1, 0, 1}, {618, 153, -1, 0, 2},
    {655, 220, -1, 0, 1}, {40, 250, -1, 0, 2},  {250, 480, -1, 0, 1}, {780, 263, -1, 0, 2},
    {570, 33, -1, 0, 1},  {410, 256, -1, 1, 6}, {498, 323, -1, 1, 2}, {322, 323, -1, 1, 2},
    {322, 189, -1, 1, 2}, {498, 189, -1, 1, 2}, {735, 83, 1, 2, 100},
};
// Crossroads: a plus of pens, the big pen where the roads meet.
constexpr PenSpec kLayout2[] = {
    {45, 256, 0, 1, 100},  {410, 150, -1, 0, 1}, {410, 362, -1, 0, 1}, {410, 463, -1, 0, 1},
    {140, 256, -1, 0, 1},  {260, 256, -1, 0, 1}, {60, 130, -1, 0, 1},  {60, 383, -1, 0, 1},
    {170, 50, -1, 0, 1},   {170, 463, -1, 0, 1}, {290, 470, -1, 0, 1}, {680, 256, -1, 0, 1},
    {560, 256, -1, 0, 1},  {760, 130, -1, 0, 1}, {760, 383, -1, 0, 1}, {650, 50, -1, 0, 1},
    {650, 463, -1, 0, 1},  {530, 470, -1, 0, 1}, {410, 72, -1, 1, 2},  {260, 130, -1, 1, 2},
    {260, 383, -1, 1, 2},  {560, 130, -1, 1, 2}, {560, 383, -1, 1, 2}, {410, 256, -1, 2, 3},
    {775, 256, 4, 1, 100},
};
// First meadow: a calm diagonal duel, two big prizes between the camps.
constexpr PenSpec kLayout1[] = {
    {70, 410, 0, 1, 100}, {170, 455, -1, 0, 1},  {60, 300, -1, 0, 1},  {265, 410, -1, 0, 1},
    {300, 305, -1, 0, 1}, {405, 455, -1, 0, 1},  {150, 200, -1, 0, 1}, {60, 175, -1, 0, 1},
    {390, 350, -1, 0, 1}, {190, 95, -1, 0, 1},   {540, 455, -1, 0, 1}, {650, 58, -1, 0, 1},
    {760, 213, -1, 0, 1}, {555, 103, -1, 0, 1},  {520, 208, -1, 0, 1}, {415, 61, -1, 0, 1},
    {670, 313, -1, 0, 1}, {760, 338, -1, 0, 1},  {430, 163, -1, 0, 1}, {630, 418, -1, 0, 1},
    {280, 58, -1, 0, 1},  {200, 305, -1, 1, 1},  {620, 208, -1, 1, 1}, {330, 170, -1, 2, 2},
    {490, 343, -1, 2, 2}, {750, 103, 1, 1, 100},
};

// The tutorial: one pen each, the player's bigger.
constexpr PenSpec kTutorial[] = {{180, 279, 0, 2, 110}, {595, 270, 1, 2, 54}};

// First met as level 20: the player starts with three pens, most of the field is empty.
constexpr PenSpec kLayout0[] = {
    {95, 65, -1, 0, 0},   {245, 100, 0, 1, 1},  {135, 170, -1, 1, 1}, {265, 200, -1, 0, 0},
    {80, 275, 0, 0, 0},   {195, 280, -1, 0, 0}, {80, 420, 0, 2, 110}, {210, 365, -1, 0, 0},
    {400, 80, -1, 1, 1},  {420, 220, -1, 2, 1}, {310, 295, -1, 1, 1}, {375, 375, -1, 0, 0},
    {580, 60, -1, 0, 0},  {545, 185, -1, 0, 0}, {570, 325, -1, 1, 1}, {695, 70, 1, 2, 110},
    {730, 160, -1, 0, 0}, {680, 280, -1, 1, 1}, {640, 400, -1, 0, 0},
};

std::shared_ptr<LevelModel> buildLayout(const LayoutSpec& entry) {
    const auto teamCount =
        std::find(entry.teams.begin(), entry.teams.end(), 0) - entry.teams.begin();
    auto level = std::make_shared<LevelModel>(entry.id, static_cast<int>(entry.pens.size()),
                                              static_cast<int>(teamCount));
    level->teams = entry.teams;
    std::size_t index = 0;
    for (const PenSpec& pen : entry.pens) {
        level->balls[index++] = std::make_unique<Ball>(
            static_cast<float>(pen.x), static_cast<float>(pen.y), pen.owner, pen.size, pen.score);
    }
    return level;
}

} // namespace

LevelCatalogue LevelCatalogue::build() {
    LevelCatalogue catalogue;
    // Built from the last layout down; the tutorial carries id 1 but lives apart from entry 1.
    const LayoutSpec layouts[] = {
        {19, {2, 3, 4, 5}, kLayout19},
        {18, {3, 4, 5}, kLayout18},
        {17, {2, 4}, kLayout17},
        {16, {1, 4}, kLayout16},
        {15, {2}, kLayout15},
        {14, {5}, kLayout14},
        {13, {3}, kLayout13},
        {12, {4}, kLayout12},
        {11, {1, 2, 4}, kLayout11},
        {10, {3, 4}, kLayout10},
        {9, {3}, kLayout9},
        {8, {3}, kLayout8},
        {7, {4}, kLayout7},
        {6, {3}, kLayout6},
        {5, {4, 5}, kLayout5},
        {4, {3}, kLayout4},
        {3, {1}, kLayout3},
        {2, {4}, kLayout2},
        {1, {1}, kLayout1},
    };
    for (const LayoutSpec& entry : layouts) {
        catalogue.levels[static_cast<std::size_t>(entry.id)] = buildLayout(entry);
    }
    catalogue.tutorial = buildLayout({1, {1}, kTutorial});
    catalogue.levels[0] = buildLayout({0, {1}, kLayout0});

    // Every level shares this one record; these are also the record's defaults.
    auto strategy = std::make_shared<StrategyModel>(0);
    strategy->spareFlag = false;
    strategy->spareScaleA = 1.0f;
    strategy->spareScaleB = 1.0f;
    strategy->spareLimit = 10.0f;
    strategy->weakestChance = 1;
    strategy->spareChanceA = 1;
    strategy->spareChanceB = 1;
    strategy->nearestChance = 1;
    strategy->actionCost = 10;
    catalogue.strategy = std::move(strategy);
    return catalogue;
}
