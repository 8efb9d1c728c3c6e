#pragma once

// What the in-game host needs from the platform it runs on, and nothing more: the desktop's
// (SDL hands URLs to the browser, the frame loop ends) here, a browser page's later.

#include <memory>
#include <string>

namespace lumbrix {

class HostShell {
public:
    HostShell() = default;
    HostShell(const HostShell&) = delete;
    HostShell& operator=(const HostShell&) = delete;
    virtual ~HostShell() = default;

    // Hands `url` to the system's browser. False, after a log line, when it could not.
    virtual bool openUrl(const std::string& url) = 0;
    // Ends the app: the player said yes to leaving.
    virtual void leave() = 0;
};

// The desktop's: SDL_OpenURL, and the director's end (the game exits with 0). With the
// environment variable LUMBRIX_URL_LOG naming a file, each URL is appended to it as a line
// instead of being opened (the tests' hook: no browser starts).
[[nodiscard]] std::unique_ptr<HostShell> makeDesktopShell();

} // namespace lumbrix
