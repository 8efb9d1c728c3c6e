#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eng::detail {

// A quick hash for telling what is drawn apart from frame to frame (not for storing): eight
// bytes at a time, the tail byte by byte.
inline std::uint64_t hashBytes(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) {
        h = (h ^ p[i]) * 0x100000001b3ull;
    }
    return h;
}

} // namespace eng::detail
