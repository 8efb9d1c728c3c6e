#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// The engine's log: printf-style messages, one line each, written to the log file when one
// is set, exactly as formatted (no prefix, no time), and echoed on stderr as setLogEcho says.
// Bytes are passed through untouched, so texts stored in other encodings stay as they are.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line for a real problem (the run cannot go on as asked, the install is broken, the
// player's data is at risk): logged like log(), and shown on stderr unless echo is off.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Which lines are echoed on stderr. Programs start with everything (tests read it); the
// desktop runner keeps the terminal quiet with Problems unless asked to be verbose.
enum class LogEcho { Nothing, Problems, Everything };
void setLogEcho(LogEcho echo);
// true: every line on stderr; false: none (tests that expect log lines keep the file or the
// sink).
void setLogToStderr(bool enabled);

// Opens (truncating) the file that receives every later message; an empty path closes it.
// Returns false (errno set) when the file cannot be opened, a pipe that nobody reads
// included (it is never waited on).
[[nodiscard]] bool setLogFile(const std::string& path);

// Tests can watch the log: every message is also handed to the sink while it is set.
using LogSink = void (*)(const std::string& line, void* user);
void setLogSink(LogSink sink, void* user);

// The last problem line (logError) written, and how many were written so far: a caller that
// counts before a step knows afterwards whether the step wrote one, and which.
struct LastProblem {
    unsigned long count = 0;
    std::string line;
};
[[nodiscard]] LastProblem lastProblem();
// Text from outside (a server's reply, a URL, a host's string) as a log line shows it: control
// characters written as \xNN, so that it stays one line, and only its first `limit` bytes,
// followed by "... (N bytes)" when there are more.
inline constexpr std::size_t kLoggedTextLimit = 2048;
[[nodiscard]] std::string logText(std::string_view text, std::size_t limit = kLoggedTextLimit);

// Sets the log up now: a static made after this call is destroyed before the log, so its
// destructor and its threads can still log at exit.
void ensureLog();

} // namespace eng
