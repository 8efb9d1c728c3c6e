// The sprite-sheet reader on any property list: frames are read or skipped with a log
// line, never a crash. The sheet's picture is a real one, so frames get made.
#include "FuzzSupport.hpp"
#include "eng/core/SpriteFrameCache.hpp"
#include "eng/platform/FileUtils.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string sheetPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    std::string dir = (std::filesystem::temp_directory_path() / "lumbrix-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::abort();
    }
    sheetPath = dir + "/sheet.plist";
    eng::FileUtils::instance().setSearchPaths({dir + "/"});
    std::atexit(
        [] { std::filesystem::remove_all(std::filesystem::path(sheetPath).parent_path()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(sheetPath.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto& cache = eng::SpriteFrameCache::instance();
    (void)cache.addSpriteFramesWithFile("sheet.plist", LUMBRIX_FUZZ_PICTURE);
    cache.removeAll();
    return 0;
}
