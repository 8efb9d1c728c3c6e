/*
 * Writes formatted trace lines to a file, a sink, both or neither. One TraceState holds both
 * targets, and each function locks its mutex before touching them, so targets can be changed while
 * other threads trace.
 */
#include "eng/Trace.hpp"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace eng {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct TraceState {
    std::mutex mutex;
    std::unique_ptr<std::FILE, FileCloser> file;
    TraceSink sink = nullptr;
    void* sinkUser = nullptr;
};

TraceState& state() {
    static TraceState s;
    return s;
}

} // namespace

void trace(const char* format, ...) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    // With no target set, a trace call costs a lock and this test, and nothing is formatted.
    if (!s.file && s.sink == nullptr) {
        return;
    }
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    // vsnprintf returns the full length even when it had to cut: a line of 3000 characters gives n
    // = 3000, but only 2047 are in the buffer.
    const std::string line(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
    if (s.file) {
        std::fprintf(s.file.get(), "%s\n", line.c_str());
        std::fflush(s.file.get());
    }
    if (s.sink != nullptr) {
        // Called with the mutex held, so a sink must not call back into these functions.
        s.sink(line, s.sinkUser);
    }
}

bool setTraceFile(const std::string& path) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    s.file.reset();
    if (path.empty()) {
        return true;
    }
    s.file.reset(std::fopen(path.c_str(), "wb"));
    return s.file != nullptr;
}

bool traceEnabled() {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    return s.file != nullptr || s.sink != nullptr;
}

void setTraceSink(TraceSink sink, void* user) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = sink;
    s.sinkUser = user;
}

} // namespace eng
