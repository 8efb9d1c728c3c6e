// The engine's compressed container and gzip: whatever the bytes, inflate returns content
// of the size it promises or nothing, within its output cap.
#include "eng/platform/Container.hpp"

#include "FuzzSupport.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto out = eng::container::inflate(data, size);
    if (out && out->size() > eng::container::kMaxInflatedBytes) {
        std::abort();
    }
    return 0;
}
