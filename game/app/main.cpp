// The desktop start hook: builds the one application object and hands it to the engine.
#include "app/AppDelegate.hpp"
#include "app/AssetNames.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "eng/Director.hpp"
#include "eng/FileUtils.hpp"
#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/RunOptions.hpp"
#include "eng/Settings.hpp"
#include "state/SoundManager.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// On a phone the Java host pauses the music when its activity pauses and resumes it when the
// activity comes back, through the game's sound entry. On the desktop and in a browser page
// nobody else is there to do it, so the shell plays that part when the window goes to the
// background (minimised, or not focused; a hidden tab) and comes back.
class DesktopApp : public AppDelegate {
public:
    using AppDelegate::AppDelegate;

    void enterBackground() override {
        AppDelegate::enterBackground();
        Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound(nullptr, nullptr, 0);
    }
    void enterForeground() override {
        AppDelegate::enterForeground();
        Java_com_tarvolen_lumbrix_LumbrixActivity_ControlSound(nullptr, nullptr, 1);
    }
};

struct GameOptions {
    enum class Mode { Play, Help, Version, PrintSettings };
    Mode mode = Mode::Play;
    std::optional<int> level; // start this battle instead of the home screen
    bool autoplay = false;    // a bot plays the player's side
};

bool parseLevel(const std::string& text, int& level) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, level);
    return ec == std::errc{} && ptr == end && level >= 0 && level <= Lumbrix::kLastLevel;
}

bool parseGameOptions(const std::vector<std::string>& extra, GameOptions& out) {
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
        } else if (arg == "--level") {
            int level = 0;
            if (i + 1 >= extra.size() || !parseLevel(extra[i + 1], level)) {
                std::fprintf(stderr, "lumbrix: --level needs a level number from 0 to %d\n",
                             Lumbrix::kLastLevel);
                return false;
            }
            out.level = level;
            ++i;
        } else {
            std::fprintf(stderr, "lumbrix: unknown option %s\n", arg.c_str());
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
        "  --print-settings      print every stored setting as key=value, sorted, and exit\n"
        "  --version             print the version and exit\n"
        "  --help                print this list and exit\n"
        "%s",
        Lumbrix::kLastLevel, eng::runOptionsHelp().c_str());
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
    auto options = eng::parseRunOptions(argc, argv);
    GameOptions game;
    if (!options || !parseGameOptions(options->extra, game)) {
        std::fprintf(stderr, "lumbrix: try --help\n");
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
        return 1;
    }
    AppDelegate::logStartHook();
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
    if (game.autoplay) {
        PlayerBot::joinEveryBattle();
    }
    // Static: in a browser the frame loop goes on after main() has returned.
    if (game.level) {
        const int level = *game.level;
        static DesktopApp app([level] { return Lumbrix::createScene(level); });
        return eng::runApplication(app, *options);
    }
    static DesktopApp app;
    return eng::runApplication(app, *options);
}
