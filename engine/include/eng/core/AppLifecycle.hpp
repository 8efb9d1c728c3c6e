#pragma once

namespace eng {

class Application;

// What the window's state means for the application: it is in the background while the
// window is minimised or, when focus pauses the game, while another window has the focus.
// Each change reaches the application once (entering the background twice in a row, say by
// losing the focus and then being minimised, is one call).
class AppLifecycle {
public:
    // `app` (non-owning) receives background/foreground; without one the director's
    // animation is stopped and started directly.
    explicit AppLifecycle(Application* app, bool focusPause = true)
        : app_(app), focusPause_(focusPause) {}

    void setMinimised(bool minimised);
    void setFocused(bool focused);

private:
    void update();

    Application* app_;
    bool focusPause_;
    bool minimised_ = false;
    bool focused_ = true;
    bool background_ = false;
};

} // namespace eng
