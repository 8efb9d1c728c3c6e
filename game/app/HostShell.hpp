#pragma once

// What the in-game host needs from the platform it runs on, and nothing more: the desktop's
// (SDL hands URLs to the browser, the frame loop ends) and a browser page's (new tabs, the
// page's play-again screen).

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
    // The privacy notice's own address, when the platform serves one (a page's copy beside
    // it); empty: the game's asset, opened as a file.
    [[nodiscard]] virtual std::string privacyNoticeUrl() const { return {}; }
    // The host's name in its log lines ("desktop host: ...").
    [[nodiscard]] virtual const char* name() const { return "desktop"; }
};

// The desktop's: SDL_OpenURL, and the director's end (the game exits with 0). With the
// environment variable LUMBRIX_URL_LOG naming a file, each URL is appended to it as a line
// instead of being opened (the tests' hook: no browser starts).
[[nodiscard]] std::unique_ptr<HostShell> makeDesktopShell();

#ifdef __EMSCRIPTEN__
// A browser page's: each URL in a new tab (through the page's Module.lumbrixOpen, which a
// test replaces), and leaving ends the game, after which the page offers to play again.
[[nodiscard]] std::unique_ptr<HostShell> makePageShell();
#endif

} // namespace lumbrix
