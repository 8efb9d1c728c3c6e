#include "PromoTestSupport.hpp"

#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/Layer.hpp"
#include "eng/platform/HttpClient.hpp"
#include "eng/platform/Platform.hpp"
#include "promo/ServerUrl.hpp"
#include "promo/UIDtBtn.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <zlib.h>

namespace promotest {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces existing contents but creates no folders, so the parent must exist. Writing to a
// symbolic link changes the file it points to, which matters for the mirrored asset tree.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload turns a missing folder into an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the most significant byte first, as PNG requires: 64 becomes 00 00 00 40.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xff));
    }
}

// The length field counts the data alone, while the checksum covers the four-letter kind and the
// data together. The kind must therefore have at least four characters.
void chunk(std::string& out, const char* kind, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(kind, 4) + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

std::string pngOfSize(std::size_t bytes, std::uint8_t r, std::uint8_t g, std::uint8_t b, int width,
                      int height) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>(r));
            raw.push_back(static_cast<char>(g));
            raw.push_back(static_cast<char>(b));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);

    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    std::string tail;
    chunk(tail, "IEND", "");
    // A text chunk (12 bytes of framing) fills the file up to the size asked for.
    const std::size_t used = png.size() + tail.size() + 12 + 8;
    const std::size_t fill = bytes > used ? bytes - used : 0;
    chunk(png, "tEXt", std::string("Comment") + '\0' + std::string(fill, 'x'));
    return png + tail;
}

// --- Capture ------------------------------------------------------------------------------

Capture::Capture() {
    // The sinks hold a raw pointer to this object, so it must keep its address while registered,
    // and a second Capture would take the lines away from the first.
    eng::setLogToStderr(false);
    eng::setLogSink(&Capture::onLog, this);
    eng::setTraceSink(&Capture::onTrace, this);
}

Capture::~Capture() {
    // Detaches the sinks so that later engine output does not reach a destroyed object.
    eng::setLogSink(nullptr, nullptr);
    eng::setTraceSink(nullptr, nullptr);
    eng::setLogToStderr(true);
}

void Capture::onLog(const std::string& line, void* user) {
    static_cast<Capture*>(user)->log_.push_back(line);
}

void Capture::onTrace(const std::string& line, void* user) {
    static_cast<Capture*>(user)->trace_.push_back(line);
}

namespace {
std::size_t countIn(const std::vector<std::string>& lines, const std::string& needle) {
    std::size_t n = 0;
    for (const auto& l : lines) {
        // Counts matching lines, not occurrences: a line containing the text twice adds one.
        n += l.find(needle) != std::string::npos ? 1 : 0;
    }
    return n;
}
} // namespace

std::size_t Capture::logCount(const std::string& needle) const {
    return countIn(log_, needle);
}
std::size_t Capture::traceCount(const std::string& needle) const {
    return countIn(trace_, needle);
}
// Compares the whole line, unlike logCount and traceCount, which accept the text anywhere in it.
bool Capture::hasLog(const std::string& exact) const {
    return std::find(log_.begin(), log_.end(), exact) != log_.end();
}

std::vector<std::string> Capture::javaCalls() const {
    std::vector<std::string> out;
    for (const auto& l : trace_) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test.
        if (l.rfind("java ", 0) == 0) {
            out.push_back(l);
        }
    }
    return out;
}

std::vector<std::string> Capture::httpGets() const {
    std::vector<std::string> out;
    for (const auto& l : trace_) {
        if (l.rfind("http GET ", 0) == 0) {
            out.push_back(l);
        }
    }
    return out;
}

void Capture::clear() {
    log_.clear();
    trace_.clear();
}

// --- TestServer ---------------------------------------------------------------------------

namespace {
// Counts TestServer objects, including those that hold the port without listening. Game reads it
// to decide whether to start its own.
std::atomic<int> liveServers{0};

// Reduces leading slashes to one, so "//a/b" and "a/b" both become "/a/b" and an empty target
// becomes "/". Routes, recorded requests and queries all pass through here and therefore compare
// equal.
std::string folded(const std::string& target) {
    const auto first = target.find_first_not_of('/');
    return "/" + (first == std::string::npos ? std::string() : target.substr(first));
}
} // namespace

TestServer::TestServer(bool listen, int port) : port_(port) {
    ++liveServers;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Test processes run side by side (and the sanitizer build beside the plain one): the
    // port is taken in turn.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // Two sockets that both allow address reuse may share a port until one listens:
            // a port only held must keep every other server off it.
            if (!listen) {
                const int off = 0;
                setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
            }
            break;
        }
        const int err = errno;
        close(fd_);
        fd_ = -1;
        if (err != EADDRINUSE || std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "cannot bind 127.0.0.1:" << port << ": "
                          << std::generic_category().message(err);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    socklen_t length = sizeof addr;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        port_ = ntohs(addr.sin_port);
    }
    if (!listen) {
        return;
    }
    if (::listen(fd_, 16) != 0) {
        ADD_FAILURE() << "listen: " << std::generic_category().message(errno);
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

TestServer::~TestServer() {
    --liveServers;
    // The order matters: once the accepting thread has been joined, workers_ can no longer grow
    // and is walked without the lock. Holding the lock here could deadlock, since a worker takes
    // it to look up its route.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    for (auto& w : workers_) {
        w.join();
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::string TestServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void TestServer::route(const std::string& target, Reply reply) {
    std::lock_guard lock(mutex_);
    // A second call for the same target replaces the earlier reply, and later requests get the new
    // one.
    routes_[folded(target)] = std::move(reply);
}

std::vector<std::string> TestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t TestServer::requestCount(const std::string& target) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(requests_.begin(), requests_.end(), folded(target)));
}

void TestServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The short timeout lets the loop notice stop_ within about 20 ms even when nobody
        // connects.
        if (poll(&p, 1, 20) <= 0) {
            continue;
        }
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        // Each connection gets its own thread, so a delayed reply does not hold up others. The
        // threads stay in workers_ until the destructor joins them.
        workers_.emplace_back([this, client] { answer(client); });
    }
}

void TestServer::answer(int fd) {
    std::string in;
    char buf[4096];
    // The request head may arrive in pieces, so reading goes on until the blank line that ends it.
    while (in.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (stop_ || poll(&p, 1, 50) < 0) {
            close(fd);
            return;
        }
        if ((p.revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            close(fd);
            return;
        }
        in.append(buf, static_cast<std::size_t>(n));
    }
    // In "GET /a/b HTTP/1.1" the spaces are at 3 and 8, so four characters from index 4 are taken:
    // "/a/b".
    const auto sp1 = in.find(' ');
    const auto sp2 = in.find(' ', sp1 + 1);
    const std::string target = folded(in.substr(sp1 + 1, sp2 - sp1 - 1));
    Reply reply{404, "no such thing", {}, false};
    {
        std::lock_guard lock(mutex_);
        // Recorded before the delay and the drop, so delayed and dropped requests count too.
        requests_.push_back(target);
        if (auto it = routes_.find(target); it != routes_.end()) {
            reply = it->second;
        }
    }
    // Waits in 10 ms slices so shutdown need not sit out a long delay; a 25 ms delay takes three
    // slices.
    for (auto waited = std::chrono::milliseconds(0); waited < reply.delay && !stop_;
         waited += std::chrono::milliseconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!reply.dropConnection) {
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                          " Scripted\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply.body;
        for (std::size_t sent = 0; sent < out.size();) {
            // send may accept part of the data, hence the loop. MSG_NOSIGNAL turns a client that
            // has gone into an error return instead of a signal that would end the test process.
            const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    close(fd);
}

// --- Game ---------------------------------------------------------------------------------

namespace {

// Describes the Java methods the fake host offers. An SDK method switched off in the options is
// left out entirely, not listed with a default. The two activity methods are always present, which
// is why add can start with a comma.
std::string hostJson(const Host& host) {
    const std::string sdk = "com/tolvex/sdk/TolvexUtil";
    std::string methods =
        R"({"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "info", "signature": "(I)V"},)"
        R"({"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "backButtonClicked", "signature": "()V"})";
    auto add = [&](const char* name, const char* signature, std::optional<int> returns) {
        methods += R"(, {"class": ")" + sdk + R"(", "name": ")" + name + R"(", "signature": ")" +
                   signature + "\"";
        if (returns) {
            methods += ", \"returns\": " + std::to_string(*returns);
        }
        methods += "}";
    };
    if (host.sdkVoidMethods) {
        add("showOrHideAd", "(I)V", std::nullopt);
        add("showApp", "(Ljava/lang/String;)V", std::nullopt);
        add("disableExitDialog", "(I)V", std::nullopt);
        add("showPrivcyDlg", "(I)V", std::nullopt);
    }
    if (host.openDay) {
        add("getOpenday", "()I", host.openDay);
    }
    if (host.pkgType) {
        add("getPkgType", "()I", host.pkgType);
    }
    return "{\"methods\": [" + methods + "]}";
}

std::string makeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumbrix-promo-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable buffer. The trailing
    // slash lets callers append names directly; failure gives an empty string.
    return mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
}

// Mirrors the asset folder `from` in `to` with symbolic links, leaving out the paths of
// `left` (relative to the folder); only folders holding such a path are copied.
void mirrorWithout(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::vector<std::filesystem::path>& left,
                   const std::filesystem::path& below = {}) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const auto name = entry.path().filename();
        const auto relative = below / name;
        bool leftOut = false;
        bool holdsOne = false;
        for (const auto& path : left) {
            leftOut = leftOut || path == relative;
            // For the path "img/a.png", the entry "img" gives "a.png" and so holds it, while "snd"
            // gives "../img/a.png" and does not.
            const auto rel = path.lexically_relative(relative);
            holdsOne = holdsOne || (!rel.empty() && *rel.begin() != "..");
        }
        if (leftOut) {
            continue;
        }
        if (holdsOne && entry.is_directory()) {
            // A real folder is made here because a linked one would expose the original's full
            // contents and send writes into it.
            mirrorWithout(entry.path(), to / name, left, relative);
        } else {
            std::filesystem::create_symlink(entry.path(), to / name);
        }
    }
}

} // namespace

Game::Game() : Game(Options{}) {}

Game::Game(Options options) : capture_(std::make_unique<Capture>()) {
    if (options.holdPort && liveServers == 0) {
        ownServer_ = std::make_unique<TestServer>();
    }
    tempDir_ = makeTempDir();
    dataDir_ = options.dataDir.empty() ? tempDir_ + "data/" : options.dataDir;
    writeFile(tempDir_ + "host.json", hostJson(options.host));

    eng::RunOptions run;
    run.headless = true;
    run.epoch = options.epoch;
    run.dataDir = dataDir_;
    run.assetsDir = LUMBRIX_ASSET_DIR;
    if (!options.missingAssets.empty() || !options.replacedAssets.empty()) {
        std::vector<std::filesystem::path> left(options.missingAssets.begin(),
                                                options.missingAssets.end());
        for (const auto& [path, contents] : options.replacedAssets) {
            left.emplace_back(path);
        }
        run.assetsDir = tempDir_ + "assets/";
        mirrorWithout(LUMBRIX_ASSET_DIR, run.assetsDir, left);
        for (const auto& [path, contents] : options.replacedAssets) {
            writeFile(run.assetsDir + path, contents);
        }
    }
    run.hostFile = tempDir_ + "host.json";
    EXPECT_TRUE(eng::initPlatform(run));
    lumbrix::setServerUrl(options.serverUrl);

    auto view = eng::GLView::createOffscreen("promo-test", options.width, 540);
    view->setDesignResolutionSize(960, 540, eng::ResolutionPolicy::FixedHeight);
    eng::Director::instance().setOpenGLView(view);
}

Game::~Game() {
    // Tears down in reverse: the director lets go before the platform shuts down, and the files
    // they used go last. The error_code keeps a failed removal from throwing out of the
    // destructor.
    eng::Director::instance().reset();
    eng::shutdownPlatform();
    std::error_code ec;
    std::filesystem::remove_all(tempDir_, ec);
}

eng::RefPtr<eng::Scene> Game::sceneWithMoreGamesButton() {
    auto scene = eng::Scene::create();
    scene->addChild(eng::Layer::create(), 0);
    lumbrix::UIDtBtn::PopDating(scene.get());
    return scene;
}

void Game::run(const eng::RefPtr<eng::Scene>& scene) {
    eng::Director::instance().runWithScene(scene);
    driver_.step();
}

void Game::openDialog() {
    // Needs a running scene with the button. A failed ASSERT leaves this function alone, so the
    // calling test continues.
    ASSERT_TRUE(driver_.tapTag(lumbrix::UIDtBtn::kButtonTag));
    driver_.step();
    ASSERT_TRUE(hasType(dump(), "UIDating"));
}

bool Game::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    // The condition is tested first, so one that already holds costs no frame. The short sleep
    // gives the server threads real time between frames.
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        driver_.step();
    }
    return true;
}

bool Game::settle() {
    // The replies come in real time while the game clock stands still, as a QA script has it.
    std::string error;
    const bool delivered = driver_.runLine("wait http 30", error);
    EXPECT_TRUE(delivered) << error;
    return delivered;
}

eng::JsonDocument Game::dump() const {
    eng::JsonDocument doc;
    (void)doc.parse(driver_.dumpScene());
    return doc;
}

// --- dump queries -------------------------------------------------------------------------

namespace {

bool typeIs(const eng::JsonValue& node, const std::string& type) {
    return node["type"].getString().find(type) != std::string_view::npos;
}

template <class Visit> void walk(const eng::JsonValue& node, Visit& visit) {
    if (!node.isObject()) {
        return;
    }
    visit(node);
    for (const eng::JsonValue& child : node["children"].elements()) {
        walk(child, visit);
    }
}

} // namespace

std::optional<eng::JsonValue> findTag(const eng::JsonDocument& dump, int tag) {
    std::optional<eng::JsonValue> found;
    auto visit = [&](const eng::JsonValue& n) {
        if (!found && n["tag"].equals(tag)) {
            found = n;
        }
    };
    walk(dump.root(), visit);
    return found;
}

bool hasType(const eng::JsonDocument& dump, const std::string& type) {
    bool found = false;
    auto visit = [&](const eng::JsonValue& n) { found = found || typeIs(n, type); };
    walk(dump.root(), visit);
    return found;
}

std::string iconImage(const eng::JsonDocument& dump, int slot, bool* visible) {
    // The icons sit beside their buttons in image view 10, at z-order 100 - slot.
    const auto panel = findTag(dump, 10);
    if (!panel) {
        return {};
    }
    for (const eng::JsonValue& child : (*panel)["children"].elements()) {
        if (typeIs(child, "DtModel") && child["z"].equals(100 - slot)) {
            if (visible != nullptr) {
                *visible = child["visible"].getBool();
            }
            return std::string(child["image"].getString());
        }
    }
    return {};
}

// Returns the package passed to showApp by this tap. Failures come back as text in angle brackets,
// so a comparison shows the reason, and an empty result means showApp received an empty name.
std::string tappedPackage(Game& game, int slot) {
    // Remembering the count keeps calls from earlier taps out of the search.
    const auto before = game.capture().javaCalls().size();
    if (!game.driver().tapTag(21 + slot)) {
        return "<slot " + std::to_string(slot) + " not visible>";
    }
    const auto calls = game.capture().javaCalls();
    const std::string prefix = "java com/tolvex/sdk/TolvexUtil.showApp(Ljava/lang/String;)V \"";
    for (auto i = before; i < calls.size(); ++i) {
        if (calls[i].rfind(prefix, 0) == 0) {
            // Drops the prefix, which includes the opening quote, and the closing quote at the
            // end.
            return calls[i].substr(prefix.size(), calls[i].size() - prefix.size() - 1);
        }
    }
    return "<no showApp call>";
}

} // namespace promotest
