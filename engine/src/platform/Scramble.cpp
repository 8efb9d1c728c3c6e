#include "eng/platform/Scramble.hpp"

namespace eng::scramble {
namespace {

// Adds `delta` to every byte, in place. Blocks of a fixed length keep the loop vectorised
// at -O2 (whose cost model skips loops that would need a remainder loop of their own); the
// bytes past the last whole block go one by one.
void addToEachByte(std::uint8_t* bytes, std::size_t size, std::uint8_t delta) {
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        std::uint8_t* block = bytes + i;
        for (std::size_t j = 0; j < kBlock; ++j) {
            block[j] = static_cast<std::uint8_t>(block[j] + delta);
        }
    }
    for (; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bytes[i] + delta);
    }
}

} // namespace

void unscramble(std::uint8_t* bytes, std::size_t size) {
    addToEachByte(bytes, size, static_cast<std::uint8_t>(256 - kKey));
}

void scramble(std::uint8_t* bytes, std::size_t size) {
    addToEachByte(bytes, size, kKey);
}

} // namespace eng::scramble
