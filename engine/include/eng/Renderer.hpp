#pragma once

#include "eng/Color.hpp"
#include "eng/Rect.hpp"
#include "eng/Transform.hpp"

#include <SDL_render.h>
#include <cstdint>
#include <vector>

namespace eng {

class CustomCommand;
class Texture;

// The draw queue of one frame. Nodes queue textured quads and custom commands during the draw
// pass; flush() sorts them by global z-order (stable) and draws them through SDL_Renderer,
// batching neighbouring quads of one texture. Buffers are reused from frame to frame.
class Renderer {
public:
    // Room for a busy screen from the first frame on, so that steady frames never grow it.
    Renderer();

    // A quad of texture `rect` (pixels, top-left origin) drawn over the node-space rectangle
    // `dest` (y up) with `transform` (node to world).
    struct QuadSpec {
        Texture* texture = nullptr;
        Rect rect;
        Rect dest;
        bool rotated = false; // the texture holds the rect turned 90° clockwise
        bool flipX = false;
        bool flipY = false;
        Color4B color{255, 255, 255, 255};
    };
    void addQuad(const QuadSpec& quad, const Transform& transform, float globalZ);
    // `cmd` must live until the end of the frame (make it a member of the node).
    void addCommand(CustomCommand& cmd);

    // Engine side. The world origin lands on pixel (left, bottom).
    void begin(SDL_Renderer* renderer, float pixelsPerUnit, float left, float bottom);
    void flush();
    [[nodiscard]] SDL_Renderer* getSDLRenderer() const { return sdl_; }
    // World (design units, y up) to pixels (y down).
    [[nodiscard]] Transform getWorldToPixels() const { return worldToPixels_; }

private:
    struct Item {
        float globalZ;
        std::uint32_t seq;
        Texture* texture;       // quads
        CustomCommand* command; // custom commands
        std::uint32_t firstVertex;
    };
    SDL_Renderer* sdl_ = nullptr;
    Transform worldToPixels_;
    float pixelsPerUnit_ = 1.0f;
    std::vector<Item> items_;
    std::vector<SDL_Vertex> vertices_; // pixels; 4 per quad
    std::vector<int> batchIndices_;
};

} // namespace eng
