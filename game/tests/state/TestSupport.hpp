/*
 * Two scoped helpers for tests: one owns a scratch directory on disk, the other gathers engine
 * output in memory. Both take effect in the constructor and undo it in the destructor, so a test
 * keeps them alive for just as long as it needs them. The capture gives the engine its own address
 * as callback context, and the static callback casts that back to append to the line list.
 */
#pragma once

#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace statetest {

// A fresh directory under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumbrix-state-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real name; on
        // failure path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) {
            // The trailing slash lets a file name be appended directly.
            path_ = pattern + "/";
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Collects every line the engine's log or trace writes while it lives.
class LineCapture {
public:
    enum class Source { Log, Trace };
    explicit LineCapture(Source source) : source_(source) {
        if (source_ == Source::Log) {
            eng::setLogSink(&LineCapture::collect, this);
        } else {
            eng::setTraceSink(&LineCapture::collect, this);
        }
    }
    ~LineCapture() {
        if (source_ == Source::Log) {
            eng::setLogSink(nullptr, nullptr);
        } else {
            eng::setTraceSink(nullptr, nullptr);
        }
    }
    // The engine holds this object's address, so a copy would not be the one receiving lines.
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    // Counts whole-line matches: for lines "a", "ab", "a", count("a") is 2.
    [[nodiscard]] long count(const std::string& line) const {
        return std::count(lines_.begin(), lines_.end(), line);
    }
    void clear() { lines_.clear(); }

private:
    static void collect(const std::string& line, void* self) {
        static_cast<LineCapture*>(self)->lines_.push_back(line);
    }
    Source source_;
    std::vector<std::string> lines_;
};

} // namespace statetest
