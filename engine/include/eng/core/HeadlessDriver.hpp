#pragma once

#include "eng/base/Ticks.hpp"
#include "eng/base/Vec2.hpp"
#include "eng/core/AppLifecycle.hpp"

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Application;
class Node;

// Drives the engine without a person: a virtual clock in frames of 1/60 s, touches and keys
// in design units of the visible area (origin bottom left, y up), screenshots and scene dumps.
// The game binary's --script runs through it; game tests use it in-process.
class HeadlessDriver {
public:
    static constexpr Ticks kFrameTicks = kTicksPerSecond / 60;
    static constexpr float kFrame = 1.0f / 60.0f;

    // `app` receives background/foreground; may be null in tests. With `focusPause` a lost
    // focus sends the app to the background as minimising does (the desktop window's rule).
    explicit HeadlessDriver(Application* app = nullptr, bool focusPause = true);

    // Advances round(seconds * 60) frames (at least one for any positive time). Each frame:
    // updatePlatform(), then Director::tick. Nothing is drawn.
    void advance(float seconds);
    void step();
    // Waits in real time, at most maxSeconds, until every HTTP request sent so far has been
    // answered and its reply delivered (updatePlatform() on the way). The game clock stands
    // still: no frame passes. False when requests are still in flight at the bound.
    [[nodiscard]] bool waitForHttp(float maxSeconds);

    // Each input applies a resulting replaceScene at once (as a frame end would).
    void touchDown(Vec2 p);
    void touchMove(Vec2 p);
    void touchUp(Vec2 p);
    // Down and up at the same point, no time between.
    void tap(Vec2 p);
    // Down at the first point, moves along the path (a move every 10 units at most, one frame
    // apart), up at the last point.
    void drag(std::span<const Vec2> points);
    // Taps the centre of the first visible node with the tag in the running scene (depth
    // first, in child order; a node counts as visible when it and its ancestors are).
    // False when there is none.
    bool tapTag(int tag);
    [[nodiscard]] Node* findVisibleByTag(int tag) const;
    // Key pressed and released; keyBack is true when a screen received the release.
    bool keyBack();
    void keyEnter();
    // The window is minimised / restored.
    void background();
    void foreground();
    // The window loses / regains the focus.
    void unfocus();
    void focus();

    // Draws the current frame and writes it as PNG.
    [[nodiscard]] bool screenshot(const std::string& path);
    // The running scene's node tree as JSON text: per node type, tag, name, x, y (world
    // position of its anchor point), z, visible, opacity, image / frame / text when set, children.
    [[nodiscard]] std::string dumpScene() const;

    // One script line (comments and blank lines do nothing). False with `error` set on a bad
    // line or a failed command.
    bool runLine(std::string_view line, std::string& error);
    // A whole script file on the virtual clock (a FrameLoop on the script clock); stops at
    // Director::end(). Returns the exit code: 0, or 1 after one line "script FILE:N: ..." on
    // stderr and the log.
    [[nodiscard]] int runScript(const std::string& path);

    // One line per script command form ("  tap X Y or tap #TAG"), for --help.
    [[nodiscard]] static std::string scriptHelp();

    // The same script run a piece at a time, for a frame loop that hands control back
    // between passes (a browser page, a window): load it, then call runScriptFrames once a
    // pass. The frames stepped, and so the log, are the same as runScript's.
    enum class ScriptState { Running, Done, Failed };
    // False, after one log line, when the file cannot be read.
    [[nodiscard]] bool loadScript(const std::string& path);
    // Runs the loaded script until it has stepped `frames` frames of its waits, it waits for
    // HTTP replies that are not all in yet (Running, like a wait that is not over), it ends
    // or Director::end() is asked for. Failed after the same log line as runScript.
    ScriptState runScriptFrames(long frames);

private:
    // What a script line leaves to wait for: frames, then HTTP replies (when httpWord,
    // the bound as written, is set).
    struct Wait {
        long frames = 0;
        float httpSeconds = 0.0f;
        std::string httpWord;
    };
    bool runCommand(std::string_view line, std::string& error, Wait& wait);
    void stepFrames(long frames);

    AppLifecycle lifecycle_;
    std::string scriptPath_;
    std::vector<std::string> scriptLines_;
    std::size_t nextLine_ = 0;
    Wait wait_; // of the line in progress
    std::chrono::steady_clock::time_point httpGiveUp_;
};

} // namespace eng
