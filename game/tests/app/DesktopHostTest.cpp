// The desktop game as its own host, driven as a player meets it: the game binary in a real
// window under an Xvfb server of the test's own (the in-game host serves windowed runs only),
// scripted taps and keys, the browser hand-over recorded through LUMBRIX_URL_LOG instead of
// starting a browser, and a promotion server the test starts on a free port.
#include "../promo/PromoTestSupport.hpp"
#include "app/DesktopConfig.hpp"
#include "eng/base/Log.hpp"

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const fs::path& file) {
    std::istringstream in(readText(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::size_t countWith(const std::vector<std::string>& lines, const std::string& needle) {
    std::size_t n = 0;
    for (const auto& line : lines) {
        n += line.find(needle) != std::string::npos ? 1 : 0;
    }
    return n;
}

// An X server for this test alone, on the first free display number.
class Xvfb {
public:
    Xvfb() {
        std::array<int, 2> pipeFds{};
        if (pipe(pipeFds.data()) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(pipeFds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    [[nodiscard]] const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class DesktopHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lumbrix-desktop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The game on `script`, windowed on the test's X server unless `options` say
    // --headless; returns its exit code.
    int play(const std::vector<std::string>& script, const std::string& options = {}) {
        std::ofstream(dir_ / "script.txt") << [&] {
            std::string text;
            for (const auto& line : script) {
                text += line + "\n";
            }
            return text;
        }();
        const bool windowed = options.find("--headless") == std::string::npos;
        if (windowed && !xvfb_) {
            xvfb_ = std::make_unique<Xvfb>();
        }
        const std::string display = windowed ? "DISPLAY=" + xvfb_->display() : "DISPLAY=";
        const std::string command =
            "cd " + dir_.string() + " && env " + display +
            " SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy LUMBRIX_URL_LOG=" +
            (dir_ / "urls.txt").string() + " " + LUMBRIX_BINARY +
            " --data-dir data --log log.txt --trace trace.txt --script script.txt " + options +
            " 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    [[nodiscard]] std::vector<std::string> log() const { return linesOf(dir_ / "log.txt"); }
    [[nodiscard]] std::vector<std::string> urls() const { return linesOf(dir_ / "urls.txt"); }
    [[nodiscard]] eng::JsonDocument dump(const std::string& name) const {
        eng::JsonDocument doc;
        EXPECT_TRUE(doc.parse(readText(dir_ / name))) << name;
        return doc;
    }
    [[nodiscard]] bool hasLayer(const std::string& name, const std::string& type) const {
        const auto doc = dump(name);
        return promotest::hasType(doc, type);
    }

    fs::path dir_;
    std::unique_ptr<Xvfb> xvfb_;
};

// Every way to the leave request ends in the confirmation: Escape (or No) closes it and the
// game goes on; Yes or Enter leaves with exit code 0 and nothing after it runs.
TEST_F(DesktopHost, EveryLeaveRequestAsksAndOnlyYesOrEnterLeaves) {
    struct Route {
        const char* name;
        std::vector<std::string> open; // from the home screen to the confirmation
    };
    const std::vector<Route> routes = {
        {"back key on home", {"key back"}},
        {"exit button", {"tap #103"}},
        // The dialog passes its back key on to the home screen beneath.
        {"back key over the more-games dialog", {"tap #104", "dump dialog.json", "key back"}},
    };
    for (const auto& route : routes) {
        for (const char* answer : {"tap #311", "key enter"}) {
            std::vector<std::string> script = {"wait 0.3"};
            script.insert(script.end(), route.open.begin(), route.open.end());
            script.insert(script.end(), {"dump asked.json",
                                         // beneath it, neither the play nor the music button
                                         "tap #101", "tap #202", "key back", "dump stayed.json",
                                         "tap #103", "tap #312", "dump stayed2.json"});
            script.insert(script.end(), route.open.begin(), route.open.end());
            script.insert(script.end(), {answer, "wait 1", "dump after.json"});
            std::error_code ec;
            fs::remove(dir_ / "after.json", ec);
            const std::string options = "--promo-server http://127.0.0.1:9/ --no-focus-pause";
            EXPECT_EQ(play(script, options), 0)
                << route.name << ", " << answer << ": " << readText(dir_ / "stderr.txt");
            if (route.open.size() > 1) {
                EXPECT_TRUE(hasLayer("dialog.json", "UIDating")) << route.name;
            }
            EXPECT_TRUE(hasLayer("asked.json", "UILeave")) << route.name;
            EXPECT_FALSE(hasLayer("asked.json", "UIDating")) << route.name;
            for (const char* stayed : {"stayed.json", "stayed2.json"}) {
                EXPECT_TRUE(hasLayer(stayed, "HomeLayer")) << route.name << " " << stayed;
                EXPECT_FALSE(hasLayer(stayed, "UILeave")) << route.name << " " << stayed;
            }
            EXPECT_FALSE(fs::exists(dir_ / "after.json")) << route.name << ", " << answer;
            const auto lines = log();
            EXPECT_EQ(countWith(lines, "UILeave: staying"), 2u) << route.name;
            EXPECT_EQ(countWith(lines, "UILeave: leaving"), 1u) << route.name;
            // The taps on the covered buttons reached nothing: no battle, the music still on.
            const bool byButton = route.open[0] == std::string("tap #103");
            EXPECT_EQ(countWith(lines, "HomeLayer>>>>>>>>>>>>>>>>>> click"), byButton ? 3u : 1u)
                << route.name;
            EXPECT_EQ(countWith(linesOf(dir_ / "trace.txt"), "audio stopMusic"), 0u) << route.name;
        }
    }
}

// The privacy notice opens as the file:// URL of the installed copy; a promoted app's page
// from the config file's pattern, for a package name of Android's form only.
TEST_F(DesktopHost, PrivacyAndPromotedAppsOpenTheirPagesInTheBrowser) {
    promotest::TestServer server(true, 0);
    const std::string good = "com.example.kite_trails2";
    const std::string tooLong = "a." + std::string(254, 'b'); // 256 bytes
    server.route(promotest::kListTarget,
                 {200, R"([{"posid": 1, "packagename": ")" + good +
                           R"("}, {"posid": 2, "packagename": "com.example/../x?y=1"},)"
                           R"( {"posid": 3, "packagename": ")" +
                           tooLong + R"("}, {"posid": 4, "packagename": "nodots"}])"});
    std::ofstream(dir_ / "data" / lumbrix::kDesktopConfigFile)
        << "# a packager's settings\n"
        << "promo-server = " << server.base() << "/\n"
        << "app-page = https://apps.example.org/{package}/page\n";
    const int code = play({"wait 0.3", "tap 950 30", "tap #104", "wait http 10", "tap #22",
                           "tap #23", "tap #24", "tap #25", "tap #21"});
    EXPECT_EQ(code, 0) << readText(dir_ / "stderr.txt");
    EXPECT_EQ(server.requestCount(promotest::kListTarget), 1u);
    const std::string notice = fs::canonical(LUMBRIX_SOURCE_ASSETS "/notice/privacy.html").string();
    ASSERT_EQ(urls().size(), 3u) << readText(dir_ / "log.txt");
    EXPECT_EQ(urls()[0], "file://" + notice);
    EXPECT_EQ(urls()[1], "https://apps.example.org/" + good + "/page");
    EXPECT_EQ(urls()[2].rfind("https://apps.example.org/", 0), 0u); // a built-in slot
    EXPECT_EQ(countWith(log(), "that is not one; nothing opened"), 3u);
}

// No promotion address (the packaged game's case): the in-game host's open date keeps the
// more-games button away and nothing is asked of any server; a host that shows the button
// anyway gets a dialog that asks nobody either.
TEST_F(DesktopHost, WithoutAPromotionAddressThereIsNoButtonAndNoRequest) {
    EXPECT_EQ(play({"wait 0.3", "dump home.json"}, "--promo-server \"\""), 0);
    EXPECT_FALSE(hasLayer("home.json", "UIDtBtn"));
    EXPECT_EQ(countWith(linesOf(dir_ / "trace.txt"), "http GET"), 0u);
    EXPECT_EQ(countWith(linesOf(dir_ / "trace.txt"), "getOpenday()I -> 99991231"), 1u);

    std::ofstream(dir_ / "host.json")
        << R"({"methods": [{"class": "com/tolvex/sdk/TolvexUtil", "name": "getOpenday", )"
        << R"("signature": "()I", "returns": 0}]})";
    std::ofstream(dir_ / "data" / lumbrix::kDesktopConfigFile) << "promo-server =\n";
    EXPECT_EQ(play({"tap #104", "dump dialog.json"}, "--headless --host host.json"), 0);
    EXPECT_TRUE(hasLayer("dialog.json", "UIDating"));
    EXPECT_EQ(countWith(linesOf(dir_ / "trace.txt"), "http GET"), 0u);
    EXPECT_EQ(countWith(log(), "no promotion server is set; no request sent"), 1u);
}

// --promo-server beats the config file, which beats the build's address.
TEST_F(DesktopHost, TheListComesFromTheServerTheCommandLineNames) {
    promotest::TestServer named(true, 0);
    promotest::TestServer configured(true, 0);
    std::ofstream(dir_ / "host.json")
        << R"({"methods": [{"class": "com/tolvex/sdk/TolvexUtil", "name": "getOpenday", )"
        << R"("signature": "()I", "returns": 0}]})";
    std::ofstream(dir_ / "data" / lumbrix::kDesktopConfigFile)
        << "promo-server = " << configured.base() << "/\n";
    const std::vector<std::string> script = {"tap #104", "wait http 10"};
    EXPECT_EQ(play(script, "--headless --host host.json --promo-server " + named.base()), 0);
    EXPECT_EQ(named.requestCount(promotest::kListTarget), 1u);
    EXPECT_EQ(configured.requestCount(promotest::kListTarget), 0u);
    EXPECT_EQ(play(script, "--headless --host host.json"), 0);
    EXPECT_EQ(configured.requestCount(promotest::kListTarget), 1u);
}

// The focus pause lays its sign over the frozen frame; the scene itself is left as it was.
TEST_F(DesktopHost, TheFocusPauseShowsItsSignOverAnUnchangedScene) {
    EXPECT_EQ(play({"wait 1", "shot playing.png", "dump playing.json", "unfocus", "shot paused.png",
                    "dump paused.json", "focus", "shot back.png"},
                   "--headless"),
              0);
    EXPECT_EQ(readText(dir_ / "playing.json"), readText(dir_ / "paused.json"));
    EXPECT_EQ(readText(dir_ / "playing.png"), readText(dir_ / "back.png"));
    // The middle of the frame wears the sign: its wooden face where the home screen is not.
    const std::string diff = "compare -metric AE -extract 300x100+330+220 " +
                             (dir_ / "playing.png").string() + " " +
                             (dir_ / "paused.png").string() + " null: 2>&1";
    FILE* pipe = popen(diff.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 64> out{};
    const std::size_t n = std::fread(out.data(), 1, out.size() - 1, pipe);
    pclose(pipe);
    EXPECT_GT(std::atol(std::string(out.data(), n).c_str()), 20000) << out.data();
}

// A second start on the folder of a running window brings that window forward and ends.
TEST_F(DesktopHost, ASecondStartBringsTheRunningWindowForward) {
    xvfb_ = std::make_unique<Xvfb>();
    const std::string first = "cd " + dir_.string() + " && env DISPLAY=" + xvfb_->display() +
                              " SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy " + LUMBRIX_BINARY +
                              " --data-dir data --script first.txt 2>/dev/null";
    std::ofstream(dir_ / "first.txt") << "wait 3\n";
    FILE* running = popen(first.c_str(), "r");
    ASSERT_NE(running, nullptr);
    for (int i = 0; i < 500 && countWith(linesOf(dir_ / "data/log.txt"),
                                         "instance: listening for a second start") == 0;
         ++i) {
        usleep(10000);
    }
    const std::string second = "cd " + dir_.string() + " && env DISPLAY=" + xvfb_->display() +
                               " SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy " + LUMBRIX_BINARY +
                               " --data-dir data 2>stderr.txt";
    const int status = std::system(second.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readText(dir_ / "stderr.txt"), "another game is running on the data folder data: "
                                             "brought its window to the front\n");
    const int firstStatus = pclose(running);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    EXPECT_EQ(countWith(linesOf(dir_ / "data/log.txt"),
                        "instance: a second start asked for the window; brought it to the front"),
              1u);
}

// The config file comes from outside: each bad line is skipped with one log line naming it,
// the good ones are kept, and a link or an oversized file is not read at all.
TEST(DesktopConfig, BadLinesAreSkippedOneLineEachAndTheRestIsUsed) {
    std::vector<std::string> lines;
    eng::setLogToStderr(false);
    eng::setLogSink(
        [](const std::string& line, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(line);
        },
        &lines);
    const auto config = lumbrix::parseDesktopConfig(
        "  # comment\r\n\n"
        "promo-server = https://promo.example.net/\r\n"
        "promo-server = http://other.example.net/\n"         // twice
        "app-page = https://x.example/{package}/{package}\n" // two places
        "app-page = ftp://x.example/{package}\n"             // scheme
        "app-page = https://x.example/p?id={package}\n"      // good
        "colour = blue\n"                                    // unknown
        "just words\n"                                       // no "="
        "promo-server\t=\thttp://x y/\n",                    // blank in it
        "test.conf");
    EXPECT_EQ(config.promoServer, "https://promo.example.net/");
    EXPECT_EQ(config.appPage, "https://x.example/p?id={package}");
    std::vector<std::string> named;
    named.reserve(lines.size());
    for (const auto& line : lines) {
        named.push_back(line.substr(0, line.find(':', std::string("config test.conf:").size())));
    }
    EXPECT_EQ(named, (std::vector<std::string>{"config test.conf:4", "config test.conf:5",
                                               "config test.conf:6", "config test.conf:8",
                                               "config test.conf:9", "config test.conf:10"}));

    lines.clear();
    const fs::path dir = fs::temp_directory_path() / ("lumbrix-conf-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "real.conf") << "promo-server = http://a.example/\n";
    fs::create_symlink(dir / "real.conf", dir / "link.conf");
    std::ofstream(dir / "big.conf") << std::string(lumbrix::kDesktopConfigMaxBytes + 1, '#');
    EXPECT_EQ(lumbrix::readDesktopConfig((dir / "real.conf").string()).promoServer,
              "http://a.example/");
    EXPECT_FALSE(lumbrix::readDesktopConfig((dir / "link.conf").string()).promoServer);
    EXPECT_FALSE(lumbrix::readDesktopConfig((dir / "big.conf").string()).promoServer);
    EXPECT_FALSE(lumbrix::readDesktopConfig((dir / "none.conf").string()).promoServer);
    EXPECT_EQ(lines.size(), 2u); // the link and the big one; a missing file says nothing
    fs::remove_all(dir);
    eng::setLogSink(nullptr, nullptr);
}

} // namespace
