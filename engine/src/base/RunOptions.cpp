/*
 * Reads the command line into a RunOptions, driven by one table. runOptionsHelp prints the rows of
 * kOptions, and parseRunOptions looks each argument up in the same rows, fetches a value if the
 * row names one, and calls the row's apply. An apply function returns null on success or the
 * message to show, and the caller's BadOption decides whether a problem ends the parse or is only
 * told. Arguments without a row go to extra.
 */
#include "eng/base/RunOptions.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace eng {
namespace {

// True only when the whole text is one number in range. For "60s" from_chars stores 60 and stops
// at the s, so ptr falls short of the end and the text is refused; empty text fails with an error
// code.
bool parseLong(std::string_view text, long long& out) {
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// "960x540" splits at index 3 into "960" and "540". With "960x" the second part is empty, which
// parseLong refuses. w and h change only on success, so where parsing goes on after a bad --size,
// the earlier size stays.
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
    // 16 and 16384 themselves pass. The test comes before the narrowing to int, which could
    // otherwise turn a huge number into a plausible one.
    if (lw < 16 || lh < 16 || lw > 16384 || lh > 16384) {
        return false;
    }
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

// Copies the text into the field. It cannot refuse a value, so it returns the null that stands for
// success and lets a table row be a single return.
const char* assign(std::string& field, std::string_view value) {
    field = value;
    return nullptr;
}

// Every engine option, once: its name, the word for its value (empty: it takes none), its
// line of --help, and what it sets (null, or what it wants when the value will not do).
struct Option {
    std::string_view name;
    // Also decides whether parseRunOptions consumes the next argument, so it is more than help
    // text.
    std::string_view value;
    std::string_view help;
    // Must leave the options untouched when it returns a message, because the parse may carry on
    // with them. The message has to outlive the call; the rows return string literals.
    const char* (*apply)(RunOptions& o, std::string_view value);
};

// Row order is the order of --help. Lookup takes the first row whose name matches exactly, so
// "--size=960x540" matches none.
constexpr Option kOptions[] = {
    {"--fullscreen", "", "start fullscreen (F11 or Alt+Enter toggles it)",
     [](RunOptions& o, std::string_view) -> const char* {
         o.fullscreen = true;
         return nullptr;
     }},
    {"--size", "WxH", "window size in pixels (default: the last window's, or 960x540)",
     [](RunOptions& o, std::string_view v) -> const char* {
         if (!parseSize(v, o.width, o.height)) {
             return "--size needs WIDTHxHEIGHT in pixels, e.g. 1280x720";
         }
         o.sizeGiven = true;
         return nullptr;
     }},
    {"--no-focus-pause", "", "keep playing while the window is not focused",
     [](RunOptions& o, std::string_view) -> const char* {
         o.focusPause = false;
         return nullptr;
     }},
    {"--verbose", "", "show the whole log on the terminal too",
     [](RunOptions& o, std::string_view) -> const char* {
         o.verbose = true;
         return nullptr;
     }},
    {"--log", "FILE", "write the log to FILE instead of the data folder's log.txt",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.logFile, v); }},
    {"--data-dir", "DIR", "where settings, downloaded icons and logs are kept",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.dataDir, v); }},
    {"--assets", "DIR", "where the game's pictures, layouts and sounds are found",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.assetsDir, v); }},
    {"--renderer", "KIND", "how the window draws: auto (the default), gl or software",
     [](RunOptions& o, std::string_view v) -> const char* {
         // Checked first because the choice below treats whatever is not gl or software as auto.
         if (v != "auto" && v != "gl" && v != "software") {
             return "--renderer needs auto, gl or software";
         }
         o.renderer = v == "gl"         ? RendererChoice::OpenGL
                      : v == "software" ? RendererChoice::Software
                                        : RendererChoice::Auto;
         return nullptr;
     }},
    {"--headless", "", "no window and no sound card; the clock moves only by --script",
     [](RunOptions& o, std::string_view) -> const char* {
         o.headless = true;
         return nullptr;
     }},
    {"--script", "FILE", "run the commands of FILE (taps, drags, waits, screenshots)",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.script, v); }},
    {"--epoch", "SECONDS", "the wall-clock time the game sees, fixed for the run",
     [](RunOptions& o, std::string_view v) -> const char* {
         long long seconds = 0;
         if (!parseLong(v, seconds)) {
             return "--epoch needs a whole number of seconds";
         }
         o.epoch = static_cast<std::time_t>(seconds);
         return nullptr;
     }},
    {"--trace", "FILE", "one line per call crossing the engine's edges",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.traceFile, v); }},
    {"--host", "FILE.json", "a scripted Java host: which host methods exist",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.hostFile, v); }},
    {"--frame-log", "FILE", "one line per pass of the window loop (timings, frames shown)",
     [](RunOptions& o, std::string_view v) -> const char* { return assign(o.frameLog, v); }},
};

} // namespace

std::string runOptionsHelp() {
    std::string help;
    for (const Option& option : kOptions) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) on `" " + std::string(...)`.
        std::string words = "  ";
        words += option.name;
        if (!option.value.empty()) {
            words += ' ';
            words += option.value;
        }
        // Pads to the column where the help texts start. Words that already reach it still get one
        // space, so name and help never run together.
        words.resize(std::max<std::size_t>(words.size() + 1, kHelpColumn), ' ');
        help += words;
        help += option.help;
        help += '\n';
    }
    return help;
}

std::optional<RunOptions> parseRunOptions(int argc, char** argv, BadOption bad) {
    RunOptions o;
    // Problems are told as "program: what", the program as it was started.
    const std::string_view program =
        argc > 0 && argv[0] != nullptr ? std::string_view(argv[0]) : std::string_view("engine");
    // The part after the last slash: "/opt/bin/game" gives "game". Without a slash find_last_of
    // returns npos, and npos + 1 wraps to 0, which keeps the whole name.
    const std::string_view name = program.substr(program.find_last_of('/') + 1);
    const auto tell = [&](std::string_view problem) {
        // A string_view need not end in a zero byte, so its length is passed as the precision,
        // which printf expects as an int.
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                     static_cast<int>(problem.size()), problem.data());
    };
    // Options apply as they are met, so when one is repeated the later valid value wins.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                          [arg](const Option& opt) { return opt.name == arg; });
        if (option == std::end(kOptions)) {
            o.extra.emplace_back(arg);
            continue;
        }
        std::string_view value;
        if (!option->value.empty()) {
            if (i + 1 >= argc) {
                tell(std::string(arg) + " needs a value");
                // When not stopping, the option is dropped and keeps its earlier setting. The loop
                // then ends by itself, since this was the last argument.
                if (bad == BadOption::Stop) {
                    return std::nullopt;
                }
                continue;
            }
            // Taken unseen, even if it looks like an option, and i moves on so that it is not
            // looked up as one.
            value = argv[++i];
        }
        // For an option without a value the view passed here is empty, and its apply ignores it.
        if (const char* problem = option->apply(o, value)) {
            tell(problem);
            if (bad == BadOption::Stop) {
                return std::nullopt;
            }
        }
    }
    return o;
}

} // namespace eng
