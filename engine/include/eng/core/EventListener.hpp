#pragma once

#include "eng/base/Ref.hpp"
#include "eng/base/RefPtr.hpp"

namespace eng {

class Node;

// Base of input listeners. A listener is registered for one node
// (EventDispatcher::addEventListenerWithSceneGraphPriority) and hears input only while that
// node is running and visible (with all its ancestors) in the running scene.
class EventListener : public Ref {
public:
    enum class Kind { Touch, Keyboard };

    [[nodiscard]] Kind getKind() const { return kind_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    // The node it is registered for (non-owning; null once removed).
    [[nodiscard]] Node* getNode() const { return node_; }
    [[nodiscard]] bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
};

} // namespace eng
