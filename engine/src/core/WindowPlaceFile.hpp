#pragma once

#include "eng/core/GLView.hpp"

#include <optional>
#include <string>

namespace eng::detail {

// The window's place between runs, in a small file of its own in the data folder: lines
// "x=", "y=", "width=", "height=", "fullscreen=", "maximised=" with whole numbers (files of
// earlier versions lack the last one).
inline constexpr const char* kWindowPlaceFile = "window.txt";

// Nothing when the file is missing; nothing after one log line when it is damaged.
[[nodiscard]] std::optional<WindowPlace> loadWindowPlace(const std::string& path);
// Written whole or not at all (a new file renamed over the old one).
void saveWindowPlace(const std::string& path, const WindowPlace& place);

} // namespace eng::detail
