// The game binary's own command line: the start hook's line in the --log file and
// --print-settings listing what a launch stored.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Runs the game binary as a child process and judges it by its exit code, standard output, and log
// and trace files. Each test gets its own temporary directory, whose data folder is handed to
// every run. Runs within one test therefore share stored settings, while separate tests start from
// nothing.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumbrix-app-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so pattern names the real directory
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs the game with the options; returns its standard output.
    std::string run(const std::string& options, int* exitCode) const {
        // The shell splits the options at blanks, so a path passed in them must not contain any.
        // Standard error is dropped and only standard output reaches the pipe.
        const std::string command = std::string(LUMBRIX_BINARY) + " --data-dir " +
                                    (dir_ / "data").string() + " " + options + " 2>/dev/null";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        // On this path *exitCode keeps whatever the caller put there.
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return out;
        }
        std::array<char, 4096> buffer{};
        // Reads to the end of the output before pclose, so the child is never cut off while still
        // writing.
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            out.append(buffer.data(), n);
        }
        // pclose waits for the child and returns a wait status, not the exit code: exit(1) reads
        // as 1 only through WEXITSTATUS. An end without a normal exit becomes -1.
        const int status = pclose(pipe);
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

    std::vector<std::string> logLines() const {
        std::ifstream in(dir_ / "log.txt", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path dir_;
};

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

TEST_F(CommandLine, UnwritableLogFileStopsTheStart) {
    int code = -1;
    run("--headless --log " + (dir_ / "no/such/dir/log.txt").string(), &code);
    EXPECT_EQ(code, 1);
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
