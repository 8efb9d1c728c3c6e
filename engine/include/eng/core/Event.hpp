#pragma once

namespace eng {

class Node;

// What a listener callback is told besides the touch or key: the node the listener copy is
// registered for (for per-node copies, the node being asked: the pen).
class Event {
public:
    [[nodiscard]] Node* getCurrentTarget() const { return target_; } // non-owning
    void setCurrentTarget(Node* node) { target_ = node; }
    // A key listener that has dealt with the key keeps it from the listeners beneath (a
    // dialog over a screen that has its own back key).
    void stopPropagation() { stopped_ = true; }
    [[nodiscard]] bool isStopped() const { return stopped_; }

private:
    Node* target_ = nullptr;
    bool stopped_ = false;
};

} // namespace eng
