/*
 * Wraps one action as another, so a repeat can itself be an item of a Sequence or an inner action.
 */
#pragma once

#include "eng/core/Action.hpp"

namespace eng {

// Runs an action n times in a row.
class Repeat : public Action {
public:
    [[nodiscard]] static RefPtr<Repeat> create(const RefPtr<Action>& action, unsigned times);
    [[nodiscard]] RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void updateTime(Ticks at) override;
    void update(float t) override;
    void stop() override;

private:
    Repeat(const RefPtr<Action>& action, unsigned times);
    // Owning reference: keeps the repeated action alive between rounds.
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
};

} // namespace eng
