#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The "replays" folder of a data folder: the player's last battles, a file each, named
// "battle-00000042.txt" with the number one more than the highest there, so that the greatest
// name is the last battle. Only files of that name are ever removed.
class ReplayFolder {
public:
    static constexpr const char* kName = "replays";
    // What is kept: the last 50 battles, and no more than 32 MB of them.
    static constexpr std::size_t kKeptFiles = 50;
    static constexpr std::uintmax_t kKeptBytes = std::uintmax_t{32} << 20;

    explicit ReplayFolder(std::string dataFolder);

    // The name for a new battle's file.
    [[nodiscard]] std::string nextName() const;
    // Writes `text` as the file `name`, whole or not at all (a file of that name is replaced),
    // making the folder when it is missing, then removes the oldest beyond what is kept. A
    // link or a file where the folder should be, or a write that fails, keeps nothing: false
    // after one log line.
    bool keep(const std::string& name, std::string_view text) const;
    // The path of the last battle's file; empty when there is none.
    [[nodiscard]] std::string lastPath() const;

private:
    std::string path_;
};
