#pragma once

#include "eng/Node.hpp"

namespace eng {

// Root of a screen's node tree; the director runs one scene at a time. Its content size is
// the visible size, its anchor (0, 0) at the visible origin.
class Scene : public Node {
public:
    [[nodiscard]] static RefPtr<Scene> create();
    bool init() override;
};

} // namespace eng
