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

// In place, one pass, no copy.
void unscramble(std::uint8_t* bytes, std::size_t size);
void scramble(std::uint8_t* bytes, std::size_t size);

} // namespace eng::scramble
