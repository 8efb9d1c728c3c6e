// The layout loader on any text: a widget tree or null after one log line, never a crash,
// whatever the nesting. Pictures named by the layout come from the real assets.
#include "FuzzSupport.hpp"
#include "eng/core/UILoader.hpp"
#include "eng/platform/FileUtils.hpp"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietLog();
    eng::FileUtils::instance().setSearchPaths({LUMBRIX_FUZZ_ASSETS});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)eng::UILoader::loadFromString(std::string(fuzzsupport::text(data, size)), "fuzz.json");
    return 0;
}
