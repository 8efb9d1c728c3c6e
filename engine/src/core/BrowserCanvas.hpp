#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>
#include <optional>
#include <span>
#include <string>

namespace eng::detail {

// The page's canvas, for a view in a browser page (BrowserCanvas.cpp, with the page's side in
// game/web/pre.js).

// What the page's probe canvas says stands behind WebGL: nullopt without WebGL, empty when
// the browser does not say.
[[nodiscard]] std::optional<std::string> webGLRenderer();

// The rectangles of a frame the software renderer drew, put on the canvas (pixels, top-left
// origin); nothing else of the frame is copied.
void putOnCanvas(const SDL_Surface& frame, std::span<const SDL_Rect> rects);

} // namespace eng::detail
