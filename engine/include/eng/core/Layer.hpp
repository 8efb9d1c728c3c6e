#pragma once

#include "eng/core/Node.hpp"

namespace eng {

class Event;

// A full-screen node (content size = visible size, anchor (0, 0)) that screens and the
// battle derive from.
class Layer : public Node {
public:
    [[nodiscard]] static RefPtr<Layer> create();
    bool init() override;

    // Hook for screens that handle the back key: a layer registers a KeyListener whose
    // onKeyReleased calls this. The engine does not call it by itself.
    virtual void onKeyReleased(int keyCode, Event& event);
};

} // namespace eng
