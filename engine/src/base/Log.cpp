/*
 * Gives the program one shared log, whose free functions forward to a single LineChannel built on
 * first use, and logText, which makes arbitrary text fit to stand in a log line.
 */
#include "eng/base/Log.hpp"

#include "base/LineChannel.hpp"

#include <algorithm>
#include <cstdio>

namespace eng {
namespace {

detail::LineChannel& channel() {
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

// The limit counts bytes of text before escaping, so the result can be longer. With a limit of
// 200, a text of 300 bytes shows its first 200 and ends in "... (300 bytes)".
std::string logText(std::string_view text, std::size_t limit) {
    const std::string_view shown = text.substr(0, std::min(text.size(), limit));
    std::string out;
    out.reserve(shown.size() + 32);
    for (const char c : shown) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters; the cast lets UTF-8 through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // Four characters and the closing zero: a newline becomes \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    if (shown.size() < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

void ensureLog() {
    (void)channel();
}

} // namespace eng
