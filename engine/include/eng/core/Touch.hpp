#pragma once

#include "eng/base/Vec2.hpp"

namespace eng {

// The single touch (the mouse on a desktop). Locations are in world coordinates: design
// units of the visible area, origin at its bottom left, y up.
class Touch {
public:
    [[nodiscard]] Vec2 getLocation() const { return location_; }
    [[nodiscard]] int getId() const { return id_; }

    // Engine side.
    void begin(int id, Vec2 p) {
        id_ = id;
        location_ = p;
    }
    void moveTo(Vec2 p) { location_ = p; }

private:
    int id_ = 0;
    Vec2 location_;
};

} // namespace eng
