/*
 * Gives the program one shared log: the free functions here forward to a single LineChannel, which
 * the first call to channel() builds and later calls reuse.
 */
#include "eng/Log.hpp"

#include "LineChannel.hpp"

namespace eng {
namespace {

detail::LineChannel& channel() {
    // Built on first use, which the language makes thread-safe, so a static initialiser in another
    // source file can already log.
    static detail::LineChannel c(LogEcho::Everything);
    return c;
}

} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    channel().write(false, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    channel().write(true, format, args);
    va_end(args);
}

void setLogEcho(LogEcho echo) {
    channel().setEcho(echo);
}

void setLogToStderr(bool enabled) {
    setLogEcho(enabled ? LogEcho::Everything : LogEcho::Nothing);
}

bool setLogFile(const std::string& path) {
    return channel().setFile(path);
}

void setLogSink(LogSink sink, void* user) {
    channel().setSink(sink, user);
}

LastProblem lastProblem() {
    return channel().lastProblem();
}

void ensureLog() {
    (void)channel();
}

} // namespace eng
