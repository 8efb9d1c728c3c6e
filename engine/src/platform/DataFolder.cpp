#include "eng/DataFolder.hpp"

#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/Settings.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace eng {

namespace fs = std::filesystem;

namespace {

// Linux gives up after 40 links in a row; so does this.
constexpr int kMostLinks = 40;

// Where a path leads: absolute, every link followed (to a target that may not exist yet, as
// a file opened for writing would create it), "." and ".." gone.
fs::path destination(const fs::path& path) {
    std::error_code ec;
    fs::path at = fs::absolute(path, ec);
    for (int hops = 0; hops < kMostLinks && fs::is_symlink(at, ec); ++hops) {
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) {
            break;
        }
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    fs::path resolved = fs::weakly_canonical(at, ec);
    if (ec) {
        resolved = at.lexically_normal();
    }
    // A folder named with its final "/" is the same folder.
    return resolved.has_relative_path() && resolved.filename().empty() ? resolved.parent_path()
                                                                       : resolved;
}

// The kept file `file` is or names, within the data folder `folder`; empty when none.
std::string keptFileNamedBy(const std::string& file, const fs::path& folder) {
    const fs::path target = destination(file);
    if (target.parent_path() == folder && isKeptFileName(target.filename().string())) {
        return target.string();
    }
    // A second name of a kept file (a hard link) is only found by asking the file itself.
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        return {};
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (isKeptFileName(entry.path().filename().string()) &&
            fs::equivalent(entry.path(), target, ec)) {
            return entry.path().string();
        }
    }
    return {};
}

} // namespace

bool isKeptFileName(std::string_view name) {
    return name.starts_with(Settings::kFileName) || name == "instance.lock" ||
           name.starts_with("window.txt") || name.starts_with(".icon-") || name.ends_with(".png") ||
           name.ends_with(".jpg");
}

std::string runFileProblem(const RunOptions& options) {
    const fs::path folder = destination(dataFolderOf(options));
    const struct {
        const char* option;
        const std::string& file;
    } files[] = {
        {"--log", options.logFile},
        {"--trace", options.traceFile},
        {"--frame-log", options.frameLog},
    };
    for (const auto& [option, file] : files) {
        if (file.empty()) {
            continue;
        }
        if (const std::string kept = keptFileNamedBy(file, folder); !kept.empty()) {
            return std::string(option) + " " + file + " would write over the game's own " + kept +
                   "; name another file";
        }
    }
    return {};
}

} // namespace eng
