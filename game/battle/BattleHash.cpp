/*
 * Folds the battle into one 64-bit number, value by value in a fixed order, so the order of pens,
 * timers and walking flocks counts as well as their contents.
 */
#include "battle/BattleHash.hpp"

#include "battle/Lumbrix.hpp"

#include <cstring>

namespace {

class StateHash {
public:
    void add(std::uint32_t v) {
        // The low byte goes in first, taken by shifts, so the result doesn't depend on the
        // machine's byte order.
        for (int i = 0; i < 4; ++i) {
            hash_ = (hash_ ^ ((v >> (8 * i)) & 0xffu)) * 1099511628211ull;
        }
    }
    void add(float v) {
        // The bit pattern is hashed, not the value: 0.0f and -0.0f compare equal but hash
        // differently.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(int v) { add(static_cast<std::uint32_t>(v)); }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 1469598103934665603ull;
};

} // namespace

std::uint64_t battleHash(const Lumbrix& battle) {
    StateHash h;
    for (int i = 0; i < battle.getPenCount(); ++i) {
        if (const SpriteModel* pen = battle.getPen(i)) {
            h.add(pen->getOwner());
            h.add(pen->getScore());
        }
    }
    for (int slot = 0; slot < Lumbrix::kMaxTeams; ++slot) {
        h.add(battle.getTeamTimer(slot));
    }
    for (const RunModel* r : battle.getWalkingFlocks()) {
        h.add(r->owner);
        h.add(r->toIndex);
        h.add(r->sheep->getScore());
        h.add(r->sheep->getPositionX());
        h.add(r->sheep->getPositionY());
    }
    return h.value();
}
