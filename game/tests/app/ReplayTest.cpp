// Battles recorded by the game binary and played again by it: the same log, trace and end;
// a recording that goes otherwise, and files that are no recording, said in one line each;
// what the replays folder keeps.
#include "../FolderContents.hpp"
#include "BuiltGame.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kEpoch = " --epoch 1767225600";

// Level 5's own pen stands at (110, 80); neutral pens around it. Drags, the bar's music
// button, a trip to the background in the middle of a drag, then the back key: the battle is
// left once the page has turned.
constexpr const char* kBattle = R"(wait 1
drag 110 80 110 180
wait 2
drag 110 80 210 170
wait 1.5
background
wait 1
foreground
drag 110 80 110 180 110 270
wait 3
tap #202
wait 2
drag 110 180 110 270 300 270
wait 4
down 110 80
move 200 100
background
foreground
up 300 300
wait 6
drag 110 270 210 370 380 370
wait 5
key back
wait 0.8
)";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

// The log without the recorder's and the player's own lines.
std::vector<std::string> battleLog(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out),
                 [](const std::string& l) { return !l.starts_with("replay"); });
    return out;
}

std::vector<std::string> battleFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("battle-") && !entry.is_symlink()) {
            out.push_back(name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The text with the first `from` in it made `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string battleName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "battle-%08d.txt", n);
    return name;
}

class Replays : public BuiltGame {
protected:
    // Plays kBattle on a store a first launch made; the recording's path.
    fs::path recordBattle(const std::string& options) {
        int code = -1;
        run("--headless" + std::string(kEpoch), &code);
        EXPECT_EQ(code, 0);
        std::ofstream(dir_ / "battle.txt") << kBattle;
        run("--headless --level 5 --script " + (dir_ / "battle.txt").string() + kEpoch + " " +
                options,
            &code);
        EXPECT_EQ(code, 0) << errors();
        const std::string last = run("--last-replay", &code);
        EXPECT_EQ(code, 0);
        return last.empty() ? fs::path() : fs::path(last.substr(0, last.size() - 1));
    }
    // A short battle: it ends with the script, the game closing on it.
    void closeOnABattle() {
        std::ofstream(dir_ / "short.txt") << "wait 0.1\n";
        int code = -1;
        run("--headless --level 0 --script " + (dir_ / "short.txt").string() + kEpoch, &code);
        EXPECT_EQ(code, 0) << errors();
    }
    std::string replay(const fs::path& file, int* code, const std::string& options = "") {
        return run("--headless --replay " + file.string() + " " + options, code,
                   "timeout 60 " + std::string(LUMBRIX_BINARY));
    }
};

TEST_F(Replays, ABattlePlaysAgainWithTheSameLogTraceAndEnd) {
    const fs::path file = recordBattle("--size 1366x768 --log " + (dir_ / "played.log").string() +
                                       " --trace " + (dir_ / "played.trace").string());
    EXPECT_EQ(file, dir_ / "data/replays/battle-00000001.txt");
    const std::string text = readText(file);
    EXPECT_NE(text.find("\npixels 1366x768\nvisible 960.46875 540\n"), std::string::npos);
    EXPECT_NE(text.find(" cancel "), std::string::npos) << "a touch the background took away";
    EXPECT_NE(text.find(" pause\n"), std::string::npos);
    EXPECT_NE(text.find(" press back\n"), std::string::npos);
    EXPECT_NE(text.find("\nend left "), std::string::npos);

    const auto before = testfolder::contents(dir_ / "data");
    int code = -1;
    const std::string said = replay(file, &code,
                                    "--log " + (dir_ / "replayed.log").string() + " --trace " +
                                        (dir_ / "replayed.trace").string());
    EXPECT_EQ(code, 0) << errors();
    EXPECT_EQ(errors(), "");
    EXPECT_NE(said.find(": level 5 left at frame "), std::string::npos) << said;
    EXPECT_NE(said.find(", as recorded\n"), std::string::npos) << said;
    EXPECT_EQ(joined(battleLog(logLines("replayed.log"))),
              joined(battleLog(logLines("played.log"))));
    EXPECT_EQ(readText(dir_ / "replayed.trace"), readText(dir_ / "played.trace"));

    // A replay keeps its data and its log to itself: the player's folder stays as it was.
    replay(file, &code);
    EXPECT_EQ(code, 0) << errors();
    EXPECT_EQ(testfolder::contents(dir_ / "data"), before);
    EXPECT_EQ(testfolder::contents(dir_ / "data/replays").size(), 1u);
}

// Any change to what the player did, or to how the battle ended, is told in one line.
TEST_F(Replays, ARecordingThatGoesOtherwiseSaysHowWithExitCode1) {
    const std::string text = readText(recordBattle(""));
    const auto edited = [&text](const std::string& from, const std::string& to) {
        return replaced(text, from, to);
    };
    const std::size_t end = text.rfind("end left ");
    const std::string endLine = text.substr(end, text.size() - end);
    const std::string endFrame = endLine.substr(9, endLine.find(' ', 9) - 9);
    const std::string later = std::to_string(std::stoi(endFrame) + 1);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another hash", edited(endLine, endLine.substr(0, endLine.size() - 3) + "00\n")},
        {"a later end", edited("end left " + endFrame, "end left " + later)},
        {"an outcome", edited("end left ", "end won ")},
        {"a drag from another pen", edited(" down 110 80\n", " down 210 170\n")},
        {"another key",
         replaced(edited(" press back\n", " press menu\n"), " release back\n", " release menu\n")},
    };
    for (const auto& c : cases) {
        const fs::path file = dir_ / "edited.txt";
        std::ofstream(file, std::ios::binary) << c.text;
        int code = -1;
        replay(file, &code);
        EXPECT_EQ(code, 1) << c.what;
        const auto said = lines(errors());
        ASSERT_EQ(said.size(), 1u) << c.what << ": " << errors();
        EXPECT_TRUE(
            said[0].starts_with("replay " + file.string() + ": the battle went otherwise: "))
            << c.what << ": " << said[0];
    }
}

// Whatever a file holds, a replay says in one line why it is no recording and exits with 2,
// at once.
TEST_F(Replays, AFileThatIsNoRecordingIsRefusedInOneLineWithExitCode2) {
    const std::string text = readText(recordBattle(""));
    const auto edited = [&text](const std::string& from, const std::string& to) {
        return replaced(text, from, to);
    };
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage += static_cast<char>((i * 37) & 0xff);
    }
    std::string huge;
    while (huge.size() <= (std::size_t{4} << 20)) {
        huge += text;
    }
    // The first touch moved to the end, after the later ones.
    const std::size_t first = text.find('\n', text.find("store sound")) + 1;
    const std::string firstLine = text.substr(first, text.find('\n', first) + 1 - first);
    std::string outOfOrder = edited(firstLine, "");
    outOfOrder.insert(outOfOrder.rfind("end "), firstLine);
    const struct {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"another version", edited("version 0.1.0\n", "version 0.0.9\n"),
         "line 2: recorded by lumbrix 0.0.9; this is lumbrix 0.1.0, whose battles may go "
         "otherwise"},
        {"a level there is not", edited("\nlevel 5\n", "\nlevel 75\n"),
         "line 3: expected \"level N\" with N from 0 to 59"},
        {"a header line missing", edited("pixels 960x540\n", ""),
         "line 5: expected \"pixels WIDTHxHEIGHT\""},
        {"frames out of order", outOfOrder, "comes after frame"},
        {"a touch far outside the screen", edited(" down 110 80\n", " down 5000 80\n"),
         "line 9: a touch at (5000, 80), far outside the screen of 960 x 540"},
        {"a touch at no number", edited(" down 110 80\n", " down nan 80\n"), "X Y\""},
        {"time passing in the background", edited(" pause\n", " pause\n99999 down 1 1\n"),
         "passes in the background"},
        {"binary garbage", garbage,
         "not a Lumbrix replay (it does not start with \"lumbrix-replay 1\")"},
        {"a huge file", huge, "larger than 4 MB: not a recording of this game"},
        {"no end", text.substr(0, text.rfind("end ")),
         "no \"end\" line: the recording stops short"},
        {"an empty file", "", "not a Lumbrix replay"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir_ / "bad.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        int code = -1;
        EXPECT_EQ(replay(file, &code), "") << c.what;
        EXPECT_EQ(code, 2) << c.what;
        const auto told = lines(errors());
        ASSERT_EQ(told.size(), 1u) << c.what << ": " << errors();
        EXPECT_TRUE(told[0].starts_with("lumbrix: replay " + file.string() + ": ")) << told[0];
        EXPECT_NE(told[0].find(c.said), std::string::npos) << c.what << ": " << told[0];
    }
    const fs::path pipe = dir_ / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& file : {dir_, pipe, dir_ / "missing.txt"}) {
        int code = -1;
        replay(file, &code);
        EXPECT_EQ(code, 2) << file;
        EXPECT_EQ(lines(errors()).size(), 1u) << errors();
    }
}

// The last 50 battles are kept, and no more than 32 MB of them; only battle files are ever
// removed.
TEST_F(Replays, TheFolderKeepsTheLast50BattlesAndNothingButBattlesGoes) {
    const fs::path folder = dir_ / "data/replays";
    fs::create_directories(folder);
    for (int n = 1; n <= 60; ++n) {
        std::ofstream(folder / battleName(n)) << "an old battle\n";
    }
    std::ofstream(folder / "notes.txt") << "the player's own\n";
    std::ofstream(dir_ / "elsewhere.txt") << "not the game's\n";
    fs::create_symlink(dir_ / "elsewhere.txt", folder / battleName(0));

    closeOnABattle();
    std::vector<std::string> expected;
    for (int n = 12; n <= 61; ++n) {
        expected.push_back(battleName(n));
    }
    EXPECT_EQ(battleFiles(folder), expected);
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::is_symlink(folder / battleName(0)));
    EXPECT_EQ(readText(dir_ / "elsewhere.txt"), "not the game's\n");
    EXPECT_NE(readText(folder / battleName(61)).find("\nend quit "), std::string::npos);

    for (int n : {62, 63}) {
        std::ofstream(folder / battleName(n)) << std::string(std::size_t{20} << 20, 'x');
    }
    closeOnABattle();
    EXPECT_EQ(battleFiles(folder), (std::vector<std::string>{battleName(63), battleName(64)}));
    int code = -1;
    EXPECT_EQ(run("--last-replay", &code), (folder / battleName(64)).string() + "\n");
    EXPECT_EQ(code, 0);
}

// Where the replays folder should be stands a link or a file: the battle is not kept, with one
// line in the log, and nothing is written through the link.
TEST_F(Replays, AReplaysFolderThatIsNoFolderKeepsNothing) {
    int code = -1;
    EXPECT_EQ(run("--last-replay", &code), "");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors(),
              "lumbrix: no battle has been recorded in " + (dir_ / "data").string() + " yet\n");

    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "outside");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "data/replays");
    closeOnABattle();
    EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
    fs::remove(dir_ / "data/replays");
    std::ofstream(dir_ / "data/replays") << "a file\n";
    closeOnABattle();
    EXPECT_EQ(readText(dir_ / "data/replays"), "a file\n");
    for (const char* log : {"data/log.old.txt", "data/log.txt"}) {
        const auto told = logLines(log);
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [](const std::string& l) {
                                    return l.starts_with("replays: ") &&
                                           l.ends_with("; the battle is not kept");
                                }),
                  1)
            << log;
    }
    EXPECT_EQ(run("--last-replay", &code), "");
    EXPECT_EQ(code, 1);
}

} // namespace
