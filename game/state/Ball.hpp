#pragma once

#include <array>
#include <cstdint>

// Count above which an owned pen shrinks, by size class (0 small, 1 medium, 2 large).
inline constexpr std::array<float, 3> capacityBySize{50.0f, 100.0f, 170.0f};

// A size class brought into 0..2, for indexing the tables by size class safely.
constexpr int clampSizeClass(int size) {
    return size < 0 ? 0 : (size > 2 ? 2 : size);
}

// One pen of a layout. The battle writes a captured pen's new owner back into `owner`.
struct Ball {
    // The argument order (x and y first) differs from the field order on purpose: it
    // reads like the layout tables.
    Ball(float xIn, float yIn, int ownerIn, int sizeIn, int scoreIn);

    std::int32_t owner; // -1 nobody, 0 the player, 1..5 an enemy team
    float x;            // grows to the right
    float y;            // grows downward; the pen stands at screen (x + 50, 520 - y)
    std::int32_t size;  // 0 small, 1 medium, 2 large
    std::int32_t score; // sheep when the battle starts
    std::int32_t capacity;
};
