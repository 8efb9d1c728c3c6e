// Interim platform bring-up: log/trace files, clock and asset paths. The full services
// (settings, audio, HTTP, Java host) replace this.
#include "eng/Platform.hpp"

#include "eng/Clock.hpp"
#include "eng/FileUtils.hpp"
#include "eng/Log.hpp"
#include "eng/Trace.hpp"

namespace eng {

bool initPlatform(const RunOptions& options) {
    if (!options.logFile.empty() && !setLogFile(options.logFile)) {
        log("cannot open log file %s", options.logFile.c_str());
        return false;
    }
    if (!options.traceFile.empty() && !setTraceFile(options.traceFile)) {
        log("cannot open trace file %s", options.traceFile.c_str());
        return false;
    }
    Clock::setFixedEpoch(options.epoch);
    if (!options.assetsDir.empty()) {
        FileUtils::instance().setSearchPaths({options.assetsDir});
    }
    if (!options.dataDir.empty()) {
        FileUtils::instance().setWritablePath(options.dataDir);
    }
    return true;
}

void updatePlatform() {}

void shutdownPlatform() {}

} // namespace eng
