/*
 * Turns the config file's text into optional settings, where an unset field means that no
 * acceptable line gave that key. Reading opens the file, checks its kind and size, collects its
 * bytes and passes them to the parser, which cuts them into lines and hands each key and value to
 * one function that stores the value or returns a reason. A problem with the file drops the whole
 * of it, while a problem with a line drops that line alone.
 */
#include "app/DesktopConfig.hpp"

#include "eng/base/Log.hpp"
#include "promo/ServerUrl.hpp"

#include <array>
#include <cerrno>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumbrix {
namespace {

constexpr std::size_t kLongestPattern = 1024;
constexpr std::string_view kPackageWord = "{package}";

// Cuts blanks and tabs from both ends only: " a b " has first = 1 and last = 3, so three
// characters, "a b", remain. The result is a view into the caller's text.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool printable(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the comparison
        // with a blank; as unsigned values they pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool startsWithWebScheme(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

// One "key = value" line: what it sets, or the reason it is skipped.
const char* applyLine(std::string_view key, std::string_view value, DesktopConfig& out) {
    if (key == "promo-server") {
        // Tests whether the optional is set, not whether its text is empty, so an accepted empty
        // value also counts as the first. A rejected value leaves it unset, and a later good line
        // can still fill it.
        if (out.promoServer) {
            return "promo-server is given twice; the first one counts";
        }
        if (!isServerUrl(value)) {
            return "promo-server must be empty or an http:// or https:// address of at most "
                   "399 characters without blanks";
        }
        out.promoServer = std::string(value);
        return nullptr;
    }
    if (key == "app-page") {
        if (out.appPage) {
            return "app-page is given twice; the first one counts";
        }
        if (!isAppPagePattern(value)) {
            return "app-page must be an http:// or https:// address holding {package} once";
        }
        out.appPage = std::string(value);
        return nullptr;
    }
    return "unknown key (promo-server and app-page are known)";
}

} // namespace

bool isAppPagePattern(std::string_view pattern) {
    const auto at = pattern.find(kPackageWord);
    return pattern.size() <= kLongestPattern && printable(pattern) &&
           startsWithWebScheme(pattern) && at != std::string_view::npos &&
           pattern.find(kPackageWord, at + 1) == std::string_view::npos;
}

DesktopConfig parseDesktopConfig(std::string_view text, const std::string& name) {
    DesktopConfig config;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline ends the loop by leaving the text empty; the line number
        // also counts blank and comment lines, to match an editor's.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = trimmed(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Splits at the first "=", so an address may hold more of them, as in "?id={package}".
        const auto equals = line.find('=');
        const char* problem = equals == std::string_view::npos
                                  ? "is not \"key = value\""
                                  : applyLine(trimmed(line.substr(0, equals)),
                                              trimmed(line.substr(equals + 1)), config);
        if (problem != nullptr) {
            eng::logError("config %s:%zu: %s; line skipped", name.c_str(), lineNumber, problem);
        }
    }
    return config;
}

DesktopConfig readDesktopConfig(const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)path; // a page has no config file
    return {};
#else
    // Not followed through a link, and never blocking on a pipe put in its place.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is the normal case and stays silent. O_NOFOLLOW makes open fail with
        // ELOOP when the path's last part is a link.
        if (errno != ENOENT) {
            const std::string why =
                errno == ELOOP ? "a symbolic link" : std::generic_category().message(errno);
            eng::logError("config %s: cannot be read (%s); not used", path.c_str(), why.c_str());
        }
        return {};
    }
    struct stat info {};
    std::string text;
    const char* problem = nullptr;
    // Asks about the open descriptor rather than the path, so the answer holds for the very file
    // that is read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > kDesktopConfigMaxBytes) {
        problem = "larger than 16 KiB";
    } else {
        std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0) {
                problem = got < 0 ? "cannot be read" : nullptr;
                break;
            }
            text.append(buffer.data(), static_cast<std::size_t>(got));
            // Checked again because the file can grow after fstat. The text never exceeds 16384 +
            // 4096 bytes, and exactly 16384 are still accepted.
            if (text.size() > kDesktopConfigMaxBytes) {
                problem = "larger than 16 KiB";
                break;
            }
        }
    }
    ::close(fd);
    if (problem != nullptr) {
        eng::logError("config %s: %s; not used", path.c_str(), problem);
        return {};
    }
    return parseDesktopConfig(text, path);
#endif
}

} // namespace lumbrix
