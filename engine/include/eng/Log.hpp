#pragma once

#include <string>

namespace eng {

// The engine's log: printf-style messages, one line each, written to stderr and,
// when a log file is set, to that file exactly as formatted (no prefix, no time).
// Bytes are passed through untouched, so texts stored in other encodings stay as they are.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens (truncating) the file that receives every later message; an empty path closes it.
// Returns false when the file cannot be opened.
[[nodiscard]] bool setLogFile(const std::string& path);

// Silences stderr output (tests that expect log lines keep the file or the capture).
void setLogToStderr(bool enabled);

// Tests can watch the log: every message is also handed to the sink while it is set.
using LogSink = void (*)(const std::string& line, void* user);
void setLogSink(LogSink sink, void* user);

} // namespace eng
