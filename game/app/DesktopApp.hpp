#pragma once

// The game as the desktop and the browser page run it: the application object with the
// host's part in the lifecycle, and the in-game host of the desktop window.

#include "app/AppDelegate.hpp"

#include <string>

// On a phone the Java host pauses the music when its activity pauses and resumes it when the
// activity comes back, through the game's sound entry. On the desktop and in a browser page
// nobody else is there to do it, so the shell plays that part when the window goes to the
// background (minimised, or not focused; a hidden tab) and comes back. While it is in the
// background the frozen frame wears a "Paused" sign.
class DesktopApp : public AppDelegate {
public:
    using AppDelegate::AppDelegate;

    void enterBackground() override;
    void enterForeground() override;
};

namespace lumbrix {

// From now on, the host of a run without --host is the in-game one (lumbrix::InGameHost on
// the desktop's shell, or a browser page's), opening promoted apps' pages from `appPage`.
void useInGameHost(std::string appPage);

} // namespace lumbrix
