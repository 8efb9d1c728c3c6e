#include "eng/HeadlessDriver.hpp"

#include "eng/Application.hpp"
#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/HttpClient.hpp"
#include "eng/Json.hpp"
#include "eng/KeyCode.hpp"
#include "eng/Log.hpp"
#include "eng/Node.hpp"
#include "eng/Platform.hpp"
#include "eng/Scene.hpp"
#include "eng/TextureCache.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

namespace eng {
namespace {

constexpr float kDragStep = 10.0f;

// The whole word is the number, or it is not one.
template <class T> bool parseWhole(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

// Decimal only ("12", "-0.5", "1e3"): no sign "+", no hex, no inf or nan. Read with strtof
// on a copy because not every standard library we build with has a float from_chars; the
// game never changes the C locale, so the decimal point is ".".
bool parseFloat(std::string_view s, float& out) {
    constexpr std::string_view kAllowed = "0123456789.eE+-";
    if (s.empty() || s.size() > 64 || s.front() == '+' ||
        s.find_first_not_of(kAllowed) != std::string_view::npos) {
        return false;
    }
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') {
            ++j;
        }
        if (j > i) {
            out.push_back(line.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

Node* findTag(Node* node, int tag) {
    if (!node->isVisible()) {
        return nullptr;
    }
    if (node->getTag() == tag) {
        return node;
    }
    for (const auto& child : node->getChildren()) {
        if (Node* hit = findTag(child.get(), tag)) {
            return hit;
        }
    }
    return nullptr;
}

using Writer = json::PrettyWriter;

void dumpNode(Writer& w, const Node& node) {
    const std::string type = node.getTypeName();
    w.StartObject();
    w.Key("type");
    w.String(type.c_str());
    w.Key("tag");
    w.Int(node.getTag());
    if (!node.getName().empty()) {
        w.Key("name");
        w.String(node.getName().c_str());
    }
    const Vec2 p = node.convertToWorldSpace(node.getAnchorPointInPoints());
    w.Key("x");
    w.Double(std::round(static_cast<double>(p.x) * 100.0) / 100.0);
    w.Key("y");
    w.Double(std::round(static_cast<double>(p.y) * 100.0) / 100.0);
    w.Key("z");
    w.Int(node.getLocalZOrder());
    w.Key("visible");
    w.Bool(node.isVisible());
    w.Key("opacity");
    w.Int(node.getOpacity());
    NodeInfo info;
    node.describe(info);
    if (!info.image.empty()) {
        w.Key("image");
        w.String(info.image.c_str());
    }
    if (!info.frame.empty()) {
        w.Key("frame");
        w.String(info.frame.c_str());
    }
    if (!info.text.empty() || type == "AtlasLabel") {
        w.Key("text");
        w.String(info.text.c_str());
    }
    w.Key("children");
    w.StartArray();
    for (const auto& child : node.getChildren()) {
        dumpNode(w, *child);
    }
    w.EndArray();
    w.EndObject();
}

EventDispatcher& input() {
    return Director::instance().getEventDispatcher();
}

} // namespace

HeadlessDriver::HeadlessDriver(Application* app, bool focusPause) : lifecycle_(app, focusPause) {}

void HeadlessDriver::step() {
    updatePlatform();
    Director::instance().tick(kFrameTicks);
}

namespace {
long framesFor(float seconds) {
    return seconds > 0.0f ? std::max(1L, std::lround(static_cast<double>(seconds) * 60.0)) : 0L;
}

std::string stillInFlight(const std::string& seconds) {
    const std::size_t left = HttpClient::instance().pendingCount();
    const std::string what = left == 0 ? std::string("pictures still decoding")
                                       : std::to_string(left) +
                                             (left == 1 ? " HTTP request" : " HTTP requests") +
                                             " still in flight";
    return what + " after " + seconds + " s";
}
} // namespace

void HeadlessDriver::advance(float seconds) {
    stepFrames(framesFor(seconds));
}

void HeadlessDriver::stepFrames(long frames) {
    for (long i = 0; i < frames && !Director::instance().isEndRequested(); ++i) {
        step();
    }
}

bool HeadlessDriver::waitForHttp(float maxSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto giveUp =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::max(0.0f, maxSeconds)));
    HttpClient& http = HttpClient::instance();
    TextureCache& textures = TextureCache::instance();
    for (;;) {
        updatePlatform(); // delivers the replies that are in
        // Pictures the replies brought are decoded on the loader thread; hand them over too.
        textures.processAsyncLoads();
        if (http.pendingCount() == 0 && !textures.hasPendingAsyncLoads()) {
            return true;
        }
        if (Clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void HeadlessDriver::touchDown(Vec2 p) {
    input().touchBegan(p);
}

void HeadlessDriver::touchMove(Vec2 p) {
    input().touchMoved(p);
}

void HeadlessDriver::touchUp(Vec2 p) {
    input().touchEnded(p);
}

void HeadlessDriver::tap(Vec2 p) {
    touchDown(p);
    touchUp(p);
}

void HeadlessDriver::drag(std::span<const Vec2> points) {
    if (points.empty()) {
        return;
    }
    touchDown(points[0]);
    Vec2 at = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 to = points[i];
        const float dist = at.distance(to);
        const int steps = std::max(1, static_cast<int>(std::ceil(dist / kDragStep)));
        for (int s = 1; s <= steps; ++s) {
            step();
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            touchMove(s == steps ? to : at + (to - at) * t);
        }
        at = to;
    }
    touchUp(at);
}

Node* HeadlessDriver::findVisibleByTag(int tag) const {
    Scene* scene = Director::instance().getRunningScene();
    return scene == nullptr ? nullptr : findTag(scene, tag);
}

bool HeadlessDriver::tapTag(int tag) {
    Node* node = findVisibleByTag(tag);
    if (node == nullptr) {
        return false;
    }
    const Size s = node->getContentSize();
    tap(node->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f}));
    return true;
}

bool HeadlessDriver::keyBack() {
    input().keyPressed(KeyCode::Back);
    return input().keyReleased(KeyCode::Back);
}

void HeadlessDriver::background() {
    lifecycle_.setMinimised(true);
}

void HeadlessDriver::foreground() {
    lifecycle_.setMinimised(false);
}

void HeadlessDriver::unfocus() {
    lifecycle_.setFocused(false);
}

void HeadlessDriver::focus() {
    lifecycle_.setFocused(true);
}

bool HeadlessDriver::screenshot(const std::string& path) {
    return Director::instance().saveScreenshot(path);
}

std::string HeadlessDriver::dumpScene() const {
    json::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 2);
    if (Scene* scene = Director::instance().getRunningScene()) {
        dumpNode(w, *scene);
    } else {
        w.Null();
    }
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool HeadlessDriver::runLine(std::string_view line, std::string& error) {
    long frames = 0;
    if (!runLine(line, error, frames)) {
        return false;
    }
    stepFrames(frames);
    return true;
}

bool HeadlessDriver::runLine(std::string_view line, std::string& error, long& frames) {
    Wait wait;
    if (!runCommand(line, error, wait)) {
        return false;
    }
    frames = wait.frames; // a line waits for frames or for HTTP, never both
    if (!wait.httpWord.empty() && !waitForHttp(wait.httpSeconds)) {
        error = stillInFlight(wait.httpWord);
        return false;
    }
    return true;
}

bool HeadlessDriver::runCommand(std::string_view line, std::string& error, Wait& wait) {
    const auto w = words(line);
    if (w.empty() || w[0].starts_with('#')) {
        return true;
    }
    const std::string_view cmd = w[0];
    auto point = [&](std::size_t at, Vec2& out) {
        return parseFloat(w[at], out.x) && parseFloat(w[at + 1], out.y);
    };
    auto usage = [&](const char* form) {
        error = std::string("bad \"") + std::string(cmd) + "\" line, expected: " + form;
        return false;
    };
    if (cmd == "wait") {
        constexpr const char* kForms = "wait SECONDS or wait http SECONDS";
        float seconds = 0.0f;
        if (w.size() == 3 && w[1] == "http") {
            if (!parseFloat(w[2], seconds) || seconds < 0.0f) {
                return usage(kForms);
            }
            wait.httpSeconds = seconds;
            wait.httpWord = std::string(w[2]);
            return true;
        }
        if (w.size() != 2 || !parseFloat(w[1], seconds) || seconds < 0.0f) {
            return usage(kForms);
        }
        wait.frames = framesFor(seconds);
        return true;
    }
    if (cmd == "down" || cmd == "move" || cmd == "up") {
        Vec2 p;
        if (w.size() != 3 || !point(1, p)) {
            return usage("down|move|up X Y");
        }
        if (cmd == "down") {
            touchDown(p);
        } else if (cmd == "move") {
            touchMove(p);
        } else {
            touchUp(p);
        }
        return true;
    }
    if (cmd == "tap") {
        if (w.size() == 2 && w[1].starts_with('#')) {
            int tag = 0;
            if (!parseWhole(w[1].substr(1), tag)) {
                return usage("tap #TAG");
            }
            if (!tapTag(tag)) {
                error = "no visible node with tag " + std::to_string(tag);
                return false;
            }
            return true;
        }
        Vec2 p;
        if (w.size() != 3 || !point(1, p)) {
            return usage("tap X Y or tap #TAG");
        }
        tap(p);
        return true;
    }
    if (cmd == "drag") {
        if (w.size() < 5 || (w.size() - 1) % 2 != 0) {
            return usage("drag X1 Y1 X2 Y2 [X3 Y3 ...]");
        }
        std::vector<Vec2> pts;
        for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
            Vec2 p;
            if (!point(i, p)) {
                return usage("drag X1 Y1 X2 Y2 [X3 Y3 ...]");
            }
            pts.push_back(p);
        }
        drag(pts);
        return true;
    }
    if (cmd == "key") {
        if (w.size() != 2 || w[1] != "back") {
            return usage("key back");
        }
        keyBack();
        return true;
    }
    if (cmd == "background" || cmd == "foreground" || cmd == "unfocus" || cmd == "focus") {
        if (w.size() != 1) {
            return usage("background|foreground|unfocus|focus");
        }
        cmd == "background"   ? background()
        : cmd == "foreground" ? foreground()
        : cmd == "unfocus"    ? unfocus()
                              : focus();
        return true;
    }
    if (cmd == "shot") {
        if (w.size() != 2) {
            return usage("shot FILE.png");
        }
        if (!screenshot(std::string(w[1]))) {
            error = "screenshot " + std::string(w[1]) + " failed";
            return false;
        }
        return true;
    }
    if (cmd == "dump") {
        if (w.size() != 2) {
            return usage("dump FILE.json");
        }
        std::ofstream out{std::string(w[1]), std::ios::binary};
        out << dumpScene();
        if (!out) {
            error = "cannot write " + std::string(w[1]);
            return false;
        }
        return true;
    }
    error = "unknown command \"" + std::string(cmd) + "\"";
    return false;
}

int HeadlessDriver::runScript(const std::string& path) {
    if (!loadScript(path)) {
        return 1;
    }
    ScriptState state = ScriptState::Running;
    while ((state = runScriptFrames(std::numeric_limits<long>::max())) == ScriptState::Running) {
        // Only a wait for HTTP replies hands control back: they come on the client's thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return state == ScriptState::Failed ? 1 : 0;
}

bool HeadlessDriver::loadScript(const std::string& path) {
    scriptPath_ = path;
    scriptLines_.clear();
    nextLine_ = 0;
    wait_ = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("script %s: cannot be read", path.c_str());
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        scriptLines_.push_back(std::move(line));
    }
    return true;
}

HeadlessDriver::ScriptState HeadlessDriver::runScriptFrames(long frames) {
    const Director& director = Director::instance();
    while (!director.isEndRequested()) {
        if (wait_.frames > 0) {
            if (frames <= 0) {
                return ScriptState::Running;
            }
            step();
            --wait_.frames;
            --frames;
            continue;
        }
        if (!wait_.httpWord.empty()) {
            // The game clock stands still until the replies are in or the bound has passed.
            if (!waitForHttp(0.0f)) {
                if (std::chrono::steady_clock::now() < httpGiveUp_) {
                    return ScriptState::Running;
                }
                logError("script %s:%zu: %s", scriptPath_.c_str(), nextLine_,
                         stillInFlight(wait_.httpWord).c_str());
                return ScriptState::Failed;
            }
            wait_.httpWord.clear();
            continue;
        }
        if (nextLine_ >= scriptLines_.size()) {
            return ScriptState::Done;
        }
        const std::string& line = scriptLines_[nextLine_++];
        std::string error;
        if (!runCommand(line, error, wait_)) {
            logError("script %s:%zu: %s", scriptPath_.c_str(), nextLine_, error.c_str());
            return ScriptState::Failed;
        }
        httpGiveUp_ = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(std::max(0.0f, wait_.httpSeconds)));
    }
    return ScriptState::Done;
}

} // namespace eng
