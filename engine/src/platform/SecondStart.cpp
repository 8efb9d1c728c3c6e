// A second start on a data folder a windowed game holds asks that game to show its window,
// over a socket in Linux's abstract namespace named after the folder. Anyone on the machine
// may connect to such a socket: only the same user is heard, only the one short message,
// within a fraction of a second.
#include "platform/SecondStart.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/Platform.hpp"

#include <SDL.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace eng {
namespace {

#ifdef __linux__

constexpr std::string_view kAsk = "raise\n";
constexpr std::string_view kDone = "ok\n";
constexpr int kReplyMillis = 1000;
constexpr int kReadMillis = 200;

// "\0lumbrix-" and a hash of the folder's absolute path: one name per data folder.
sockaddr_un addressFor(const std::string& dataFolder, socklen_t& length) {
    std::error_code ec;
    const std::string path = std::filesystem::weakly_canonical(dataFolder, ec).string();
    std::uint64_t hash = 1469598103934665603ULL; // FNV-1a
    for (const char c : ec ? dataFolder : path) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                "lumbrix-%016llx", static_cast<unsigned long long>(hash));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

// Reads at most `room` bytes within `millis`; what came.
std::string readSome(int fd, std::size_t room, int millis) {
    std::array<char, 16> buffer{};
    std::string text;
    while (text.size() < room) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, millis) <= 0) {
            break;
        }
        const ssize_t got =
            ::recv(fd, buffer.data(), std::min(buffer.size(), room - text.size()), 0);
        if (got <= 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos) {
            break;
        }
    }
    return text;
}

bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

class Listener {
public:
    bool start(const std::string& dataFolder, std::uint32_t eventType) {
        socklen_t length = 0;
        const sockaddr_un address = addressFor(dataFolder, length);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 4) != 0) {
            log("instance: cannot listen for a second start (%s); it will not find this window",
                std::generic_category().message(errno).c_str());
            stop();
            return false;
        }
        stopping_ = false;
        // The thread sleeps in poll until a connection or the stop: no waking to look.
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            log("instance: cannot listen for a second start (%s); it will not find this window",
                std::generic_category().message(errno).c_str());
            stop();
            return false;
        }
        thread_ = std::thread([this, eventType] { serve(eventType); });
        log("instance: listening for a second start");
        return true;
    }

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            if (::write(wake_, &one, sizeof one) < 0) {
                ::shutdown(fd_, SHUT_RDWR); // wakes its poll all the same
            }
            thread_.join();
        }
        for (int* fd : {&fd_, &wake_}) {
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        }
    }

    ~Listener() { stop(); }

private:
    void serve(std::uint32_t eventType) {
        bool toldOfStrangers = false;
        while (!stopping_) {
            std::array<pollfd, 2> p{pollfd{fd_, POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
            if (::poll(p.data(), p.size(), -1) <= 0 || (p[0].revents & POLLIN) == 0) {
                continue;
            }
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            const bool asked =
                sameUser(client) && readSome(client, kAsk.size(), kReadMillis) == kAsk;
            if (asked) {
                (void)::send(client, kDone.data(), kDone.size(), MSG_NOSIGNAL);
                SDL_Event event{};
                event.type = eventType;
                SDL_PushEvent(&event); // thread-safe; wakes the window loop
            } else if (!toldOfStrangers) {
                toldOfStrangers = true; // once a run: a stranger must not fill the log
                log("instance: a connection that was not a second start of this user; ignored");
            }
            ::close(client);
        }
    }

    int fd_ = -1;
    int wake_ = -1; // written by stop()
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

Listener& listener() {
    static Listener instance;
    return instance;
}

#endif

} // namespace

bool askRunningGameToShow(const RunOptions& options) {
#ifdef __linux__
    socklen_t length = 0;
    const sockaddr_un address = addressFor(dataFolderOf(options), length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool shown = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::send(fd, kAsk.data(), kAsk.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(kAsk.size())) {
        shown = readSome(fd, kDone.size(), kReplyMillis) == kDone;
    }
    ::close(fd);
    return shown;
#else
    (void)options;
    return false;
#endif
}

namespace {
std::uint32_t g_eventType = 0; // main thread only
} // namespace

void listenForSecondStarts(const RunOptions& options) {
#ifdef __linux__
    const std::uint32_t type = SDL_RegisterEvents(1);
    if (type != static_cast<std::uint32_t>(-1) && listener().start(dataFolderOf(options), type)) {
        g_eventType = type;
    }
#else
    (void)options;
#endif
}

bool isSecondStartEvent(std::uint32_t sdlEventType) {
    return g_eventType != 0 && sdlEventType == g_eventType;
}

void stopListeningForSecondStarts() {
    g_eventType = 0;
#ifdef __linux__
    listener().stop();
#endif
}

} // namespace eng
