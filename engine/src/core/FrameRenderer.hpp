#pragma once

#include "eng/base/Color.hpp"
#include "eng/base/Rect.hpp"
#include "eng/base/Transform.hpp"
#include "eng/core/Renderer.hpp"

#include <SDL_render.h>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace eng {

class CustomCommand;
class Texture;
class TurnedCopies;
namespace detail {
// A copy's pixels as kept in software: where they are, their row length, their order.
struct Pixels {
    const void* data = nullptr;
    int pitch = 0;
    std::uint32_t format = 0;
};
} // namespace detail

// The draw queue of one frame behind the nodes' Renderer. The renderer sorts what they queue
// by global z-order (stable), turns custom commands into triangles, and draws through
// SDL_Renderer, batching neighbouring shapes of one texture.
//
// It also keeps what it drew last, shape by shape, so that a frame can be compared with the
// one before: where no shape changed, appeared, vanished or moved in the drawing order, the
// pixels are the same, and only the rest needs drawing again. Buffers are reused from frame
// to frame.
class FrameRenderer final : public Renderer {
public:
    // Room for a busy screen from the first frame on, so that steady frames never grow it.
    FrameRenderer();
    ~FrameRenderer() override;
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;
    // Draws scaled pictures from `owner`'s scaled copies (both draw through one SDL renderer,
    // as a transition's scenes and the screen do); `owner` outlives this renderer.
    void shareScaledCopiesOf(FrameRenderer& owner) { copies_ = owner.copies_; }

    void addQuad(const QuadSpec& quad, const Transform& transform, float globalZ) override;
    void addCommand(CustomCommand& cmd) override;

    // Starts a frame. The world origin lands on pixel (left, bottom).
    void begin(SDL_Renderer* renderer, float pixelsPerUnit, float left, float bottom);
    // Draws the whole queued frame over what the target holds.
    void flush();
    // Orders the queued frame and works out, within `area` (pixels), where it differs from
    // the frame drawn before: all of `area` when there is none to compare with. With
    // `software`, scaled pictures are drawn from scaled copies kept while they are in use;
    // given `frame`, the surface SDL draws into, turned pictures from copies of their poses.
    void compare(const SDL_Rect& area, bool software, SDL_Surface* frame = nullptr);
    // After compare(): the pixel rectangles that differ (none when the frame is unchanged).
    [[nodiscard]] std::span<const SDL_Rect> getDamage() const { return damage_; }
    // After compare(): nothing changed but ambient decoration (or nothing at all).
    [[nodiscard]] bool isCalm() const { return calm_; }
    // After compare(): draws the damaged rectangles only, each cleared to black first.
    void drawDamage();
    // After compare(): draws the whole frame over what the target holds.
    void drawAll();
    // The next frame compares with nothing (the target no longer holds the last frame).
    void forgetFrame() { hasPrevious_ = false; }

    // Turned pictures the last frame drew from copies of their poses.
    [[nodiscard]] int getTurnedCopiesDrawn() const;

    // For LineDrawer: triangles in pixels, `indices` counting from the shape's first vertex,
    // drawn untextured with the current command's z-order.
    void addShape(std::span<const SDL_Vertex> vertices, std::span<const int> indices);

private:
    struct Item {
        float globalZ;
        std::uint32_t seq;
        Texture* texture;       // quads
        CustomCommand* command; // custom commands
        std::uint32_t firstVertex;
        bool ambient;
    };
    // One thing drawn: a quad or the triangles of a line drawer, in frame order.
    struct Shape {
        std::uint64_t key; // the picture drawn (0: none), for telling shapes apart
        Texture* texture;  // non-owning; null for untextured shapes
        std::uint32_t firstVertex;
        std::uint32_t vertexCount;
        std::uint32_t firstIndex; // into indices_, counting from firstVertex
        std::uint32_t indexCount;
        std::uint64_t hash;
        SDL_Rect bounds;   // pixels covered, with a pixel of margin
        bool blend;        // false: an opaque picture drawn at full opacity is copied
        bool clipExact;    // an unscaled, unturned blit: a clip cuts it to the same pixels
        bool stretched;    // drawn 1:1 from a kept (scaled, mirrored) copy of `source`
        bool scaled;       // `source` drawn at another size
        bool turned;       // a quad SDL rasterises as triangles
        bool ambient;      // of ambient decoration
        bool filled;       // untextured triangles SDL draws one by one (TriangleFill)
        std::uint8_t flip; // SDL_RendererFlip: the picture mirrored
        SDL_Rect source;   // texture pixels of a scaled, unturned picture
        SDL_Rect target;   // the frame pixels it covers
    };
    // A picture scaled (and mirrored) once to the size a shape draws it at, as SDL's software
    // renderer does it for each draw, and then copied 1:1: the same pixels, under any clip.
    struct Plain {
        std::uint32_t format = 0;
        SDL_Texture* texture = nullptr;
        detail::Pixels pixels;
    };
    struct Stretch {
        std::uint64_t key = 0;
        SDL_Rect source{};
        int width = 0;
        int height = 0;
        std::uint8_t flip = 0;
        SDL_Texture* blended = nullptr; // in the order SDL blends it from; made when first
                                        // blended
        detail::Pixels blendedPixels;
        // In the order of a frame drawn into (the view's, a transition's pictures'), for
        // copying; each made when first copied there.
        std::array<Plain, 2> plain{};
        SDL_Rect opaque{};     // a middle part wholly opaque (copied, not blended), or empty
        bool measured = false; // `opaque` worked out
        unsigned epoch = 0;
        std::uint64_t lastFrame = 0;
    };
    void resolve();
    void finishShape(Shape& shape);
    void planCopy(Shape& shape) const;
    [[nodiscard]] bool sameShape(const Shape& now, const Shape& before) const;
    void addDamage(SDL_Rect r, bool whole);
    void addDamageBy(const Shape& shape) {
        calm_ = calm_ && shape.ambient;
        addDamage(shape.bounds, !shape.clipExact);
    }
    void growOverClippedShapes();
    void drawShapes(const SDL_Rect* clip);
    void keepFrame();
    void markStretches();
    [[nodiscard]] Stretch* stretchFor(const Shape& shape);
    [[nodiscard]] SDL_Texture* makeCopy(Stretch& copy, const Shape& shape, std::uint32_t format,
                                        detail::Pixels& kept);
    [[nodiscard]] bool layStretched(const Shape& shape, const Stretch& copy, SDL_Texture* plain);
    [[nodiscard]] static std::uint32_t blendedFormat(const Shape& shape);
    [[nodiscard]] SDL_Texture* plainCopy(Stretch& copy, const Shape& shape);
    [[nodiscard]] SDL_Texture* convertedCopy(SDL_Texture* from, std::uint32_t format, int w, int h,
                                             detail::Pixels& kept);
    [[nodiscard]] static bool scaleInto(const Shape& shape, std::uint32_t format, void* pixels,
                                        int pitch, SDL_Rect* opaque);
    [[nodiscard]] static bool copyInto(const Shape& shape, std::uint32_t format, void* pixels,
                                       int pitch, SDL_Rect* opaque);
    void drawStretched(const Shape& shape);
    [[nodiscard]] SDL_Rect flushedClip();
    [[nodiscard]] bool drawTurned(const Shape& shape);
    void fillShape(const Shape& shape);
    void dropStretches();

    SDL_Renderer* sdl_ = nullptr;
    Transform worldToPixels_;
    float pixelsPerUnit_ = 1.0f;
    SDL_Rect area_{};
    std::vector<Item> items_;
    std::vector<SDL_Vertex> vertices_; // pixels; 4 per quad
    std::vector<int> indices_;         // per shape, from its first vertex
    std::vector<Shape> shapes_;
    std::vector<int> batchIndices_;
    std::vector<SDL_Rect> damage_;
    // The frame drawn before, to compare with.
    bool hasPrevious_ = false;
    SDL_Rect previousArea_{};
    std::vector<Shape> previousShapes_;
    std::vector<SDL_Vertex> previousVertices_;
    std::vector<int> previousIndices_;
    std::vector<char> matched_;     // per previous shape
    bool resolvingAmbient_ = false; // the custom command being turned into shapes
    bool calm_ = false;
    struct ScaledCopies {
        ScaledCopies();
        ~ScaledCopies();
        std::vector<Stretch> list;
        std::uint64_t frame = 0; // frames kept so far, by every renderer sharing the copies
        std::unique_ptr<TurnedCopies> turned;
    };
    ScaledCopies ownCopies_;
    ScaledCopies* copies_ = &ownCopies_; // non-owning: these or a sharing renderer's
    bool software_ = false;
    SDL_Surface* frame_ = nullptr;   // non-owning: the view's pixels, while drawn into directly
    bool fillsTriangles_ = false;    // line pieces blended straight into frame_
    std::uint32_t targetFormat_ = 0; // of the pixels drawn into; 0 when not known
};

} // namespace eng
