#pragma once

#include "eng/base/Color.hpp"
#include "eng/base/Rect.hpp"
#include "eng/base/Transform.hpp"

namespace eng {

class CustomCommand;
class Texture;

// The draw queue of one frame, as a node's draw() sees it. Nodes queue textured quads and
// custom commands during the draw pass; the engine then draws them in global z-order (equal
// global z: the order queued). Only the engine makes one.
class Renderer {
public:
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer() = default;

    // A quad of texture `rect` (pixels, top-left origin) drawn over the node-space rectangle
    // `dest` (y up) with `transform` (node to world).
    struct QuadSpec {
        Texture* texture = nullptr;
        Rect rect;
        Rect dest;
        bool rotated = false; // the texture holds the rect turned 90° clockwise
        bool flipX = false;
        Color4B color{255, 255, 255, 255};
    };
    virtual void addQuad(const QuadSpec& quad, const Transform& transform, float globalZ) = 0;
    // `cmd` must live until the end of the frame (make it a member of the node).
    virtual void addCommand(CustomCommand& cmd) = 0;
    // What is queued between the two is ambient decoration (Node::setAmbient).
    void beginAmbient() { ++ambientDepth_; }
    void endAmbient() { --ambientDepth_; }

protected:
    Renderer() = default;
    int ambientDepth_ = 0; // ambient nodes being visited
};

} // namespace eng
