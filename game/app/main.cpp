// The desktop start hook: builds the one application object and hands it to the engine.
#include "app/DesktopApp.hpp"
#include "app/DesktopConfig.hpp"
#include "app/ReplayRun.hpp"
#include "assets/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "battle/ReplayFolder.hpp"
#include "eng/base/Log.hpp"
#include "eng/base/RunOptions.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/platform/DataFolder.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Platform.hpp"
#include "eng/platform/Settings.hpp"
#include "promo/ServerUrl.hpp"
#include "screens/ScreenRelayout.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

struct GameOptions {
    enum class Mode { Play, Help, Version, PrintSettings, LastReplay };
    Mode mode = Mode::Play;
    std::optional<int> level; // start this battle instead of the home screen
    bool autoplay = false;    // a bot plays the player's side
    std::optional<std::string> promoServer;
    std::string replay; // play this recording instead
    int replaySpeed = 1;
};

constexpr int kFastestReplay = 8;

// `out` is left as it was when the text will not do.
bool parseWhole(const std::string& text, int low, int high, int& out) {
    const char* end = text.data() + text.size();
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// An option's value, or false after one line saying what it needs.
bool takeValue(const std::vector<std::string>& extra, std::size_t& i, const char* needs,
               std::string& out) {
    if (i + 1 >= extra.size()) {
        std::fprintf(stderr, "lumbrix: %s needs %s\n", extra[i].c_str(), needs);
        return false;
    }
    out = extra[++i];
    return true;
}

bool parseNumber(const std::vector<std::string>& extra, std::size_t& i, int low, int high,
                 int& out) {
    std::string text;
    char needs[64];
    std::snprintf(needs, sizeof needs, "a number from %d to %d", low, high);
    if (!takeValue(extra, i, needs, text)) {
        return false;
    }
    if (!parseWhole(text, low, high, out)) {
        std::fprintf(stderr, "lumbrix: %s needs %s\n", extra[i - 1].c_str(), needs);
        return false;
    }
    return true;
}

// What cannot go with a replay: it plays its own level with its own input.
bool checkReplayOptions(const GameOptions& game, const eng::RunOptions& options) {
    if (game.replay.empty()) {
        return true;
    }
    const char* clash = game.level                ? "--level"
                        : game.autoplay           ? "--autoplay"
                        : !options.script.empty() ? "--script"
                                                  : nullptr;
    if (clash != nullptr) {
        std::fprintf(stderr, "lumbrix: --replay plays the recorded battle; %s cannot go with it\n",
                     clash);
        return false;
    }
    return true;
}

// A page starts the game with what it can of its address; a command line is typed again.
#ifdef __EMSCRIPTEN__
constexpr eng::BadOption kBadOption = eng::BadOption::Skip;
#else
constexpr eng::BadOption kBadOption = eng::BadOption::Stop;
#endif

bool parseGameOptions(const std::vector<std::string>& extra, GameOptions& out) {
    const bool stop = kBadOption == eng::BadOption::Stop;
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const std::string& arg = extra[i];
        bool ok = true;
        if (arg == "--print-settings") {
            out.mode = GameOptions::Mode::PrintSettings;
        } else if (arg == "--last-replay") {
            out.mode = GameOptions::Mode::LastReplay;
        } else if (arg == "--replay") {
            ok = takeValue(extra, i, "a recorded battle's file", out.replay);
        } else if (arg == "--replay-speed") {
            ok = parseNumber(extra, i, 1, kFastestReplay, out.replaySpeed);
        } else if (arg == "--help" || arg == "-h") {
            out.mode = GameOptions::Mode::Help;
        } else if (arg == "--version") {
            out.mode = GameOptions::Mode::Version;
        } else if (arg == "--autoplay") {
            out.autoplay = true;
        } else if (arg == "--promo-server") {
            const bool given = i + 1 < extra.size();
            ok = given && lumbrix::isServerUrl(extra[i + 1]);
            if (!ok) {
                std::fprintf(stderr, "lumbrix: --promo-server needs an http:// or https:// "
                                     "address (or \"\" for none)\n");
            } else {
                out.promoServer = extra[i + 1];
            }
            i += given ? 1 : 0;
        } else if (arg == "--level") {
            int level = 0;
            ok = parseNumber(extra, i, 0, Lumbrix::kLastLevel, level);
            if (ok) {
                out.level = level;
            }
        } else {
            std::fprintf(stderr, "lumbrix: unknown option %s\n", arg.c_str());
            ok = false;
            // Left out on a page, with the word after it, taken for its value.
            i += i + 1 < extra.size() && !extra[i + 1].starts_with("--") ? 1 : 0;
        }
        if (!ok && stop) {
            return false;
        }
    }
    return true;
}

void printHelp() {
    std::printf(
        "Usage: lumbrix [OPTION]...\n"
        "Lumbrix, a casual real-time strategy game about sheep. The mouse is the finger,\n"
        "Escape goes back, F11 or Alt+Enter toggles fullscreen.\n\n"
        "  --level N             start the battle of level N (0 to %d), not the home screen\n"
        "  --autoplay            a bot plays your side\n"
        "  --replay FILE         watch a recorded battle again (with --headless: only check it);\n"
        "                        exit 0 when it went as recorded, 1 when not, 2 when FILE is no\n"
        "                        recording of this version\n"
        "  --replay-speed N      play the replay N times as fast (1 to %d)\n"
        "  --last-replay         print the file of the last battle played, for a bug report\n"
        "  --promo-server URL    where the more-games list comes from (\"\" for none; default:\n"
        "                        the data folder's lumbrix.conf, else %s)\n"
        "  --print-settings      print every stored setting as key=value, sorted, and exit\n"
        "  --version             print the version and exit\n"
        "  --help                print this list and exit\n"
        "%s\n"
        "Files:\n"
        "  The data folder, ~/.local/share/lumbrix/ ($XDG_DATA_HOME/lumbrix/ when that is set,\n"
        "  or --data-dir), keeps the settings, the log, downloaded icons, the window's place and\n"
        "  the recordings of the last 50 battles (replays/).\n"
        "  Its lumbrix.conf may hold \"promo-server = URL\" and \"app-page = URL\", where\n"
        "  {package} stands for a promoted app's package name.\n"
        "\n"
        "Script commands (--script FILE, one a line; # starts a comment):\n"
        "%s",
        Lumbrix::kLastLevel, kFastestReplay,
        lumbrix::serverUrl().empty() ? "none" : lumbrix::serverUrl().c_str(),
        eng::runOptionsHelp().c_str(), eng::HeadlessDriver::scriptHelp().c_str());
}

// An installed game keeps its assets in share/lumbrix beside bin/; the binary in its build
// tree uses the source tree it was built from. A copy anywhere else finds nothing (empty),
// rather than quietly reading a source tree that may have moved on.
std::string findAssets() {
    namespace fs = std::filesystem;
    const std::string exe = eng::FileUtils::executableDirectory();
    if (exe.empty()) {
        return {};
    }
    std::error_code ec;
    const fs::path installed = (fs::path(exe) / LUMBRIX_INSTALLED_ASSETS).lexically_normal();
    if (fs::is_regular_file(installed / lumbrix::assets::kLayoutHome, ec)) {
        return installed.string();
    }
    if (fs::equivalent(exe, LUMBRIX_BUILD_DIR, ec)) {
        return LUMBRIX_ASSET_DIR;
    }
    return {};
}

int printSettings(eng::RunOptions options) {
    options.headless = true; // nothing to show or play
    eng::setLogEcho(options.verbose ? eng::LogEcho::Everything : eng::LogEcho::Problems);
    std::error_code ec;
    if (!std::filesystem::is_directory(eng::dataFolderOf(options), ec)) {
        return 0; // no data folder: nothing stored, and none is made
    }
    if (!eng::initPlatform(options)) {
        return 1;
    }
    // Only reads: a damaged store stays where it is, and one that cannot be read fails.
    eng::Settings& settings = eng::Settings::instance();
    const bool read =
        settings.openFile(eng::FileUtils::instance().writablePath() + eng::Settings::kFileName,
                          eng::Settings::Access::ReadOnly);
    if (read) {
        for (const auto& [key, value] : settings.dumpAll()) {
            std::printf("%s=%s\n", key.c_str(), value.c_str());
        }
    }
    eng::shutdownPlatform();
    return read ? 0 : 1;
}

// What every run of the game does before it starts: the run's log (the start hook's line is
// its first), the promotion server, the window's host, the assets, the window's look. False,
// with the exit code, when it does not start.
bool prepareRun(eng::RunOptions& options, const GameOptions& game, int& code) {
    code = 1;
    if (!eng::openRunLog(options)) {
        code = eng::secondStartWasShown() ? 0 : 1;
        return false;
    }
    AppDelegate::logStartHook();
    const lumbrix::DesktopConfig config = lumbrix::readDesktopConfig(
        (std::filesystem::path(eng::dataFolderOf(options)) / lumbrix::kDesktopConfigFile).string());
    if (const auto& server = game.promoServer ? game.promoServer : config.promoServer) {
        lumbrix::setServerUrl(*server);
    }
    // The window, or the page, is its own host; a headless run keeps none unless --host
    // names one.
    if (!options.headless && options.hostFile.empty()) {
        lumbrix::useInGameHost(config.appPage.value_or(lumbrix::kDefaultAppPage));
    }
    if (options.assetsDir.empty()) {
        options.assetsDir = findAssets();
        if (options.assetsDir.empty()) {
            eng::logError("lumbrix: the game's assets are not installed beside the program "
                          "(" LUMBRIX_INSTALLED_ASSETS "); name their folder with --assets DIR");
            return false;
        }
    }
    options.windowTitle = "Lumbrix";
    options.windowIcon = lumbrix::assets::kWindowIcon;
    options.windowMinWidth = AppDelegate::kSmallestWindowWidth;
    options.windowMinHeight = AppDelegate::kSmallestWindowHeight;
    return true;
}

int printLastReplay(const eng::RunOptions& options) {
    const std::string folder = eng::dataFolderOf(options);
    const std::string last = ReplayFolder(folder).lastPath();
    if (last.empty()) {
        std::fprintf(stderr, "lumbrix: no battle has been recorded in %s yet\n", folder.c_str());
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(last, ec);
    std::printf("%s\n", ec ? last.c_str() : path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    auto options = eng::parseRunOptions(argc, argv, kBadOption);
    GameOptions game;
    if (!options || !parseGameOptions(options->extra, game) ||
        !checkReplayOptions(game, *options)) {
        std::fprintf(stderr, "lumbrix: try --help\n");
        return 2;
    }
    // The log and the trace never go over the player's saved game or the other kept files.
    if (const std::string problem = eng::runFileProblem(*options);
        !problem.empty() && game.mode != GameOptions::Mode::Help &&
        game.mode != GameOptions::Mode::Version) {
        std::fprintf(stderr, "lumbrix: %s\n", problem.c_str());
        return 2;
    }
    switch (game.mode) {
    case GameOptions::Mode::Help:
        printHelp();
        return 0;
    case GameOptions::Mode::Version:
        std::printf("lumbrix %s\n", LUMBRIX_VERSION);
        return 0;
    case GameOptions::Mode::PrintSettings:
        return printSettings(*options);
    case GameOptions::Mode::LastReplay:
        return printLastReplay(*options);
    case GameOptions::Mode::Play:
        break;
    }
    if (!game.replay.empty()) {
        return playReplay(
            game.replay, game.replaySpeed, *options,
            [&game](eng::RunOptions& run, int& code) { return prepareRun(run, game, code); });
    }
    // The start hook's line is the log's first, so the run's log opens before anything else.
    if (int code = 0; !prepareRun(*options, game, code)) {
        return code;
    }
    if (game.autoplay) {
        PlayerBot::joinEveryBattle();
    }
#ifdef __EMSCRIPTEN__
    // A page is resized and turned while it is played: its menu screen follows.
    eng::Director::instance().setRelayout(lumbrix::relaidOutScreen);
#endif
    // Static: in a browser the frame loop goes on after main() has returned.
    if (game.level) {
        const int level = *game.level;
        static DesktopApp app([level] { return Lumbrix::createScene(level); });
        // The bot's battles are its own, not the player's.
        app.setRecordBattles(!game.autoplay);
        return eng::runApplication(app, *options);
    }
    static DesktopApp app;
    app.setRecordBattles(!game.autoplay);
    return eng::runApplication(app, *options);
}
