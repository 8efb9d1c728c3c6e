// The desktop start hook: builds the one application object and hands it to the engine.
#include "app/DesktopApp.hpp"
#include "app/DesktopConfig.hpp"
#include "assets/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "eng/DataFolder.hpp"
#include "eng/Director.hpp"
#include "eng/FileUtils.hpp"
#include "eng/HeadlessDriver.hpp"
#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/RunOptions.hpp"
#include "eng/Settings.hpp"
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
    enum class Mode { Play, Help, Version, PrintSettings };
    Mode mode = Mode::Play;
    std::optional<int> level; // start this battle instead of the home screen
    bool autoplay = false;    // a bot plays the player's side
    std::optional<std::string> promoServer;
};

bool parseLevel(const std::string& text, int& level) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, level);
    return ec == std::errc{} && ptr == end && level >= 0 && level <= Lumbrix::kLastLevel;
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
        if (arg == "--print-settings") {
            out.mode = GameOptions::Mode::PrintSettings;
        } else if (arg == "--help" || arg == "-h") {
            out.mode = GameOptions::Mode::Help;
        } else if (arg == "--version") {
            out.mode = GameOptions::Mode::Version;
        } else if (arg == "--autoplay") {
            out.autoplay = true;
        } else if (arg == "--promo-server") {
            const bool given = i + 1 < extra.size();
            if (!given || !lumbrix::isServerUrl(extra[i + 1])) {
                std::fprintf(stderr, "lumbrix: --promo-server needs an http:// or https:// "
                                     "address (or \"\" for none)\n");
                if (stop) {
                    return false;
                }
            } else {
                out.promoServer = extra[i + 1];
            }
            i += given ? 1 : 0;
        } else if (arg == "--level") {
            int level = 0;
            const bool given = i + 1 < extra.size();
            if (!given || !parseLevel(extra[i + 1], level)) {
                std::fprintf(stderr, "lumbrix: --level needs a level number from 0 to %d\n",
                             Lumbrix::kLastLevel);
                if (stop) {
                    return false;
                }
            } else {
                out.level = level;
            }
            i += given ? 1 : 0;
        } else {
            std::fprintf(stderr, "lumbrix: unknown option %s\n", arg.c_str());
            if (stop) {
                return false;
            }
            // A word after it is taken for its value, left out with it.
            i += i + 1 < extra.size() && !extra[i + 1].starts_with("--") ? 1 : 0;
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
        "  --promo-server URL    where the more-games list comes from (\"\" for none; default:\n"
        "                        the data folder's lumbrix.conf, else %s)\n"
        "  --print-settings      print every stored setting as key=value, sorted, and exit\n"
        "  --version             print the version and exit\n"
        "  --help                print this list and exit\n"
        "%s\n"
        "Files:\n"
        "  The data folder, ~/.local/share/lumbrix/ ($XDG_DATA_HOME/lumbrix/ when that is set,\n"
        "  or --data-dir), keeps the settings, the log, downloaded icons and the window's place.\n"
        "  Its lumbrix.conf may hold \"promo-server = URL\" and \"app-page = URL\", where\n"
        "  {package} stands for a promoted app's package name.\n"
        "\n"
        "Script commands (--script FILE, one a line; # starts a comment):\n"
        "%s",
        Lumbrix::kLastLevel, lumbrix::serverUrl().empty() ? "none" : lumbrix::serverUrl().c_str(),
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

} // namespace

int main(int argc, char** argv) {
    auto options = eng::parseRunOptions(argc, argv, kBadOption);
    GameOptions game;
    if (!options || !parseGameOptions(options->extra, game)) {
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
    case GameOptions::Mode::Play:
        break;
    }
    // The start hook's line is the log's first, so the run's log opens before anything else.
    if (!eng::openRunLog(*options)) {
        return eng::secondStartWasShown() ? 0 : 1;
    }
    AppDelegate::logStartHook();
    const lumbrix::DesktopConfig config = lumbrix::readDesktopConfig(
        (std::filesystem::path(eng::dataFolderOf(*options)) / lumbrix::kDesktopConfigFile)
            .string());
    if (const auto& server = game.promoServer ? game.promoServer : config.promoServer) {
        lumbrix::setServerUrl(*server);
    }
#ifndef __EMSCRIPTEN__
    // The window is its own host; a headless run keeps none unless --host names one.
    if (!options->headless && options->hostFile.empty()) {
        lumbrix::useInGameHost(config.appPage.value_or(lumbrix::kDefaultAppPage));
    }
#endif
    if (options->assetsDir.empty()) {
        options->assetsDir = findAssets();
        if (options->assetsDir.empty()) {
            eng::logError("lumbrix: the game's assets are not installed beside the program "
                          "(" LUMBRIX_INSTALLED_ASSETS "); name their folder with --assets DIR");
            return 1;
        }
    }
    options->windowTitle = "Lumbrix";
    options->windowIcon = lumbrix::assets::kWindowIcon;
    options->windowMinWidth = AppDelegate::kSmallestWindowWidth;
    options->windowMinHeight = AppDelegate::kSmallestWindowHeight;
    if (game.autoplay) {
        // Every battle the player reaches, however it starts, gets its bot.
        eng::Director::instance().setSceneEnterObserver([](eng::Scene& scene) {
            const auto& children = scene.getChildren();
            const bool isBattle = std::any_of(children.begin(), children.end(), [](const auto& c) {
                return dynamic_cast<const Lumbrix*>(c.get()) != nullptr;
            });
            if (isBattle) {
                PlayerBot::attach(scene);
            }
        });
    }
#ifdef __EMSCRIPTEN__
    // A page is resized and turned while it is played: its menu screen follows.
    eng::Director::instance().setRelayout(lumbrix::relaidOutScreen);
#endif
    // Static: in a browser the frame loop goes on after main() has returned.
    if (game.level) {
        const int level = *game.level;
        static DesktopApp app([level] { return Lumbrix::createScene(level); });
        return eng::runApplication(app, *options);
    }
    static DesktopApp app;
    return eng::runApplication(app, *options);
}
