#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class HeadlessDriver;

// Plays a pass's frames in place of a script: a recorded battle with its input between the
// frames, say. The loop hands it the frames the pass may take; it steps them through the
// driver (HeadlessDriver::step) with whatever goes between them.
class FrameFeed {
public:
    enum class State { Running, Done, Failed };
    virtual ~FrameFeed() = default;
    // Steps at most `frames` frames. Done once it has nothing more to play, Failed after
    // its one log line saying why.
    virtual State playFrames(HeadlessDriver& driver, long frames) = 0;
};

// The one frame loop. The desktop's window, a browser page, a headless script and a host that
// counts its own frames (a Java activity's render thread) all run the game through it: a pass
// reads the input, plays the frames that are due and draws. Only the waiting between passes
// is each place's own: the window sleeps out the frame interval, a page returns to the
// browser until its next animation frame, a headless script naps while HTTP replies come.
class FrameLoop {
public:
    // What moves the game on.
    enum class Clock {
        Wall,   // real time, in whole frames of the frame interval (FramePacer); frames are drawn
        Script, // the script's virtual clock: its waits step frames as fast as they go
        Host,   // the caller's count of frames, nothing more
    };
    // Whose input a pass reads from SDL's queue.
    enum class Input {
        None,    // headless; a host hands in touches through the driver itself
        Page,    // a page's canvas: the pointer, keys, size
        Desktop, // also closing, F11 and Alt+Enter, minimising, the focus, moves, uncovering
        Watch,   // a desktop window whose game plays a feed's input: the pointer, the game's
                 // keys, minimising and the focus reach nothing; closing, F11 and sizes do
    };
    struct Setup {
        Clock clock = Clock::Host;
        Input input = Input::None;
        // On the wall clock, only what changed is drawn again (Director::setDrawOnlyChanges).
        bool drawOnlyChanges = false;
        // Read by the driver, line by line. The script clock needs one; on the wall clock
        // (a window's --script) its waits pass in real time.
        std::string script;
        // One line per pass on the wall clock, for the frame benchmark (--frame-log).
        std::string frameLog;
        // In place of a script (non-owning): plays the frames, `feedSpeed` of them for each
        // frame the wall clock gives.
        FrameFeed* feed = nullptr;
        int feedSpeed = 1;
    };
    enum class State { Running, Done, Failed };
    // Between two passes of run(): the place's way of waiting for the next one.
    using Wait = void (*)(FrameLoop&);

    // `driver` (non-owning) carries the lifecycle, reads the script and steps frames.
    FrameLoop(HeadlessDriver& driver, Setup setup);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Loads the script; false after one log line when it cannot be read.
    [[nodiscard]] bool start();
    // One pass. On the script clock `frames` bounds the frames its waits step in this pass;
    // on the host's it is the number of frames to step; the wall clock counts its own. Done
    // once the game has asked to end or the script has ended, Failed after the script's log
    // line.
    State pass(long frames = 0);
    // start(), then passes with `wait` between them until Done or Failed; `frames` for each
    // pass. The exit code: 0, or 1 when the script could not be read or failed.
    [[nodiscard]] int run(Wait wait, long frames = 0);

    [[nodiscard]] bool scripted() const;
    // The performance counter's reading at which the last pass paced its frames: a wait
    // sleeps out passInterval() from there.
    [[nodiscard]] std::uint64_t pacedAt() const;
    // Nothing but ambient decoration (Node::setAmbient) has changed for a while, without
    // input: the wait may end early for input only.
    [[nodiscard]] bool isCalm() const;
    // Seconds from one pass to the next: the frame interval, or while calm three of them.
    [[nodiscard]] double passInterval() const;
    // The time since the last pass is not played (the window slept in the background).
    void skipTimeAway();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
