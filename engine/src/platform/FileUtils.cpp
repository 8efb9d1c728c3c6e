/*
 * Turns file names into paths and loads whole files into memory. A relative name is tried against
 * each search directory in the order they were added, and the first regular file wins; the loaders
 * all resolve names this way before opening anything. Two of them share one template that also
 * unscrambles, while the third hands out a malloc'd buffer of the bytes as stored. The rest picks
 * the writable folder: the one set by the caller, or else a default worked out from the
 * environment.
 */
#include "eng/platform/FileUtils.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/Scramble.hpp"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace eng {

namespace fs = std::filesystem;

namespace {

struct FileCloser {
    // unique_ptr skips its deleter when it holds null, so a failed fopen never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string withSlash(std::string dir) {
    // An empty string stays empty: adding a slash would turn "no directory" into the root.
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// Size of an open regular file; -1 when it has none (a directory, a pipe).
long fileSize(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) {
        return -1;
    }
    const long n = std::ftell(f);
    // Rewinds because the callers read from the current position straight after.
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        return -1;
    }
    return n;
}

// fopen modes that only read: "r" with "b" or "t", never "+".
bool isReadMode(std::string_view mode) {
    // "r", "rb" and "rt" pass; "r+" and "wb" do not.
    return mode.starts_with('r') && mode.find_first_not_of("bt", 1) == std::string_view::npos;
}

// Reads the whole file straight into `out` (a byte vector or a string) and unscrambles it
// there when the full path has a scrambled ending: one buffer, one pass.
template <class Container> Container readWhole(const FileUtils& files, const std::string& name) {
    Container out;
    if (name.empty()) {
        return out;
    }
    const std::string full = files.fullPathForFilename(name);
    std::error_code ec;
    if (fs::is_regular_file(full, ec)) {
        if (File f{std::fopen(full.c_str(), "rb")}) {
            const long n = fileSize(f.get());
            // Also keeps out the -1 of fileSize, which would become a huge size once cast.
            if (n > 0) {
                out.resize(static_cast<std::size_t>(n));
                // Trims to what was really read, so a short read leaves no zero bytes at the end.
                out.resize(std::fread(out.data(), 1, out.size(), f.get()));
            }
        }
    }
    // An empty file ends here too, logged like one that is missing.
    if (out.empty()) {
        log("Get data from file(%s) failed!", name.c_str());
        return out;
    }
    if (scramble::kindOf(full) != scramble::Kind::None) {
        scramble::unscramble(reinterpret_cast<std::uint8_t*>(out.data()), out.size());
    }
    return out;
}

} // namespace

FileUtils& FileUtils::instance() {
    static FileUtils f;
    return f;
}

void FileUtils::FreeDeleter::operator()(std::uint8_t* p) const {
    // Pairs with the malloc in getFileData; delete would be wrong for that memory.
    std::free(p);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    // Counted here as well, so that setting an empty list still changes the generation.
    ++searchPathsGeneration_;
    for (const auto& p : paths) {
        addSearchPath(p);
    }
}

void FileUtils::addSearchPath(const std::string& path) {
    if (!path.empty()) {
        searchPaths_.push_back(withSlash(path));
        ++searchPathsGeneration_;
    }
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.front() == '/') {
        return name;
    }
    for (const auto& dir : searchPaths_) {
        std::error_code ec;
        std::string candidate = dir + name;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    // Not found: the name comes back as given, so a result is no proof that the file exists.
    return name;
}

bool FileUtils::isFileExist(const std::string& name) const {
    std::error_code ec;
    // Checks again after resolving, since absolute and unfound names come back untested.
    return !name.empty() && fs::is_regular_file(fullPathForFilename(name), ec);
}

std::string FileUtils::defaultWritablePath() {
    std::string dir = defaultDataFolder();
    std::error_code ec;
    // A failure is ignored here: the path is returned whether or not the folder could be made.
    fs::create_directories(dir, ec);
    return dir;
}

std::string FileUtils::defaultDataFolder() {
    std::string base;
    // A relative XDG_DATA_HOME is passed over. With "/data" the result is "/data/lumbrix/"; with
    // only HOME="/home/u" it is "/home/u/.local/share/lumbrix/".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = withSlash(xdg);
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = withSlash(home) + ".local/share/";
    } else {
        base = withSlash(fs::temp_directory_path().string());
    }
    return base + "lumbrix/";
}

std::string FileUtils::executableDirectory() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    std::string dir = withSlash(base);
    // SDL allocated the string, so SDL frees it, after the copy above.
    SDL_free(base);
    return dir;
}

std::string FileUtils::writablePath() const {
    if (writablePath_.empty()) {
        // Worked out once, at the first call that needs it; later changes to the environment are
        // not seen.
        static const std::string fallback = defaultWritablePath();
        return fallback;
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = withSlash(dir);
    // An empty `dir` brings back the default folder of writablePath().
    if (writablePath_.empty()) {
        return;
    }
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
    if (ec) {
        logError("cannot create the writable directory %s: %s", writablePath_.c_str(),
                 ec.message().c_str());
    }
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    return readWhole<std::vector<std::uint8_t>>(*this, name);
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    // std::string keeps the zero byte after its content, outside size().
    return readWhole<std::string>(*this, name);
}

FileUtils::Buffer FileUtils::getFileData(const std::string& name, const char* mode,
                                         std::size_t* size) const {
    // Zeroed first, so every early return reports no bytes.
    if (size != nullptr) {
        *size = 0;
    }
    if (name.empty()) {
        return nullptr;
    }
    const std::string full = fullPathForFilename(name);
    std::error_code ec;
    Buffer buf;
    std::size_t got = 0;
    // A read entry: a writing mode ("w" would empty the file) reads nothing.
    const char* readMode = mode != nullptr ? mode : "rb";
    if (isReadMode(readMode) && fs::is_regular_file(full, ec)) {
        if (File f{std::fopen(full.c_str(), readMode)}) {
            const long n = fileSize(f.get());
            if (n > 0) {
                buf.reset(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(n))));
                if (buf) {
                    // `got` may be less than `n`, and it is `got` that the caller receives as the
                    // size. No zero byte is added after the data.
                    got = std::fread(buf.get(), 1, static_cast<std::size_t>(n), f.get());
                }
            }
        }
    }
    if (got == 0) {
        log("Get data from file(%s) failed!", name.c_str());
        return nullptr;
    }
    if (size != nullptr) {
        *size = got;
    }
    return buf;
}

} // namespace eng
