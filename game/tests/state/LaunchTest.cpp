// Launches of the game state store: each runs in a fresh child process (a new GameData
// singleton) on a settings store in a temporary folder, read back from the SQLite file.
#include "../FolderContents.hpp"
#include "FaultVfs.hpp"
#include "TestSupport.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Settings.hpp"
#include "state/GameData.hpp"
#include "state/SoundManager.hpp"

#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using statetest::LineCapture;
using Store = std::map<std::string, std::string>;

enum class As { Player, UnprivilegedUser };

struct Child {
    bool killed = false;            // by SIGKILL, before the body reported
    std::vector<std::string> lines; // what the body reported, then the log lines
};

// Runs `body` in a child process whose writable directory is `dir`, with the log captured.
// `prepare` runs first, before the game state exists. As the unprivileged user (nobody), a
// folder's permissions hold even when the tests run as root.
Child runLaunch(const std::string& dir, const std::function<std::string(GameData*)>& body,
                const std::function<void()>& prepare = {}, As as = As::Player) {
    Child result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        if (as == As::UnprivilegedUser && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(3);
        }
        eng::setLogToStderr(false);
        eng::FileUtils::instance().setWritablePath(dir);
        std::string out;
        {
            LineCapture log(LineCapture::Source::Log);
            if (prepare) {
                prepare();
            }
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
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(result.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "child failed";
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.lines.push_back(line);
    }
    return result;
}

// A launch that must run to its end: what the body reported, then the log lines.
std::vector<std::string> launch(const std::string& dir,
                                const std::function<std::string(GameData*)>& body) {
    Child child = runLaunch(dir, body);
    EXPECT_FALSE(child.killed);
    return child.lines;
}

// The fields a launch leaves in memory, in one comparable line.
std::string fields(const GameData* d) {
    // The tests compare this text literally, so the order and the labels matter. Booleans print as
    // 0 or 1.
    std::ostringstream out;
    out << "first=" << d->isFirstTime << " task=" << d->taskFinished << " high=" << d->highScore
        << " scores=" << d->scoreList << " date=" << d->lastLoadDate
        << " days=" << d->continueLoginDay << " lvl=" << d->data_lvl << " curr=" << d->data_curr_lvl
        << " music=" << d->backGroundMusic.load() << " sound=" << d->sound;
    return out.str();
}

// Reads the file back as text, whatever type was stored: booleans appear as "true" or "false" and
// integers as decimal digits. The folder and the file name are joined without a separator, so one
// of them must supply it.
Store readStore(const std::string& dir) {
    eng::Settings& store = eng::Settings::instance();
    EXPECT_TRUE(store.openFile(dir + eng::Settings::kFileName));
    Store values;
    for (auto& [key, value] : store.dumpAll()) {
        values[key] = value;
    }
    // Settings is a single shared instance, so it is closed again before another launch or helper
    // uses it.
    store.close();
    return values;
}

// Fills the store before a launch. It is closed before the caller forks, because an open SQLite
// connection must not be carried into a child process.
void seedStore(const std::string& dir, const std::function<void(eng::Settings&)>& fill) {
    eng::Settings& store = eng::Settings::instance();
    ASSERT_TRUE(store.openFile(dir + eng::Settings::kFileName));
    fill(store);
    store.close();
}

// Also the state expected after a reset and a flush, where the test adds the surviving
// "scoreList".
const Store kFirstLaunchStore = {
    {"isFirstTime", "false"}, {"taskFinished", "1"},     {"highScore", "0"},
    {"lastLoadDate", ""},     {"continueLoginDay", "0"}, {"backGroundMusic", "true"},
    {"sound", "true"},        {"data_lvl", "0"},         {"data_curr_lvl", "0"},
};

TEST(Launch, FirstLaunchStoresTheWholeStartingState) {
    statetest::TempDir dir;
    const auto out = launch(dir.path(), fields);
    ASSERT_FALSE(out.empty());
    // The flag is already 0 here although the log below shows 1: the log has the value found at
    // the start, and initialisation then clears it in memory and in the store.
    EXPECT_EQ(out[0], "first=0 task=1 high=0 scores= date= days=0 lvl=0 curr=0 music=1 sound=1");
    EXPECT_EQ(
        std::vector<std::string>(out.begin() + 1, out.end()),
        (std::vector<std::string>{"GameData.sharedGameData. ", "GameData.init.isFirstTime=1 "}));
    // Every key with its first-launch value, and no "scoreList", "levelStatus" or
    // "levelSubSarts".
    EXPECT_EQ(readStore(dir.path()), kFirstLaunchStore);
}

// Both launches share one folder, so the file is the only link between them. The second finds the
// flag cleared and takes the loading path, with its extra log lines.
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

// Missing keys load as zero, false or empty, not as the first-launch values: taskFinished is 0
// instead of 1, and music and sound are off instead of on.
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
    // Index 0 holds the fields and 1 to 5 the earlier log lines, so the two stored texts are at 6
    // and 7. Progress 27 is in range and adds no line that would shift them.
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], "first=0 task=3 high=42 scores=1,2,3 date=2024-05-01 days=6 lvl=27 curr=9 "
                      "music=0 sound=1");
    EXPECT_EQ(out[6], "GameData.init.load.levelStatus=open");
    EXPECT_EQ(out[7], "GameData.init.load.levelSubSarts=3 stars");
}

// Valid progress runs from 0 to 60, both ends included. A stored 61 loads as 60 and logs one line
// with both numbers; 60 loads unchanged and logs nothing.
TEST(Launch, ProgressOutsideTheCampaignIsClamped) {
    const struct {
        int stored;
        int loaded;
        bool logged;
    } cases[] = {{-5, 0, true},   {0, 0, false},  {37, 37, false},
                 {60, 60, false}, {61, 60, true}, {INT_MAX, 60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        // A new folder for each case, so no stored value carries over to the next.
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

// reset changes only the fields in memory; Doflush is what writes them. The seeded values all
// differ from the starting state, so each one shows which of the two steps touched it.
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
        // Read between reset and Doflush, inside the child: data_lvl must still be the seeded 12
        // in the file although it is already 0 in memory.
        const Store untouched = readStore(eng::FileUtils::instance().writablePath());
        eng::Settings::instance().close(); // back to the writable directory
        d->Doflush();
        return afterReset + (untouched.at("data_lvl") == "12" ? " store-untouched" : "");
    });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "first=0 task=1 high=0 scores= date= days=0 lvl=0 curr=0 music=1 sound=1 "
                      "store-untouched");
    Store expected = kFirstLaunchStore;
    // reset empties the score list in memory, yet the file keeps the seeded text because Doflush
    // does not write that key.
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
    // Three accesses: one by launch itself to obtain the argument, and two in the body.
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

// A kill at any write of the first launch's save leaves either nothing, and the next launch
// is a first launch again, or the whole starting state: never "not the first time" without
// the music and sound switches.
TEST(Launch, FirstLaunchKilledAtAnyWriteStoresAllOrNothing) {
    int completedAt = 0;
    for (int at = 1; completedAt == 0 && at < 1000; ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at));
        statetest::TempDir dir;
        const Child first = runLaunch(
            dir.path(), [](GameData*) { return std::string(); },
            [at] {
                faultvfs::install();
                faultvfs::killAtWrite(at);
            });
        if (!first.killed) {
            completedAt = at;
            break;
        }
        const auto out = launch(dir.path(), fields);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0],
                  "first=0 task=1 high=0 scores= date= days=0 lvl=0 curr=0 music=1 sound=1");
        EXPECT_EQ(readStore(dir.path()), kFirstLaunchStore);
    }
    EXPECT_GT(completedAt, 2) << "the first launch should take several writes";
}

// Whether this process can run a child as an ordinary user: it is one, or it is root and may
// become nobody. Permissions mean nothing to root.
bool canRunAsAnOrdinaryUser() {
    if (geteuid() != 0) {
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        _exit(setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A data folder the player can read but not write, in the states a store is found in: closed
// cleanly, left by a kill (its -wal holding the latest values), or that with no -shm; and with
// a temporary folder to read a copy in, or none (the store is read where it is). Run as an
// ordinary user, since root may write anywhere.
TEST(Launch, ReadOnlyDataFolderPlaysWithTheSavedProgress) {
    if (!canRunAsAnOrdinaryUser()) {
        GTEST_SKIP() << "runs as root and cannot become the user nobody (65534) here; a "
                        "read-only folder means nothing to root";
    }
    const struct {
        const char* left;
        bool temporaryFolder;
        const char* saved; // what the launch finds, progress raised by one
    } cases[] = {
        {"closed", true, "lvl=21 curr=0 music=0 sound=0"},
        {"killed", true, "lvl=28 curr=0 music=0 sound=1"},
        {"killed without -shm", true, "lvl=28 curr=0 music=0 sound=1"},
        {"closed", false, "lvl=21 curr=0 music=0 sound=0"},
        {"killed", false, "lvl=28 curr=0 music=0 sound=1"},
        // Read where it is, without an index of its -wal: the file's own values.
        {"killed without -shm", false, "lvl=21 curr=0 music=0 sound=0"},
    };
    for (const auto& c : cases) {
        const std::string left = c.left;
        SCOPED_TRACE(left + (c.temporaryFolder ? "" : ", no temporary folder"));
        statetest::TempDir dir;
        const std::string file = dir.path() + eng::Settings::kFileName;
        seedStore(dir.path(), [](eng::Settings& s) {
            s.setBool("isFirstTime", false);
            s.setInt("data_lvl", 20);
        });
        if (left != "closed") {
            // What a kill leaves: the latest values only in the -wal.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            EXPECT_EQ(sqlite3_exec(db,
                                   "UPDATE settings SET value = 27 WHERE key = 'data_lvl';"
                                   "INSERT INTO settings VALUES ('sound', 'bool', 1)",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
            ASSERT_TRUE(std::filesystem::file_size(file + "-wal") > 0);
            if (left == "killed without -shm") {
                std::filesystem::remove(file + "-shm");
            }
        }
        const auto before = testfolder::contents(dir.path());
        for (const auto& [name, bytes] : before) {
            chmod((dir.path() + name).c_str(), 0444);
        }
        chmod(dir.path().c_str(), 0555);

        const bool temporaryFolder = c.temporaryFolder;
        const Child child = runLaunch(
            dir.path(),
            [](GameData* d) {
                ++d->data_lvl;
                d->Doflush();
                return fields(d) + " read back " +
                       std::to_string(eng::Settings::instance().getInt("data_lvl"));
            },
            [temporaryFolder] {
                if (!temporaryFolder) {
                    setenv("TMPDIR", "/nonexistent/lumbrix-no-temporary-folder", 1);
                }
            },
            As::UnprivilegedUser);
        chmod(dir.path().c_str(), 0755);
        ASSERT_FALSE(child.lines.empty());
        const std::string saved = c.saved;
        EXPECT_EQ(child.lines[0], "first=0 task=0 high=0 scores= date= days=0 " + saved +
                                      " read back " + saved.substr(4, 2));
        EXPECT_EQ(std::count_if(child.lines.begin(), child.lines.end(),
                                [](const std::string& l) { return l.starts_with("settings: "); }),
                  1);
        EXPECT_EQ(std::count_if(child.lines.begin(), child.lines.end(),
                                [](const std::string& l) {
                                    return l.find("playing with its ") != std::string::npos;
                                }),
                  1);
        EXPECT_EQ(testfolder::contents(dir.path()), before);
    }
}

} // namespace
