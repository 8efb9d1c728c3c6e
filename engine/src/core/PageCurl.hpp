#pragma once

#include <SDL_render.h>
#include <array>
#include <vector>

namespace eng::detail {

// The page of a page turn at one moment, as a mesh: it wraps round a cylinder whose axis (the
// fold) sweeps from the right edge past the left one, tilted so the bottom corner lifts first.
// Left of the fold the page lies flat; past it, it bends over the cylinder and then lies flat
// again, face down, on top. A soft shadow falls on the scene below, past the curl's outer
// edge. The buffers are kept from frame to frame.
class PageCurl {
public:
    PageCurl();
    // The page of a w x h frame at progress p: 0 flat, 1 gone past the left edge.
    void build(int w, int h, float p);
    // Through SDL, over the scene below drawn whole: the shadow, then the page from `page`.
    void drawWithSDL(SDL_Renderer* renderer, SDL_Texture* page) const;
    // `below` (a texture of the frame's size) through SDL wherever the page does not lie flat.
    void drawBelow(SDL_Renderer* renderer, SDL_Texture* below) const;
    // Whether drawInto() can draw into `frame` (the size built for) from `page`.
    [[nodiscard]] bool canDrawInto(const SDL_Surface& frame, const SDL_Surface& page) const;
    // Over the scene below, straight into `frame` within `clip`: the shadow, then the page
    // from `page`, its picture in the frame's pixel order.
    void drawInto(SDL_Surface& frame, const SDL_Surface& page, const SDL_Rect& clip) const;

private:
    // Cells lying flat and lined up 1:1 with the frame's pixels, a row's neighbours joined.
    struct Run {
        SDL_Rect to;
        SDL_Point from; // the picture's pixel at its top-left
        int row;
    };
    void layVertices(float p);
    void sortCells();
    [[nodiscard]] bool plain(int i0) const;
    [[nodiscard]] int lined(int i) const;
    [[nodiscard]] int linedY(int i) const;
    void addRun(int row, int first, int end);

    int w_ = 0;
    int h_ = 0;
    bool shadowed_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<float> depth_; // distance past the fold, per vertex
    std::vector<Run> runs_;
    std::vector<int> runIndices_; // the runs' triangles, which SDL copies as rectangles
    std::vector<int> flat_;
    std::vector<int> curlFront_;
    std::vector<int> curlBack_;
    std::vector<int> triangles_; // the rest of the page, in drawing order
    std::array<SDL_Vertex, 4> shadow_{};
};

} // namespace eng::detail
