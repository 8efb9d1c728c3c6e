#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The key-value settings store: booleans, integers and texts in one SQLite file,
// "settings.sqlite" in the writable directory. Every set call is committed before it
// returns, so a value survives the process being killed right after; a crash or power
// cut mid-write leaves the old or the new value. Missing keys read as the given default.
// A damaged file is moved aside (never deleted) and the store starts empty.
// Main thread only (internally locked all the same).
class Settings {
public:
    static constexpr const char* kFileName = "settings.sqlite";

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

    [[nodiscard]] bool hasKey(const std::string& key);
    // Every stored key, sorted.
    [[nodiscard]] std::vector<std::string> keys();
    // Every stored key with its value as text (booleans as true/false), sorted by key:
    // what `--print-settings` prints, one `key=value` a line.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> dumpAll();

    // Opens the store at an explicit file path (tools, tests); closes the current one.
    // Returns false, after one log line, when only an in-memory store could be opened.
    bool openFile(const std::string& path);
    // The file in use; empty while closed or when running on the in-memory fallback.
    [[nodiscard]] std::string filePath() const;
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
