// The desktop start hook: builds the one application object and hands it to the engine.
#include "app/AppDelegate.hpp"
#include "battle/Lumbrix.hpp"
#include "battle/PlayerBot.hpp"
#include "eng/Director.hpp"
#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/RunOptions.hpp"
#include "eng/Settings.hpp"
#include "state/SoundManager.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// On a phone the Java host pauses the music when its activity pauses and resumes it when the
// activity comes back, through the game's sound entry. On the desktop nobody else is there
// to do it, so the shell plays that part when the window is minimised and restored.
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
    bool printSettings = false;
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
            out.printSettings = true;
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
            std::fprintf(stderr, "lumbrix: unknown option %s (see README.md)\n", arg.c_str());
            return false;
        }
    }
    return true;
}

int printSettings(eng::RunOptions options) {
    options.headless = true; // nothing to show or play
    if (!eng::initPlatform(options, LUMBRIX_ASSET_DIR)) {
        return 1;
    }
    for (const auto& [key, value] : eng::Settings::instance().dumpAll()) {
        std::printf("%s=%s\n", key.c_str(), value.c_str());
    }
    eng::shutdownPlatform();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    auto options = eng::parseRunOptions(argc, argv);
    if (!options) {
        return 2;
    }
    GameOptions game;
    if (!parseGameOptions(options->extra, game)) {
        return 2;
    }
    if (options->assetsDir.empty()) {
        options->assetsDir = LUMBRIX_ASSET_DIR;
    }
    if (game.printSettings) {
        return printSettings(*options);
    }
    // The start hook's line belongs in the --log file too, so the file is opened before the
    // platform comes up (which would otherwise open it afresh).
    if (!options->logFile.empty()) {
        if (!eng::setLogFile(options->logFile)) {
            eng::log("cannot open log file %s", options->logFile.c_str());
            return 1;
        }
        options->logFile.clear();
    }
    eng::log("main: native library initialised, starting the application");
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
    if (game.level) {
        const int level = *game.level;
        DesktopApp app([level] { return Lumbrix::createScene(level); });
        return eng::runApplication(app, *options);
    }
    DesktopApp app;
    return eng::runApplication(app, *options);
}
