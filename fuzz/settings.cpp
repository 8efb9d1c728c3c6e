// The settings store opened on a damaged file with a damaged -wal. Whatever the two files
// hold: reading them for --print-settings changes nothing in the folder, from a copy or
// (without a temporary folder) where they are, and reads whole every store the game then
// opens as it is; the game's open keeps a damaged file aside and writes a fresh store, which
// takes a write that survives a reopen.
// Input: the file's length as 4 bytes, little-endian (cut to what follows), the file, then
// the -wal (none when empty).
#include "eng/platform/Settings.hpp"

#include "FuzzSupport.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string dir;

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::map<std::string, std::string> folder() {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[entry.path().filename().string()] = bytes.str();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    // Every input makes and syncs a few small files: on a memory file system five times as
    // many inputs run in the same time. The store reads its copies under TMPDIR too.
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) {
        setenv("TMPDIR", "/dev/shm", 1);
    }
    std::string pattern = (fs::temp_directory_path() / "lumbrix-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    dir = pattern + "/";
    std::atexit([] { fs::remove_all(dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t fileSize = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) {
        fileSize |= static_cast<std::size_t>(data[i]) << (8 * i);
    }
    const std::size_t start = std::min<std::size_t>(4, size);
    fileSize = std::min(fileSize, size - start);
    const std::string file = dir + eng::Settings::kFileName;
    for (const auto& entry : fs::directory_iterator(dir)) {
        fs::remove(entry.path());
    }
    writeFile(file, data + start, fileSize);
    if (size > start + fileSize) {
        writeFile(file + "-wal", data + start + fileSize, size - start - fileSize);
    }

    eng::Settings& settings = eng::Settings::instance();
    const auto before = folder();
    const bool whole = settings.openFile(file, eng::Settings::Access::ReadOnly);
    (void)settings.dumpAll();
    settings.close();
    // Without a temporary folder for a copy, the files are read where they are.
    const std::string temporary = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", "/nonexistent/lumbrix-fuzz", 1);
    (void)settings.openFile(file, eng::Settings::Access::ReadOnly);
    (void)settings.dumpAll();
    settings.close();
    if (temporary.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", temporary.c_str(), 1);
    }
    if (folder() != before) {
        std::abort(); // reading for --print-settings changed the data folder
    }

    const bool onFile = settings.openFile(file);
    // Opened as it is: nothing went aside as damaged.
    const bool asItWas = std::none_of(
        fs::directory_iterator(dir), fs::directory_iterator(), [](const fs::directory_entry& e) {
            return e.path().filename().string().find(".damaged-") != std::string::npos;
        });
    if (onFile && asItWas && !whole) {
        std::abort(); // --print-settings could not read a store the game opens as it is
    }
    (void)settings.dumpAll();
    (void)settings.getString("lastLoadDate");
    settings.setValues({{"data_lvl", 7}, {"sound", true}});
    if (settings.getInt("data_lvl") != 7 || !settings.getBool("sound")) {
        std::abort(); // a write is not read back
    }
    settings.close();
    if (onFile) {
        settings.openFile(file);
        if (settings.getInt("data_lvl") != 7) {
            std::abort(); // a write to the fresh or repaired store was lost
        }
        settings.close();
    }
    return 0;
}
