// lumbrix --replay FILE: a recorded battle played again on a data folder of its own.
#include "app/ReplayRun.hpp"

#include "app/DesktopApp.hpp"
#include "battle/Replay.hpp"
#include "battle/ReplayPlayer.hpp"
#include "eng/core/Application.hpp"
#include "eng/platform/Settings.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <utility>

namespace {

// A replay's own data folder, made for the run and removed with everything in it after: a
// replay never touches the player's settings or progress.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path(ec_) / "lumbrix-replay-XXXXXX").string();
        if (!ec_ && ::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ec_);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::error_code ec_;
    std::string path_;
};

// The store as the battle found it: a later launch with the recorded switches.
bool seedStore(const std::string& folder, const ReplayHeader& header) {
    eng::Settings& store = eng::Settings::instance();
    if (!store.openFile(folder + "/" + eng::Settings::kFileName)) {
        return false;
    }
    store.setBool("isFirstTime", false);
    store.setInt("taskFinished", 1);
    store.setBool("backGroundMusic", header.music);
    store.setBool("sound", header.sound);
    store.close();
    return true;
}

// A view of the recorded shape, about 540 pixels high (a window no smaller than a window may
// be): the same visible size to the last bit, since the division that makes it is of the same
// two numbers, without a large screen's surface or a window that would not fit the display.
void viewSizeFor(const ReplayHeader& header, eng::RunOptions& options) {
    const int common = std::gcd(header.pixelWidth, header.pixelHeight);
    const int w = header.pixelWidth / common;
    const int h = header.pixelHeight / common;
    const int leastW = options.headless ? 16 : AppDelegate::kSmallestWindowWidth;
    const int leastH = options.headless ? 16 : AppDelegate::kSmallestWindowHeight;
    const auto atLeast = [](int least, int side) { return (least + side - 1) / side; };
    const int times = std::min(std::max({540 / h, atLeast(leastW, w), atLeast(leastH, h), 1}),
                               std::max(1, 16384 / std::max(w, h)));
    options.width = w * times;
    options.height = h * times;
    options.sizeGiven = true;
}

} // namespace

#ifdef __EMSCRIPTEN__
constexpr bool kInPage = true;
#else
constexpr bool kInPage = false;
#endif

int playReplay(const std::string& file, int speed, eng::RunOptions options,
               const PrepareRun& prepare) {
    if (kInPage) {
        // A page's loop outlives main(), and the replay with it; the desktop game plays them.
        std::fprintf(stderr, "lumbrix: a replay plays in the desktop game, not in a page\n");
        return 2;
    }
    Replay replay;
    std::string error;
    if (!readReplayFile(file, replay, error)) {
        std::fprintf(stderr, "lumbrix: replay %s: %s\n", file.c_str(), error.c_str());
        return 2;
    }
    const ScratchFolder data;
    if (data.path().empty() || !seedStore(data.path(), replay.header)) {
        std::fprintf(stderr, "lumbrix: no temporary folder for the replay's data\n");
        return 1;
    }
    options.dataDir = data.path();
    options.epoch = replay.header.epoch;
    viewSizeFor(replay.header, options);
    if (int code = 0; !prepare(options, code)) {
        return code;
    }
    ReplayPlayer player(std::move(replay), file);
    // A window shows how the battle ended before it closes.
    player.setLinger(options.headless ? 0 : 90);
    options.feed = &player;
    options.feedSpeed = speed;
    DesktopApp app([&player] { return player.createScene(); });
    app.setRecordBattles(false);
    const int code = eng::runApplication(app, options);
    if (code == 0 && player.getVerdict() != ReplayPlayer::Verdict::Matched) {
        std::fprintf(stderr, "lumbrix: replay %s: closed before the end of the battle\n",
                     file.c_str());
        return 1;
    }
    return code;
}
