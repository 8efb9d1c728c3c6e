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

    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path);
    [[nodiscard]] const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Absolute paths come back unchanged; a relative name is looked up in the search
    // paths in order; a name found nowhere comes back as given.
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    [[nodiscard]] bool isFileExist(const std::string& name) const;

    // The writable directory, always ending in '/'.
    [[nodiscard]] std::string writablePath() const;
    void setWritablePath(const std::string& dir);

    // Whole-file reads (unscrambling). Empty on failure, after the read-failure log line.
    [[nodiscard]] std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;
    // The text read appends one zero byte after the content (not counted in size()).
    [[nodiscard]] std::string getStringFromFile(const std::string& name) const;

    // The older read entry: an fopen-style mode and a size out-parameter; never unscrambles.
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const;
    };
    using Buffer = std::unique_ptr<std::uint8_t[], FreeDeleter>;
    [[nodiscard]] Buffer getFileData(const std::string& name, const char* mode,
                                     std::size_t* size) const;

private:
    FileUtils() = default;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

} // namespace eng
