#pragma once

#include "eng/base/Vec2.hpp"

#include <cstdint>

class SpriteModel;

// One flock on its way, owned by the battle layer from the send until its arrival has been
// handled. The flock sprite belongs to the layer's sprite pool, not to this record.
struct RunModel {
    // Every caller passes 1 for toRight and sets `owner` right after.
    RunModel(int toRightIn, int fromIndexIn, int toIndexIn, SpriteModel* sheepIn)
        : toRight(toRightIn), fromIndex(fromIndexIn), toIndex(toIndexIn), sheep(sheepIn) {}

    std::int32_t toRight = 1;     // 1 when the current leg runs to the right
    eng::Vec2 waypoint{0, 0};     // detour point of the current leg when a pen is in the way
    std::int32_t fromIndex;       // pen the current leg starts from
    std::int32_t toIndex;         // destination pen
    bool lastLeg = false;         // the current leg ends at the destination
    SpriteModel* sheep = nullptr; // non-owning: the flock sprite, its score the flock size
    std::int32_t owner = -1;      // the sending side
};
