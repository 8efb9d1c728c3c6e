#include "state/Ball.hpp"

#include <cstddef>

// A size outside 0..2 is taken as the nearest class, so every table lookup stays in range.
Ball::Ball(float xIn, float yIn, int ownerIn, int sizeIn, int scoreIn)
    : owner(ownerIn), x(xIn), y(yIn), size(clampSizeClass(sizeIn)), score(scoreIn),
      capacity(static_cast<std::int32_t>(capacityBySize[static_cast<std::size_t>(size)])) {}
