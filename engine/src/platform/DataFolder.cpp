#include "eng/platform/DataFolder.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/Platform.hpp"
#include "eng/platform/Settings.hpp"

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

// Whether `file` lies anywhere under `folder` (both as `destination` gives them).
bool inside(const fs::path& file, const fs::path& folder) {
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return f == folder.end() && p != file.end();
}

// The kept file `file` is or names, within the data folder `folder`; empty when none.
std::string keptFileNamedBy(const std::string& file, const fs::path& folder) {
    const fs::path target = destination(file);
    if (target.parent_path() == folder && isKeptFileName(target.filename().string())) {
        return target.string();
    }
    // The folders inside the data folder are the game's own (its kept battles among them).
    if (inside(target, folder) && target.parent_path() != folder) {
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
           name.ends_with(".jpg") || name.ends_with(".conf");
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
            std::string problem = option;
            problem.append(" ").append(file).append(" would write over the game's own ");
            return problem.append(kept).append("; name another file");
        }
    }
    return {};
}

bool linkLeadsOut(const std::string& path, const std::string& folder) {
    std::error_code ec;
    return fs::is_symlink(path, ec) && !inside(destination(path), destination(folder));
}

int openOwnFile(const std::string& path, int flags, int mode, const char* what) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    std::error_code ec;
    if (fd >= 0 || errno != ELOOP || !fs::is_symlink(path, ec)) {
        return fd;
    }
    const fs::path target = fs::read_symlink(path, ec);
    if (::unlink(path.c_str()) != 0) {
        logError("%s %s is a link to %s and cannot be removed; not written", what, path.c_str(),
                 target.c_str());
        errno = ELOOP;
        return -1;
    }
    logError("%s %s was a link to %s; replaced it with a file of its own", what, path.c_str(),
             target.c_str());
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

} // namespace eng
