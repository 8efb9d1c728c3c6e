#include "eng/Platform.hpp"

#include "eng/Audio.hpp"
#include "eng/Clock.hpp"
#include "eng/FileUtils.hpp"
#include "eng/HttpClient.hpp"
#include "eng/JavaBridge.hpp"
#include "eng/Log.hpp"
#include "eng/Settings.hpp"
#include "eng/Trace.hpp"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace eng {
namespace {
std::atomic<bool> g_up{false};
} // namespace

bool openRunLog(const RunOptions& options) {
    static bool opened = false;
    if (opened) {
        return true;
    }
    opened = true;
    setLogEcho(options.verbose ? LogEcho::Everything : LogEcho::Problems);
    if (!options.logFile.empty()) {
        if (!setLogFile(options.logFile)) {
            logError("cannot open log file %s", options.logFile.c_str());
            return false;
        }
        return true;
    }
    namespace fs = std::filesystem;
    const fs::path dir = options.dataDir.empty() ? fs::path(FileUtils::defaultWritablePath())
                                                 : fs::path(options.dataDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path current = dir / "log.txt";
    if (fs::exists(current, ec)) {
        fs::rename(current, dir / "log.old.txt", ec);
    }
    if (!setLogFile(current.string())) {
        logError("cannot open log file %s; this run keeps no log", current.c_str());
    }
    return true;
}

bool initPlatform(const RunOptions& options) {
    return initPlatform(options, std::string());
}

bool initPlatform(const RunOptions& options, const std::string& defaultAssetsDir) {
    if (!options.logFile.empty() && !setLogFile(options.logFile)) {
        logError("cannot open log file %s", options.logFile.c_str());
        return false;
    }
    if (!options.traceFile.empty() && !setTraceFile(options.traceFile)) {
        logError("cannot open trace file %s", options.traceFile.c_str());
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

} // namespace eng
