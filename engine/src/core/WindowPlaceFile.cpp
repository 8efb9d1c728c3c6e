/*
 * Keeps the window's place as key=value text. Loading caps the size, parses the lines into a map
 * and checks keys and ranges, so the caller gets a complete place or nothing. Saving writes a
 * neighbouring file and renames it over the old one. A key added to the writer must be added to
 * the loader's count too, or its files are refused.
 */
#include "core/WindowPlaceFile.hpp"

#include "eng/base/Log.hpp"
#include "eng/platform/DataFolder.hpp"

#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace eng::detail {
namespace {

// Far more than six short lines: anything longer is not ours.
constexpr std::streamsize kMaxFileSize = 256;

bool parseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up: "12a" stops at the "a" and fails, as do an empty value and
    // one too big for an int.
    return ec == std::errc{} && ptr == end;
}

} // namespace

std::optional<WindowPlace> loadWindowPlace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(kMaxFileSize) + 1, '\0');
    // Asks for one byte over the limit, so 257 bytes read means too long, not cut off unnoticed.
    in.read(text.data(), kMaxFileSize + 1);
    text.resize(static_cast<std::size_t>(in.gcount()));
    bool ok = text.size() <= static_cast<std::size_t>(kMaxFileSize);
    std::map<std::string, int, std::less<>> values;
    std::istringstream lines(text);
    for (std::string line; ok && std::getline(lines, line);) {
        const auto eq = line.find('=');
        int value = 0;
        // A line without "=", even an empty one, or a repeated key ends the loop as damaged.
        ok = eq != std::string::npos && parseInt(std::string_view(line).substr(eq + 1), value) &&
             values.emplace(line.substr(0, eq), value).second;
    }
    const auto get = [&values](std::string_view key, int& out) {
        const auto it = values.find(key);
        if (it == values.end()) {
            return false;
        }
        out = it->second;
        return true;
    };
    WindowPlace place;
    int fullscreen = -1;
    int maximised = 0; // files of earlier versions do not say
    // With six entries one must be "maximised", so an unknown key is refused.
    ok = ok && get("x", place.x) && get("y", place.y) && get("width", place.width) &&
         get("height", place.height) && get("fullscreen", fullscreen) &&
         (values.size() == 5 || (values.size() == 6 && get("maximised", maximised)));
    ok = ok && place.width >= 16 && place.height >= 16 && place.width <= 16384 &&
         place.height <= 16384 && (fullscreen == 0 || fullscreen == 1) &&
         (maximised == 0 || maximised == 1);
    if (!ok) {
        log("window place %s is damaged; the window opens in the middle at its usual size",
            path.c_str());
        return std::nullopt;
    }
    place.fullscreen = fullscreen == 1;
    place.maximised = maximised == 1;
    return place;
}

void saveWindowPlace(const std::string& path, const WindowPlace& place) {
    const std::string temporary = path + ".new";
    std::ostringstream text;
    text << "x=" << place.x << "\ny=" << place.y << "\nwidth=" << place.width
         << "\nheight=" << place.height << "\nfullscreen=" << (place.fullscreen ? 1 : 0)
         << "\nmaximised=" << (place.maximised ? 1 : 0) << "\n";
    const std::string bytes = text.str();
    // Never through a link: what it points at is not ours to overwrite.
    const int fd = openOwnFile(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644, "window place");
    bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) {
        // close comes first in the condition so that it runs even after a failed write.
        written = ::close(fd) == 0 && written;
    }
    if (!written) {
        log("window place %s: cannot be written", temporary.c_str());
        // Removes the temporary file only if it was opened here.
        if (fd >= 0) {
            std::remove(temporary.c_str());
        }
        return;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        log("window place %s: cannot be written: %s", path.c_str(), ec.message().c_str());
        std::remove(temporary.c_str());
    }
}

} // namespace eng::detail
