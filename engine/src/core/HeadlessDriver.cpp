/*
 * Plays a game without a player: touches, keys, pauses and frames are fed in from calls or from
 * the lines of a text script. Game time moves only through step(), a fixed amount a frame, while
 * HTTP waits are measured on the real clock and run no frame. A script line goes from runCommand
 * through the command table to a handler, which acts on the driver and leaves what is to be waited
 * for in a Wait. runLine sits that wait out before it returns, whereas runScriptFrames keeps it in
 * the driver and can be called again to go on. loadScript must come before runScriptFrames, as it
 * sets the lines, the position and the wait that it works from.
 */
#include "eng/core/HeadlessDriver.hpp"

#include "eng/base/Log.hpp"
#include "eng/base/TextWords.hpp"
#include "eng/core/Application.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/FrameLoop.hpp"
#include "eng/core/KeyCode.hpp"
#include "eng/core/Node.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/platform/HttpClient.hpp"
#include "eng/platform/Platform.hpp"
#include "platform/RapidJson.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace eng {
namespace {

// The furthest a dragged finger goes between two moves, in world units.
constexpr float kDragStep = 10.0f;

// The whole word is the number, or it is not one.
template <class T> bool parseWhole(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // Success alone is not enough: from_chars stops at the first character that does not fit, so
    // "12a" gives 12 with ptr short of the end. An empty word fails through ec.
    return ec == std::errc{} && ptr == end;
}

// Depth first, a node before its children, so when several nodes share a tag the first one met
// wins. A hidden node ends the search of its whole branch, even if a child in it is marked
// visible.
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

// Writes one object for the node and calls itself for the children. Unlike findTag it goes into
// hidden nodes too, so a dump can show a tag that a tap cannot find.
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
    // The position is that of the anchor point, in world space, and not the node's own position
    // within its parent.
    const Vec2 p = node.convertToWorldSpace(node.getAnchorPointInPoints());
    w.Key("x");
    // Kept to hundredths, so 12.3456 becomes 1234.56, then 1235, then 12.35.
    w.Double(std::round(static_cast<double>(p.x) * 100.0) / 100.0);
    w.Key("y");
    w.Double(std::round(static_cast<double>(p.y) * 100.0) / 100.0);
    if (const Size size = node.getContentSize(); size.width > 0.0f && size.height > 0.0f) {
        // What the node covers, in world units: left, bottom, right, top.
        const Vec2 corners[] = {node.convertToWorldSpace({0.0f, 0.0f}),
                                node.convertToWorldSpace({size.width, 0.0f}),
                                node.convertToWorldSpace({0.0f, size.height}),
                                node.convertToWorldSpace({size.width, size.height})};
        // All four corners are compared because a turned or mirrored node can have any of them
        // lowest or furthest left. The result is the upright box around the node, which for a
        // turned one is larger than the node itself.
        Vec2 low = corners[0];
        Vec2 high = corners[0];
        for (const Vec2& c : corners) {
            low = {std::min(low.x, c.x), std::min(low.y, c.y)};
            high = {std::max(high.x, c.x), std::max(high.y, c.y)};
        }
        w.Key("box");
        w.StartArray();
        for (const float v : {low.x, low.y, high.x, high.y}) {
            w.Double(std::round(static_cast<double>(v) * 100.0) / 100.0);
        }
        w.EndArray();
    }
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
    // A label is given its text even when that is empty, so a blank label can be told from a node
    // that has no text at all.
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

// The platform goes first, so what it delivers is already there when the game's frame runs. The
// tick has the same length each time, however long the frame really took.
void HeadlessDriver::step() {
    updatePlatform();
    Director::instance().tick(kFrameTicks);
}

namespace {
// Seconds to frames at 60 a second, to the nearest: 0.5 gives 30. A wait above zero takes at least
// one frame, so 0.001, which rounds to 0, still gives 1; zero and below give none.
long framesFor(float seconds) {
    return seconds > 0.0f ? std::max(1L, std::lround(static_cast<double>(seconds) * 60.0)) : 0L;
}

// The message for a wait that ran out, with the bound as the script wrote it. No request left
// means that the pictures were what held it up, as waitForHttp waits for nothing else.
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
    // Looked at before each frame, so a game that asks to end gets no further frame, however many
    // are left.
    for (long i = 0; i < frames && !Director::instance().isEndRequested(); ++i) {
        step();
    }
}

// Runs no tick, so the game's clock stands still meanwhile. A bound of zero or less makes one pass
// and returns at once, which is how runScriptFrames uses it to poll.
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
        // Asked before the time is, so that work finished by this pass counts even when the bound
        // is already over.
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

// No frame runs between the two, so the game sees both within the same frame.
void HeadlessDriver::tap(Vec2 p) {
    touchDown(p);
    touchUp(p);
}

// Presses at the first point, passes through the others and lets go at the last. The frames run in
// here, one before each move, so the game has time to follow the finger; a single point is pressed
// and released with no frame.
void HeadlessDriver::drag(std::span<const Vec2> points) {
    if (points.empty()) {
        return;
    }
    touchDown(points[0]);
    Vec2 at = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 to = points[i];
        const float dist = at.distance(to);
        // From (0, 0) to (25, 0) the distance of 25 gives 2.5, so 3 steps, at about 8.33, 16.67
        // and 25. A point given twice has distance 0 and still takes one step, with its frame and
        // its move.
        const int steps = std::max(1, static_cast<int>(std::ceil(dist / kDragStep)));
        for (int s = 1; s <= steps; ++s) {
            step();
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            // The last step takes the point itself, so rounding in the sum cannot leave the finger
            // beside it.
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

// Taps the middle of the node's content box. The touch is sent by position like any other, so true
// means that the node was found, not that it was the one to take the touch.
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
    // Only the answer to the release is passed on; that to the press is dropped.
    return input().keyReleased(KeyCode::Back);
}

void HeadlessDriver::keyEnter() {
    input().keyPressed(KeyCode::Enter);
    input().keyReleased(KeyCode::Enter);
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

// With no running scene the text is a plain null, so the result is valid JSON either way.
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

// Returns only when the line's wait is over, unlike runScriptFrames, which spreads a wait over
// several calls.
bool HeadlessDriver::runLine(std::string_view line, std::string& error) {
    Wait wait;
    if (!runCommand(line, error, wait)) {
        return false;
    }
    // A line waits for frames or for HTTP, never both.
    if (!wait.httpWord.empty() && !waitForHttp(wait.httpSeconds)) {
        error = stillInFlight(wait.httpWord);
        return false;
    }
    stepFrames(wait.frames);
    return true;
}

namespace {

// A script line on its way through its command: its words, what it leaves to wait for, and
// the error it fails with.
struct Line {
    // The driver, the words and the error belong to runCommand's call, so a Line must not outlive
    // it.
    HeadlessDriver& driver;
    const std::vector<std::string_view>& words;
    std::string_view usage; // of its command
    std::string& error;
    long frames = 0;
    float httpSeconds = 0.0f;
    std::string httpWord; // the bound as written, when the line waits for HTTP

    // The line does not have the command's form.
    bool bad(std::string_view form) {
        error = "bad \"" + std::string(words[0]) + "\" line, expected: " + std::string(form);
        return false;
    }
    bool bad() { return bad(usage); }
    // Returns false so that a handler can end with "worked || line.fail(...)", where the message
    // is only built on failure.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
    // Reads two words without looking whether they are there: the caller must have checked the
    // count. On failure x may already be written.
    [[nodiscard]] bool point(std::size_t at, Vec2& out) const {
        return parseDecimal(words[at], out.x) && parseDecimal(words[at + 1], out.y);
    }
    [[nodiscard]] std::string file() const { return std::string(words[1]); }
};

bool runWait(Line& line) {
    float seconds = 0.0f;
    const bool http = line.words.size() == 3 && line.words[1] == "http";
    // The number is the last word in both forms, so one parse serves "wait 2" and "wait http 10".
    // Three words with anything but http in the middle are refused.
    if ((line.words.size() == 3 && !http) || !parseDecimal(line.words.back(), seconds) ||
        seconds < 0.0f) {
        return line.bad();
    }
    if (http) {
        line.httpSeconds = seconds;
        // This word being filled is what marks the wait as one for HTTP, even when the bound is 0.
        line.httpWord = std::string(line.words[2]);
    } else {
        line.frames = framesFor(seconds);
    }
    return true;
}

// down, move and up.
template <void (HeadlessDriver::*touch)(Vec2)> bool runTouch(Line& line) {
    Vec2 p;
    if (!line.point(1, p)) {
        return line.bad();
    }
    (line.driver.*touch)(p);
    return true;
}

bool runTap(Line& line) {
    if (line.words.size() == 2 && line.words[1].starts_with('#')) {
        int tag = 0;
        if (!parseWhole(line.words[1].substr(1), tag)) {
            return line.bad("tap #TAG");
        }
        return line.driver.tapTag(tag) ||
               line.fail("no visible node with tag " + std::to_string(tag));
    }
    Vec2 p;
    // A line of two words without a # also ends up here, and the count must stop it before point()
    // reads a third word.
    if (line.words.size() != 3 || !line.point(1, p)) {
        return line.bad();
    }
    line.driver.tap(p);
    return true;
}

bool runDrag(Line& line) {
    // Without the name the words must pair up: "drag 1 2 3 4 5" leaves five and is refused.
    if ((line.words.size() - 1) % 2 != 0) {
        return line.bad();
    }
    std::vector<Vec2> points;
    for (std::size_t i = 1; i + 1 < line.words.size(); i += 2) {
        Vec2 p;
        if (!line.point(i, p)) {
            return line.bad();
        }
        points.push_back(p);
    }
    // Called only once all the points are read, so a bad number at the end of the line leaves no
    // touch half done.
    line.driver.drag(points);
    return true;
}

bool runKey(Line& line) {
    if (line.words[1] != "back" && line.words[1] != "enter") {
        return line.bad();
    }
    if (line.words[1] == "back") {
        line.driver.keyBack();
    } else {
        line.driver.keyEnter();
    }
    return true;
}

// background, foreground, unfocus and focus.
template <void (HeadlessDriver::*change)()> bool runLifecycle(Line& line) {
    (line.driver.*change)();
    return true;
}

bool runShot(Line& line) {
    return line.driver.screenshot(line.file()) ||
           line.fail("screenshot " + line.file() + " failed");
}

bool runDump(Line& line) {
    std::ofstream out{line.file(), std::ios::binary};
    out << line.driver.dumpScene();
    // A file that could not be opened leaves the stream failed and the output ignored, so this one
    // check reports that as well.
    return static_cast<bool>(out) || line.fail("cannot write " + line.file());
}

// Every script command, once: its name, how many words its line has (the name included),
// its forms (for --help and the line a bad one fails with) and what it does.
struct Command {
    std::string_view name;
    std::size_t leastWords;
    std::size_t mostWords;
    std::string_view usage;
    bool (*run)(Line& line);
};

constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// The word counts are checked before a handler runs, and the handlers index their words relying on
// that, so a change to the counts here must fit what the handler reads. The order is that of the
// help text.
constexpr Command kCommands[] = {
    {"wait", 2, 3, "wait SECONDS or wait http SECONDS", runWait},
    {"down", 3, 3, "down X Y", runTouch<&HeadlessDriver::touchDown>},
    {"move", 3, 3, "move X Y", runTouch<&HeadlessDriver::touchMove>},
    {"up", 3, 3, "up X Y", runTouch<&HeadlessDriver::touchUp>},
    {"tap", 2, 3, "tap X Y or tap #TAG", runTap},
    {"drag", 5, kAnyNumber, "drag X1 Y1 X2 Y2 [X3 Y3 ...]", runDrag},
    {"key", 2, 2, "key back or key enter", runKey},
    {"background", 1, 1, "background", runLifecycle<&HeadlessDriver::background>},
    {"foreground", 1, 1, "foreground", runLifecycle<&HeadlessDriver::foreground>},
    {"unfocus", 1, 1, "unfocus", runLifecycle<&HeadlessDriver::unfocus>},
    {"focus", 1, 1, "focus", runLifecycle<&HeadlessDriver::focus>},
    {"shot", 2, 2, "shot FILE.png", runShot},
    {"dump", 2, 2, "dump FILE.json", runDump},
};

} // namespace

std::string HeadlessDriver::scriptHelp() {
    std::string help;
    for (const Command& command : kCommands) {
        help += "  " + std::string(command.usage) + "\n";
    }
    return help;
}

// Does what the line says but does not wait: that is left to the caller through `wait`, which is
// written only when a command succeeds. Blank lines and # lines succeed and leave it as it was.
bool HeadlessDriver::runCommand(std::string_view text, std::string& error, Wait& wait) {
    const auto w = splitWords(text);
    if (w.empty() || w[0].starts_with('#')) {
        return true;
    }
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const Command& c) { return c.name == w[0]; });
    if (command == std::end(kCommands)) {
        error = "unknown command \"" + std::string(w[0]) + "\"";
        return false;
    }
    Line line{*this, w, command->usage, error, 0, 0.0f, {}};
    if (w.size() < command->leastWords || w.size() > command->mostWords) {
        return line.bad();
    }
    if (!command->run(line)) {
        return false;
    }
    // Written for commands that wait for nothing too, as zeros and an empty word, so nothing is
    // carried over from an earlier line.
    wait.frames = line.frames;
    wait.httpSeconds = line.httpSeconds;
    wait.httpWord = std::move(line.httpWord);
    return true;
}

namespace {
// Only a wait for HTTP replies hands control back: they come on the client's thread.
void napWhileRepliesCome(FrameLoop&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
} // namespace

int HeadlessDriver::runScript(const std::string& path) {
    FrameLoop::Setup setup;
    setup.clock = FrameLoop::Clock::Script;
    setup.script = path;
    FrameLoop loop(*this, std::move(setup));
    return loop.run(napWhileRepliesCome, std::numeric_limits<long>::max());
}

bool HeadlessDriver::loadScript(const std::string& path) {
    scriptPath_ = path;
    // Cleared before the file is opened, so a failed load does not leave the former script to be
    // run.
    scriptLines_.clear();
    nextLine_ = 0;
    wait_ = {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("script %s: cannot be read", path.c_str());
        return false;
    }
    // Each line is moved into the list and the emptied string used again, as getline clears it
    // first. A last line without a newline counts too.
    for (std::string line; std::getline(in, line);) {
        scriptLines_.push_back(std::move(line));
    }
    return true;
}

// Runs the script on by at most `frames` waited frames and keeps its place between calls. With 2
// frames a call, "wait 0.05" (3 frames) takes two in the first call, which returns Running, and
// one in the second, which goes on to the next lines with one left. The frames a drag runs are not
// counted.
HeadlessDriver::ScriptState HeadlessDriver::runScriptFrames(long frames) {
    const Director& director = Director::instance();
    while (!director.isEndRequested()) {
        if (wait_.frames > 0) {
            // Asked only when a wait needs a frame, so lines that need none still run once the
            // frames are used up.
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
                // The time matters only after the poll has failed, so replies that are in are
                // accepted even past the bound.
                if (std::chrono::steady_clock::now() < httpGiveUp_) {
                    return ScriptState::Running;
                }
                logError("script %s:%zu: %s", scriptPath_.c_str(), nextLine_,
                         logText(stillInFlight(wait_.httpWord)).c_str());
                return ScriptState::Failed;
            }
            // Marks the wait as over; left filled, it would be polled again and the next line
            // never reached.
            wait_.httpWord.clear();
            continue;
        }
        if (nextLine_ >= scriptLines_.size()) {
            return ScriptState::Done;
        }
        // Moved on before the line runs, so nextLine_ is then the line's number counted from 1, as
        // the error messages give it.
        const std::string& line = scriptLines_[nextLine_++];
        std::string error;
        if (!runCommand(line, error, wait_)) {
            // The line's own words may be anything, of any length: capped, escaped.
            logError("script %s:%zu: %s", scriptPath_.c_str(), nextLine_, logText(error).c_str());
            return ScriptState::Failed;
        }
        // The bound counts from the moment the line has run, not from the first poll. It is set
        // after other lines as well, where nothing reads it.
        httpGiveUp_ = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(std::max(0.0f, wait_.httpSeconds)));
    }
    // Reached when the game has asked to end: that counts as done, even with lines or a wait left
    // over.
    return ScriptState::Done;
}

} // namespace eng
