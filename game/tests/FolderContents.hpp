#pragma once

// What a folder holds, to show that something left it as it was.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace testfolder {

// Each file's name with a hash of its bytes (a difference prints short).
inline std::map<std::string, std::size_t> contents(const std::filesystem::path& dir) {
    std::map<std::string, std::size_t> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[entry.path().filename().string()] = std::hash<std::string>{}(bytes.str());
    }
    return out;
}

} // namespace testfolder
