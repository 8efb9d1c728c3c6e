#pragma once

#include <cstdint>

namespace eng::detail {

// The floor of a numerator over a positive divisor.
[[nodiscard]] inline std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    const std::int64_t q = n / d;
    return n % d != 0 && n < 0 ? q - 1 : q;
}

[[nodiscard]] inline std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
    return -floorDiv(-n, d);
}

// floor((n + k * step) / d) on the k-th row of a triangle, for a positive divisor: two
// divisions once, then additions, the carry taken without a branch (which it would
// mispredict).
class FloorSteps {
public:
    FloorSteps() = default;
    FloorSteps(std::int64_t numerator, std::int64_t step, std::int64_t divisor)
        : d_(divisor), q_(floorDiv(numerator, divisor)), r_(numerator - q_ * divisor),
          dq_(floorDiv(step, divisor)), dr_(step - dq_ * divisor) {}
    [[nodiscard]] std::int64_t value() const { return q_; }
    void next() {
        r_ += dr_;
        const std::int64_t carry = r_ >= d_ ? 1 : 0;
        q_ += dq_ + carry;
        r_ -= carry * d_;
    }

private:
    std::int64_t d_ = 1;
    std::int64_t q_ = 0;
    std::int64_t r_ = 0;
    std::int64_t dq_ = 0;
    std::int64_t dr_ = 0;
};

} // namespace eng::detail
