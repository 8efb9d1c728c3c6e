#pragma once

#include "eng/base/RunOptions.hpp"

namespace eng {

// The program's side of the engine. The runner calls these on the main thread.
class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application() = default;

    // Before any view exists: set the context attributes (GLView::setContextAttributes).
    virtual void initContextAttributes() {}
    // Once: create the view if the director has none, set the design resolution, run the
    // first scene. False ends the program with a non-zero exit code.
    virtual bool launch() = 0;
    // The window was minimised / restored (headless: the script's background/foreground).
    virtual void enterBackground() {}
    virtual void enterForeground() {}
};

// Runs the program: initPlatform(options), the view mode from the options (--headless gives
// an offscreen view on a virtual clock; otherwise a window, or one line and exit code 1 when
// there is no display), the application's context attributes and launch, then the frame loop
// (updatePlatform() every frame) until Director::end(), the window closes or, with --script,
// the script ends. Returns the process exit code.
[[nodiscard]] int runApplication(Application& app, const RunOptions& options);

// The same start without a frame loop, for a host that drives the frames itself (a Java
// activity through the library's native entries, with a HeadlessDriver): the platform, the
// view mode, the context attributes, launch and a view. False, after a log line, when the
// program cannot start; everything started is stopped again.
[[nodiscard]] bool startApplication(Application& app, const RunOptions& options);
// Ends the running scene, drops the view, shuts the platform down (its threads joined), stops
// the texture loader and forgets the pictures and sprite frames. startApplication may follow.
void stopApplication();

} // namespace eng
