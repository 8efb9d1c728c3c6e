#pragma once

#include "eng/core/TransitionScene.hpp"

namespace eng {

// A page curling over: forward, the outgoing scene curls away from the right edge and uncovers
// the incoming one; backward, the incoming scene uncurls over the outgoing one.
class TransitionPageTurn : public TransitionScene {
public:
    [[nodiscard]] static RefPtr<TransitionPageTurn>
    create(float duration, const RefPtr<Scene>& scene, bool backward);
    using Scene::init;
    bool init(float duration, const RefPtr<Scene>& scene, bool backward);

    [[nodiscard]] const char* getKindName() const override { return "pageturn"; }
    [[nodiscard]] std::string getTraceDetail() const override;

private:
    void drawProgress(const Pictures& pictures, float p) override;
    [[nodiscard]] Picture getPictureRead() const override {
        return backward_ ? Picture::Incoming : Picture::Outgoing;
    }
    bool backward_ = false;
};

} // namespace eng
