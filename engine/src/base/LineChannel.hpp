#pragma once

#include "eng/base/Log.hpp"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace eng::detail {

// Opens a file to write from its start; a pipe that nobody reads fails at once (errno ENXIO)
// instead of waiting for a reader. Null, with errno set, when it cannot be opened.
[[nodiscard]] std::FILE* openWithoutWaiting(const std::string& path);

// Where the log and the trace go: formatted lines to stderr (all, problems only or none), a
// file and a sink. The log may be written from the loader and HTTP threads, hence the lock.
class LineChannel {
public:
    using Sink = void (*)(const std::string& line, void* user);

    explicit LineChannel(LogEcho echo) : echo_(echo) {}

    // `problem` lines reach stderr also when only problems are echoed.
    void write(bool problem, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));

    // Opens (truncating) the file; an empty path closes it. False (errno set) when it cannot
    // be opened, a pipe that nobody reads included.
    [[nodiscard]] bool setFile(const std::string& path);
    void setEcho(LogEcho echo);
    void setSink(Sink sink, void* user);
    [[nodiscard]] LastProblem lastProblem() {
        std::lock_guard lock(mutex_);
        return lastProblem_;
    }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    [[nodiscard]] bool echoes(bool problem) const {
        return echo_ == LogEcho::Everything || (problem && echo_ == LogEcho::Problems);
    }
    [[nodiscard]] bool listeningLocked(bool problem) const {
        return echoes(problem) || file_ || sink_ != nullptr;
    }

    std::mutex mutex_;
    LogEcho echo_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    Sink sink_ = nullptr;
    void* sinkUser_ = nullptr;
    // One reused buffer: lines written in steady play (a battle logs on every bleat)
    // allocate nothing once it has grown to the longest line.
    std::string line_;
    LastProblem lastProblem_;
};

} // namespace eng::detail
