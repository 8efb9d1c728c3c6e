/*
 * Small by-value float pair with component-wise arithmetic, which Rect uses for its origin and
 * Transform::apply takes and returns.
 */
#pragma once

#include <cmath>

namespace eng {

// A point or a vector in design units (y up).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares both floats exactly, with no tolerance, so results reached by different roundings
    // can differ; a NaN component equals nothing.
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    // Squaring drops the difference's sign, so order is irrelevant: (1,1) to (4,5) gives (-3,-4),
    // then 5.
    [[nodiscard]] float distance(Vec2 o) const { return (*this - o).length(); }
};

} // namespace eng
