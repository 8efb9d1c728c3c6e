#include "eng/Log.hpp"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace eng {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct LogState {
    std::mutex mutex; // the loader and HTTP threads may log too
    std::unique_ptr<std::FILE, FileCloser> file;
    bool toStderr = true;
    LogSink sink = nullptr;
    void* sinkUser = nullptr;
    std::string line;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void log(const char* format, ...) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // One reused buffer: logging in steady play (a battle logs on every bleat) allocates
    // nothing once the buffer has grown to the longest line.
    std::string& line = s.line;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    line.resize(line.capacity());
    const int needed = std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(copy);
        line.clear();
        return;
    }
    if (static_cast<std::size_t>(needed) > line.size()) {
        line.resize(static_cast<std::size_t>(needed));
        std::vsnprintf(line.data(), line.size() + 1, format, copy);
    }
    va_end(copy);
    line.resize(static_cast<std::size_t>(needed));

    if (s.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file.get());
        std::fputc('\n', s.file.get());
        std::fflush(s.file.get());
    }
    if (s.sink != nullptr) {
        s.sink(line, s.sinkUser);
    }
}

bool setLogFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.file.reset();
    if (path.empty()) {
        return true;
    }
    s.file.reset(std::fopen(path.c_str(), "wb"));
    return s.file != nullptr;
}

void setLogToStderr(bool enabled) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

void setLogSink(LogSink sink, void* user) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = sink;
    s.sinkUser = user;
}

} // namespace eng
