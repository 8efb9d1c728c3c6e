#pragma once

#include "eng/core/TransitionScene.hpp"

#include <vector>

namespace eng {

// The outgoing scene split into tiles that vanish in random order, uncovering the incoming one.
// The order comes from the engine's own generator, not the game's random numbers.
class TransitionTurnOffTiles : public TransitionScene {
public:
    [[nodiscard]] static RefPtr<TransitionTurnOffTiles> create(float duration,
                                                               const RefPtr<Scene>& scene);
    using Scene::init;
    bool init(float duration, const RefPtr<Scene>& scene);

    [[nodiscard]] const char* getKindName() const override { return "turnofftiles"; }

private:
    void drawProgress(const Pictures& pictures, float p) override;
    std::vector<int> rank_; // per tile, its place in the order the tiles vanish
    int cols_ = 0;
    int rows_ = 0;
};

} // namespace eng
