#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// The file loader: asset search paths, a writable directory, and whole-file reads.
// Files whose full path ends in ".rekba" or ".rkjpg" are unscrambled right after the
// whole-file reads; every other file passes through unchanged.
class FileUtils {
public:
    static FileUtils& instance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    [[nodiscard]] const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // Changes whenever the search paths do, so a cache of resolved names knows to forget.
    [[nodiscard]] std::uint64_t searchPathsGeneration() const { return searchPathsGeneration_; }

    // Absolute paths come back unchanged; a relative name is looked up in the search
    // paths in order; a name found nowhere comes back as given.
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    [[nodiscard]] bool isFileExist(const std::string& name) const;

    // The writable directory, always ending in '/'; created when missing. Until one is set
    // it is defaultWritablePath().
    [[nodiscard]] std::string writablePath() const;
    void setWritablePath(const std::string& dir);
    // The user's data directory for the game: $XDG_DATA_HOME/lumbrix/, else
    // ~/.local/share/lumbrix/ (created when missing).
    [[nodiscard]] static std::string defaultWritablePath();
    // The same directory, left as it is.
    [[nodiscard]] static std::string defaultDataFolder();
    // The folder of the running program, ending in '/' (empty when the system cannot say).
    [[nodiscard]] static std::string executableDirectory();

    // Whole-file reads (unscrambling). An empty name yields nothing; a missing or empty
    // file yields nothing after the read-failure line "Get data from file(%s) failed!".
    // Safe on any thread once the search paths are set.
    [[nodiscard]] std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;
    // The text read appends one zero byte after the content (not counted in size()).
    [[nodiscard]] std::string getStringFromFile(const std::string& name) const;

    // The older read entry: an fopen-style mode and a size out-parameter; never unscrambles.
    // nullptr (size 0) for a missing or empty file, or a mode other than "r", "rb" or "rt",
    // after the read-failure line. Kept: part of the file loader's named interface; unused.
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const;
    };
    using Buffer = std::unique_ptr<std::uint8_t[], FreeDeleter>;
    [[nodiscard]] Buffer getFileData(const std::string& name, const char* mode,
                                     std::size_t* size) const;

private:
    FileUtils() = default;
    std::vector<std::string> searchPaths_;
    std::uint64_t searchPathsGeneration_ = 0;
    std::string writablePath_;
};

} // namespace eng
