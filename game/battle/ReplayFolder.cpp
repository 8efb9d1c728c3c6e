// The replays folder, handled through its descriptor: whatever stands in the data folder, a
// file is never written or removed through a link out of it.
#include "battle/ReplayFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <eng/base/Log.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "battle-";
constexpr std::string_view kSuffix = ".txt";
constexpr std::size_t kDigits = 8;
constexpr std::string_view kWriting = ".writing-";

// The number of a battle's file name, or -1 for any other name.
long battleNumber(std::string_view name) {
    if (name.size() != kPrefix.size() + kDigits + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
        return -1;
    }
    const std::string_view digits = name.substr(kPrefix.size(), kDigits);
    long n = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc{} && ptr == digits.data() + digits.size() ? n : -1;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

struct Kept {
    long number;
    std::string name;
    std::uintmax_t bytes;
};

// The battle files in the folder, oldest first. With `sweep`, leftovers of a write that never
// finished (the game was killed meanwhile) are removed on the way.
std::vector<Kept> listBattles(int dir, bool sweep = false) {
    std::vector<Kept> out;
    const int copy = ::dup(dir);
    DIR* d = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (d == nullptr) {
        if (copy >= 0) {
            ::close(copy);
        }
        return out;
    }
    while (const dirent* entry = ::readdir(d)) { // NOLINT(concurrency-mt-unsafe): own stream
        const std::string_view name = entry->d_name;
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (sweep && name.starts_with(kWriting) &&
            battleNumber(name.substr(kWriting.size())) >= 0) {
            ::unlinkat(dir, entry->d_name, 0);
        } else if (const long n = battleNumber(name); n >= 0) {
            out.push_back({n, std::string(name), static_cast<std::uintmax_t>(st.st_size)});
        }
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(),
              [](const Kept& a, const Kept& b) { return a.number < b.number; });
    return out;
}

// The folder, opened without following a link; made when missing if `make`. -1 when there
// is none (or something else stands there), after a log line when `make`.
int openFolder(const std::string& path, bool make) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT && make &&
        (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)) {
        fd = ::open(path.c_str(), kFlags);
    }
    if (fd < 0 && make) {
        eng::log("replays: %s is not a folder the game can write in (%s); the battle is not kept",
                 path.c_str(), std::strerror(errno)); // NOLINT(concurrency-mt-unsafe)
    }
    return fd;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Beyond the number or the bytes kept, the oldest go; the newest always stays.
void prune(int dir) {
    std::vector<Kept> kept = listBattles(dir, true);
    std::uintmax_t total = 0;
    for (const Kept& k : kept) {
        total += k.bytes;
    }
    std::size_t oldest = 0;
    while (kept.size() - oldest > 1 &&
           (kept.size() - oldest > ReplayFolder::kKeptFiles || total > ReplayFolder::kKeptBytes)) {
        ::unlinkat(dir, kept[oldest].name.c_str(), 0);
        total -= kept[oldest].bytes;
        ++oldest;
    }
}

} // namespace

ReplayFolder::ReplayFolder(std::string dataFolder) {
    path_ = std::move(dataFolder);
    if (!path_.empty() && path_.back() != '/') {
        path_ += '/';
    }
    path_ += kName;
}

std::string ReplayFolder::nextName() const {
    const Descriptor dir(openFolder(path_, false));
    long next = 1;
    if (dir.get() >= 0) {
        const std::vector<Kept> kept = listBattles(dir.get());
        if (!kept.empty()) {
            next = kept.back().number + 1;
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "battle-%08ld.txt", next);
    return name;
}

bool ReplayFolder::keep(const std::string& name, std::string_view text) const {
    const Descriptor dir(openFolder(path_, true));
    if (dir.get() < 0) {
        return false;
    }
    const std::string writing = std::string(kWriting) + name;
    ::unlinkat(dir.get(), writing.c_str(), 0); // a leftover of the same battle
    bool ok = false;
    {
        const Descriptor file(::openat(dir.get(), writing.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        ok = file.get() >= 0 && writeAll(file.get(), text);
    }
    ok = ok && ::renameat(dir.get(), writing.c_str(), dir.get(), name.c_str()) == 0;
    if (!ok) {
        eng::log("replays: %s/%s cannot be written (%s); the battle is not kept", path_.c_str(),
                 name.c_str(), std::strerror(errno)); // NOLINT(concurrency-mt-unsafe)
        ::unlinkat(dir.get(), writing.c_str(), 0);
        return false;
    }
    prune(dir.get());
    return true;
}

std::string ReplayFolder::lastPath() const {
    const Descriptor dir(openFolder(path_, false));
    if (dir.get() < 0) {
        return {};
    }
    const std::vector<Kept> kept = listBattles(dir.get());
    return kept.empty() ? std::string() : path_ + "/" + kept.back().name;
}
