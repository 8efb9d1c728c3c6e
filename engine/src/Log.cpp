/*
 * Passes printf-style log lines and the log's settings to one process-wide channel, which is built
 * on first use and starts with stderr switched on.
 */
#include "eng/Log.hpp"

#include "LineChannel.hpp"

namespace eng {
namespace {

detail::LineChannel& channel() {
    static detail::LineChannel c(/*toStderr=*/true);
    return c;
}

} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    channel().write(format, args);
    va_end(args);
}

bool setLogFile(const std::string& path) {
    return channel().setFile(path);
}

void setLogToStderr(bool enabled) {
    channel().setToStderr(enabled);
}

void setLogSink(LogSink sink, void* user) {
    channel().setSink(sink, user);
}

} // namespace eng
