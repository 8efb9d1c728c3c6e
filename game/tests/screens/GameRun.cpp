/*
 * Prepares a temporary folder, runs the game binary there through the shell, and turns the files
 * it leaves behind into values a test can check. The usual order is to seed the settings, run a
 * script, then read the dumps, log, trace and stored settings; those readers open their file anew
 * on each call, so they show the state after the latest run. Scene dumps are parsed once and
 * walked through light node views that point into the parsed document, so the dump has to outlive
 * them. Settings go through one process-wide store, opened just for the length of each access.
 */
#include "GameRun.hpp"

#include "eng/platform/Json.hpp"
#include "eng/platform/Settings.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace screens_test {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty list, the same as an empty file. Newlines are dropped
// and blank lines kept: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Single quotes keep the shell away from every path the test makes.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Every host method the game calls exists; the more-games button is always due.
constexpr const char* kHost = R"({"methods": [
  {"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "info", "signature": "(I)V"},
  {"class": "com/tarvolen/lumbrix/LumbrixActivity", "name": "backButtonClicked", "signature": "()V"},
  {"class": "com/tolvex/sdk/TolvexUtil", "name": "getOpenday", "signature": "()I", "returns": 20200101},
  {"class": "com/tolvex/sdk/TolvexUtil", "name": "getPkgType", "signature": "()I", "returns": 1},
  {"class": "com/tolvex/sdk/TolvexUtil", "name": "disableExitDialog", "signature": "(I)V"},
  {"class": "com/tolvex/sdk/TolvexUtil", "name": "showPrivcyDlg", "signature": "(I)V"},
  {"class": "com/tolvex/sdk/TolvexUtil", "name": "showApp", "signature": "(Ljava/lang/String;)V"}
]})";

// Ties the shared settings instance to one file for a scope. Since there is a single instance
// behind it, two of these must not be alive at once: the first to go would close the store under
// the other.
class Store {
public:
    explicit Store(const fs::path& file) { (void)eng::Settings::instance().openFile(file); }
    ~Store() { eng::Settings::instance().close(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    eng::Settings& operator*() const { return eng::Settings::instance(); }
    eng::Settings* operator->() const { return &eng::Settings::instance(); }
};

} // namespace

// The text is copied out, so the result stays valid after the document is gone.
std::string DumpNode::string(const char* key) const {
    return std::string(value_[key].getString());
}

std::string DumpNode::type() const {
    return string("type");
}
std::string DumpNode::image() const {
    return string("image");
}
std::string DumpNode::text() const {
    return string("text");
}
std::string DumpNode::name() const {
    return string("name");
}
// Up to four numbers are written even when the answer is false: an array of three fills out[0] to
// out[2] and still returns false, so use `out` only after true.
bool DumpNode::box(std::array<double, 4>& out) const {
    const eng::JsonValue box = value_["box"];
    if (!box.isArray()) {
        return false;
    }
    for (std::size_t i = 0; i < 4 && i < box.size(); ++i) {
        out[i] = box[i].getDouble();
    }
    return box.size() == 4;
}
int DumpNode::tag() const {
    return exists() ? value_["tag"].getInt() : -1;
}
// A missing node lies far off any screen, so a position check on it fails instead of passing by
// chance at 0.
double DumpNode::x() const {
    return exists() ? value_["x"].getDouble() : -1e9;
}
double DumpNode::y() const {
    return exists() ? value_["y"].getDouble() : -1e9;
}
int DumpNode::z() const {
    return value_["z"].getInt();
}
bool DumpNode::visible() const {
    return value_["visible"].getBool();
}

std::vector<DumpNode> DumpNode::children() const {
    std::vector<DumpNode> out;
    for (const eng::JsonValue& child : value_["children"].elements()) {
        out.emplace_back(child);
    }
    return out;
}

// A child is tested before its own subtree, and that subtree before the next sibling: with
// children A and B, a match inside A wins over B itself. No match gives a node whose exists() is
// false.
DumpNode DumpNode::find(int wanted) const {
    for (const DumpNode& child : children()) {
        if (child.tag() == wanted) {
            return child;
        }
        if (DumpNode hit = child.find(wanted); hit.exists()) {
            return hit;
        }
    }
    return DumpNode({});
}

DumpNode DumpNode::findType(const std::string& wanted) const {
    for (const DumpNode& child : children()) {
        if (child.type() == wanted) {
            return child;
        }
        if (DumpNode hit = child.findType(wanted); hit.exists()) {
            return hit;
        }
    }
    return DumpNode({});
}

SceneDump::SceneDump(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Reading through rdbuf() leaves the state of `in` untouched, so good() here tells whether the
    // file opened.
    ok_ = in.good() && doc_.parse(text.str()) && doc_.root().isObject();
}

std::vector<std::string> SceneDump::layers() const {
    std::vector<std::string> out;
    for (const DumpNode& child : root().children()) {
        out.push_back(child.type());
    }
    return out;
}

// Looks at direct children of the scene only; a layer nested deeper isn't found.
bool SceneDump::has(const std::string& layerType) const {
    for (const std::string& type : layers()) {
        if (type == layerType) {
            return true;
        }
    }
    return false;
}

GameRun::GameRun() {
    std::string pattern = (fs::temp_directory_path() / "lumbrix-screens-XXXXXX").string();
    // mkdtemp writes the final name into `pattern` itself. On failure dir_ stays empty, which the
    // destructor checks before removing anything.
    dir_ = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    std::ofstream(path("host.json")) << kHost;
}

GameRun::~GameRun() {
    if (std::getenv("LUMBRIX_KEEP_RUNS") == nullptr && !dir_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
}

void GameRun::seed(int progress, Stored stored) {
    // Closed again on return, before run() starts the game on the same folder.
    Store store(path(eng::Settings::kFileName));
    store->setBool("isFirstTime", false);
    store->setInt("taskFinished", 1);
    store->setInt("data_lvl", progress);
    store->setBool("backGroundMusic", stored.musicOn);
    store->setBool("sound", stored.soundOn);
}

int GameRun::run(const std::vector<std::string>& script, const std::string& options, int width,
                 int height) {
    {
        // The inner block closes the script, flushing it to disk before the game reads it.
        std::ofstream out(path("script.txt"));
        for (const std::string& line : script) {
            out << line << '\n';
        }
    }
    // In a window the command alongside runs in the background; the shell waits for both.
    const std::string before = window_ && !alongside_.empty() ? "(" + alongside_ + ") & " : "";
    // After the cd, every relative file name lands in the run's folder. `options` is left unquoted
    // so that the shell splits it into separate arguments. The game's exit code is saved before
    // `wait`, which would otherwise replace $?. A game still running after 120 seconds is ended by
    // `timeout`, and the code is then 124.
    const std::string command = std::string("cd ") + quoted(dir_.string()) + " || exit 1; " +
                                before + "timeout 120 " + quoted(LUMBRIX_BINARY) +
                                (window_ ? "" : " --headless") + " --epoch 1767225600 --size " +
                                std::to_string(width) + "x" + std::to_string(height) +
                                " --script script.txt --data-dir . --log game.log" +
                                " --trace trace.txt --host host.json " + options +
                                " >output.txt 2>&1; code=$?; wait; exit $code";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code; -1 means that the shell didn't exit
    // normally or couldn't be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> GameRun::log() const {
    return readLines(path("game.log"));
}
std::vector<std::string> GameRun::trace() const {
    return readLines(path("trace.txt"));
}

std::vector<std::string> GameRun::traceWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : trace()) {
        if (line.starts_with(prefix)) {
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> GameRun::musicTrace() const {
    std::vector<std::string> out;
    for (const std::string& line : trace()) {
        if (line.starts_with("audio playMusic") || line.starts_with("audio stopMusic")) {
            out.push_back(line);
        }
    }
    return out;
}

int GameRun::countLog(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log()) {
        // The whole line must match; a line merely containing the text doesn't count.
        n += l == line ? 1 : 0;
    }
    return n;
}

int GameRun::storedInt(const std::string& key) const {
    Store store(path(eng::Settings::kFileName));
    // A key that was never stored reads as -1.
    return store->getInt(key, -1);
}

bool GameRun::storedBool(const std::string& key) const {
    Store store(path(eng::Settings::kFileName));
    return store->getBool(key);
}

} // namespace screens_test
