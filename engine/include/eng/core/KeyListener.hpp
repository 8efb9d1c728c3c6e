#pragma once

#include "eng/core/EventListener.hpp"

#include <functional>

namespace eng {

class Event;

// Key listener: every key listener of the running scene hears every key (topmost first);
// one listener does not stop the others.
class KeyListener : public EventListener {
public:
    [[nodiscard]] static RefPtr<KeyListener> create();

    using KeyCallback = std::function<void(int keyCode, Event&)>;
    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

private:
    KeyListener() : EventListener(Kind::Keyboard) {}
};

} // namespace eng
