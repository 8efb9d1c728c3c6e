// Launches of the game state store: each runs in a fresh child process (a new GameData
// singleton) on a settings store in a temporary folder, read back from the SQLite file.
#include "TestSupport.hpp"
#include "eng/FileUtils.hpp"
#include "eng/RefPtr.hpp"
#include "eng/Settings.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <climits>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using statetest::LineCapture;
using Store = std::map<std::string, std::string>;

// Runs `body` in a child process whose writable directory is `dir`, with the log captured;
// returns what the body reported followed by the log lines, one a line.
std::vector<std::string> launch(const std::string& dir,
                                const std::function<std::string(GameData*)>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        eng::setLogToStderr(false);
        eng::FileUtils::instance().setWritablePath(dir);
        std::string out;
        {
            LineCapture log(LineCapture::Source::Log);
            out = body(GameData::sharedGameData());
            out += "\n";
            for (const std::string& line : log.lines()) {
                out += line + "\n";
            }
        }
        const bool written =
            write(pipeEnds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The fields a launch leaves in memory, in one comparable line.
std::string fields(const GameData* d) {
    std::ostringstream out;
    out << "first=" << d->isFirstTime << " task=" << d->taskFinished << " high=" << d->highScore
        << " scores=" << d->scoreList << " date=" << d->lastLoadDate
        << " days=" << d->continueLoginDay << " lvl=" << d->data_lvl << " curr=" << d->data_curr_lvl
        << " music=" << d->backGroundMusic.load() << " sound=" << d->sound;
    return out.str();
}

Store readStore(const std::string& dir) {
    eng::Settings& store = eng::Settings::instance();
    EXPECT_TRUE(store.openFile(dir + eng::Settings::kFileName));
    Store values;
    for (auto& [key, value] : store.dumpAll()) {
        values[key] = value;
    }
    store.close();
    return values;
}

void seedStore(const std::string& dir, const std::function<void(eng::Settings&)>& fill) {
    eng::Settings& store = eng::Settings::instance();
    ASSERT_TRUE(store.openFile(dir + eng::Settings::kFileName));
    fill(store);
    store.close();
}

const Store kFirstLaunchStore = {
    {"isFirstTime", "false"}, {"taskFinished", "1"},     {"highScore", "0"},
    {"lastLoadDate", ""},     {"continueLoginDay", "0"}, {"backGroundMusic", "true"},
    {"sound", "true"},        {"data_lvl", "0"},         {"data_curr_lvl", "0"},
};

TEST(Launch, FirstLaunchStoresTheWholeStartingState) {
    statetest::TempDir dir;
    const auto out = launch(dir.path(), fields);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "first=0 task=1 high=0 scores= date= days=0 lvl=0 curr=0 music=1 sound=1");
    EXPECT_EQ(
        std::vector<std::string>(out.begin() + 1, out.end()),
        (std::vector<std::string>{"GameData.sharedGameData. ", "GameData.init.isFirstTime=1 "}));
    // Every key with its first-launch value, and no "scoreList", "levelStatus" or
    // "levelSubSarts".
    EXPECT_EQ(readStore(dir.path()), kFirstLaunchStore);
}

TEST(Launch, SecondLaunchLoadsWhatTheFirstStored) {
    statetest::TempDir dir;
    launch(dir.path(), fields);
    const auto out = launch(dir.path(), fields);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "first=0 task=1 high=0 scores= date= days=0 lvl=0 curr=0 music=1 sound=1");
    EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end()),
              (std::vector<std::string>{
                  "GameData.sharedGameData. ", "GameData.init.isFirstTime=0 ",
                  "GameData.init.load.", "GameData.init.load.2", "GameData.init.load.3",
                  "GameData.init.load.levelStatus=", "GameData.init.load.levelSubSarts="}));
    EXPECT_EQ(readStore(dir.path()), kFirstLaunchStore);
}

TEST(Launch, StoreHoldingOnlyTheFirstTimeFlagLoadsDefaults) {
    statetest::TempDir dir;
    seedStore(dir.path(), [](eng::Settings& s) { s.setBool("isFirstTime", false); });
    const auto out = launch(dir.path(), fields);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "first=0 task=0 high=0 scores= date= days=0 lvl=0 curr=0 music=0 sound=0");
    // Loading writes nothing back.
    EXPECT_EQ(readStore(dir.path()), (Store{{"isFirstTime", "false"}}));
}

TEST(Launch, StoredValuesAreLoadedAndLoggedTexts) {
    statetest::TempDir dir;
    seedStore(dir.path(), [](eng::Settings& s) {
        s.setBool("isFirstTime", false);
        s.setInt("taskFinished", 3);
        s.setInt("highScore", 42);
        s.setString("scoreList", "1,2,3");
        s.setString("lastLoadDate", "2024-05-01");
        s.setInt("continueLoginDay", 6);
        s.setInt("data_lvl", 27);
        s.setInt("data_curr_lvl", 9);
        s.setBool("backGroundMusic", false);
        s.setBool("sound", true);
        s.setString("levelStatus", "open");
        s.setString("levelSubSarts", "3 stars");
    });
    const auto out = launch(dir.path(), fields);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], "first=0 task=3 high=42 scores=1,2,3 date=2024-05-01 days=6 lvl=27 curr=9 "
                      "music=0 sound=1");
    EXPECT_EQ(out[6], "GameData.init.load.levelStatus=open");
    EXPECT_EQ(out[7], "GameData.init.load.levelSubSarts=3 stars");
}

TEST(Launch, ProgressOutsideTheCampaignIsClamped) {
    const struct {
        int stored;
        int loaded;
        bool logged;
    } cases[] = {{-5, 0, true},   {0, 0, false},  {37, 37, false},
                 {60, 60, false}, {61, 60, true}, {INT_MAX, 60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        statetest::TempDir dir;
        seedStore(dir.path(), [&](eng::Settings& s) {
            s.setBool("isFirstTime", false);
            s.setInt("data_lvl", c.stored);
        });
        const auto out =
            launch(dir.path(), [](GameData* d) { return std::to_string(d->data_lvl); });
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], std::to_string(c.loaded));
        const std::string line = "GameData.init.load.data_lvl=" + std::to_string(c.stored) +
                                 " out of range, using " + std::to_string(c.loaded);
        EXPECT_EQ(std::count(out.begin(), out.end(), line), c.logged ? 1 : 0);
    }
}

TEST(Launch, ResetKeepsTheFlagAndFlushWritesEverythingButTheScoreList) {
    statetest::TempDir dir;
    seedStore(dir.path(), [](eng::Settings& s) {
        s.setBool("isFirstTime", false);
        s.setInt("data_lvl", 12);
        s.setInt("taskFinished", 5);
        s.setString("scoreList", "kept");
        s.setBool("backGroundMusic", false);
    });
    const auto out = launch(dir.path(), [](GameData* d) {
        d->reset();
        std::string afterReset = fields(d);
        const Store untouched = readStore(eng::FileUtils::instance().writablePath());
        eng::Settings::instance().close(); // back to the writable directory
        d->Doflush();
        return afterReset + (untouched.at("data_lvl") == "12" ? " store-untouched" : "");
    });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "first=0 task=1 high=0 scores= date= days=0 lvl=0 curr=0 music=1 sound=1 "
                      "store-untouched");
    Store expected = kFirstLaunchStore;
    expected["scoreList"] = "kept";
    EXPECT_EQ(readStore(dir.path()), expected);
}

TEST(Launch, EveryAccessLogsAndReturnsTheOneInstance) {
    statetest::TempDir dir;
    const auto out = launch(dir.path(), [](GameData* first) {
        GameData* second = GameData::sharedGameData();
        GameData* third = GameData::sharedGameData();
        return std::string(first == second && second == third ? "same" : "different");
    });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "same");
    EXPECT_EQ(std::count(out.begin(), out.end(), "GameData.sharedGameData. "), 3);
}

// The singletons are function statics: a handle to one, taken and dropped, must not
// delete it.
TEST(Launch, AHandleToASingletonLeavesItAlive) {
    statetest::TempDir dir;
    const auto out = launch(dir.path(), [](GameData* data) {
        { const eng::RefPtr<GameData> handle(data); }
        { const eng::RefPtr<SoundManager> handle(SoundManager::sharedSoundManager()); }
        data->data_lvl = 5;
        SoundManager::sharedSoundManager()->stopBackgroundMusic();
        return std::string(GameData::sharedGameData()->data_lvl == 5 ? "alive" : "lost");
    });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "alive");
}

static_assert(!std::is_convertible_v<GameData*, eng::RefPtr<GameData>>,
              "a raw pointer becomes a handle only when asked to");

} // namespace
