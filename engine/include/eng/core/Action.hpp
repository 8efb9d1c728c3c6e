#pragma once

#include "eng/base/Ref.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/base/Ticks.hpp"

namespace eng {

class Node;

// Something that changes a node over time. Run it with Node::runAction; it advances with the
// frames while the node is running and is dropped when done or stopped. Values are driven by
// progress through the duration, so a single large frame step still ends exactly on the
// target value, and containers (Sequence, RepeatForever) hand leftover time on.
// Time is counted in whole ticks, so an action ends on the frame its duration names.
class Action : public Ref {
public:
    // Engine side: start on a node, advance, stop.
    virtual void startWithTarget(Node* target);
    // Advances by dt.
    virtual void step(Ticks dt);
    // Sets the state at time `at` into the action (0..duration). Containers override it to
    // hand their parts exact times; the others go through update.
    virtual void updateTime(Ticks at);
    // Sets the state at progress t (0..1 of the duration).
    virtual void update(float t);
    virtual void stop();
    [[nodiscard]] virtual bool isDone() const;

    [[nodiscard]] float getDuration() const { return toSeconds(duration_); }
    [[nodiscard]] Ticks getDurationTicks() const { return duration_; }
    [[nodiscard]] bool isStopped() const { return stopped_; }

protected:
    explicit Action(float duration);
    // The time into the action at progress t, for containers driven by progress.
    [[nodiscard]] Ticks timeAtProgress(float t) const;
    Node* target_ = nullptr; // the node that owns this action while it runs
    Ticks duration_ = 0;
    Ticks elapsed_ = 0;
    bool stopped_ = false;
};

} // namespace eng
