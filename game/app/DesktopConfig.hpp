#pragma once

// The desktop game's config file, "lumbrix.conf" in the data folder: a few settings a
// player or a packager may change without rebuilding. One "key = value" a line; blank lines
// and lines starting with "#" say nothing:
//
//   # where the more-games list comes from; empty: no server, no more-games button
//   promo-server = http://promo.example.net/
//   # the page a tapped promoted app opens; {package} stands for its package name
//   app-page = https://play.google.com/store/apps/details?id={package}
//
// The file comes from outside: every line that will not do (no "=", a key not listed, a
// value of the wrong form, a key given twice) is skipped with one log line naming the line,
// and the rest is used.

#include <optional>
#include <string>
#include <string_view>

namespace lumbrix {

inline constexpr const char* kDesktopConfigFile = "lumbrix.conf";
// A bigger file is not read at all (one log line).
inline constexpr std::size_t kDesktopConfigMaxBytes = 16 * 1024;

// Where a promoted app's page is when nothing else is said; {package} is its package name.
inline constexpr const char* kDefaultAppPage =
    "https://play.google.com/store/apps/details?id={package}";

struct DesktopConfig {
    std::optional<std::string> promoServer; // "promo-server"; empty: none
    std::optional<std::string> appPage;     // "app-page"
};

// The settings of `text`; `name` is the file's name in the log lines.
[[nodiscard]] DesktopConfig parseDesktopConfig(std::string_view text, const std::string& name);
// The file's settings: none when there is no file; one log line, and none, when it is not a
// regular file of at most kDesktopConfigMaxBytes (a link is not followed).
[[nodiscard]] DesktopConfig readDesktopConfig(const std::string& path);

// An app page pattern: http:// or https://, "{package}" exactly once, at most 1024 bytes, no
// blanks or control characters.
[[nodiscard]] bool isAppPagePattern(std::string_view pattern);

} // namespace lumbrix
