#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FrameFeed;

// Which renderer a window draws with (--renderer).
enum class RendererChoice {
    Auto,     // software when the only OpenGL is a software rasteriser, else OpenGL
    OpenGL,   // SDL's accelerated renderer
    Software, // SDL's software renderer straight into the window's framebuffer, no GL at all
};

// Command-line options shared by every program built on the engine (the game, the sample).
struct RunOptions {
    bool headless = false;            // --headless: no window, no sound card, virtual clock
    std::string script;               // --script FILE
    std::optional<std::time_t> epoch; // --epoch SECONDS
    std::string logFile;              // --log FILE
    std::string traceFile;            // --trace FILE
    std::string dataDir;              // --data-dir DIR (writable directory)
    std::string assetsDir;            // --assets DIR
    int width = 960;                  // --size WxH, in pixels
    int height = 540;
    bool sizeGiven = false;  // --size was on the command line (it beats a remembered size)
    std::string hostFile;    // --host FILE.json (scripted Java host)
    bool verbose = false;    // --verbose: the whole log on stderr too
    bool fullscreen = false; // --fullscreen: the window starts fullscreen
    bool focusPause = true;  // --no-focus-pause turns it off
    RendererChoice renderer = RendererChoice::Auto; // --renderer auto|gl|software
    std::string frameLog;                           // --frame-log FILE
    std::vector<std::string> extra;                 // arguments the engine does not know, in order

    // Set by the program, not by the command line: the window's title (default: the view's
    // name), its icon (an image asset) and its smallest size in pixels (0: no limit).
    std::string windowTitle;
    std::string windowIcon;
    int windowMinWidth = 0;
    int windowMinHeight = 0;
    // Set by a host that draws offscreen yet is a real run (the Java host's entries): the
    // sound device is opened even though the view is headless.
    bool soundWhenHeadless = false;
    // Set by a program that plays recorded frames in place of a script (a replay; non-owning):
    // headless as fast as they go, in a window `feedSpeed` of them to each frame of the wall
    // clock, the window only watching (its pointer and keys reach nothing).
    FrameFeed* feed = nullptr;
    int feedSpeed = 1;
};

// Where a --help line's text starts: "  --size WxH" and blanks up to it.
inline constexpr std::size_t kHelpColumn = 24;
// One line per engine option ("  --size WxH            window size in pixels..."), for --help.
[[nodiscard]] std::string runOptionsHelp();

// What a malformed option does: it stops the start (a command line, typed again at once), or
// it is left out and the rest taken (a page's address, which anyone may write and which
// starts nothing else). Either way one line on stderr says why.
enum class BadOption { Stop, Skip };

// Parses the engine's options; unknown arguments land in `extra` for the program.
// Returns nullopt (after printing one line saying why) on a malformed option, unless
// `bad` is Skip: then the option keeps its default (or an earlier good value).
[[nodiscard]] std::optional<RunOptions> parseRunOptions(int argc, char** argv,
                                                        BadOption bad = BadOption::Stop);

} // namespace eng
