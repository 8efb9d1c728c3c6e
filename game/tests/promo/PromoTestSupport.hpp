#pragma once

// What the promotion tests share: a scripted HTTP server on the address the test programs
// are built with, the game's platform brought up headless in a temporary data directory,
// log and trace capture, real PNG pictures of a chosen file size, and scene-dump queries.

#include "eng/base/RefPtr.hpp"
#include "eng/core/HeadlessDriver.hpp"
#include "eng/core/Scene.hpp"
#include "eng/platform/Json.hpp"
#include "promo/UIDtBtn.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace promotest {

// The port of the test program's server address (see CMakeLists.txt).
inline constexpr int kPort = 18474;
inline const std::string kBase = "http://127.0.0.1:18474";
inline const std::string kListTarget = "/vistro_do.jsp?Action=getMore&ArgLen=2&Arg2=0&Arg1=0";
// What the game asks for: its base address ends in "/".
inline const std::string kListUrl = kBase + "/" + kListTarget;

std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Names in a directory, sorted.
std::vector<std::string> listDir(const std::string& dir);

// A solid-colour PNG of exactly `bytes` bytes (padded with a text chunk; at least ~100).
std::string pngOfSize(std::size_t bytes, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      int width = 64, int height = 64);
// PNG building blocks: a big-endian 32-bit number, a chunk with its checksum.
void put32(std::string& out, std::uint32_t v);
void chunk(std::string& out, const char* kind, const std::string& data);

// Collects log and trace lines while alive.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    [[nodiscard]] const std::vector<std::string>& log() const { return log_; }
    [[nodiscard]] const std::vector<std::string>& trace() const { return trace_; }
    [[nodiscard]] std::size_t logCount(const std::string& needle) const;
    [[nodiscard]] std::size_t traceCount(const std::string& needle) const;
    [[nodiscard]] bool hasLog(const std::string& exact) const;
    // Trace lines starting with "java " (calls and missing methods), in order.
    [[nodiscard]] std::vector<std::string> javaCalls() const;
    // Trace lines of "http GET" requests, in order.
    [[nodiscard]] std::vector<std::string> httpGets() const;
    void clear();

private:
    static void onLog(const std::string& line, void* user);
    static void onTrace(const std::string& line, void* user);
    std::vector<std::string> log_;
    std::vector<std::string> trace_;
};

// An HTTP/1.1 server on 127.0.0.1:kPort answering scripted replies by request target
// (leading slashes folded, so "//x" and "/x" are one target). Another test process holding
// the port is waited for. With listen = false it only holds the port: connections are
// refused. A Game made while none is alive holds one of its own (every target 404), so
// that no test's requests reach the server of a test running beside it.
class TestServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
        bool dropConnection = false;
    };

    // Port 0: a free port of the system's choosing (see base()).
    explicit TestServer(bool listen = true, int port = kPort);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void route(const std::string& target, Reply reply);
    // "http://127.0.0.1:PORT", the port it listens on.
    [[nodiscard]] std::string base() const;
    // Request targets received so far, in order of arrival.
    [[nodiscard]] std::vector<std::string> requests() const;
    [[nodiscard]] std::size_t requestCount(const std::string& target) const;

private:
    void serve();
    void answer(int fd);
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread thread_;
};

// The Java host a test runs with: TolvexUtil's and the activity's methods, with the int
// methods' answers; a method left out of `methods` is missing.
struct Host {
    std::optional<int> openDay = 0;
    std::optional<int> pkgType = 0;
    bool sdkVoidMethods = true;
};

// The game's platform brought up as the runner does for a headless run, in its own data
// directory, with an offscreen view of the given width (height 540).
class Game {
public:
    struct Options {
        Host host;
        std::optional<std::time_t> epoch;
        int width = 960;
        std::string dataDir; // a fresh temporary directory when empty
        // Asset paths (such as "gmore/dt/x1.rkjpg") the run's asset folder lacks, and
        // assets it holds with other contents.
        std::vector<std::string> missingAssets;
        std::map<std::string, std::string> replacedAssets;
        // False when another process of the same test holds the port.
        bool holdPort = true;
        // The promotion server's address for the run (the test server's by default).
        std::string serverUrl = kBase + "/";
    };
    Game();
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }
    [[nodiscard]] eng::HeadlessDriver& driver() { return driver_; }
    [[nodiscard]] Capture& capture() { return *capture_; }

    // A scene with a plain screen layer at z-order 0 and the more-games button layer.
    eng::RefPtr<eng::Scene> sceneWithMoreGamesButton();
    void run(const eng::RefPtr<eng::Scene>& scene);
    // Taps the more-games button (the dialog opens on tab 0).
    void openDialog();
    // Advances frames (real time passes for the HTTP transfers) until `done` or time-out.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Until every HTTP request sent so far has been answered and delivered (the script's
    // "wait http"); no frame passes meanwhile.
    bool settle();

    // The running scene's dump, parsed.
    [[nodiscard]] eng::JsonDocument dump() const;

private:
    // Destroyed last, once the HTTP client has stopped.
    std::unique_ptr<TestServer> ownServer_;
    std::string tempDir_;
    std::string dataDir_;
    std::unique_ptr<Capture> capture_;
    eng::HeadlessDriver driver_;
};

// The "image" of the icon sprite of a dialog slot in the dump ("" when there is none);
// `visible` receives its visibility.
std::string iconImage(const eng::JsonDocument& dump, int slot, bool* visible = nullptr);
// The first node with `tag` in the dump, or nothing.
std::optional<eng::JsonValue> findTag(const eng::JsonDocument& dump, int tag);
// Whether the dump holds a node whose type name contains `type`.
bool hasType(const eng::JsonDocument& dump, const std::string& type);

// The argument of the "showApp" call a tap on `slot` of the open dialog makes.
std::string tappedPackage(Game& game, int slot);

} // namespace promotest
