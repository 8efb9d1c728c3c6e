#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace eng::detail {

// Where the log and the trace go: formatted lines to stderr (optional), a file and a
// sink. The log may be written from the loader and HTTP threads, hence the lock.
class LineChannel {
public:
    using Sink = void (*)(const std::string& line, void* user);

    explicit LineChannel(bool toStderr) : toStderr_(toStderr) {}

    // True when a line written now would reach anyone.
    [[nodiscard]] bool listening() {
        std::lock_guard lock(mutex_);
        return listeningLocked();
    }

    void write(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // Opens (truncating) the file; an empty path closes it. False when it cannot be opened.
    [[nodiscard]] bool setFile(const std::string& path);
    void setToStderr(bool enabled);
    void setSink(Sink sink, void* user);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    [[nodiscard]] bool listeningLocked() const { return toStderr_ || file_ || sink_ != nullptr; }

    std::mutex mutex_;
    bool toStderr_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    Sink sink_ = nullptr;
    void* sinkUser_ = nullptr;
    // One reused buffer: lines written in steady play (a battle logs on every bleat)
    // allocate nothing once it has grown to the longest line.
    std::string line_;
};

} // namespace eng::detail
