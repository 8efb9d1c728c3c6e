/*
 * Gives the platform tests a scratch directory, whole-file reads and writes that bypass the
 * engine's loader, and a recorder for its log or trace lines. The two classes work by scope: the
 * constructor sets up, the destructor undoes it.
 */
#pragma once

#include "eng/base/Log.hpp"
#include "eng/base/Trace.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the system temp dir, removed with the fixture.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, hence the writable buffer. The slash added
        // after it lets operator/ simply join strings.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumbrix-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as empty, just like an empty one.
inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects log (or trace) lines while alive; stderr stays quiet meanwhile.
class LineCapture {
public:
    enum class Source { Log, Trace };
    // The sink is set in the body, when lines_ already exists. It holds this object's address, so
    // copying is deleted below.
    explicit LineCapture(Source source = Source::Log) : source_(source) {
        if (source_ == Source::Log) {
            eng::setLogToStderr(false);
            eng::setLogSink(&LineCapture::add, this);
        } else {
            eng::setTraceSink(&LineCapture::add, this);
        }
    }
    ~LineCapture() {
        if (source_ == Source::Log) {
            // Clears the sink instead of restoring an earlier one, so two captures of one source
            // must not overlap.
            eng::setLogSink(nullptr, nullptr);
            eng::setLogToStderr(true);
        } else {
            eng::setTraceSink(nullptr, nullptr);
        }
    }
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    // Counts lines that contain the text; two hits in one line count once.
    [[nodiscard]] std::size_t count(const std::string& needle) const {
        std::size_t n = 0;
        for (const auto& l : lines_) {
            n += l.find(needle) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    void clear() { lines_.clear(); }

private:
    static void add(const std::string& line, void* user) {
        static_cast<LineCapture*>(user)->lines_.push_back(line);
    }
    Source source_;
    std::vector<std::string> lines_;
};

} // namespace testsupport
