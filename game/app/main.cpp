// The desktop start hook: builds the one application object and hands it to the engine.
#include "app/AppDelegate.hpp"
#include "eng/Log.hpp"
#include "eng/Platform.hpp"
#include "eng/RunOptions.hpp"
#include "eng/Settings.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct GameOptions {
    bool printSettings = false;
};

bool parseGameOptions(const std::vector<std::string>& extra, GameOptions& out) {
    for (const std::string& arg : extra) {
        if (arg == "--print-settings") {
            out.printSettings = true;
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
    eng::log("main: native library initialised, starting the application");
    AppDelegate app;
    return eng::runApplication(app, *options);
}
