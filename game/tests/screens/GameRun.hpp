#pragma once

// Runs the real game binary headless on a script, in a fresh data directory, and reads back
// what a player (and the host) would have seen: scene dumps, the log, the trace and the
// settings store.

#include "eng/platform/Json.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace screens_test {

// One node of a scene dump (non-owning view into the parsed document).
class DumpNode {
public:
    explicit DumpNode(eng::JsonValue value) : value_(value) {}
    [[nodiscard]] bool exists() const { return !value_.isNull(); }
    [[nodiscard]] std::string type() const;
    [[nodiscard]] int tag() const;
    [[nodiscard]] double x() const;
    [[nodiscard]] double y() const;
    [[nodiscard]] int z() const;
    [[nodiscard]] bool visible() const;
    [[nodiscard]] std::string image() const;
    [[nodiscard]] std::string text() const;
    [[nodiscard]] std::string name() const;
    // What the node covers in world units (left, bottom, right, top); false without a size.
    [[nodiscard]] bool box(std::array<double, 4>& out) const;
    // Depth first, in child order, below this node.
    [[nodiscard]] DumpNode find(int tag) const;
    [[nodiscard]] DumpNode findType(const std::string& type) const;
    [[nodiscard]] std::vector<DumpNode> children() const;

private:
    [[nodiscard]] std::string string(const char* key) const;
    eng::JsonValue value_;
};

class SceneDump {
public:
    explicit SceneDump(const std::filesystem::path& file);
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] DumpNode root() const { return DumpNode(ok_ ? doc_.root() : eng::JsonValue()); }
    // The types of the running scene's direct children, e.g. {"HomeLayer", "UIDtBtn", ...}.
    [[nodiscard]] std::vector<std::string> layers() const;
    [[nodiscard]] bool has(const std::string& layerType) const;
    [[nodiscard]] DumpNode find(int tag) const { return root().find(tag); }

private:
    eng::JsonDocument doc_;
    bool ok_ = false;
};

struct Stored {
    bool musicOn = true;
    bool soundOn = true;
};

class GameRun {
public:
    GameRun();
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // A store as a later launch finds it: not the first launch, the given progress.
    void seed(int progress, Stored stored = {});
    // The runs from then on open a window on the display (under xvfb-run), the script in
    // real time; `alongside` is a shell command run in the run's folder meanwhile.
    void useWindow(std::string alongside = {}) {
        window_ = true;
        alongside_ = std::move(alongside);
    }
    // Runs the script; returns the exit code. `dump NAME` and `shot NAME` lines refer to files
    // in the run's directory (see path()).
    // `options` go to the game as they are (e.g. "--level 45 --autoplay").
    int run(const std::vector<std::string>& script, const std::string& options = {},
            int width = 960, int height = 540);

    [[nodiscard]] std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    [[nodiscard]] SceneDump dump(const std::string& name) const { return SceneDump(path(name)); }
    [[nodiscard]] std::vector<std::string> log() const;
    [[nodiscard]] std::vector<std::string> trace() const;
    // Lines of the trace that start with the prefix, in order.
    [[nodiscard]] std::vector<std::string> traceWith(const std::string& prefix) const;
    // The music lines of the trace: what was played and stopped, in order.
    [[nodiscard]] std::vector<std::string> musicTrace() const;
    [[nodiscard]] int countLog(const std::string& line) const;

    [[nodiscard]] int storedInt(const std::string& key) const;
    [[nodiscard]] bool storedBool(const std::string& key) const;

private:
    std::filesystem::path dir_;
    bool window_ = false;
    std::string alongside_;
};

} // namespace screens_test
