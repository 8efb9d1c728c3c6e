/*
 * Calls two optional functions of the page's Module object, one to name the WebGL renderer and one
 * to show changed rectangles of a frame.
 */
#include "core/BrowserCanvas.hpp"

#include <array>
#include <emscripten.h>

namespace eng::detail {

std::optional<std::string> webGLRenderer() {
    std::array<char, 256> name{};
    const int length = EM_ASM_INT(
        { return Module.lumbrixWebGLRenderer ? Module.lumbrixWebGLRenderer($0, $1) : -1; },
        name.data(), static_cast<int>(name.size()));
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(name.data());
}

void putOnCanvas(const SDL_Surface& frame, std::span<const SDL_Rect> rects) {
    // The rectangles are passed as a bare address, so each must be four ints without padding.
    static_assert(sizeof(SDL_Rect) == 4 * sizeof(int));
    EM_ASM(
        {
            if (Module.lumbrixPutRects) {
                Module.lumbrixPutRects($0, $1, $2, $3, $4, $5);
            }
        },
        frame.pixels, frame.pitch, frame.w, frame.h, rects.data(), static_cast<int>(rects.size()));
}

} // namespace eng::detail
