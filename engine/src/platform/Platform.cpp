/*
 * Brings the process-wide services up from the run options, pumps them and takes them down. The
 * log and trace files come first, then the clock, the search and writable paths, the Java host,
 * and audio last. The first step that fails returns false at once and leaves the earlier ones in
 * place.
 */
#include "eng/Platform.hpp"

#include "eng/Audio.hpp"
#include "eng/Clock.hpp"
#include "eng/FileUtils.hpp"
#include "eng/HttpClient.hpp"
#include "eng/JavaBridge.hpp"
#include "eng/Log.hpp"
#include "eng/Settings.hpp"
#include "eng/Trace.hpp"

namespace eng {

bool initPlatform(const RunOptions& options) {
    return initPlatform(options, std::string());
}

bool initPlatform(const RunOptions& options, const std::string& defaultAssetsDir) {
    if (!options.logFile.empty() && !setLogFile(options.logFile)) {
        log("cannot open log file %s", options.logFile.c_str());
        return false;
    }
    if (!options.traceFile.empty() && !setTraceFile(options.traceFile)) {
        log("cannot open trace file %s", options.traceFile.c_str());
        return false;
    }
    Clock::setFixedEpoch(options.epoch);

    FileUtils& files = FileUtils::instance();
    // The option wins over the caller's default; when both are empty the search paths stay as they
    // were.
    const std::string& assets = options.assetsDir.empty() ? defaultAssetsDir : options.assetsDir;
    if (!assets.empty()) {
        files.setSearchPaths({assets});
    }
    // Settings looks for its database under this path and reopens it when the path changes.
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

    Audio::instance().start(options.headless);
    return true;
}

void updatePlatform() {
    HttpClient::instance().dispatchResponses();
}

void shutdownPlatform() {
    HttpClient::instance().shutdown();
    Audio::instance().shutdown();
    // A later read or write would open the store again, so this comes last.
    Settings::instance().close();
}

} // namespace eng
