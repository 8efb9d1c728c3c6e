#pragma once

#include "eng/base/Ref.hpp"
#include "eng/core/Node.hpp"
#include "eng/core/TouchListener.hpp"

#include <functional>

namespace eng {

enum class TouchEventType { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

// A node that can take touches through the event dispatcher (buttons, image views, plain
// layout nodes). When touch is enabled and the node is visible, a touch starting inside its
// content rectangle is claimed and swallowed (nothing beneath sees it); the touch callback
// then gets began, moved for every move, and ended (released inside) or cancelled (released
// outside). Anchor (0.5, 0.5) for pictures, (0, 0) for plain nodes.
class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    [[nodiscard]] static RefPtr<Widget> create();
    ~Widget() override;
    bool init() override;

    void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const { return touchEnabled_; }
    // Disabled widgets take no touches (buttons show their disabled picture).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }

    // Whether a world point falls inside the content rectangle.
    [[nodiscard]] bool hitTest(Vec2 worldPoint) const;
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }

    // A size set on purpose (layout width/height) stretches the picture to it; otherwise the
    // content size follows each picture loaded.
    void setCustomSize(Size size);
    [[nodiscard]] bool hasCustomSize() const { return customSize_; }

private:
    void attachListener();
    void notify(TouchEventType type);
    TouchCallback callback_;
    RefPtr<TouchListener> listener_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool customSize_ = false;
};

} // namespace eng
