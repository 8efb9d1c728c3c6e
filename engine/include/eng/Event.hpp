#pragma once

namespace eng {

class Node;

// What a listener callback is told besides the touch or key: the node the listener copy is
// registered for (for per-node copies, the node being asked: the pen).
class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}

    [[nodiscard]] Type getType() const { return type_; }
    [[nodiscard]] Node* getCurrentTarget() const { return target_; } // non-owning
    void setCurrentTarget(Node* node) { target_ = node; }

private:
    Type type_;
    Node* target_ = nullptr;
};

} // namespace eng
