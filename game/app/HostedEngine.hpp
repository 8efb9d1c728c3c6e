#pragma once

// The engine run from outside by a host, as a Java activity runs it through the library's
// native entries (EngineBridge.cpp): started and stopped any number of times in one process,
// given frames, touches, the back key, the lifecycle, and a surface whose pixels it fills.
//
// Threads: a running engine belongs to the thread whose start succeeded, until it stops.
// From any other thread, touches, the back key, pause, resume and log lines are queued and
// delivered on the engine's thread at its next step; every other call is refused with one
// line on stderr naming the call and both threads (once per call and thread). With no
// engine running there is no engine thread: a start may come from any thread.
// The Java host's music entry (SoundManager) is the only one of any thread at any time.

#include <SDL_rect.h>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hosted {

inline constexpr int kLargestSurface = 16384; // pixels a side
inline constexpr int kTouchDown = 0;
inline constexpr int kTouchMove = 1;
inline constexpr int kTouchUp = 2;
inline constexpr int kTouchCancel = 3;

struct StartRequest {
    std::string assetsDir;
    std::string dataDir; // empty: the default data folder
    std::string logFile; // empty: the log goes to stderr only
    int width = 0;       // the surface, in pixels
    int height = 0;
    std::time_t epoch = 0; // 0: the real clock; else the clock stands there
};

// Launches the game (the home screen) in an offscreen frame of the request's size, once the
// data folder is claimed and the log opened. False after one log line (startProblem() gives
// it) when it cannot: another engine runs, no assets there, a bad size, the data folder in
// use by another game, a log file that cannot be written. Everything it began is undone, so
// a later start can succeed.
[[nodiscard]] bool start(const StartRequest& request);
// The line that said why the last failed start failed; empty after a successful one.
[[nodiscard]] std::string startProblem();
// A start the host's layer refused before asking (a bad argument): `line` is logged as the
// problem and startProblem() gives it.
void refuseStart(const std::string& line);

// Ends the engine: its scene, its threads (HTTP, texture loader, audio), the settings store
// written and closed, the data folder given up, the log file closed, and the game's state
// for the whole process forgotten, so that the next start is a fresh launch that reads the
// stored progress again. On the engine's thread only, and not from inside another call
// (a host method the game called); `ownerGone` lets another thread stop an engine whose
// thread has ended without stopping it. False when nothing was stopped.
bool stop(bool ownerGone = false);
// Stops whatever runs from this thread, when no host can call any more (the library is
// being unloaded).
void stopWhenUnloaded();
// Whether an engine runs (any thread).
[[nodiscard]] bool isRunning();

// Delivers what other threads queued, then runs that many frames of 1/60 s. True while the
// game runs; false once it has ended itself (and before a start).
[[nodiscard]] bool step(int frames);
// A touch in pixels of the surface (origin top left, y down); kTouchDown...kTouchCancel.
void touch(int phase, float xPx, float yPx);
// The back key, pressed and released. True when a screen received it; queued from another
// thread, true (it will be delivered).
[[nodiscard]] bool keyBack();
void pause();
void resume();
// One line of the host's into the log (line breaks and U+0000 become blanks).
void log(std::string_view line);
// Draws the current frame and writes it as PNG.
[[nodiscard]] bool screenshot(const std::string& path);
// The running scene as JSON; nullopt when refused.
[[nodiscard]] std::optional<std::string> dumpScene();
// Development: replaces the running scene by the battle of `level` (0 to 59) at once, with
// a bot playing the player's side of every battle when `autoplay`.
[[nodiscard]] bool playLevel(int level, bool autoplay);

// The surface a host shows. Draws into the engine's frame of width x height pixels (made
// that size first) what changed since the last draw and returns where: at most `limit`
// rectangles (more are merged into the one around them), empty when nothing changed. A
// surface that is new to the engine (`newSurface`) gets the whole frame. nullopt when
// refused or the size cannot be drawn.
[[nodiscard]] std::optional<std::span<const SDL_Rect>> draw(int width, int height, bool newSurface,
                                                            std::size_t limit);
// Copies the frame's pixels (32-bit 0xAARRGGBB) inside `rects` into `dest`, a surface of the
// frame's size, `width` pixels a row. After draw(), on the engine's thread.
void copyPixels(std::span<const SDL_Rect> rects, std::uint32_t* dest, int width);

// The other surface: a window the host made (its native handle, as SDL's video driver
// `driver` takes it: "x11" for an X11 window), into which the engine draws from now on,
// in software and only what changed, as into its own desktop window. False, after a log
// line, when it cannot; the engine then goes on with its offscreen frame. The window must
// stay until detachWindow() or stop().
[[nodiscard]] bool attachWindow(const void* nativeWindow, const char* driver);
// Back to an offscreen frame of the same size.
void detachWindow();
// Draws into the attached window what changed (everything with `whole`: the window lost its
// pixels), at its size of width x height pixels (a new size is taken first). The number of
// rectangles shown (0: nothing changed); nullopt when refused or no window is attached.
[[nodiscard]] std::optional<int> drawWindow(int width, int height, bool whole);

// How a refusal names threads: the JNI layer names Java threads by their Java names; the
// default is the system's name of the thread.
using ThreadNamer = std::string (*)();
void setThreadNamer(ThreadNamer namer);

} // namespace hosted
