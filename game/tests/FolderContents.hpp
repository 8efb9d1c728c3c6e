#pragma once

// What a folder and its files hold, to show that something left them as they were.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace testfolder {

// A file's bytes; empty when there is none.
inline std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each file's name with a hash of its bytes (a difference prints short).
inline std::map<std::string, std::size_t> contents(const std::filesystem::path& dir) {
    std::map<std::string, std::size_t> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        out[entry.path().filename().string()] = std::hash<std::string>{}(textOf(entry.path()));
    }
    return out;
}

} // namespace testfolder
