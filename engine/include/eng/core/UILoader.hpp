#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Node.hpp"

#include <string>
#include <vector>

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
    // Every picture file the layout's widgets name, in the file's order, each once (empty
    // after one log line when the file cannot be read or parsed): what to load ahead.
    [[nodiscard]] static std::vector<std::string> picturesOf(const std::string& file);
};

} // namespace eng
