#pragma once

#include "eng/core/Action.hpp"

#include <initializer_list>
#include <vector>

namespace eng {

// Runs actions one after the other; time left over by one goes to the next.
class Sequence : public Action {
public:
    [[nodiscard]] static RefPtr<Sequence> create(std::initializer_list<RefPtr<Action>> actions);
    void startWithTarget(Node* target) override;
    void updateTime(Ticks at) override;
    void update(float t) override;
    void stop() override;

private:
    explicit Sequence(std::vector<RefPtr<Action>> actions);
    std::vector<RefPtr<Action>> actions_;
    std::vector<Ticks> starts_; // start time of each action within the sequence
    std::size_t current_ = 0;   // first action not yet finished
    bool currentStarted_ = false;
};

} // namespace eng
