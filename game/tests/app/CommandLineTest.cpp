// The game binary's own command line: --help and --version, the run's log (the data
// folder's by default, quiet on the terminal), finding its assets beside the binary, and
// --print-settings listing what a launch stored.
#include "../FolderContents.hpp"
#include "BuiltGame.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using CommandLine = BuiltGame;

TEST_F(CommandLine, LogFileStartsWithTheStartHookAndSettingsPrintSorted) {
    int code = -1;
    run("--headless --epoch 1700000000 --log " + (dir_ / "log.txt").string(), &code);
    EXPECT_EQ(code, 0);
    const auto lines = logLines();
    // Must be an ASSERT, since the lines are indexed next.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "main: native library initialised, starting the application");
    EXPECT_EQ(lines[1], "GameData.sharedGameData. ");
    EXPECT_EQ(lines[2], "GameData.init.isFirstTime=1 ");

    // The second run uses the same data directory, so it prints what the first one stored:
    // isFirstTime was logged as 1 there and is false by now.
    EXPECT_EQ(run("--print-settings", &code), "backGroundMusic=true\n"
                                              "continueLoginDay=0\n"
                                              "data_curr_lvl=0\n"
                                              "data_lvl=0\n"
                                              "highScore=0\n"
                                              "isFirstTime=false\n"
                                              "lastLoadDate=\n"
                                              "sound=true\n"
                                              "taskFinished=1\n");
    EXPECT_EQ(code, 0);
}

// --print-settings only reads: whatever it finds, the data folder stays as it was, and a
// store it cannot read fails the command.
TEST_F(CommandLine, PrintSettingsLeavesTheDataFolderAsItWas) {
    const auto data = dir_ / "data";
    int code = -1;
    EXPECT_EQ(run("--print-settings", &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(data)) << "a missing data folder was made";

    std::filesystem::create_directories(data);
    EXPECT_EQ(run("--print-settings", &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(testfolder::contents(data).empty());

    run("--headless --epoch 1700000000", &code);
    ASSERT_EQ(code, 0);
    auto before = testfolder::contents(data);
    EXPECT_NE(run("--print-settings", &code).find("data_lvl=0\n"), std::string::npos);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testfolder::contents(data), before);

    std::ofstream(data / "settings.sqlite", std::ios::binary | std::ios::trunc)
        << std::string(8192, '\x5a');
    before = testfolder::contents(data);
    EXPECT_EQ(run("--print-settings", &code), "");
    EXPECT_NE(code, 0);
    EXPECT_EQ(testfolder::contents(data), before);
}

// Stores --print-settings must read although they hold no table yet (a first launch killed
// before it made one): nothing is stored, so nothing is printed, and the command succeeds.
TEST_F(CommandLine, PrintSettingsReadsAStoreWithNoTableYet) {
    const auto file = dir_ / "data/settings.sqlite";
    std::filesystem::create_directories(file.parent_path());
    for (const char* sql : {"", "PRAGMA journal_mode=WAL"}) {
        std::filesystem::remove(file);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        std::ofstream(file, std::ios::binary | std::ios::app).flush(); // an empty file at least
        int code = -1;
        EXPECT_EQ(run("--print-settings", &code), "") << sql;
        EXPECT_EQ(code, 0) << sql << ": " << errors();
        EXPECT_EQ(errors(), "") << sql;
    }
}

// The game's binary as an ordinary user: as it is when the tests run as one; as root (which
// may write anywhere), through setpriv as nobody. Empty, with `why` set, where neither can be.
std::string asOrdinaryUser(std::string& why) {
    if (geteuid() != 0) {
        return LUMBRIX_BINARY;
    }
    const std::string setpriv = "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
    if (std::system((setpriv + "test -x " LUMBRIX_BINARY " 2>/dev/null").c_str()) != 0) {
        why = "runs as root, and setpriv cannot run the game as nobody here (no setpriv, no "
              "right to change user, or a build tree only root can read)";
        return {};
    }
    return setpriv + LUMBRIX_BINARY;
}

// A data folder the player may read but not write, with a temporary folder for a copy of the
// store and without one: the game plays with the stored progress, and --print-settings prints
// it, the folder left as it was.
TEST_F(CommandLine, AReadOnlyDataFolderAsAnOrdinaryUserPlaysWithTheStoredProgress) {
    namespace fs = std::filesystem;
    std::string why;
    const std::string user = asOrdinaryUser(why);
    if (user.empty()) {
        GTEST_SKIP() << why;
    }
    // The tutorial won: progress 1.
    const auto script = dir_ / "win.txt";
    std::ofstream(script) << "wait 1\ntap #101\nwait 1.5\n"
                          << "drag 230 241 645 250\nwait 5\ndrag 230 241 645 250\nwait 5\n"
                          << "drag 230 241 645 250\nwait 5\n";
    int code = -1;
    run("--headless --epoch 1700000000 --script " + script.string(), &code);
    ASSERT_EQ(code, 0) << errors();
    ASSERT_NE(run("--print-settings", &code).find("\ndata_lvl=1\n"), std::string::npos);

    const auto data = dir_ / "data";
    const auto logs = dir_ / "logs";
    fs::create_directory(logs);
    fs::permissions(logs, fs::perms::all);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const auto before = testfolder::contents(data);
    for (const auto& entry : fs::directory_iterator(data)) {
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    fs::permissions(data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    for (const char* temporary : {"", "TMPDIR=/nonexistent/lumbrix-no-temporary-folder "}) {
        SCOPED_TRACE(*temporary == '\0' ? "a temporary folder" : "no temporary folder");
        const std::string game = "env " + std::string(temporary) + user;
        EXPECT_NE(run("--print-settings", &code, game).find("\ndata_lvl=1\n"), std::string::npos);
        EXPECT_EQ(code, 0) << errors();
        run("--headless --epoch 1700000000 --log " + (logs / "log.txt").string(), &code, game);
        EXPECT_EQ(code, 0) << errors();
        const auto lines = logLines("logs/log.txt");
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "settings: cannot write " + (data / "settings.sqlite").string() +
                                 " (no write permission); playing with its 9 stored settings, "
                                 "changes will not be kept"),
                  1);
        fs::remove(logs / "log.txt");
    }
    fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(testfolder::contents(data), before);
}

// Links planted in the data folder in place of the game's own files, to files elsewhere or to
// names elsewhere that do not exist yet: a game in a window writes its store, lock, log and
// window place, and nothing outside the folder is written or made.
TEST_F(CommandLine, NothingIsWrittenThroughALinkOutOfTheDataFolder) {
    namespace fs = std::filesystem;
    const auto data = dir_ / "data";
    const auto outside = dir_ / "outside";
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 0.2\n";
    const char* names[] = {"settings.sqlite", "settings.sqlite-wal", "settings.sqlite-shm",
                           "instance.lock",   "window.txt.new",      "log.txt"};
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "links to names that do not exist" : "links to files");
        fs::remove_all(data);
        fs::remove_all(outside);
        fs::create_directories(data);
        fs::create_directories(outside);
        for (const char* name : names) {
            if (!dangling) {
                std::ofstream(outside / name) << "not the game's";
            }
            fs::create_symlink(outside / name, data / name);
        }
        const auto before = testfolder::contents(outside);
        int code = -1;
        run("--script " + script.string(), &code,
            "SDL_VIDEODRIVER=dummy " + std::string(LUMBRIX_BINARY));
        EXPECT_EQ(code, 0) << errors();
        EXPECT_EQ(testfolder::contents(outside), before);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "settings.sqlite")));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "window.txt")));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "instance.lock")));
        EXPECT_FALSE(logLines("data/log.txt").empty());
        EXPECT_NE(run("--print-settings", &code).find("isFirstTime=false\n"), std::string::npos);
    }
}

TEST_F(CommandLine, UnwritableLogFileStopsTheStart) {
    int code = -1;
    run("--headless --log " + (dir_ / "no/such/dir/log.txt").string(), &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors().find("cannot open log file"), std::string::npos);
}

// A command line the game cannot take stops it with exit code 2, saying what is wrong and
// where to look, each line named by the program.
TEST_F(CommandLine, AnOptionThatWillNotDoSaysWhyAndPointsAtHelp) {
    const struct {
        const char* options;
        const char* why;
    } cases[] = {
        {"--bogus", "lumbrix: unknown option --bogus\n"},
        {"--size 12", "lumbrix: --size needs WIDTHxHEIGHT in pixels, e.g. 1280x720\n"},
        {"--renderer vulkan", "lumbrix: --renderer needs auto, gl or software\n"},
        {"--epoch soon", "lumbrix: --epoch needs a whole number of seconds\n"},
        {"--headless --log", "lumbrix: --log needs a value\n"},
        {"--replay-speed 9", "lumbrix: --replay-speed needs a number from 1 to 8\n"},
        {"--replay battle.txt --level 3",
         "lumbrix: --replay plays the recorded battle; --level cannot go with it\n"},
    };
    for (const auto& c : cases) {
        int code = -1;
        EXPECT_EQ(run(c.options, &code), "") << c.options;
        EXPECT_EQ(code, 2) << c.options;
        EXPECT_EQ(errors(), std::string(c.why) + "lumbrix: try --help\n") << c.options;
    }
}

// The run's own lines never go over a file the game keeps, whatever name leads there: the
// start is refused with one line and exit code 2, and the data folder stays as it was.
TEST_F(CommandLine, ALogOrTraceOverAFileTheGameKeepsIsRefused) {
    namespace fs = std::filesystem;
    const auto data = dir_ / "data";
    int code = -1;
    run("--headless --epoch 1700000000", &code);
    ASSERT_EQ(code, 0);
    for (const char* kept : {"window.txt", "http12700118474iconsx3png.png"}) {
        std::ofstream(data / kept) << "kept";
    }
    fs::create_symlink(data / "settings.sqlite", dir_ / "link.txt");
    fs::create_symlink(data / "settings.sqlite-journal", dir_ / "dangling.txt");
    fs::create_hard_link(data / "settings.sqlite", dir_ / "second-name.txt");
    const std::string store = (data / "settings.sqlite").string();
    const struct {
        std::string options;
        std::string option; // as the refusal names it
        std::string file;
        std::string kept;
    } cases[] = {
        {"--headless", "--log", store, store},
        {"--print-settings", "--log", store, store},
        {"--headless", "--trace", store + "-wal", store + "-wal"},
        {"--headless", "--frame-log", store + "-shm", store + "-shm"},
        {"--headless", "--log", (data / "instance.lock").string(),
         (data / "instance.lock").string()},
        {"--headless", "--trace", (data / "window.txt").string(), (data / "window.txt").string()},
        {"--headless", "--log", (data / "http12700118474iconsx3png.png").string(),
         (data / "http12700118474iconsx3png.png").string()},
        {"--headless", "--log", (data / "../data/./settings.sqlite").string(), store},
        {"--headless", "--trace", (data / "lumbrix.conf").string(),
         (data / "lumbrix.conf").string()},
        {"--headless", "--log", (dir_ / "link.txt").string(), store},
        {"--headless", "--trace", (dir_ / "dangling.txt").string(), store + "-journal"},
        {"--headless", "--log", (dir_ / "second-name.txt").string(), store},
        {"--headless", "--log", (data / "replays" / "battle-1.txt").string(),
         (data / "replays" / "battle-1.txt").string()},
    };
    const auto before = testfolder::contents(data);
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.options + " " + c.option + " " + c.file, &code), "") << c.file;
        EXPECT_EQ(code, 2) << c.file;
        EXPECT_EQ(errors(), "lumbrix: " + c.option + " " + c.file +
                                " would write over the game's own " + c.kept +
                                "; name another file\n");
        EXPECT_EQ(testfolder::contents(data), before) << c.file;
    }
    // Beside the kept files a log is welcome.
    run("--headless --log " + (data / "my-log.txt").string(), &code);
    EXPECT_EQ(code, 0) << errors();
}

// A pipe that nobody reads would hold the start for ever: refused at once with one line.
TEST_F(CommandLine, ALogOrTracePipeWithNoReaderIsRefusedAtOnce) {
    const auto pipe = dir_ / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char* option : {"--log", "--trace"}) {
        int code = -1;
        const auto start = std::chrono::steady_clock::now();
        run("--headless " + std::string(option) + " " + pipe.string(), &code,
            "timeout 20 " + std::string(LUMBRIX_BINARY));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << option;
        EXPECT_EQ(code, 1) << option;
        EXPECT_EQ(errors(), std::string("cannot open ") + (option[2] == 'l' ? "log" : "trace") +
                                " file " + pipe.string() + ": no process reads that pipe\n")
            << option;
    }
    // A window's frame log is only an aid: the window plays on without it, at once.
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 0.1\n";
    int code = -1;
    const auto start = std::chrono::steady_clock::now();
    run("--frame-log " + pipe.string() + " --script " + script.string(), &code,
        "timeout 20 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
            std::string(LUMBRIX_BINARY));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(code, 0);
    EXPECT_NE(readText(dir_ / "data" / "log.txt")
                  .find("frame log " + pipe.string() + ": cannot be written"),
              std::string::npos);
}

TEST_F(CommandLine, HelpListsEveryOptionOnALineOfItsOwn) {
    int code = -1;
    const std::string help = run("--help", &code);
    EXPECT_EQ(code, 0);
    for (const char* option :
         {"--level N",       "--autoplay",       "--replay FILE",    "--replay-speed N",
          "--last-replay",   "--print-settings", "--version",        "--help",
          "--fullscreen",    "--size WxH",       "--no-focus-pause", "--verbose",
          "--log FILE",      "--data-dir DIR",   "--assets DIR",     "--headless",
          "--script FILE",   "--epoch SECONDS",  "--trace FILE",     "--host FILE.json",
          "--renderer KIND", "--frame-log FILE"}) {
        EXPECT_NE(help.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
    // The script's commands too, from the driver's own table.
    EXPECT_NE(help.find("\n  tap X Y or tap #TAG\n"), std::string::npos) << help;
    EXPECT_EQ(run("--version", &code), "lumbrix " LUMBRIX_VERSION "\n");
    EXPECT_EQ(code, 0);
}

TEST_F(CommandLine, AWrongOptionExitsWith2AndPointsToHelp) {
    for (const char* options :
         {"--fly", "--size 3", "--level 60", "--log", "--renderer vulkan", "--epoch soon"}) {
        int code = -1;
        run(options, &code);
        EXPECT_EQ(code, 2) << options;
        EXPECT_NE(errors().find("--help"), std::string::npos) << options << ": " << errors();
    }
}

// By default the log goes to the data folder, which keeps the previous run's too, and the
// terminal shows only real problems; --verbose shows the whole log there as well.
TEST_F(CommandLine, TheTerminalStaysQuietAndTheDataFolderKeepsTwoRunsOfLog) {
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 0.5\ntap #202\n";
    int code = -1;
    run("--headless --epoch 1700000000 --script " + script.string(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors(), "");
    run("--headless --epoch 1700000000", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors(), "");
    const auto current = logLines("data/log.txt");
    const auto previous = logLines("data/log.old.txt");
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current[0], "main: native library initialised, starting the application");
    const std::string click = "HomeLayer>>>>>>>>>>>>>>>>>> click";
    EXPECT_EQ(std::count(previous.begin(), previous.end(), click), 1);
    EXPECT_EQ(std::count(current.begin(), current.end(), click), 0);

    run("--headless --epoch 1700000000 --verbose", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors().rfind("main: native library initialised", 0), 0u) << errors();

    std::ofstream(script) << "wait 0.5\ntap #999\n";
    run("--headless --script " + script.string(), &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors(), "script " + script.string() + ":2: no visible node with tag 999\n");
}

// A script reads the same in a window as headless: a wait that will not do fails both alike.
TEST_F(CommandLine, AWindowReadsItsScriptAsAHeadlessRunDoes) {
    const auto script = dir_ / "script.txt";
    for (const char* wait : {"wait 1.5x", "wait -1"}) {
        std::ofstream(script) << "wait 0.1\n" << wait << "\n";
        const std::string said = "script " + script.string() +
                                 ":2: bad \"wait\" line, expected: wait SECONDS or wait http "
                                 "SECONDS\n";
        int code = -1;
        run("--headless --script " + script.string(), &code);
        EXPECT_EQ(code, 1) << wait;
        EXPECT_EQ(errors(), said) << wait;
        run("--script " + script.string(), &code,
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(LUMBRIX_BINARY));
        EXPECT_EQ(code, 1) << wait;
        EXPECT_EQ(errors(), said) << wait;
    }
}

// A window where ALSA finds no sound card: ALSA's own complaints go to the log, and the
// terminal hears one line at most, that the game runs silent.
TEST_F(CommandLine, NoSoundCardCostsTheTerminalOneLineAtMost) {
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 0.2\n";
    int code = -1;
    run("--script " + script.string(), &code,
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa " + std::string(LUMBRIX_BINARY));
    EXPECT_EQ(code, 0);
    const std::string said = errors();
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Two games on one data folder would write their progress over each other's: while one runs
// (a window on SDL's dummy display, waiting in real time), a second one stops at once with
// one line, leaving the first one's log where it is; once the first has ended, a game starts.
TEST_F(CommandLine, ASecondGameOnTheSameDataFolderStopsWhileTheFirstRuns) {
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 3\n";
    const std::string first = "SDL_VIDEODRIVER=dummy " + std::string(LUMBRIX_BINARY) +
                              " --data-dir " + (dir_ / "data").string() + " --script " +
                              script.string() + " 2>/dev/null";
    FILE* running = popen(first.c_str(), "r");
    ASSERT_NE(running, nullptr);
    // The first line of its log is written once it holds the folder.
    for (int i = 0; i < 500 && logLines("data/log.txt").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(logLines("data/log.txt").empty());
    int code = -1;
    run("--headless", &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors(), "another game is running on the data folder " + (dir_ / "data").string() +
                            ": close it first\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data/log.old.txt"));
    const int status = pclose(running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    run("--headless", &code);
    EXPECT_EQ(code, 0) << errors();
}

// A screen picture that does not decode is read ahead by the loader and then asked for by the
// home screen: decoded once, one line.
TEST_F(CommandLine, AScreenPictureThatDoesNotDecodeCostsOneLine) {
    namespace fs = std::filesystem;
    const auto assets = dir_ / "assets";
    // The assets as links, but for the broken picture.
    for (const auto& entry : fs::recursive_directory_iterator(LUMBRIX_SOURCE_ASSETS)) {
        const auto to = assets / fs::relative(entry.path(), LUMBRIX_SOURCE_ASSETS);
        if (entry.is_directory()) {
            fs::create_directories(to);
        } else {
            fs::create_directories(to.parent_path());
            fs::create_symlink(entry.path(), to);
        }
    }
    const auto broken = assets / "comm/musicOn.rekba";
    fs::remove(broken);
    std::ofstream(broken, std::ios::binary) << std::string(6000, '\x5a');
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 1\n";
    int code = -1;
    run("--headless --assets " + assets.string() + " --script " + script.string() + " --log " +
            (dir_ / "log.txt").string(),
        &code);
    EXPECT_EQ(code, 0) << errors();
    const auto lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "cannot decode image " + broken.string()), 1);
}

// The installed layout: bin/lumbrix finds share/lumbrix beside it. A copy of the binary with
// no assets beside it says so instead of showing a black window.
TEST_F(CommandLine, ACopiedBinaryUsesTheAssetsBesideItOrSaysThatThereAreNone) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "prefix/bin");
    const fs::path copy = dir_ / "prefix/bin/lumbrix";
    fs::copy_file(LUMBRIX_BINARY, copy);
    int code = -1;
    run("--headless", &code, copy.string());
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors().find("--assets DIR"), std::string::npos) << errors();

    fs::create_directories(dir_ / "prefix/share");
    fs::create_directory_symlink(LUMBRIX_SOURCE_ASSETS, dir_ / "prefix/share/lumbrix");
    const auto shot = dir_ / "home.png";
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 1\nshot " << shot.string() << "\n";
    run("--headless --script " + script.string(), &code, copy.string());
    EXPECT_EQ(code, 0) << errors();
    EXPECT_GT(fs::file_size(shot), 10000u); // the home screen, not a black frame
}

} // namespace

// The desktop shell stands in for the phone's host: minimising pauses the music through the
// sound entry and restoring resumes it, but only while the music switch is on.
TEST_F(CommandLine, MinimisingPausesTheMusicAndRestoringResumesIt) {
    const auto script = dir_ / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << "wait 0.5\nbackground\nwait 1\nforeground\nwait 0.5\n"
                             "tap #202\nbackground\nforeground\nwait 0.5\n";
    const auto trace = dir_ / "trace.txt";
    int code = -1;
    run("--headless --epoch 1700000000 --script " + script.string() + " --trace " + trace.string() +
            " --log " + (dir_ / "log.txt").string(),
        &code);
    EXPECT_EQ(code, 0);
    std::vector<std::string> audio;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("audio ", 0) == 0) {
            audio.push_back(line);
        }
    }
    // The first background and foreground give pause and resume, and the tap gives stop. The
    // second background still pauses, but the second foreground adds no resume because the music
    // is off by then.
    EXPECT_EQ(audio, (std::vector<std::string>{"audio playMusic snd/bg0.mp3 loop=1",
                                               "audio pauseMusic", "audio resumeMusic",
                                               "audio stopMusic", "audio pauseMusic"}));
    const auto lines = logLines();
    // The script goes to the background twice and returns twice, and the log must show both calls
    // of each kind, even the return that plays nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GameData::ControlSound  0"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GameData::ControlSound  1"), 2);
}

// The window losing the focus pauses as minimising does, once however the two overlap, and
// not at all with --no-focus-pause.
TEST_F(CommandLine, LosingTheFocusPausesLikeMinimisingUnlessTurnedOff) {
    struct Case {
        const char* script;
        const char* options;
        std::vector<std::string> sound; // the host's music calls, in order
    };
    const std::string pause = "GameData::ControlSound  0";
    const std::string resume = "GameData::ControlSound  1";
    const Case cases[] = {
        {"unfocus\nwait 1\nfocus\n", "", {pause, resume}},
        {"unfocus\nwait 1\nfocus\n", "--no-focus-pause", {}},
        {"unfocus\nbackground\nwait 1\nforeground\nwait 1\nfocus\n", "", {pause, resume}},
        {"background\nunfocus\nforeground\nwait 1\nfocus\nunfocus\n", "", {pause, resume, pause}},
        {"unfocus\nbackground\nforeground\n", "--no-focus-pause", {pause, resume}},
    };
    for (const Case& c : cases) {
        const auto script = dir_ / "script.txt";
        std::ofstream(script) << "wait 0.5\n" << c.script;
        int code = -1;
        run("--headless --script " + script.string() + " --log " + (dir_ / "log.txt").string() +
                " " + c.options,
            &code);
        EXPECT_EQ(code, 0) << c.script;
        std::vector<std::string> sound;
        for (const std::string& line : logLines()) {
            if (line == pause || line == resume) {
                sound.push_back(line);
            }
        }
        EXPECT_EQ(sound, c.sound) << c.script << c.options;
    }
}

// The window opens where and as it was when the game last closed (a stand-in display: SDL's
// dummy video driver, 1024x768); --size and --fullscreen win over what was remembered, and a
// damaged file costs one log line and nothing else.
TEST_F(CommandLine, TheWindowOpensAtTheSizeAndModeItHadWhenTheGameClosed) {
    const auto script = dir_ / "script.txt";
    const auto shot = dir_ / "shot.png";
    std::ofstream(script) << "wait 0.1\nshot " << shot.string() << "\n";
    const auto windowRun = [&](const std::string& options) {
        int code = -1;
        run("--script " + script.string() + " " + options, &code,
            "SDL_VIDEODRIVER=dummy " + std::string(LUMBRIX_BINARY));
        EXPECT_EQ(code, 0) << options << ": " << errors();
        std::ifstream in(shot, std::ios::binary);
        std::array<unsigned char, 24> header{};
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        const auto be32 = [&](int at) {
            return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
        };
        return std::to_string(be32(16)) + "x" + std::to_string(be32(20)); // the PNG's IHDR
    };
    const auto placeFile = dir_ / "data/window.txt";
    EXPECT_EQ(windowRun("--size 800x450"), "800x450");
    EXPECT_NE(readText(placeFile).find("width=800\nheight=450\nfullscreen=0\n"), std::string::npos)
        << readText(placeFile);
    EXPECT_EQ(windowRun(""), "800x450");
    EXPECT_EQ(windowRun("--fullscreen"), "1024x768");
    EXPECT_NE(readText(placeFile).find("width=800\nheight=450\nfullscreen=1\n"), std::string::npos)
        << readText(placeFile);
    EXPECT_EQ(windowRun(""), "1024x768");
    EXPECT_EQ(windowRun("--size 640x360"), "640x360");
    EXPECT_EQ(windowRun(""), "640x360");

    for (const char* damaged :
         {"x=1\ny=2\nwidth=800\n", "x=1\ny=2\nwidth=9\nheight=450\nfullscreen=0\n",
          "x=1\ny=2\nwidth=800\nheight=450\nfullscreen=0\nx=3\n", "garbage"}) {
        std::ofstream(placeFile, std::ios::binary) << damaged;
        EXPECT_EQ(windowRun(""), "960x540") << damaged;
        const auto log = logLines("data/log.txt");
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.starts_with("window place "); }),
            1)
            << damaged;
    }
}

// A remembered place is anyone's to edit: it is fitted to the display the window opens on (the
// stand-in display is 1024x768), pulled onto it when partly off, and the fitted place is what
// the game writes back. One line tells when the size would not fit.
TEST_F(CommandLine, ARememberedPlaceIsFittedToTheDisplay) {
    const auto script = dir_ / "script.txt";
    std::ofstream(script) << "wait 0.1\n";
    const auto placeFile = dir_ / "data/window.txt";
    std::filesystem::create_directories(placeFile.parent_path());
    const struct {
        const char* remembered; // x, y, width, height
        const char* written;    // what the game keeps afterwards
        int lines;              // "does not fit" lines
    } cases[] = {
        {"x=0\ny=0\nwidth=16384\nheight=16384\n", "x=0\ny=0\nwidth=1024\nheight=768\n", 1},
        {"x=10\ny=20\nwidth=3000\nheight=400\n", "x=0\ny=20\nwidth=1024\nheight=400\n", 1},
        {"x=900\ny=700\nwidth=800\nheight=450\n", "x=224\ny=318\nwidth=800\nheight=450\n", 0},
        {"x=100\ny=50\nwidth=800\nheight=450\n", "x=100\ny=50\nwidth=800\nheight=450\n", 0},
    };
    for (const auto& c : cases) {
        std::ofstream(placeFile, std::ios::binary | std::ios::trunc)
            << c.remembered << "fullscreen=0\n";
        int code = -1;
        const auto start = std::chrono::steady_clock::now();
        run("--script " + script.string(), &code,
            "SDL_VIDEODRIVER=dummy " + std::string(LUMBRIX_BINARY));
        EXPECT_EQ(code, 0) << errors();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(readText(placeFile), std::string(c.written) + "fullscreen=0\nmaximised=0\n")
            << c.remembered;
        const auto log = logLines("data/log.txt");
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& l) {
                                    return l.find("does not fit the display") != std::string::npos;
                                }),
                  c.lines)
            << c.remembered;
    }
}
