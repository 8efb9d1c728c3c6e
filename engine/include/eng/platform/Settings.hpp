#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

// The key-value settings store: booleans, integers and texts in one SQLite file,
// "settings.sqlite" in the writable directory. Every set call is committed before it
// returns, so a value survives the process being killed right after; a crash or power
// cut mid-write leaves the old or the new value. Missing keys read as the given default.
// What the game wrote is what it reads back, whatever the disk does: a write the disk
// refuses (full) is kept and written with the next one that can be, or at close.
// A damaged file is moved aside (never deleted, never overwritten) and its readable values
// carried into a fresh store. A file that cannot be written (a read-only folder) is played
// with as it is: its values are read and changes last until the store is closed.
// Main thread only (internally locked all the same).
class Settings {
public:
    static constexpr const char* kFileName = "settings.sqlite";

    using Value = std::variant<bool, int, std::string>;
    enum class Access {
        ReadWrite,
        // Reads a copy of the file: the file and its folder are never changed, a damaged
        // file is left where it is, and writes last until the store is closed.
        ReadOnly,
    };

    // The store in the file loader's writable directory, opened on first use and
    // reopened when the writable directory has changed since.
    static Settings& instance();

    [[nodiscard]] bool getBool(const std::string& key, bool defaultValue = false);
    [[nodiscard]] int getInt(const std::string& key, int defaultValue = 0);
    [[nodiscard]] std::string getString(const std::string& key,
                                        const std::string& defaultValue = {});

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    // Writes every pair in one commit: after a kill the file holds all of them or none.
    void setValues(const std::vector<std::pair<std::string, Value>>& values);

    [[nodiscard]] bool hasKey(const std::string& key);
    // Every stored key, sorted.
    [[nodiscard]] std::vector<std::string> keys();
    // Every stored key with its value as text (booleans as true/false), sorted by key:
    // what `--print-settings` prints, one `key=value` a line.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> dumpAll();

    // Opens the store at an explicit file path (tools, tests); closes the current one.
    // Returns false, after one log line, when the store runs in memory (read-write: the
    // file cannot be written; read-only: it exists but cannot be read whole).
    bool openFile(const std::string& path, Access access = Access::ReadWrite);
    // The file written to; empty while closed or when running in memory.
    [[nodiscard]] std::string filePath() const;
    // Writes what the disk refused so far (telling in the log what could not be) and closes.
    void close();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings();

private:
    Settings();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
