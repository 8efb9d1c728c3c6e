#include "FaultVfs.hpp"
#include "TestSupport.hpp"
#include "eng/base/Clock.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Settings.hpp"

#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::LineCapture;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Passed to posix_spawn so that the writer inherits this process's environment.
extern char** environ;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each test gets its own writable directory, and with it its own store file.
class SettingsStore : public testing::Test {
protected:
    void SetUp() override { eng::FileUtils::instance().setWritablePath(dir.path()); }
    // Runs before the fixture's members are destroyed, so the store is closed before its directory
    // goes away.
    void TearDown() override { settings.close(); }

    TempDir dir;
    eng::Settings& settings = eng::Settings::instance();
};

} // namespace

TEST_F(SettingsStore, ValuesDefaultsAndListingSurviveAReopen) {
    EXPECT_TRUE(settings.getBool("isFirstTime", true));
    EXPECT_EQ(settings.getInt("data_lvl", 7), 7);
    EXPECT_EQ(settings.getString("scoreList", "none"), "none");
    // Reading with a default must not store that default.
    EXPECT_FALSE(settings.hasKey("data_lvl"));

    settings.setBool("isFirstTime", false);
    settings.setBool("sound", true);
    settings.setInt("data_lvl", 42);
    settings.setInt("highScore", -3);
    // An empty string is a stored value, not a missing one: after the reopen hasKey is true and
    // the default "x" is not used.
    settings.setString("lastLoadDate", "");
    // The length 6 counts four characters, newline included, and two bytes that are not valid
    // UTF-8. None of them may be altered or end the value early.
    settings.setString("levelStatus", std::string("a=b\n\xB4\xCB", 6));
    EXPECT_EQ(settings.filePath(), dir / eng::Settings::kFileName);

    settings.close();
    EXPECT_FALSE(settings.getBool("isFirstTime", true));
    EXPECT_TRUE(settings.getBool("sound"));
    EXPECT_EQ(settings.getInt("data_lvl"), 42);
    EXPECT_EQ(settings.getInt("highScore"), -3);
    EXPECT_TRUE(settings.hasKey("lastLoadDate"));
    EXPECT_EQ(settings.getString("lastLoadDate", "x"), "");
    EXPECT_EQ(settings.getString("levelStatus"), std::string("a=b\n\xB4\xCB", 6));
    // The listing is sorted by key, not by time of writing: data_lvl was the third key set but
    // comes first. Booleans are listed as words.
    EXPECT_EQ(settings.dumpAll(), (Pairs{{"data_lvl", "42"},
                                         {"highScore", "-3"},
                                         {"isFirstTime", "false"},
                                         {"lastLoadDate", ""},
                                         {"levelStatus", std::string("a=b\n\xB4\xCB", 6)},
                                         {"sound", "true"}}));
    EXPECT_EQ(settings.keys(), (std::vector<std::string>{"data_lvl", "highScore", "isFirstTime",
                                                         "lastLoadDate", "levelStatus", "sound"}));
}

// A key has one row, whatever type it was last written with, so each dump shows a single pair.
TEST_F(SettingsStore, RewritingAKeyReplacesItsValueAndType) {
    settings.setInt("backGroundMusic", 5);
    settings.setBool("backGroundMusic", false);
    EXPECT_EQ(settings.dumpAll(), (Pairs{{"backGroundMusic", "false"}}));
    settings.setString("backGroundMusic", "12");
    // An integer read of a stored text parses it: "12" gives 12.
    EXPECT_EQ(settings.getInt("backGroundMusic"), 12);
    EXPECT_EQ(settings.dumpAll(), (Pairs{{"backGroundMusic", "12"}}));
}

TEST_F(SettingsStore, FollowsTheWritableDirectory) {
    settings.setInt("data_lvl", 1);
    TempDir other;
    eng::FileUtils::instance().setWritablePath(other.path());
    // The changed directory takes effect at the next access, without a close().
    EXPECT_FALSE(settings.hasKey("data_lvl"));
    EXPECT_EQ(settings.filePath(), other / eng::Settings::kFileName);
    eng::FileUtils::instance().setWritablePath(dir.path());
    // Finding 1 again shows that the value had been written to the first directory's file before
    // the switch.
    EXPECT_EQ(settings.getInt("data_lvl"), 1);
}

// The table is meant to be read and edited by hand with the sqlite3 tool.
TEST_F(SettingsStore, HandEditsWithSqliteAreRead) {
    settings.setInt("data_lvl", 3);
    settings.close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / eng::Settings::kFileName).c_str(), &db), SQLITE_OK);
    // The columns are key, type and value. The two large numbers are 2^32 + 61 and -2^32, both
    // outside the range of an int.
    EXPECT_EQ(sqlite3_exec(db,
                           "UPDATE settings SET value = 59 WHERE key = 'data_lvl';"
                           "INSERT INTO settings VALUES ('sound', 'bool', 1);"
                           "INSERT INTO settings VALUES ('big', 'int', 4294967357);"
                           "INSERT INTO settings VALUES ('small', 'int', -4294967296);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(settings.getInt("data_lvl"), 59);
    EXPECT_TRUE(settings.getBool("sound"));
    // Beyond 32 bits: the nearest int, not the low 32 bits (61 and 0 here).
    EXPECT_EQ(settings.getInt("big"), INT_MAX);
    EXPECT_EQ(settings.getInt("small"), INT_MIN);
}

TEST_F(SettingsStore, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    std::vector<std::uint8_t> garbage(8192);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // The bytes run 3, 10, 17 and so on, wrapping at 256. They do not start with SQLite's file
        // header, so the file cannot be read as a database.
        garbage[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    const std::string file = dir / eng::Settings::kFileName;
    writeFile(file, garbage);
    LineCapture log;
    EXPECT_EQ(settings.getInt("data_lvl", -1), -1);
    ASSERT_EQ(log.count("damaged"), 1u);
    std::string aside;
    // The end of the new name is not known in advance, so the directory is searched for the
    // prefix.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename().string().starts_with("settings.sqlite.damaged-")) {
            aside = entry.path().string();
        }
    }
    ASSERT_FALSE(aside.empty());
    // The damaged file must be moved unchanged, and the log line must say where it went, so that
    // its content can still be recovered.
    EXPECT_EQ(readFile(aside), garbage);
    EXPECT_NE(log.lines()[0].find(aside), std::string::npos);

    settings.setInt("data_lvl", 4);
    // Closing and reading again proves that the replacement store is a real file and not held in
    // memory.
    settings.close();
    EXPECT_EQ(settings.getInt("data_lvl"), 4);
}

namespace {

// The files in a folder whose names begin with `prefix`, with their bytes, by name.
std::map<std::string, std::vector<std::uint8_t>> filesIn(const std::string& dir,
                                                         const std::string& prefix = "") {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) {
            out[name] = readFile(entry.path().string());
        }
    }
    return out;
}

std::vector<std::uint8_t> garbage(std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(8192);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    }
    return bytes;
}

} // namespace

// With a fixed clock every aside name would be the same: each damaged start keeps its own.
TEST_F(SettingsStore, EveryDamagedStoreKeepsItsOwnAsideCopy) {
    eng::Clock::setFixedEpoch(1700000000);
    const std::string file = dir / eng::Settings::kFileName;
    for (const std::uint8_t seed : {3, 5, 9}) {
        writeFile(file, garbage(seed));
        writeFile(file + "-wal", garbage(seed));
        EXPECT_EQ(settings.getInt("data_lvl", -1), -1);
        settings.close();
    }
    eng::Clock::setFixedEpoch(std::nullopt);
    // Each start's file and its -wal, unchanged (the first byte tells which start it was).
    std::multiset<int> kept;
    for (const auto& [name, bytes] : filesIn(dir.path(), "settings.sqlite.damaged-")) {
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(bytes == garbage(bytes[0])) << name;
        kept.insert(bytes[0]);
    }
    EXPECT_EQ(kept, (std::multiset<int>{3, 3, 5, 5, 9, 9}));
}

namespace {

// What can stand where a store or one of its companions is expected; made at `path`.
enum class Thing { Folder, Pipe, LinkOut, DanglingLinkOut };

void make(Thing thing, const std::string& path, const std::string& outside) {
    switch (thing) {
    case Thing::Folder:
        std::filesystem::create_directory(path);
        writeFile(path + "/inside", {1, 2, 3});
        break;
    case Thing::Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Thing::LinkOut:
        writeFile(outside + "target", {9, 9, 9});
        std::filesystem::create_symlink(outside + "target", path);
        break;
    case Thing::DanglingLinkOut:
        std::filesystem::create_symlink(outside + "missing", path);
        break;
    }
}

} // namespace

// A -wal, -shm or -journal that is no file of its own belongs to no store: it goes aside with a
// line of its own and the store is read as it is (the progress stays); a link's target is
// never written.
TEST_F(SettingsStore, ACompanionThatIsNoFileGoesAsideAndTheStoreIsReadAsItIs) {
    const struct {
        const char* suffix;
        Thing thing;
        const char* kind;
    } cases[] = {
        {"-wal", Thing::Folder, "a folder"},     {"-wal", Thing::Pipe, "a pipe"},
        {"-wal", Thing::LinkOut, "a link"},      {"-shm", Thing::Folder, "a folder"},
        {"-shm", Thing::LinkOut, "a link"},      {"-shm", Thing::DanglingLinkOut, "a link"},
        {"-journal", Thing::Folder, "a folder"}, {"-journal", Thing::DanglingLinkOut, "a link"},
    };
    TempDir outside;
    const std::string file = dir / eng::Settings::kFileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " " + c.kind);
        settings.setInt("data_lvl", 5);
        settings.close();
        make(c.thing, file + c.suffix, outside.path());
        const auto elsewhere = filesIn(outside.path());
        LineCapture log;
        EXPECT_EQ(settings.getInt("data_lvl"), 5);
        settings.setInt("data_lvl", 6);
        settings.close();
        EXPECT_EQ(settings.getInt("data_lvl"), 6);
        ASSERT_EQ(log.lines().size(), 1u) << log.lines()[1];
        const std::string name = file + c.suffix;
        std::string said = "settings: ";
        said.append(name).append(" is ").append(c.kind).append(", not a file; moved it to ");
        EXPECT_EQ(log.lines()[0].rfind(said.append(name).append(".aside-"), 0), 0u)
            << log.lines()[0];
        EXPECT_EQ(filesIn(outside.path()), elsewhere);
        EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
        settings.close();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
    }
}

// The store itself is never written through a link out of its folder: the link gives way to a
// store of its own holding what the link led to, and the file there stays as it was. A store
// that is no file at all (a folder, a pipe that would hold the open for ever) goes aside.
TEST_F(SettingsStore, AStoreThatIsALinkOutOrNoFileIsNeverWrittenThrough) {
    TempDir outside;
    const std::string file = dir / eng::Settings::kFileName;
    ASSERT_TRUE(settings.openFile(outside / "theirs.sqlite"));
    settings.setInt("data_lvl", 7);
    settings.close();
    const auto theirs = filesIn(outside.path());
    const struct {
        Thing thing;
        int progress; // what the store reads as afterwards
        const char* line;
    } cases[] = {
        {Thing::LinkOut, 0, " was a link to "},
        {Thing::DanglingLinkOut, 0, " was a link to "},
        {Thing::Folder, 0, " is a folder, not a file; moved it to "},
        {Thing::Pipe, 0, " is a pipe, not a file; moved it to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        make(c.thing, file, outside.path());
        LineCapture log;
        EXPECT_EQ(settings.getInt("data_lvl"), c.progress);
        settings.setInt("data_lvl", 8);
        settings.close();
        EXPECT_EQ(settings.getInt("data_lvl"), 8);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file + c.line), std::string::npos) << log.lines()[0];
        settings.close();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        std::filesystem::remove(outside / "target");
    }
    // A link to another store keeps that store's values, and the store itself as it was.
    std::filesystem::create_symlink(outside / "theirs.sqlite", file);
    LineCapture log;
    EXPECT_EQ(settings.getInt("data_lvl"), 7);
    settings.setInt("data_lvl", 9);
    settings.close();
    EXPECT_EQ(settings.getInt("data_lvl"), 9);
    EXPECT_EQ(log.count(" was a link to " + (outside / "theirs.sqlite") +
                        ", outside its folder; the store is a file of its own now, with its 1 "
                        "settings"),
              1u);
    EXPECT_EQ(filesIn(outside.path()), theirs);
    // A link within the folder is the player's own arrangement: followed.
    settings.close();
    std::filesystem::remove(file);
    std::filesystem::rename(outside / "theirs.sqlite", dir / "real.sqlite");
    std::filesystem::create_symlink("real.sqlite", file);
    EXPECT_EQ(settings.getInt("data_lvl"), 7);
    settings.setInt("data_lvl", 10);
    settings.close();
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    ASSERT_TRUE(settings.openFile(dir / "real.sqlite"));
    EXPECT_EQ(settings.getInt("data_lvl"), 10);
}

// A store killed during its first launch may have no table yet: read as an empty store, as
// the game itself opens it, not as a damaged one.
TEST_F(SettingsStore, AStoreWithNoTableYetReadsAsEmpty) {
    const std::string file = dir / eng::Settings::kFileName;
    for (const char* sql : {"", "PRAGMA journal_mode=WAL", "CREATE TABLE other (a)"}) {
        SCOPED_TRACE(sql);
        std::filesystem::remove(file);
        if (*sql == '\0') {
            writeFile(file, {});
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const auto before = filesIn(dir.path());
        LineCapture log;
        EXPECT_TRUE(settings.openFile(file, eng::Settings::Access::ReadOnly));
        EXPECT_TRUE(settings.dumpAll().empty());
        settings.close();
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        EXPECT_EQ(filesIn(dir.path()), before);
    }
}

// SQLite opens a store whose header asks for a newer writer read-only, and its integrity check
// passes: every write would fail for good. The values are carried into a fresh store.
TEST_F(SettingsStore, StoreThatCannotTakeWritesIsRebuiltWithItsValues) {
    settings.setInt("data_lvl", 27);
    settings.setBool("sound", true);
    settings.setString("lastLoadDate", "2024-05-01");
    settings.close();
    const std::string file = dir / eng::Settings::kFileName;
    std::vector<std::uint8_t> bytes = readFile(file);
    ASSERT_GT(bytes.size(), 100u);
    bytes[18] = 0xF3;
    writeFile(file, bytes);

    LineCapture log;
    EXPECT_EQ(settings.getInt("data_lvl"), 27);
    settings.setInt("data_lvl", 28);
    settings.close();
    EXPECT_EQ(log.count("damaged"), 1u);
    EXPECT_EQ(log.count("cannot write"), 0u);
    EXPECT_EQ(settings.dumpAll(),
              (Pairs{{"data_lvl", "28"}, {"lastLoadDate", "2024-05-01"}, {"sound", "true"}}));
    const auto aside = filesIn(dir.path(), "settings.sqlite.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside.begin()->second, bytes);
}

TEST_F(SettingsStore, WritesMadeWhileTheDiskIsFullAreWrittenWhenSpaceReturns) {
    faultvfs::install();
    settings.setInt("data_lvl", 3);
    LineCapture log;
    faultvfs::setDiskFull(true);
    settings.setInt("data_lvl", 4);
    settings.setBool("sound", true);
    settings.setString("lastLoadDate", "won");
    EXPECT_EQ(log.count("cannot write"), 1u);
    // The game reads back what it wrote, whatever the disk does.
    EXPECT_EQ(settings.getInt("data_lvl"), 4);
    EXPECT_EQ(settings.dumpAll(),
              (Pairs{{"data_lvl", "4"}, {"lastLoadDate", "won"}, {"sound", "true"}}));

    // Space returns: the next write takes the kept ones with it.
    faultvfs::setDiskFull(false);
    settings.setInt("highScore", 9);
    faultvfs::setDiskFull(true);
    settings.setInt("data_lvl", 5);
    // Space returns and nothing else is written before the game closes.
    faultvfs::setDiskFull(false);
    settings.close();
    EXPECT_EQ(
        settings.dumpAll(),
        (Pairs{{"data_lvl", "5"}, {"highScore", "9"}, {"lastLoadDate", "won"}, {"sound", "true"}}));
    settings.close();

    // The disk still full when the game closes: the loss is told, naming what is lost.
    faultvfs::setDiskFull(true);
    settings.setInt("data_lvl", 6);
    log.clear();
    settings.close();
    faultvfs::setDiskFull(false);
    EXPECT_EQ(log.count("data_lvl"), 1u);
    EXPECT_EQ(settings.getInt("data_lvl"), 5);
}

TEST_F(SettingsStore, UnopenableLocationRunsOnInMemorySettings) {
    LineCapture log;
    // The parent directories do not exist and are not created, so opening fails. Values then work
    // for this session, and the empty filePath() tells that no file is behind them.
    EXPECT_FALSE(settings.openFile(dir / "no/such/dir/settings.sqlite"));
    EXPECT_EQ(log.count("cannot open"), 1u);
    settings.setInt("data_lvl", 9);
    EXPECT_EQ(settings.getInt("data_lvl"), 9);
    EXPECT_TRUE(settings.filePath().empty());
}

namespace {

// Starts the writer with its stdout on a pipe; returns the pid and the read end.
std::pair<pid_t, int> startWriter(const std::string& file, int first) {
    // fds[0] is the read end kept by the caller, fds[1] the write end that becomes the child's
    // stdout.
    int fds[2];
    if (pipe(fds) != 0) {
        return {-1, -1};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string firstText = std::to_string(first);
    std::string tool = SETTINGS_WRITER;
    std::string fileArg = file;
    // posix_spawn wants pointers to non-const characters, hence the local strings, which have to
    // live until the call returns.
    char* argv[] = {tool.data(), fileArg.data(), const_cast<char*>(firstText.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end; otherwise the pipe would stay open after the
    // child's death and lastAck would never reach its end.
    close(fds[1]);
    // posix_spawn returns the error number itself. The read end is closed here because the caller
    // gets no descriptor on failure.
    if (rc != 0) {
        close(fds[0]);
        return {-1, -1};
    }
    return {pid, fds[0]};
}

// The last write the child acknowledged (0 when none), reading the pipe to its end.
int lastAck(int fd) {
    int last = 0;
    std::vector<char> pending;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        pending.insert(pending.end(), buf, buf + n);
    }
    // Rounds down to whole ints, so an incomplete one at the end is ignored: with 4-byte ints, 10
    // bytes count as 8 and the result is taken from offset 4.
    const std::size_t whole = pending.size() / sizeof(int) * sizeof(int);
    if (whole > 0) {
        std::memcpy(&last, pending.data() + whole - sizeof(int), sizeof(int));
    }
    return last;
}

// The write number a stored value came from, checking its type matches the writer's rule.
int writeNumber(const std::string& key, const std::string& value) {
    // The writer stores odd numbers as text and even ones as integers, under the key of the number
    // modulo 9. Write 13 must be "v13" under k4, write 14 a plain 14 under k5.
    const bool text = !value.empty() && value[0] == 'v';
    const int n = std::atoi(value.c_str() + (text ? 1 : 0));
    EXPECT_EQ(text, n % 2 != 0) << key << "=" << value;
    EXPECT_EQ("k" + std::to_string(n % 9), key) << value;
    return n;
}

} // namespace

TEST_F(SettingsStore, KilledWriterLosesNoAcknowledgedWriteAndNeverCorrupts) {
    const std::string file = dir / eng::Settings::kFileName;
    // A fixed seed repeats the same series of delays on every run; the moment each kill hits still
    // varies.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    // The first number for the coming round; all smaller ones have been written in earlier rounds.
    int next = 1;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        const auto [pid, fd] = startWriter(file, next);
        ASSERT_GT(pid, 0);
        // The random moment is counted from the first committed write, however slowly the
        // child starts (sanitizer builds start slowly).
        int first = 0;
        // Blocks until the child has acknowledged its first write.
        ASSERT_EQ(read(fd, &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // The first acknowledgement has already been taken from the pipe, so lastAck returns 0
        // when no other followed; the maximum keeps it. What the child sent before dying can still
        // be read.
        const int acked = std::max(first, lastAck(fd));
        close(fd);
        // The child must have died from the signal; an exit of its own would mean that a write or
        // an acknowledgement failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        LineCapture log;
        ASSERT_TRUE(settings.openFile(file)) << "round " << round;
        EXPECT_EQ(log.count("damaged"), 0u) << "round " << round;
        std::map<std::string, int> stored;
        int newest = 0;
        for (const auto& [key, value] : settings.dumpAll()) {
            stored[key] = writeNumber(key, value);
            newest = std::max(newest, stored[key]);
        }
        settings.close();
        EXPECT_GE(newest, next - 1) << "an earlier round's write was lost, round " << round;
        // The write in flight at the kill may or may not have landed; nothing older is lost.
        EXPECT_TRUE(newest == acked || newest == acked + 1)
            << "round " << round << " acked " << acked << " newest " << newest;
        // With newest 20 the nine keys must hold 12 to 20. A key still at 11 fails, since 11 + 9
        // is not above 20: write 20 went to that same key and was lost.
        for (const auto& [key, n] : stored) {
            // Each key holds the newest write to it: nothing newer for it up to `newest`.
            EXPECT_GT(n + 9, newest) << key << " round " << round;
        }
        // Fewer than nine keys exist until nine writes have been made.
        EXPECT_EQ(stored.size(), static_cast<std::size_t>(std::min(newest, 9)));
        // Continues after the newest stored write, even one that was never acknowledged, so the
        // numbers have no gaps or repeats.
        next = std::max(newest, next - 1) + 1;
    }
}
