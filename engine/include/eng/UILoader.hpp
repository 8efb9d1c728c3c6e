#pragma once

#include "eng/Node.hpp"
#include "eng/RefPtr.hpp"

#include <string>

namespace eng {

// Builds a widget tree from a layout file (docs/layout-format.md): "node" -> Widget,
// "image" -> ImageView, "button" -> Button, "atlas" -> AtlasLabel.
class UILoader {
public:
    // The root widget, or null after one log line naming the file and the problem. Unknown
    // widget types are skipped (with their subtree) with a log line.
    [[nodiscard]] static RefPtr<Node> load(const std::string& file);
    // Same from JSON text; `name` is used in log lines.
    [[nodiscard]] static RefPtr<Node> loadFromString(const std::string& json,
                                                     const std::string& name);
};

} // namespace eng
