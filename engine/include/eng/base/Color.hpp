#pragma once

#include <cstdint>

namespace eng {

// An RGBA colour, 8 bits a channel, straight alpha.
struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    constexpr bool operator==(const Color4B&) const = default;

    static constexpr Color4B red() { return {255, 0, 0, 255}; }
    static constexpr Color4B black() { return {0, 0, 0, 255}; }
};

} // namespace eng
