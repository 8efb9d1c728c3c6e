// The game binary's own command line: the start hook's line in the --log file and
// --print-settings listing what a launch stored.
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

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumbrix-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs the game with the options; returns its standard output.
    std::string run(const std::string& options, int* exitCode) const {
        const std::string command = std::string(LUMBRIX_BINARY) + " --data-dir " +
                                    (dir_ / "data").string() + " " + options + " 2>/dev/null";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return out;
        }
        std::array<char, 4096> buffer{};
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            out.append(buffer.data(), n);
        }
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
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "main: native library initialised, starting the application");
    EXPECT_EQ(lines[1], "GameData.sharedGameData. ");
    EXPECT_EQ(lines[2], "GameData.init.isFirstTime=1 ");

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
