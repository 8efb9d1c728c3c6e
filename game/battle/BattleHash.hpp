#pragma once

#include <cstdint>

class Lumbrix;

// One number for everything that decides how a battle goes on from this moment: every pen's
// owner and count, every team timer, every walking flock's owner, destination, count and
// place (FNV-1a over their bits). Two battles with the same hash between two frames play on
// alike; the smallest change to any of them changes it.
[[nodiscard]] std::uint64_t battleHash(const Lumbrix& battle);
