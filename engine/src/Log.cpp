#include "eng/Log.hpp"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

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
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void log(const char* format, ...) {
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<std::size_t>(needed) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<std::size_t>(needed));
    } else {
        line.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<std::size_t>(needed));
    }
    va_end(copy);

    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr) {
        std::fprintf(stderr, "%s\n", line.c_str());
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
