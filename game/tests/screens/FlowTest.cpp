// The screen flow as a player goes through it: the real game binary, headless, on scripts of
// taps, drags and back keys, checked through scene dumps, the trace, the log and the
// settings store it leaves behind.

#include "GameRun.hpp"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using screens_test::DumpNode;
using screens_test::GameRun;
using screens_test::SceneDump;

constexpr const char* kUnlocked = "dy/dy_jm/an5.png";
constexpr const char* kLocked = "dy/dy_jm/an6.png";
constexpr const char* kForward = "scene replaced transition=pageturn duration=0.80 backward=0";
constexpr const char* kBackward = "scene replaced transition=pageturn duration=0.80 backward=1";
constexpr const char* kAdLeft = "java com/tarvolen/lumbrix/LumbrixActivity.info(I)V 1";

// The tutorial's two pens as the battle places them; two sends win it.
const std::vector<std::string> kWinTutorial = {"drag 230 241 645 250", "wait 5",
                                               "drag 230 241 645 250", "wait 5",
                                               "drag 230 241 645 250", "wait 5"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The level screen shown in a dump: which group, and which of its levels are open.
struct LevelScreen {
    bool shown = false;
    std::vector<std::string> labels;
    std::vector<bool> open;
};

LevelScreen levelScreen(const SceneDump& dump, int group) {
    LevelScreen out;
    out.shown = dump.has("LevelSubLayer");
    for (int i = 0; i < 20; ++i) {
        const DumpNode button = dump.find(1000 + 20 * group + i);
        if (!button.exists()) {
            out.shown = false;
            continue;
        }
        out.open.push_back(button.image() == kUnlocked);
        EXPECT_TRUE(button.image() == kUnlocked || button.image() == kLocked) << button.image();
        const DumpNode label = button.findType("AtlasLabel");
        out.labels.push_back(label.text());
    }
    return out;
}

std::vector<bool> openUpTo(int count) {
    std::vector<bool> open(20, false);
    for (int i = 0; i < count && i < 20; ++i) {
        open[static_cast<std::size_t>(i)] = true;
    }
    return open;
}

std::vector<std::string> labelsFrom(int first) {
    std::vector<std::string> out;
    out.reserve(20);
    for (int i = 0; i < 20; ++i) {
        out.push_back(std::to_string(first + i));
    }
    return out;
}

// The battle of level L as a dump shows it: the field with the bar reading L + 1.
std::string barNumber(const SceneDump& dump) {
    if (!dump.has("Lumbrix") || !dump.has("GameInfoLayer")) {
        return "no battle";
    }
    return dump.find(105).find(107).text();
}

TEST(ScreenFlow, FirstLaunchWinsTheTutorialThenGoesOnAndBack) {
    GameRun game;
    ASSERT_EQ(
        game.run(concat({{"wait 0.5", "dump home.json", "tap #101", "wait 1", "dump tutorial.json"},
                         kWinTutorial,
                         {"dump win.json", "tap #203", "wait 1", "dump level1.json", "tap #103",
                          "wait 1", "dump levels.json"}})),
        0);

    const SceneDump home = game.dump("home.json");
    EXPECT_TRUE(home.has("HomeLayer"));
    EXPECT_TRUE(home.has("UIPrivcy"));
    EXPECT_EQ(barNumber(game.dump("tutorial.json")), "1");

    const SceneDump win = game.dump("win.json");
    ASSERT_TRUE(win.has("WinLayer")) << "the tutorial was not won";
    EXPECT_EQ(win.find(41).find(91).text(), "1");
    EXPECT_TRUE(win.find(41).find(203).visible());
    EXPECT_EQ(game.storedInt("data_lvl"), 1);

    EXPECT_EQ(barNumber(game.dump("level1.json")), "2");

    const LevelScreen levels = levelScreen(game.dump("levels.json"), 0);
    ASSERT_TRUE(levels.shown);
    EXPECT_EQ(levels.open, openUpTo(2));
    EXPECT_EQ(levels.labels, labelsFrom(1));

    // continue, tutorial won, next, back: three forward turns, a tile turn-off, one backward.
    EXPECT_EQ(game.traceWith("scene replaced"),
              (std::vector<std::string>{kForward,
                                        "scene replaced transition=turnofftiles "
                                        "duration=1.20",
                                        kForward, kBackward}));
    EXPECT_EQ(game.countLog("WinLayer>>>>>>>>>>>>>>>>>> click"), 1);
}

struct GroupCase {
    int progress;
    std::vector<bool> badges; // lock badges 147, 148, 149 shown
    int tap;                  // a group button at the edge of what is open
    int opens;                // the group whose level screen it opens, -1 for none
};
void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << "progress " << c.progress;
}

class GroupLocks : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupLocks, FollowTheProgress) {
    const GroupCase c = GetParam();
    GameRun game;
    game.seed(c.progress);
    ASSERT_EQ(game.run({"tap #102", "wait 1", "dump groups.json", "tap #" + std::to_string(c.tap),
                        "wait 1", "dump after.json"}),
              0);
    const SceneDump groups = game.dump("groups.json");
    ASSERT_TRUE(groups.has("LevelLayer"));
    std::vector<bool> badges;
    for (int tag : {147, 148, 149}) {
        badges.push_back(groups.find(111).find(tag - 35).find(tag).visible());
    }
    EXPECT_EQ(badges, c.badges);
    // Entering the group screen silences the effects still playing, and only that screen.
    EXPECT_EQ(game.traceWith("audio stopAllEffects").size(), 1U);

    const SceneDump after = game.dump("after.json");
    if (c.opens < 0) {
        EXPECT_TRUE(after.has("LevelLayer")) << "a locked group opened";
        return;
    }
    const LevelScreen levels = levelScreen(after, c.opens);
    ASSERT_TRUE(levels.shown);
    EXPECT_EQ(levels.labels, labelsFrom(20 * c.opens + 1));
    EXPECT_EQ(levels.open, openUpTo(c.progress - 20 * c.opens + 1));
}

INSTANTIATE_TEST_SUITE_P(Progress, GroupLocks,
                         ::testing::Values(GroupCase{0, {false, true, true}, 113, -1},
                                           GroupCase{20, {false, false, true}, 113, 1},
                                           GroupCase{39, {false, false, true}, 114, -1},
                                           GroupCase{40, {false, false, false}, 114, 2},
                                           GroupCase{60, {false, false, false}, 114, 2}),
                         [](const auto& param) {
                             return "progress" + std::to_string(param.param.progress);
                         });

TEST(LevelScreen, Progress25OpensLevels21To26OfGroup1) {
    GameRun game;
    game.seed(25);
    ASSERT_EQ(game.run({"tap #102", "wait 1", "tap #113", "wait 1", "dump levels.json", "tap #1026",
                        "wait 1", "dump locked.json", "tap #1025", "wait 1", "dump battle.json"}),
              0);
    const LevelScreen levels = levelScreen(game.dump("levels.json"), 1);
    ASSERT_TRUE(levels.shown);
    EXPECT_EQ(levels.open, openUpTo(6));
    EXPECT_EQ(levels.labels, labelsFrom(21));
    // The grid is centred on the visible area: columns 160 apart, rows 90 apart.
    const SceneDump dump = game.dump("levels.json");
    EXPECT_DOUBLE_EQ(dump.find(1020).x(), 160);
    EXPECT_DOUBLE_EQ(dump.find(1020).y(), 405);
    EXPECT_DOUBLE_EQ(dump.find(1025).x(), 160);
    EXPECT_DOUBLE_EQ(dump.find(1025).y(), 315);
    EXPECT_DOUBLE_EQ(dump.find(1039).x(), 800);
    EXPECT_DOUBLE_EQ(dump.find(1039).y(), 135);

    EXPECT_TRUE(game.dump("locked.json").has("LevelSubLayer")) << "a locked level started";
    EXPECT_EQ(barNumber(game.dump("battle.json")), "26");
}

TEST(LevelScreen, Group2ReadsFrom41AndItsFirstButtonStartsLevel40) {
    GameRun game;
    game.seed(60);
    ASSERT_EQ(game.run({"tap #102", "wait 1", "tap #114", "wait 1", "tap #1040", "wait 1",
                        "dump battle.json"}),
              0);
    EXPECT_EQ(barNumber(game.dump("battle.json")), "41");
    EXPECT_EQ(game.traceWith("scene replaced").back(), kForward);
}

struct BarCase {
    int progress;
    const char* leave; // "tap #103" or "key back"
    int level;
    int group;
};
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << "progress " << c.progress << " " << c.leave;
}

class BattleBarBack : public ::testing::TestWithParam<BarCase> {};

TEST_P(BattleBarBack, LeadsToTheLevelScreenOfTheLevelsGroup) {
    const BarCase c = GetParam();
    GameRun game;
    game.seed(c.progress);
    ASSERT_EQ(
        game.run({"tap #101", "wait 1", "dump battle.json", c.leave, "wait 1", "dump levels.json"}),
        0);
    EXPECT_EQ(barNumber(game.dump("battle.json")), std::to_string(c.level + 1));
    EXPECT_TRUE(levelScreen(game.dump("levels.json"), c.group).shown);
    // The bar asks for its advertisement when it is built, the one for leaving before the
    // page turns back.
    const std::vector<std::string> trace = game.trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(),
                         "java com/tarvolen/lumbrix/LumbrixActivity.info(I)V 1001"),
              1);
    const auto ad = std::find(trace.begin(), trace.end(), kAdLeft);
    ASSERT_NE(ad, trace.end());
    EXPECT_NE(std::find(ad, trace.end(), kBackward), trace.end());
    EXPECT_EQ(game.traceWith("scene replaced").back(), kBackward);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BattleBarBack,
    ::testing::Values(BarCase{19, "tap #103", 19, 0}, BarCase{20, "key back", 20, 1},
                      BarCase{59, "tap #103", 59, 2}, BarCase{60, "key back", 59, 2}),
    [](const auto& param) { return "progress" + std::to_string(param.param.progress); });

struct MusicCase {
    const char* name;
    std::vector<std::string> reach;
    int button;
    const char* music;
};
void PrintTo(const MusicCase& c, std::ostream* os) {
    *os << c.name;
}

class MusicButton : public ::testing::TestWithParam<MusicCase> {};

// First launch: the first press stops the music and stores the switch off; the next launch
// starts silent with the button showing off, and the second press stores it on and asks for
// the screen's music again.
TEST_P(MusicButton, TwoPressesAcrossTwoLaunches) {
    const MusicCase c = GetParam();
    const std::string press = "tap #" + std::to_string(c.button);
    GameRun game;
    ASSERT_EQ(game.run(concat({c.reach, {"dump on.json", press, "dump off.json"}})), 0);
    EXPECT_EQ(game.dump("on.json").find(c.button).image(), "comm/musicOn.rekba");
    EXPECT_EQ(game.dump("off.json").find(c.button).image(), "comm/musicOff.rekba");
    EXPECT_FALSE(game.storedBool("backGroundMusic"));
    const std::vector<std::string> music = game.musicTrace();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back(), "audio stopMusic");

    ASSERT_EQ(game.run(concat({c.reach, {"dump silent.json", press, "dump again.json"}})), 0);
    EXPECT_EQ(game.dump("silent.json").find(c.button).image(), "comm/musicOff.rekba");
    EXPECT_EQ(game.dump("again.json").find(c.button).image(), "comm/musicOn.rekba");
    EXPECT_TRUE(game.storedBool("backGroundMusic"));
    EXPECT_EQ(game.musicTrace(),
              std::vector<std::string>{std::string("audio playMusic ") + c.music + " loop=1"});
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MusicButton,
    ::testing::Values(
        MusicCase{"home", {"wait 0.5"}, 202, "snd/bg0.mp3"},
        MusicCase{"groups", {"tap #102", "wait 1"}, 102, "snd/bg0.mp3"},
        MusicCase{"levels", {"tap #102", "wait 1", "tap #112", "wait 1"}, 102, "snd/bg0.mp3"},
        MusicCase{"bar", {"tap #101", "wait 1"}, 202, "snd/bg.mp3"}),
    [](const auto& param) { return std::string(param.param.name); });

struct BackKeyCase {
    const char* name;
    std::vector<std::string> reach;
    const char* shownAfter; // the screen layer shown after the back key
    const char* lastScene;  // the last scene change in the trace
};
void PrintTo(const BackKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class BackKey : public ::testing::TestWithParam<BackKeyCase> {};

TEST_P(BackKey, GoesWhereTheScreenSays) {
    const BackKeyCase c = GetParam();
    GameRun game;
    game.seed(1);
    ASSERT_EQ(game.run(concat({c.reach, {"key back", "wait 1", "dump after.json"}})), 0);
    EXPECT_TRUE(game.dump("after.json").has(c.shownAfter));
    const auto scenes = game.traceWith("scene replaced");
    EXPECT_EQ(scenes.empty() ? std::string("none") : scenes.back(), c.lastScene);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BackKey,
    ::testing::Values(
        BackKeyCase{"groups", {"tap #102", "wait 1"}, "HomeLayer", kBackward},
        BackKeyCase{
            "levels", {"tap #102", "wait 1", "tap #112", "wait 1"}, "LevelLayer", kBackward},
        // The result screens take no key: the scene stays.
        BackKeyCase{"victory",
                    concat({{"tap #102", "wait 1", "tap #112", "wait 1", "tap #1000", "wait 1"},
                            kWinTutorial}),
                    "WinLayer", "scene replaced transition=turnofftiles duration=1.20"},
        BackKeyCase{"defeat",
                    {"tap #101", "wait 1", "wait 240"},
                    "LoseLayer",
                    "scene replaced transition=turnofftiles duration=1.20"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BackKey, OnHomeHandsTheExitToTheHost) {
    GameRun game;
    ASSERT_EQ(game.run({"wait 0.5", "key back", "tap #103"}), 0);
    EXPECT_EQ(game.traceWith("java com/tarvolen/lumbrix/LumbrixActivity.backButtonClicked"),
              std::vector<std::string>(
                  2, "java com/tarvolen/lumbrix/LumbrixActivity.backButtonClicked()V"));
    EXPECT_EQ(game.countLog("HomeLayer>>>>>>>>>>>>>>>>>> click"), 1);
}

// Victory of the tutorial from progress 0, then each of its buttons in a fresh run.
struct ResultCase {
    const char* name;
    std::vector<std::string> reach;
    const char* layer;
    int button;
    std::string expect; // "levels G" or the bar number of the battle started
};
void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultButtons : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultButtons, Lead) {
    const ResultCase c = GetParam();
    GameRun game;
    game.seed(1);
    ASSERT_EQ(game.run(concat({c.reach,
                               {"dump result.json", "tap #" + std::to_string(c.button), "wait 1",
                                "dump after.json"}})),
              0);
    ASSERT_TRUE(game.dump("result.json").has(c.layer));
    const SceneDump after = game.dump("after.json");
    if (c.expect.starts_with("levels ")) {
        EXPECT_TRUE(levelScreen(after, std::stoi(c.expect.substr(7))).shown);
        EXPECT_EQ(game.traceWith("scene replaced").back(), kBackward);
    } else {
        EXPECT_EQ(barNumber(after), c.expect);
        EXPECT_EQ(game.traceWith("scene replaced").back(), kForward);
    }
}

const std::vector<std::string> kTutorialWon =
    concat({{"tap #102", "wait 1", "tap #112", "wait 1", "tap #1000", "wait 1"}, kWinTutorial});
// Level 1 (shown as 2) is lost by waiting while the enemy takes every pen.
const std::vector<std::string> kLevel1Lost = {"tap #101", "wait 1", "wait 240"};

INSTANTIATE_TEST_SUITE_P(
    Screens, ResultButtons,
    ::testing::Values(ResultCase{"victory_levels", kTutorialWon, "WinLayer", 200, "levels 0"},
                      ResultCase{"victory_close", kTutorialWon, "WinLayer", 201, "levels 0"},
                      ResultCase{"victory_replay", kTutorialWon, "WinLayer", 202, "1"},
                      ResultCase{"victory_next", kTutorialWon, "WinLayer", 203, "2"},
                      ResultCase{"defeat_levels", kLevel1Lost, "LoseLayer", 44, "levels 0"},
                      ResultCase{"defeat_close", kLevel1Lost, "LoseLayer", 175, "levels 0"},
                      ResultCase{"defeat_retry", kLevel1Lost, "LoseLayer", 45, "2"}),
    [](const auto& param) { return std::string(param.param.name); });

// Battles the player bot wins (or loses by waiting), entered directly by level number.
struct OutcomeCase {
    const char* name;
    int progress;
    int level;
    const char* options;
    const char* layer;
    int storedAfter;
    int button;
    int leadsToGroup; // -1: the button starts a battle instead
    const char* barAfter;
    // What the result screen asks of the host and the audio engine while it is built, in
    // order, right before the tile turn-off shows it: no music of its own.
    std::vector<std::string> built;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

class BattleOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(BattleOutcome, ShowsItsResultScreen) {
    const OutcomeCase c = GetParam();
    GameRun game;
    game.seed(c.progress);
    ASSERT_EQ(game.run({"wait 400", "dump result.json", "tap #" + std::to_string(c.button),
                        "wait 1", "dump after.json"},
                       c.options),
              0);
    const SceneDump result = game.dump("result.json");
    ASSERT_TRUE(result.has(c.layer));
    // The trace up to the tile turn-off, without the battle's own sounds (flocks still
    // arriving in the frame that decided the battle).
    std::vector<std::string> beforeShown;
    for (const std::string& line : game.trace()) {
        if (line == "scene replaced transition=turnofftiles duration=1.20") {
            break;
        }
        if (!line.starts_with("audio playEffect snd/hit.mp3") &&
            !line.starts_with("audio playEffect snd/Sheep_")) {
            beforeShown.push_back(line);
        }
    }
    ASSERT_GE(beforeShown.size(), c.built.size());
    EXPECT_EQ(
        std::vector<std::string>(beforeShown.end() - static_cast<std::ptrdiff_t>(c.built.size()),
                                 beforeShown.end()),
        c.built);
    const int level = c.level;
    EXPECT_EQ(result.find(41).find(91).text(), std::to_string(level + 1));
    EXPECT_EQ(game.storedInt("data_lvl"), c.storedAfter);
    if (std::string(c.layer) == "WinLayer") {
        // There is no level after the last: its victory shows no next button.
        EXPECT_EQ(result.find(41).find(203).visible(), level != 59);
    }
    const SceneDump after = game.dump("after.json");
    if (c.leadsToGroup >= 0) {
        const LevelScreen levels = levelScreen(after, c.leadsToGroup);
        ASSERT_TRUE(levels.shown);
        EXPECT_EQ(levels.open, openUpTo(c.storedAfter - 20 * c.leadsToGroup + 1));
    } else {
        EXPECT_EQ(barNumber(after), c.barAfter);
    }
}

constexpr const char* kAdResult = "java com/tarvolen/lumbrix/LumbrixActivity.info(I)V 1";
const std::vector<std::string> kWinBuilt = {
    kAdResult, "audio playEffect snd/win.mp3 pitch=1.00 pan=0.00 gain=1.00",
    "audio playEffect snd/applause2.mp3 pitch=1.00 pan=0.00 gain=1.00"};
const std::vector<std::string> kLoseBuilt = {
    "audio playEffect snd/lose.mp3 pitch=1.00 pan=0.00 gain=1.00", kAdResult,
    "audio playEffect snd/failed.mp3 pitch=1.00 pan=0.00 gain=1.00"};

INSTANTIATE_TEST_SUITE_P(Levels, BattleOutcome,
                         ::testing::Values(OutcomeCase{"victory45", 7, 45, "--level 45 --autoplay",
                                                       "WinLayer", 46, 201, 2, "", kWinBuilt},
                                           OutcomeCase{"victory59", 59, 59,
                                                       // a seed at which the bot wins 59
                                                       "--level 59 --autoplay --epoch 1767225601",
                                                       "WinLayer", 60, 202, -1, "60", kWinBuilt},
                                           OutcomeCase{"defeat45", 3, 45, "--level 45", "LoseLayer",
                                                       3, 44, 2, "", kLoseBuilt},
                                           OutcomeCase{"defeat59", 60, 59, "--level 59",
                                                       "LoseLayer", 60, 45, -1, "60", kLoseBuilt}),
                         [](const auto& param) { return std::string(param.param.name); });

// Where the buttons stand on 16:9, 2:1 and 4:3: layouts are centred (half the extra width),
// the home screen's two big buttons step 50 left on narrow screens, the corner buttons keep
// to their corners and the level grid to the centre.
TEST(ScreenGeometry, FollowsTheVisibleWidth) {
    struct Seen {
        double width;
        SceneDump home, groups, levels, battle;
    };
    std::vector<Seen> seen;
    for (const int width : {960, 1080, 720}) {
        GameRun game;
        game.seed(25);
        ASSERT_EQ(game.run({"wait 0.1", "dump home.json", "tap #102", "wait 1", "dump groups.json",
                            "tap #112", "wait 1", "dump levels.json", "tap #1000", "wait 1",
                            "dump battle.json"},
                           {}, width, 540),
                  0);
        seen.push_back({static_cast<double>(width), game.dump("home.json"),
                        game.dump("groups.json"), game.dump("levels.json"),
                        game.dump("battle.json")});
    }
    const Seen& base = seen[0];
    const double homeShift[] = {0, 60, -170}; // AddNodeX, and 50 more on the narrow screen
    const double layoutShift[] = {0, 60, -120};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE(s.width);
        for (const int tag : {101, 102}) {
            EXPECT_DOUBLE_EQ(s.home.find(tag).x() - base.home.find(tag).x(), homeShift[i]);
            EXPECT_DOUBLE_EQ(s.home.find(tag).y(), base.home.find(tag).y());
        }
        EXPECT_DOUBLE_EQ(s.groups.find(113).x() - base.groups.find(113).x(), layoutShift[i]);
        // Exit bottom left, back top left, music top right: the same inset on every width.
        EXPECT_DOUBLE_EQ(s.home.find(103).x(), base.home.find(103).x());
        EXPECT_DOUBLE_EQ(s.home.find(103).y(), base.home.find(103).y());
        EXPECT_DOUBLE_EQ(s.groups.find(103).x(), base.groups.find(103).x());
        EXPECT_DOUBLE_EQ(s.home.find(202).x() - s.width, base.home.find(202).x() - 960);
        EXPECT_DOUBLE_EQ(s.home.find(202).y(), 480);
        EXPECT_DOUBLE_EQ(s.groups.find(102).x() - s.width, base.groups.find(102).x() - 960);
        EXPECT_DOUBLE_EQ(s.levels.find(102).x() - s.width, base.levels.find(102).x() - 960);
        // The grid's first column two steps left of the centre, its last two steps right;
        // on the narrow screen it shrinks by 720 / 960 and keeps clear of the more-games
        // button (its left edge at 720 - 60 - 50).
        if (s.width >= 960) {
            EXPECT_DOUBLE_EQ(s.levels.find(1000).x(), s.width / 2 - 320);
            EXPECT_DOUBLE_EQ(s.levels.find(1019).x(), s.width / 2 + 320);
            EXPECT_DOUBLE_EQ(s.levels.find(1019).y(), 135);
        } else {
            EXPECT_DOUBLE_EQ(s.levels.find(1000).x(), 330 - 240);
            EXPECT_DOUBLE_EQ(s.levels.find(1019).x(), 330 + 240);
            EXPECT_DOUBLE_EQ(s.levels.find(1019).y(), 270 - 1.5 * 67.5);
            EXPECT_LT(s.levels.find(1019).x() + 124 * 0.7 * 0.75 / 2, 720 - 60 - 50);
            EXPECT_GT(s.levels.find(1000).x() - 124 * 0.7 * 0.75 / 2, 0);
        }
        // The battle bar's buttons hang from the top-right corner.
        EXPECT_DOUBLE_EQ(s.battle.find(103).x(), s.width - 50);
        EXPECT_DOUBLE_EQ(s.battle.find(103).y(), 495);
        EXPECT_DOUBLE_EQ(s.battle.find(202).x(), s.width - 50);
        EXPECT_DOUBLE_EQ(s.battle.find(202).y(), 430);
    }
}

// A home layout nesting 200,000 arrays (a damaged or hostile dy_sy.json) once overflowed the
// stack at start. The loader skips the bad widget with one line and the game goes on.
TEST(DamagedLayout, ADeeplyNestedHomeLayoutIsSkippedAndTheGameGoesOn) {
    GameRun game;
    const auto assets = game.path("assets");
    std::filesystem::copy(LUMBRIX_ASSETS, assets, std::filesystem::copy_options::recursive);
    const auto file = assets / "dy_sy.json";
    std::string layout;
    {
        std::ifstream in(file);
        std::ostringstream read;
        read << in.rdbuf();
        layout = read.str();
    }
    const auto children = layout.find("\"children\": [");
    ASSERT_NE(children, std::string::npos);
    constexpr std::size_t kDepth = 200000;
    layout.insert(children + 13, std::string(kDepth, '[') + std::string(kDepth, ']') + ",");
    std::ofstream(file, std::ios::trunc) << layout;

    EXPECT_EQ(game.run({"wait 1", "dump home.json"}, "--assets " + assets.string()), 0);
    EXPECT_TRUE(game.dump("home.json").has("HomeLayer"));
    EXPECT_EQ(game.countLog("layout dy_sy.json: a widget is not an object, skipped"), 1);
}

} // namespace
