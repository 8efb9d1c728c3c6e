/*
 * Turns the command line into a RunOptions, or into nullopt after telling the problem on stderr.
 * parseRunOptions walks the arguments once from left to right, and options that take a value
 * consume the argument after them. Numbers pass through parseLong and sizes through parseSize,
 * which accept a text only as a whole. Arguments it does not know are no error: they are collected
 * in extra for the caller.
 */
#include "eng/RunOptions.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace eng {
namespace {

// from_chars stops at the first character that does not fit, so ptr must have reached the end:
// "12a" yields 12 with ptr at the a and is refused. Empty text, a leading space or plus sign, and
// a number too large for long long fail too.
bool parseLong(std::string_view text, long long& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// "1280x720" splits at index 4 into "1280" and "720". The first x is the separator, so "1x2x3"
// leaves "2x3" for the height and fails. w and h are written only once both numbers have passed,
// so a refused size leaves the caller's values as they were.
bool parseSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    long long lw = 0;
    long long lh = 0;
    if (!parseLong(text.substr(0, x), lw) || !parseLong(text.substr(x + 1), lh)) {
        return false;
    }
    // Both bounds are allowed values. Checking while the numbers are still long long keeps the
    // casts to int below from losing digits.
    if (lw < 16 || lh < 16 || lw > 16384 || lh > 16384) {
        return false;
    }
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

} // namespace

const char* runOptionsHelp() {
    return "  --fullscreen          start fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --size WxH            window size in pixels (default: the last window's, or "
           "960x540)\n"
           "  --no-focus-pause      keep playing while the window is not focused\n"
           "  --verbose             show the whole log on the terminal too\n"
           "  --log FILE            write the log to FILE instead of the data folder's log.txt\n"
           "  --data-dir DIR        where settings, downloaded icons and logs are kept\n"
           "  --assets DIR          where the game's pictures, layouts and sounds are found\n"
           "  --headless            no window and no sound card; the clock moves only by --script\n"
           "  --script FILE         run the commands of FILE (taps, drags, waits, screenshots)\n"
           "  --epoch SECONDS       the wall-clock time the game sees, fixed for the run\n"
           "  --trace FILE          one line per call crossing the engine's edges\n"
           "  --host FILE.json      a scripted Java host: which host methods exist\n";
}

std::optional<RunOptions> parseRunOptions(int argc, char** argv) {
    RunOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Steps i past the value it returns, so the loop does not read that value as an option.
        // Whatever follows is taken, even when it starts with dashes: "--log --verbose" logs to a
        // file named "--verbose".
        auto value = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%.*s needs a value\n", static_cast<int>(name.size()),
                             name.data());
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--script" || arg == "--log" || arg == "--trace" || arg == "--data-dir" ||
                   arg == "--assets" || arg == "--host" || arg == "--frame-log") {
            const char* v = value(arg);
            if (v == nullptr) {
                return std::nullopt;
            }
            // The last branch stands for --frame-log without testing for it. A name added to the
            // condition above but not here would store its value in frameLog.
            std::string& target = arg == "--script"     ? o.script
                                  : arg == "--log"      ? o.logFile
                                  : arg == "--trace"    ? o.traceFile
                                  : arg == "--data-dir" ? o.dataDir
                                  : arg == "--assets"   ? o.assetsDir
                                  : arg == "--host"     ? o.hostFile
                                                        : o.frameLog;
            target = v;
        } else if (arg == "--epoch") {
            const char* v = value(arg);
            long long seconds = 0;
            // The null test has to come first, because parseLong takes a string_view and building
            // one from a null pointer is undefined.
            if (v == nullptr || !parseLong(v, seconds)) {
                std::fprintf(stderr, "--epoch needs a whole number of seconds\n");
                return std::nullopt;
            }
            o.epoch = static_cast<std::time_t>(seconds);
        } else if (arg == "--renderer") {
            const char* v = value(arg);
            const std::string_view name = v != nullptr ? v : "";
            if (name == "auto" || name == "gl" || name == "software") {
                o.renderer = name == "gl"         ? RendererChoice::OpenGL
                             : name == "software" ? RendererChoice::Software
                                                  : RendererChoice::Auto;
            } else {
                std::fprintf(stderr, "--renderer needs auto, gl or software\n");
                return std::nullopt;
            }
        } else if (arg == "--size") {
            const char* v = value(arg);
            if (v == nullptr || !parseSize(v, o.width, o.height)) {
                std::fprintf(stderr, "--size needs WIDTHxHEIGHT in pixels, e.g. 1280x720\n");
                return std::nullopt;
            }
            o.sizeGiven = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--no-focus-pause") {
            o.focusPause = false;
        } else {
            // Kept in the order given. A value after an unknown option lands here too, as a
            // separate entry, unless it is itself a known option.
            o.extra.emplace_back(arg);
        }
    }
    return o;
}

} // namespace eng
