#pragma once

#include <SDL_render.h>
#include <array>
#include <cstdint>
#include <vector>

namespace eng {

class Texture;

// A turned picture (the swinging more-games badge) costs SDL's software renderer its slow
// per-pixel triangle pass over the picture's whole box each time it is drawn. A swing passes
// the same poses every cycle, so a pose drawn a second time is drawn once more by SDL, alone,
// into a copy of its own, and from then on that copy is laid over the frame with the very
// arithmetic SDL blends with: the same pixels for a fraction of the work.
//
// A pose is what SDL rasterises: the corners cut to whole pixels relative to the top-left
// one, the texture pixels they sample, the vertex colours, the picture and the blending.
// Where it stands on the frame does not matter.
class TurnedCopies {
public:
    TurnedCopies();
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;

    // A quad SDL rasterises as triangles: its corners, cut to whole pixels, are not an
    // upright rectangle (those SDL draws as blits).
    [[nodiscard]] static bool isTurned(const SDL_Vertex* v);
    // Draws the quad `v` (isTurned; corners in order, triangles 0-1-2 and 0-2-3) of `texture`
    // into `frame` within `clip`, from the copy of its pose. False when there is no copy (yet),
    // or the quad is not one this can draw: the caller draws it through SDL.
    [[nodiscard]] bool draw(const SDL_Vertex* v, const Texture& texture, bool blend,
                            SDL_Surface* frame, const SDL_Rect& clip);
    // Once a frame: copies unused for some seconds go, and the oldest beyond the room.
    void endFrame();
    // Draws from copies since the last endFrame().
    [[nodiscard]] int getDrawnLastFrame() const { return drawnLastFrame_; }

private:
    struct Pose {
        std::uint64_t picture;
        std::int32_t x[4];
        std::int32_t y[4];
        std::int32_t u[4];
        std::int32_t v[4];
        std::uint32_t color[4];
        std::uint32_t blend;
        bool operator==(const Pose&) const = default;
    };
    struct Copy {
        Pose pose;
        std::uint64_t hash;
        int width;
        int height;
        std::vector<std::uint32_t> pixels; // the tinted texels SDL draws, premultiplied
        std::uint64_t lastFrame;
    };
    [[nodiscard]] static SDL_Rect poseOf(const SDL_Vertex* v, const Texture& texture, bool blend,
                                         Pose& pose);
    [[nodiscard]] static std::uint64_t hashOf(const Pose& pose);
    [[nodiscard]] const Copy* find(const Pose& pose, std::uint64_t hash);
    [[nodiscard]] bool seenRecently(std::uint64_t hash);
    [[nodiscard]] const Copy* make(const Pose& pose, std::uint64_t hash, const SDL_Vertex* v,
                                   const Texture& texture);
    static void lay(const Copy& copy, const SDL_Rect& box, const SDL_Rect& area,
                    SDL_Surface* frame);
    void drop();

    std::vector<Copy> copies_;
    // Poses drawn once, by hash, with the frame they were drawn in.
    struct Seen {
        std::uint64_t hash;
        std::uint64_t frame;
    };
    std::array<Seen, 1024> seen_{}; // placed by the top ten bits of two mixes of the hash
    std::uint64_t frame_ = 1;
    int drawnThisFrame_ = 0;
    int drawnLastFrame_ = 0;
};

} // namespace eng
