#pragma once

#include <SDL_render.h>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace eng {

// A piece of a line (the line drawer's untextured triangles) costs SDL's software renderer a
// scratch picture, a fill and a blend for each of its triangles, every time it is drawn, and a
// still line is drawn again in every rectangle that something changes in. So a piece drawn a
// second time is drawn once more by SDL, alone and unblended, into a clear copy of its box,
// and from then on that copy is blended into the frame by SDL's own blit, as SDL blends each
// triangle's scratch picture: the same pixels for one blit. A piece seen once costs a slot in
// a table, so lines that move every frame allocate nothing.
//
// SDL cuts each corner to a whole pixel before it rasterises: a piece is its corners relative
// to the top-left one, their colours and its triangles; where it stands does not matter.
class TriangleCopies {
public:
    static constexpr int kMaxCorners = 8;
    static constexpr int kMaxIndices = 18;

    TriangleCopies();
    TriangleCopies(const TriangleCopies&) = delete;
    TriangleCopies& operator=(const TriangleCopies&) = delete;
    ~TriangleCopies();

    // The copy of the piece the triangles (`indices` into `vertices`) make, for `frame`, and
    // the pixel its top-left corner stands on. Null when this does not stand in for SDL: not
    // drawn in an earlier frame, a frame of another pixel order, a piece past the frame's top
    // or left, triangles that overlap.
    [[nodiscard]] const SDL_Surface* find(std::span<const SDL_Vertex> vertices,
                                          std::span<const int> indices, const SDL_Surface* frame,
                                          SDL_Point& at);
    // Blends the copy at `at` into `frame` within `clip`, as SDL blends each triangle's picture.
    static void lay(const SDL_Surface* copy, SDL_Point at, SDL_Surface* frame,
                    const SDL_Rect& clip);
    // Once a frame: copies unused for some seconds go.
    void endFrame();

private:
    struct Piece {
        int corners = 0;
        int count = 0; // indices
        std::array<std::int32_t, kMaxCorners> x{};
        std::array<std::int32_t, kMaxCorners> y{};
        std::array<std::uint32_t, kMaxCorners> color{};
        std::array<std::uint8_t, kMaxIndices> indices{};
        bool operator==(const Piece&) const = default;
    };
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    struct Copy {
        Piece piece;
        std::uint64_t hash = 0;
        std::unique_ptr<SDL_Surface, SurfaceFree> pixels; // null: SDL draws this piece itself
        std::uint64_t lastFrame = 0;
    };
    [[nodiscard]] bool seenRecently(std::uint64_t hash);
    [[nodiscard]] const Copy* make(const Piece& piece, std::uint64_t hash,
                                   std::span<const SDL_Vertex> vertices, int left, int top,
                                   int width, int height);
    void drop();

    std::vector<Copy> copies_;
    struct Seen {
        std::uint64_t hash;
        std::uint64_t frame;
    };
    std::array<Seen, 1024> seen_{};
    std::uint64_t frame_ = 1;
};

} // namespace eng
