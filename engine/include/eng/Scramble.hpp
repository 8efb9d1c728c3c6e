#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eng::scramble {

// Scrambled assets are every byte of the plain file plus this key, modulo 256.
// The asset tool and the file loader must agree on it; it has no other use.
inline constexpr std::uint8_t kKey = 0x5D;

inline constexpr std::string_view kPngEnding = ".rekba";
inline constexpr std::string_view kJpegEnding = ".rkjpg";

enum class Kind { None, Png, Jpeg };

// The ending test looks at the last six characters of the full path, case included.
[[nodiscard]] constexpr Kind kindOf(std::string_view fullPath) {
    if (fullPath.size() < 6) {
        return Kind::None;
    }
    const std::string_view tail = fullPath.substr(fullPath.size() - 6);
    if (tail == kPngEnding) {
        return Kind::Png;
    }
    if (tail == kJpegEnding) {
        return Kind::Jpeg;
    }
    return Kind::None;
}

namespace detail {
// Adds `delta` to every byte, in place. Blocks of a fixed length keep the loop vectorised
// at -O2 (whose cost model skips loops that would need a remainder loop of their own); the
// bytes past the last whole block go one by one.
inline void addToEachByte(std::uint8_t* bytes, std::size_t size, std::uint8_t delta) {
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
} // namespace detail

// In place, one pass, no copy.
inline void unscramble(std::uint8_t* bytes, std::size_t size) {
    detail::addToEachByte(bytes, size, static_cast<std::uint8_t>(256 - kKey));
}

inline void scramble(std::uint8_t* bytes, std::size_t size) {
    detail::addToEachByte(bytes, size, kKey);
}

} // namespace eng::scramble
