#pragma once

#include "eng/core/Action.hpp"

#include <functional>

namespace eng {

// Calls a function once (instant). At the end of a Sequence it is the "when done" call-back;
// the callback may remove the node or start new actions on it.
class CallFunc : public Action {
public:
    [[nodiscard]] static RefPtr<CallFunc> create(std::function<void()> func);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> func);
    std::function<void()> func_;
    bool called_ = false;
};

} // namespace eng
