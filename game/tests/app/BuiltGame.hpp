#pragma once

// The built game binary run as a player or a script runs it: each case in a folder of its
// own, the game's standard output returned and its standard error and logs read back.
#include "../FolderContents.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

class BuiltGame : public ::testing::Test {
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

    // Runs the game with the options; returns its standard output (standard error goes to
    // errors()).
    std::string run(const std::string& options, int* exitCode,
                    const std::string& binary = LUMBRIX_BINARY) const {
        const std::string command = binary + " --data-dir " + (dir_ / "data").string() + " " +
                                    options + " 2>" + (dir_ / "stderr.txt").string();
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

    std::string errors() const { return readText(dir_ / "stderr.txt"); }

    static std::string readText(const std::filesystem::path& file) {
        return testfolder::textOf(file);
    }

    std::vector<std::string> logLines(const std::string& name = "log.txt") const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path dir_;
};
