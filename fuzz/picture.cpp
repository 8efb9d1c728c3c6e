// The picture path as the game takes it: a file read through the file loader (unscrambled
// for the two scrambled endings), inflated when it is a container or gzip, its declared size
// checked, then decoded. The same bytes are tried under each ending. A picture decodes or
// fails with a log line, in bounded time and memory.
#include "FuzzSupport.hpp"
#include "eng/platform/FileUtils.hpp"
#include "eng/platform/Image.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    dir = (std::filesystem::temp_directory_path() / "lumbrix-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        std::abort();
    }
    dir += "/";
    eng::FileUtils::instance().setSearchPaths({dir});
    std::atexit([] { std::filesystem::remove_all(dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"pic.png", "pic.rekba", "pic.rkjpg"}) {
        std::FILE* f = std::fopen((dir + name).c_str(), "wb");
        if (f == nullptr) {
            std::abort();
        }
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        eng::Image image;
        (void)image.initWithImageFile(name);
    }
    return 0;
}
