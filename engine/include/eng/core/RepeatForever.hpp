#pragma once

#include "eng/core/Action.hpp"

namespace eng {

// Runs an action again and again until stopped; the time past the end of one round goes into
// the next, so a pulse keeps its period at any frame rate.
class RepeatForever : public Action {
public:
    [[nodiscard]] static RefPtr<RepeatForever> create(const RefPtr<Action>& action);
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override { return false; }

private:
    explicit RepeatForever(const RefPtr<Action>& action);
    RefPtr<Action> inner_;
    Ticks roundElapsed_ = 0;
};

} // namespace eng
