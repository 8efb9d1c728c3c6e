// The text of a recording: writing it, and reading it back from a file that may be anything.
#include "battle/Replay.hpp"

#include "battle/Lumbrix.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <eng/base/TextWords.hpp>
#include <eng/core/KeyCode.hpp>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line must equal this text exactly. The writer uses the same constant, so the two
// cannot drift apart.
constexpr std::string_view kMagic = "lumbrix-replay 1";
// The end of the year 9999, or what the clock can count to (a page's clock stops in 2038).
constexpr long long kLastEpoch =
    std::min<long long>(253402300799LL, std::numeric_limits<std::time_t>::max());
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 16384;
// Needed beside the limit per side: 16384x3000 is 49,152,000 pixels and passes, while 16384x16384
// would be over 268 million.
constexpr long long kLargestArea = 50'000'000; // pixels: an 8K screen and some
constexpr float kLargestVisible = 100000.0f;
constexpr int kLargestKeyCode = 999;

struct KeyName {
    int code;
    std::string_view name;
};
// Keys listed here are written by name, others by their code. The reader searches the same table,
// so a changed name makes recordings that use the old one unreadable.
constexpr std::array<KeyName, 4> kKeyNames{{{eng::KeyCode::Back, "back"},
                                            {eng::KeyCode::Menu, "menu"},
                                            {eng::KeyCode::Enter, "enter"},
                                            {eng::KeyCode::Space, "space"}}};

struct KindName {
    ReplayEvent::Kind kind;
    std::string_view name;
};
// Each kind needs its entry here: without one, kindName writes "?", which the reader refuses.
constexpr std::array<KindName, 8> kKindNames{{{ReplayEvent::Kind::Down, "down"},
                                              {ReplayEvent::Kind::Move, "move"},
                                              {ReplayEvent::Kind::Up, "up"},
                                              {ReplayEvent::Kind::Cancel, "cancel"},
                                              {ReplayEvent::Kind::Press, "press"},
                                              {ReplayEvent::Kind::Release, "release"},
                                              {ReplayEvent::Kind::Pause, "pause"},
                                              {ReplayEvent::Kind::Resume, "resume"}}};

// The outcomes the reader tries in turn against the word in the file. The words themselves come
// from outcomeName, so a new outcome needs an entry here and a case there.
constexpr std::array<ReplayOutcome, 6> kOutcomes{ReplayOutcome::Won,    ReplayOutcome::Lost,
                                                 ReplayOutcome::Left,   ReplayOutcome::Quit,
                                                 ReplayOutcome::Paused, ReplayOutcome::Cut};

bool isTouch(ReplayEvent::Kind kind) {
    // Relies on the order of the enumerators: the touch kinds must be declared up to and including
    // Cancel, and the keys, pause and resume after it.
    return kind <= ReplayEvent::Kind::Cancel;
}

bool isKey(ReplayEvent::Kind kind) {
    return kind == ReplayEvent::Kind::Press || kind == ReplayEvent::Kind::Release;
}

std::string_view kindName(ReplayEvent::Kind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "?";
}

// --- writing ---

__attribute__((format(printf, 2, 3))) void appendLine(std::string& out, const char* format, ...) {
    // Longer lines are cut to 127 characters, so this is meant for short lines of bounded length;
    // formatReplay adds the version without it.
    std::array<char, 128> line{};
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, which can exceed the buffer, so
    // the count is limited to what was really stored. A negative result, an error, leaves an empty
    // line.
    if (n > 0) {
        out.append(line.data(), std::min(static_cast<std::size_t>(n), line.size() - 1));
    }
    out += '\n';
}

// Writes one event in the form Reader::event reads, such as "120 down 400.5 300", "130 press back"
// or "140 pause".
void appendEvent(std::string& out, const ReplayEvent& e) {
    // Copied into a string because %s needs a closing zero, which a string_view does not promise.
    const std::string name(kindName(e.kind));
    if (isTouch(e.kind)) {
        // Nine significant digits read back as the very same float.
        appendLine(out, "%" PRId32 " %s %.9g %.9g", e.frame, name.c_str(), static_cast<double>(e.x),
                   static_cast<double>(e.y));
        return;
    }
    if (isKey(e.kind)) {
        const auto* key = std::find_if(kKeyNames.begin(), kKeyNames.end(),
                                       [&e](const KeyName& k) { return k.code == e.key; });
        if (key != kKeyNames.end()) {
            appendLine(out, "%" PRId32 " %s %s", e.frame, name.c_str(),
                       std::string(key->name).c_str());
        } else {
            appendLine(out, "%" PRId32 " %s %d", e.frame, name.c_str(), e.key);
        }
        return;
    }
    appendLine(out, "%" PRId32 " %s", e.frame, name.c_str());
}

// --- reading ---

template <class T> bool whole(std::string_view s, T low, T high, T& out) {
    // Takes the text only if all of it is one number within low and high, both included.
    // from_chars skips no blanks and takes no plus sign, "12x" fails because a character is left
    // over, and a number too large for T sets ec. On failure out keeps its old value.
    T value{};
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || ptr != s.data() + s.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool hexHash(std::string_view s, std::uint64_t& out) {
    // Exactly the width formatReplay writes with %016. from_chars takes no "0x" in front, so all
    // 16 characters must be digits.
    if (s.size() != 16) {
        return false;
    }
    // Parses straight into out, so after a false result out may already hold the digits that came
    // before the wrong character.
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc{} && ptr == s.data() + s.size();
}

bool versionWord(std::string_view s) {
    constexpr std::string_view kAllowed =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+~-";
    // The word is quoted in the message about a differing version, so its length and characters
    // are limited here first.
    return !s.empty() && s.size() <= 32 && s.find_first_not_of(kAllowed) == std::string_view::npos;
}

// Reads the lines of a recording one after the other; the first problem stops it.
class Reader {
public:
    // Keeps a view of the text and a reference to the replay, so both must outlive the reader.
    Reader(std::string_view text, Replay& out) : text_(text), out_(out) {}

    bool read(std::string& error) {
        const bool ok = header() && body();
        if (!ok) {
            // A line_ of 0 marks a problem that belongs to no single line, such as a missing end,
            // and the message then carries no line number.
            error = line_ > 0 ? "line " + std::to_string(line_) + ": " + problem_ : problem_;
        }
        return ok;
    }

private:
    // The next line, without its end (a "\r\n" too); false at the end of the text.
    bool next(std::string_view& line) {
        if (at_ >= text_.size()) {
            return false;
        }
        // A last line without a newline ends at the end of the text: find returns npos there, and
        // min turns it into the size.
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        line = text_.substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // May step one past the size after an unfinished last line, which is why the test above
        // uses >=. A text ending in a newline gives no extra empty line.
        at_ = end + 1;
        ++line_;
        return true;
    }
    // Returns false in every case, so that a check can record its problem and leave in one
    // statement.
    bool fail(std::string what) {
        problem_ = std::move(what);
        return false;
    }
    // The next line as "KEY VALUE..." with `count` words in all.
    bool field(std::string_view key, std::size_t count, std::vector<std::string_view>& w,
               const char* form) {
        std::string_view line;
        if (!next(line)) {
            // No line was read, so there is no number to report.
            line_ = 0;
            return fail(std::string("the header stops before its \"") + std::string(key) +
                        "\" line");
        }
        // The words are views into the recording's text, not copies.
        w = eng::splitWords(line);
        if (w.size() != count || w[0] != key) {
            return fail(std::string("expected \"") + form + "\"");
        }
        return true;
    }

    bool header();
    bool store(std::string_view key, bool& value);
    bool body();
    bool event(const std::vector<std::string_view>& w);
    bool touchPoint(const std::vector<std::string_view>& w, ReplayEvent& e);
    bool key(const std::vector<std::string_view>& w, ReplayEvent& e);
    bool end(const std::vector<std::string_view>& w);

    std::string_view text_;
    Replay& out_;
    // Offset in text_ where the next line starts.
    std::size_t at_ = 0;
    // Number of the line read last, counted from 1; set to 0 before a problem that concerns no
    // line.
    std::size_t line_ = 0;
    std::string problem_;
    bool paused_ = false;
    // Frame of the latest pause or resume; it is consulted only while paused_ is true.
    std::int32_t pausedAt_ = 0;
};

// Reads the header lines in the one order formatReplay writes them. Values go straight into out_,
// so a header that fails halfway leaves the earlier ones filled in.
bool Reader::header() {
    ReplayHeader& h = out_.header;
    std::string_view first;
    if (!next(first) || first != kMagic) {
        line_ = 0;
        return fail("not a Lumbrix replay (it does not start with \"lumbrix-replay 1\")");
    }
    std::vector<std::string_view> w;
    if (!field("version", 2, w, "version VERSION")) {
        return false;
    }
    if (!versionWord(w[1])) {
        return fail("expected \"version VERSION\"");
    }
    h.version = std::string(w[1]);
    // Only a recording of the very same version is accepted. Testing this before the other lines
    // means a recording from elsewhere is refused for its version and not for some line that has
    // another form.
    if (h.version != replayGameVersion()) {
        return fail("recorded by lumbrix " + h.version + "; this is lumbrix " +
                    replayGameVersion() + ", whose battles may go otherwise");
    }
    if (!field("level", 2, w, "level N") || !whole(w[1], 0, Lumbrix::kLastLevel, h.level)) {
        return fail("expected \"level N\" with N from 0 to " + std::to_string(Lumbrix::kLastLevel));
    }
    // Read as long long because time_t may be narrower. kLastEpoch is no larger than time_t can
    // hold, so the cast below loses nothing.
    long long epoch = 0;
    if (!field("epoch", 2, w, "epoch SECONDS") || !whole(w[1], 0LL, kLastEpoch, epoch)) {
        return fail("expected \"epoch SECONDS\", a whole number of seconds since 1970");
    }
    h.epoch = static_cast<std::time_t>(epoch);
    if (!field("pixels", 2, w, "pixels WIDTHxHEIGHT")) {
        return false;
    }
    const std::string_view size = w[1];
    // Splits at the first x: "1920x1080" gives 1920 and 1080. A second x would remain in the
    // height and make whole refuse it.
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos ||
        !whole(size.substr(0, x), kSmallestSide, kLargestSide, h.pixelWidth) ||
        !whole(size.substr(x + 1), kSmallestSide, kLargestSide, h.pixelHeight) ||
        static_cast<long long>(h.pixelWidth) * h.pixelHeight > kLargestArea) {
        return fail("expected \"pixels WIDTHxHEIGHT\", each side 16 to 16384 pixels, at most "
                    "50 million in all");
    }
    // These two sizes also set the limits for the touches in touchPoint, so they must be known and
    // positive before the body is read.
    if (!field("visible", 3, w, "visible WIDTH HEIGHT") ||
        !eng::parseDecimal(w[1], h.visibleWidth) || !eng::parseDecimal(w[2], h.visibleHeight) ||
        h.visibleWidth <= 0.0f || h.visibleHeight <= 0.0f || h.visibleWidth > kLargestVisible ||
        h.visibleHeight > kLargestVisible) {
        return fail("expected \"visible WIDTH HEIGHT\" in design units");
    }
    // The order is fixed here too: the music line comes before the sound line.
    return store("backGroundMusic", h.music) && store("sound", h.sound);
}

// Reads one stored setting. Only the single characters 0 and 1 count, so "true" or "01" is an
// error.
bool Reader::store(std::string_view key, bool& value) {
    const std::string form = "store " + std::string(key) + " 0|1";
    std::vector<std::string_view> w;
    if (!field("store", 3, w, form.c_str()) || w[1] != key || (w[2] != "0" && w[2] != "1")) {
        return fail("expected \"" + form + "\"");
    }
    value = w[2] == "1";
    return true;
}

// Takes each line as an event until the one that begins with "end". A blank line before that is an
// error, since event finds no kind in it; after it blank lines are allowed.
bool Reader::body() {
    std::string_view line;
    while (next(line)) {
        const auto w = eng::splitWords(line);
        if (!w.empty() && w[0] == "end") {
            if (!end(w)) {
                return false;
            }
            while (next(line)) {
                // The line number has moved on with each line read, so the message points at the
                // surplus line and not at the end line.
                if (!eng::splitWords(line).empty()) {
                    return fail("nothing may follow the \"end\" line");
                }
            }
            return true;
        }
        if (!event(w)) {
            return false;
        }
    }
    // The text ran out without an end, so no line is at fault.
    line_ = 0;
    return fail("no \"end\" line: the recording stops short");
}

bool Reader::event(const std::vector<std::string_view>& w) {
    ReplayEvent e;
    // The size test comes first, so w[1] is read only where it exists. A line too short gives the
    // same end pointer as an unknown word, and the next test then stops before it reads w[0].
    const auto* kind = w.size() >= 2
                           ? std::find_if(kKindNames.begin(), kKindNames.end(),
                                          [&w](const KindName& k) { return k.name == w[1]; })
                           : kKindNames.end();
    if (kind == kKindNames.end() || !whole(w[0], std::int32_t{0}, kReplayMaxFrames, e.frame)) {
        return fail("expected \"FRAME down|move|up|cancel X Y\", \"FRAME press|release KEY\", "
                    "\"FRAME pause|resume\" or \"end OUTCOME FRAME HASH\"");
    }
    e.kind = kind->kind;
    if (isTouch(e.kind) && !touchPoint(w, e)) {
        return false;
    }
    if (isKey(e.kind) && !key(w, e)) {
        return false;
    }
    // What is left is pause and resume, which take nothing after the word.
    if (!isTouch(e.kind) && !isKey(e.kind) && w.size() != 2) {
        return fail("expected \"FRAME " + std::string(w[1]) + "\"");
    }
    // Frames may repeat but not go back: a down and a move can both stand at frame 120, and a line
    // for 119 after them is refused.
    if (!out_.events.empty() && e.frame < out_.events.back().frame) {
        return fail("frame " + std::to_string(e.frame) + " comes after frame " +
                    std::to_string(out_.events.back().frame));
    }
    // Nothing moves while the game is in the background: it comes back on the frame it left.
    if (paused_ && e.frame != pausedAt_) {
        return fail("frame " + std::to_string(e.frame) +
                    " passes in the background (the game "
                    "left at frame " +
                    std::to_string(pausedAt_) + ")");
    }
    if (e.kind == ReplayEvent::Kind::Pause || e.kind == ReplayEvent::Kind::Resume) {
        const bool pause = e.kind == ReplayEvent::Kind::Pause;
        // One comparison finds both mistakes: a pause while already paused, and a resume while not
        // paused.
        if (pause == paused_) {
            return fail(pause ? "a second \"pause\" before a \"resume\""
                              : "a \"resume\" without a \"pause\"");
        }
        paused_ = pause;
        pausedAt_ = e.frame;
    }
    // Tested before the event is stored, so the list never grows beyond the limit, however long
    // the text is.
    if (out_.events.size() >= kReplayMaxEvents) {
        return fail("more than " + std::to_string(kReplayMaxEvents) + " touches and keys");
    }
    out_.events.push_back(e);
    return true;
}

// A point the player touched: on the screen, or as far off it as a drag may go (a point
// further off touches nothing either and is written at that distance).
bool Reader::touchPoint(const std::vector<std::string_view>& w, ReplayEvent& e) {
    if (w.size() != 4 || !eng::parseDecimal(w[2], e.x) || !eng::parseDecimal(w[3], e.y)) {
        return fail("expected \"FRAME " + std::string(w[1]) + " X Y\"");
    }
    const float width = out_.header.visibleWidth;
    const float height = out_.header.visibleHeight;
    // Leaves one screen's width or height of room on each side: for a visible size of 960 x 640, x
    // may run from -960 to 1920 and y from -640 to 1280.
    if (e.x < -width || e.x > 2 * width || e.y < -height || e.y > 2 * height) {
        std::array<char, 160> what{};
        std::snprintf(what.data(), what.size(),
                      "a touch at (%.9g, %.9g), far outside the screen of %.9g x %.9g",
                      static_cast<double>(e.x), static_cast<double>(e.y),
                      static_cast<double>(width), static_cast<double>(height));
        return fail(what.data());
    }
    return true;
}

bool Reader::key(const std::vector<std::string_view>& w, ReplayEvent& e) {
    const auto* named = w.size() == 3
                            ? std::find_if(kKeyNames.begin(), kKeyNames.end(),
                                           [&w](const KeyName& k) { return k.name == w[2]; })
                            : kKeyNames.end();
    // Names are tried before numbers. A key that has a name may also be given by its code, which
    // the check below accepts like any other.
    if (named != kKeyNames.end()) {
        e.key = named->code;
        return true;
    }
    if (w.size() != 3 || !whole(w[2], 0, kLargestKeyCode, e.key)) {
        return fail("expected \"FRAME " + std::string(w[1]) +
                    " KEY\", the key back, menu, enter, space or a code up to 999");
    }
    return true;
}

bool Reader::end(const std::vector<std::string_view>& w) {
    const auto* outcome =
        w.size() == 4 ? std::find_if(kOutcomes.begin(), kOutcomes.end(),
                                     [&w](ReplayOutcome o) { return outcomeName(o) == w[1]; })
                      : kOutcomes.end();
    // The order of the tests matters: a line without exactly four words has no outcome, so w[2]
    // and w[3] are not touched.
    if (outcome == kOutcomes.end() ||
        !whole(w[2], std::int32_t{0}, kReplayMaxFrames, out_.endFrame) ||
        !hexHash(w[3], out_.hash)) {
        return fail("expected \"end won|lost|left|quit|paused|cut FRAME HASH\" with a hash of 16 "
                    "hex digits");
    }
    out_.outcome = *outcome;
    // The end may share its frame with the last event, but may not come before it.
    if (!out_.events.empty() && out_.endFrame < out_.events.back().frame) {
        return fail("the end at frame " + std::to_string(out_.endFrame) + " comes before frame " +
                    std::to_string(out_.events.back().frame));
    }
    // A recording may end while the game is in the background, without a resume, but then only at
    // the frame of the pause.
    if (paused_ && out_.endFrame != pausedAt_) {
        return fail("the end at frame " + std::to_string(out_.endFrame) +
                    " passes in the background (the game left at frame " +
                    std::to_string(pausedAt_) + ")");
    }
    return true;
}

} // namespace

const char* replayGameVersion() {
    return LUMBRIX_VERSION;
}

// These words are part of the recording's format, used by formatReplay and matched in Reader::end,
// so changing one makes recordings with the old word unreadable.
const char* outcomeName(ReplayOutcome outcome) {
    switch (outcome) {
    case ReplayOutcome::Won:
        return "won";
    case ReplayOutcome::Lost:
        return "lost";
    case ReplayOutcome::Left:
        return "left";
    case ReplayOutcome::Quit:
        return "quit";
    case ReplayOutcome::Paused:
        return "paused";
    case ReplayOutcome::Cut:
        return "cut";
    }
    // Reached only by a value outside the enumerators above. Written to a recording, it would be
    // refused on reading.
    return "?";
}

// Writes the lines in exactly the order Reader::header and Reader::body expect; a change on one
// side needs the same change on the other.
std::string formatReplay(const Replay& replay) {
    const ReplayHeader& h = replay.header;
    std::string out;
    // An estimate that saves repeated growth, not a limit: 1000 events reserve 256 + 28,000 bytes,
    // and a longer text still fits.
    out.reserve(256 + replay.events.size() * 28);
    out.append(kMagic);
    out += '\n';
    // Joined directly instead of through appendLine, so that its 128-character buffer cannot
    // shorten the version.
    out += "version " + h.version + '\n';
    appendLine(out, "level %d", h.level);
    appendLine(out, "epoch %lld", static_cast<long long>(h.epoch));
    appendLine(out, "pixels %dx%d", h.pixelWidth, h.pixelHeight);
    appendLine(out, "visible %.9g %.9g", static_cast<double>(h.visibleWidth),
               static_cast<double>(h.visibleHeight));
    appendLine(out, "store backGroundMusic %d", h.music ? 1 : 0);
    appendLine(out, "store sound %d", h.sound ? 1 : 0);
    for (const ReplayEvent& e : replay.events) {
        appendEvent(out, e);
    }
    // The hash is filled up with zeros to 16 digits, as hexHash requires: abc becomes
    // 0000000000000abc.
    appendLine(out, "end %s %" PRId32 " %016" PRIx64, outcomeName(replay.outcome), replay.endFrame,
               replay.hash);
    return out;
}

bool parseReplay(std::string_view text, Replay& out, std::string& error) {
    // Empties the result first, because the reader adds to the event list and compares each frame
    // with the last one there. After a failure out holds whatever was read before the problem.
    out = Replay{};
    return Reader(text, out).read(error);
}

// Reads the whole file into memory within a fixed limit and then hands it to parseReplay. Each
// failure before that leaves out as it was.
bool readReplayFile(const std::string& path, Replay& out, std::string& error) {
    // Non-blocking: a pipe with no writer must not hold the game at open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot be read";
        return false;
    }
    struct stat st {};
    std::string text;
    // The check asks the open descriptor and not the path, so it concerns the very file that is
    // read below.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        error = "not a plain file";
    } else if (static_cast<unsigned long long>(st.st_size) > kReplayMaxBytes) {
        // No text is set here: an error that is still empty stands for "too large" further down.
        ok = false;
    } else {
        // Read a byte more than a recording may hold: a file growing meanwhile shows too.
        text.resize(kReplayMaxBytes + 1);
        std::size_t got = 0;
        ssize_t n = 0;
        // One read may deliver less than was asked for, so the loop goes on until the file ends
        // (0), a read fails (-1) or the buffer is full.
        while (got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) > 0) {
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
        // Tells a failed read from the end of the file; part of a file is not passed on for
        // parsing.
        if (n < 0) {
            ok = false;
            error = "cannot be read";
        }
    }
    ::close(fd);
    // True only when the extra byte was filled, that is, when the file has grown past the limit
    // since its size was checked.
    if (ok && text.size() > kReplayMaxBytes) {
        ok = false;
    }
    if (!ok) {
        // Both size checks arrive here without a text of their own, which relies on error being
        // empty when the function is called.
        if (error.empty()) {
            error = "larger than " + std::to_string(kReplayMaxBytes >> 20) +
                    " MB: not a recording of this game";
        }
        return false;
    }
    return parseReplay(text, out, error);
}
