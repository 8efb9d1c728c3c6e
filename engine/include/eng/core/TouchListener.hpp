#pragma once

#include "eng/core/EventListener.hpp"

#include <functional>

namespace eng {

class Event;
class Touch;

// Single-touch listener. A new touch is offered to listeners topmost first (reverse draw
// order); onTouchBegan returning true claims it, and moved/ended/cancelled then go to the
// claiming listener only. A swallowing claimant stops the offer; otherwise the listeners
// beneath are asked too (and may claim as well).
class TouchListener : public EventListener {
public:
    [[nodiscard]] static RefPtr<TouchListener> create();

    std::function<bool(Touch&, Event&)> onTouchBegan;
    std::function<void(Touch&, Event&)> onTouchMoved;
    std::function<void(Touch&, Event&)> onTouchEnded;
    std::function<void(Touch&, Event&)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return swallow_; }

    // An unregistered copy with the same callbacks and swallowing, to register for another
    // node (one copy per pen).
    [[nodiscard]] RefPtr<TouchListener> clone() const;

private:
    TouchListener() : EventListener(Kind::Touch) {}
    bool swallow_ = false;
};

} // namespace eng
