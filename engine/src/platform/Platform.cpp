#include "eng/platform/Platform.hpp"

#include "eng/base/Clock.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "eng/platform/Audio.hpp"
#include "eng/platform/DataFolder.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/HttpClient.hpp"
#include "eng/platform/JavaBridge.hpp"
#include "eng/platform/Settings.hpp"
#include "platform/SecondStart.hpp"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace eng {
namespace {
std::atomic<bool> g_up{false};
bool g_secondStartShown = false;

// Opens the file of the run's log or trace lines; false after one line saying why. A pipe
// that nobody reads is refused rather than waited on.
bool openLineFile(bool (*open)(const std::string&), const char* what, const std::string& file) {
    if (open(file)) {
        return true;
    }
    const int error = errno;
    logError("cannot open %s file %s: %s", what, file.c_str(),
             error == ENXIO ? "no process reads that pipe"
                            : std::generic_category().message(error).c_str());
    return false;
}

// The named log and trace files, unless one of them is a file the game keeps.
bool runFilesWillDo(const RunOptions& options) {
    if (const std::string problem = runFileProblem(options); !problem.empty()) {
        logError("%s", problem.c_str());
        return false;
    }
    return true;
}
} // namespace

std::string dataFolderOf(const RunOptions& options) {
    return options.dataDir.empty() ? FileUtils::defaultDataFolder() : options.dataDir;
}

#ifndef __EMSCRIPTEN__
namespace {
// The claim on the data folder: whether one was made, and the lock's descriptor (-1 when
// the folder could not take a lock file and is played with unclaimed).
struct FolderClaim {
    bool claimed = false;
    int fd = -1;
};
FolderClaim g_claim;
} // namespace
#endif

bool claimDataFolder(const RunOptions& options) {
#ifdef __EMSCRIPTEN__
    (void)options; // a page's storage belongs to its one tab
    return true;
#else
    if (g_claim.claimed) {
        return true;
    }
    const std::filesystem::path dir = dataFolderOf(options);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string lock = (dir / "instance.lock").string();
    // Kept open for the whole run: the lock lives as long as its descriptor.
    int fd = openOwnFile(lock, O_RDWR | O_CREAT, 0644, "lock file");
    if (fd < 0) {
        fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        g_claim.claimed = true;
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held) {
            // A player starting the game again wants to see it: the running window is asked
            // to come to the front; a headless start only says why it stops.
            if (!options.headless && askRunningGameToShow(options)) {
                logError("another game is running on the data folder %s: brought its window to "
                         "the front",
                         dir.c_str());
                g_secondStartShown = true;
                return false;
            }
            logError("another game is running on the data folder %s: close it first", dir.c_str());
            if (!options.headless) {
                const std::string text = "Lumbrix is already running on the data folder " +
                                         dir.string() + ". Close it first.";
                SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Lumbrix", text.c_str(),
                                         nullptr);
            }
            return false;
        }
        fd = -1; // no lock to be had there (a file system without locks): played unclaimed
    }
    g_claim = {true, fd};
    return true;
#endif
}

void releaseDataFolder() {
#ifndef __EMSCRIPTEN__
    if (g_claim.fd >= 0) {
        ::close(g_claim.fd);
    }
    g_claim = {};
#endif
}

bool secondStartWasShown() {
    return g_secondStartShown;
}

bool openRunLog(const RunOptions& options) {
    static bool opened = false;
    if (opened) {
        return true;
    }
    // Before the log turns over: a second game must not move the running game's log aside.
    if (options.logFile.empty() && !claimDataFolder(options)) {
        return false;
    }
    if (!runFilesWillDo(options)) {
        return false;
    }
    opened = true;
    setLogEcho(options.verbose ? LogEcho::Everything : LogEcho::Problems);
    if (!options.logFile.empty()) {
        return openLineFile(setLogFile, "log", options.logFile);
    }
    namespace fs = std::filesystem;
    const fs::path dir = dataFolderOf(options);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path current = dir / "log.txt";
    if (!openLogKeepingLast(current.string())) {
        logError("cannot open log file %s; this run keeps no log", current.c_str());
    }
    return true;
}

bool openLogKeepingLast(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path current = path;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(current, ec))) {
        fs::path old = current;
        old.replace_filename(current.stem().string() + ".old" + current.extension().string());
        fs::rename(current, old, ec);
    }
    // Never a log written through a link: one that stayed (the old log could not go aside)
    // is removed.
    if (fs::is_symlink(current, ec) && fs::remove(current, ec)) {
        logError("log file %s was a link; removed it", current.c_str());
    }
    return setLogFile(path);
}

bool initPlatform(const RunOptions& options) {
    return initPlatform(options, std::string());
}

bool initPlatform(const RunOptions& options, const std::string& defaultAssetsDir) {
    if (!runFilesWillDo(options) ||
        (!options.logFile.empty() && !openLineFile(setLogFile, "log", options.logFile)) ||
        (!options.traceFile.empty() && !openLineFile(setTraceFile, "trace", options.traceFile))) {
        return false;
    }
    Clock::setFixedEpoch(options.epoch);

    FileUtils& files = FileUtils::instance();
    const std::string& assets = options.assetsDir.empty() ? defaultAssetsDir : options.assetsDir;
    if (!assets.empty()) {
        files.setSearchPaths({assets});
    }
    files.setWritablePath(options.dataDir.empty() ? FileUtils::defaultWritablePath()
                                                  : options.dataDir);

    if (options.hostFile.empty()) {
        JavaBridge::setHost(nullptr);
    } else {
        auto host = loadScriptedJavaHost(options.hostFile);
        if (!host) {
            return false; // the loader said why
        }
        JavaBridge::setHost(std::move(host));
    }

    Audio::instance().start(options.headless && !options.soundWhenHeadless);
    g_up.store(true);
    return true;
}

void updatePlatform() {
    HttpClient::instance().dispatchResponses();
}

void shutdownPlatform() {
    g_up.store(false);
    HttpClient::instance().shutdown();
    Audio::instance().shutdown();
    Settings::instance().close();
}

bool isPlatformUp() {
    return g_up.load();
}

#ifndef __EMSCRIPTEN__ // a page opens its tabs itself (PageTabs.cpp)
bool openInBrowser(const std::string& url, std::string& reason) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        reason = SDL_GetError();
        return false;
    }
    return true;
}
#endif

} // namespace eng
