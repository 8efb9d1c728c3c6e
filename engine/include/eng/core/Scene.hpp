#pragma once

#include "eng/core/Node.hpp"

namespace eng {

// Root of a screen's node tree; the director runs one scene at a time. Its content size is
// the visible size, its anchor (0, 0) at the visible origin.
class Scene : public Node {
public:
    [[nodiscard]] static RefPtr<Scene> create();
    bool init() override;
    // The visible size when the scene was built. Screens lay themselves out once, so after the
    // window changes size the scene is still drawn at this size, scaled to fit. Zero when it
    // was built without a view: it then follows the view.
    [[nodiscard]] Size getLayoutSize() const { return layoutSize_; }

private:
    Size layoutSize_;
};

} // namespace eng
