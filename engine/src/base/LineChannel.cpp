#include "base/LineChannel.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::detail {

void LineChannel::write(bool problem, const char* format, va_list args) {
    std::lock_guard lock(mutex_);
    if (!listeningLocked(problem) && !problem) {
        return;
    }
    va_list copy;
    va_copy(copy, args);
    line_.resize(line_.capacity());
    const int needed = std::vsnprintf(line_.data(), line_.size() + 1, format, args);
    if (needed < 0) {
        va_end(copy);
        line_.clear();
        return;
    }
    if (static_cast<std::size_t>(needed) > line_.size()) {
        line_.resize(static_cast<std::size_t>(needed));
        if (problem) {
            ++lastProblem_.count;
            lastProblem_.line = line_;
        }
        std::vsnprintf(line_.data(), line_.size() + 1, format, copy);
    }
    va_end(copy);
    line_.resize(static_cast<std::size_t>(needed));
    if (problem) {
        ++lastProblem_.count;
        lastProblem_.line = line_;
    }

    if (echoes(problem)) {
#ifdef __EMSCRIPTEN__
        // A page's console: problems as warnings, the rest at its debug level, which a
        // browser shows only when asked.
        emscripten_log(EM_LOG_CONSOLE | (problem ? EM_LOG_WARN : EM_LOG_DEBUG), "%s",
                       line_.c_str());
#else
        std::fwrite(line_.data(), 1, line_.size(), stderr);
        std::fputc('\n', stderr);
#endif
    }
    if (file_) {
        std::fwrite(line_.data(), 1, line_.size(), file_.get());
        std::fputc('\n', file_.get());
        std::fflush(file_.get());
    }
    if (sink_ != nullptr) {
        sink_(line_, sinkUser_);
    }
}

std::FILE* openWithoutWaiting(const std::string& path) {
    // Without a reader a pipe would hold the open (and the game) for ever: opened without
    // waiting it fails at once (ENXIO), and once open it is written to as any file.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1) {
        file = ::fdopen(fd, "wb");
    }
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

bool LineChannel::setFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    file_.reset();
    if (path.empty()) {
        return true;
    }
    file_.reset(openWithoutWaiting(path));
    return file_ != nullptr;
}

void LineChannel::setEcho(LogEcho echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

void LineChannel::setSink(Sink sink, void* user) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
    sinkUser_ = user;
}

} // namespace eng::detail
