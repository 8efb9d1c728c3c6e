#include "core/TriangleCopies.hpp"

#include "core/HashBytes.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Room for copies (4 MB), how long an unused one is kept (5 s at 60 frames a second), how
// long a piece drawn once is remembered for a second drawing, and the largest box copied.
constexpr long long kRoomPixels = 1LL << 20;
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kSeenFrames = 300;
constexpr int kMaxSide = 256;

struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

std::uint32_t packed(const SDL_Color& c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
           c.b;
}

// SDL blends each triangle's scratch picture, in ARGB8888 unless the frame has alpha of its
// own, in which case in the frame's order: the copy is ARGB8888, so the frame must be that or
// 0x00RRGGBB.
bool canBlendInto(const SDL_Surface* frame) {
    const SDL_PixelFormat* f = frame->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00ff0000u && f->Gmask == 0x0000ff00u &&
           f->Bmask == 0x000000ffu && (f->Amask == 0 || f->Amask == 0xff000000u) &&
           !SDL_MUSTLOCK(frame);
}

// Two triangles in a row that make an upright rectangle of one colour SDL fills as a
// rectangle, blended by arithmetic of its own: pieces with such a pair are left to SDL.
bool hasUprightQuad(std::span<const SDL_Vertex> v, std::span<const int> indices) {
    for (std::size_t t = 0; t + 6 <= indices.size(); t += 3) {
        std::array<float, 2> xs{};
        std::array<float, 2> ys{};
        int nx = 0;
        int ny = 0;
        const auto add = [](float value, std::array<float, 2>& seen, int& n) {
            if (std::find(seen.begin(), seen.begin() + n, value) != seen.begin() + n) {
                return true;
            }
            if (n == 2) {
                return false;
            }
            seen[static_cast<std::size_t>(n++)] = value;
            return true;
        };
        const std::uint32_t colour = packed(v[static_cast<std::size_t>(indices[t])].color);
        bool upright = true;
        for (std::size_t k = t; k < t + 6 && upright; ++k) {
            const SDL_Vertex& p = v[static_cast<std::size_t>(indices[k])];
            upright =
                add(p.position.x, xs, nx) && add(p.position.y, ys, ny) && packed(p.color) == colour;
        }
        if (upright) {
            return true;
        }
    }
    return false;
}

} // namespace

TriangleCopies::TriangleCopies() {
    copies_.reserve(256);
}

TriangleCopies::~TriangleCopies() = default;

const SDL_Surface* TriangleCopies::find(std::span<const SDL_Vertex> vertices,
                                        std::span<const int> indices, const SDL_Surface* frame,
                                        SDL_Point& at) {
    if (!canBlendInto(frame) || vertices.size() > kMaxCorners || indices.size() > kMaxIndices ||
        indices.size() % 3 != 0) {
        return nullptr;
    }
    Piece piece;
    piece.corners = static_cast<int>(vertices.size());
    piece.count = static_cast<int>(indices.size());
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float x = vertices[i].position.x;
        const float y = vertices[i].position.y;
        // Cut towards zero, as SDL cuts: past the top or left edge that is not down.
        if (!(x >= 0.0f && y >= 0.0f && x < 1e6f && y < 1e6f)) {
            return nullptr;
        }
        piece.x[i] = static_cast<std::int32_t>(x);
        piece.y[i] = static_cast<std::int32_t>(y);
        piece.color[i] = packed(vertices[i].color);
        left = i == 0 ? piece.x[i] : std::min(left, piece.x[i]);
        top = i == 0 ? piece.y[i] : std::min(top, piece.y[i]);
        right = std::max(right, piece.x[i]);
        bottom = std::max(bottom, piece.y[i]);
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || static_cast<std::size_t>(indices[i]) >= vertices.size()) {
            return nullptr;
        }
        piece.indices[i] = static_cast<std::uint8_t>(indices[i]);
    }
    for (int i = 0; i < piece.corners; ++i) {
        piece.x[static_cast<std::size_t>(i)] -= left;
        piece.y[static_cast<std::size_t>(i)] -= top;
    }
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    if (width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    std::uint64_t hash = 0xcbf29ce484222325ull;
    hash = detail::hashBytes(hash, &piece, sizeof piece);
    const auto found = std::find_if(copies_.begin(), copies_.end(), [&](const Copy& c) {
        return c.hash == hash && c.piece == piece;
    });
    const Copy* copy = nullptr;
    if (found != copies_.end()) {
        found->lastFrame = frame_;
        copy = &*found;
    } else if (seenRecently(hash)) {
        copy = make(piece, hash, vertices, left, top, width, height);
    }
    if (copy == nullptr || !copy->pixels) {
        return nullptr;
    }
    at = {left, top};
    return copy->pixels.get();
}

void TriangleCopies::lay(const SDL_Surface* copy, SDL_Point at, SDL_Surface* frame,
                         const SDL_Rect& clip) {
    SDL_Rect to{at.x, at.y, copy->w, copy->h};
    const SDL_Rect whole{0, 0, frame->w, frame->h};
    if (!SDL_IntersectRect(&to, &clip, &to) || !SDL_IntersectRect(&to, &whole, &to)) {
        return; // nothing of it is inside the clip
    }
    SDL_Rect from{to.x - at.x, to.y - at.y, to.w, to.h};
    // The renderer keeps its own clip on the frame: set aside around the blit.
    SDL_Rect kept{};
    SDL_GetClipRect(frame, &kept);
    SDL_SetClipRect(frame, nullptr);
    SDL_BlitSurface(const_cast<SDL_Surface*>(copy), &from, frame, &to);
    SDL_SetClipRect(frame, &kept);
}

// Drawn in an earlier frame a little while ago: worth a copy. Otherwise remembered now (a
// piece drawn in several rectangles of one frame counts once).
bool TriangleCopies::seenRecently(std::uint64_t hash) {
    Seen& slot = seen_[(hash * 0x9e3779b97f4a7c15ull) >> 54];
    if (slot.hash == hash && slot.frame < frame_ && slot.frame + kSeenFrames >= frame_) {
        return true;
    }
    if (slot.hash != hash || slot.frame + kSeenFrames < frame_) {
        slot = {hash, frame_};
    }
    return false;
}

// SDL draws the piece alone, unblended, into a clear ARGB8888 box: the pixels its scratch
// pictures hold. Where two triangles of the piece would cover one pixel (SDL blends both)
// there is no copy.
const TriangleCopies::Copy* TriangleCopies::make(const Piece& piece, std::uint64_t hash,
                                                 std::span<const SDL_Vertex> vertices, int left,
                                                 int top, int width, int height) {
    if (copies_.size() == copies_.capacity()) {
        drop();
        if (copies_.size() == copies_.capacity()) {
            return nullptr;
        }
    }
    std::array<SDL_Vertex, kMaxCorners> local{};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        local[i] = vertices[i];
        local[i].position.x -= static_cast<float>(left);
        local[i].position.y -= static_cast<float>(top);
    }
    std::array<int, kMaxIndices> indices{};
    std::copy_n(piece.indices.begin(), piece.count, indices.begin());
    const std::span<const SDL_Vertex> corners(local.data(), vertices.size());
    const std::span<const int> triangles(indices.data(), static_cast<std::size_t>(piece.count));
    Copy copy{piece, hash, nullptr, frame_};
    const auto render = [&](SDL_BlendMode mode, std::span<const SDL_Vertex> v) {
        std::unique_ptr<SDL_Surface, SurfaceFree> box(
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        const std::unique_ptr<SDL_Renderer, RendererFree> sdl(
            box ? SDL_CreateSoftwareRenderer(box.get()) : nullptr);
        if (!sdl || SDL_SetRenderDrawBlendMode(sdl.get(), mode) != 0) {
            return std::unique_ptr<SDL_Surface, SurfaceFree>();
        }
        // One triangle at a time, so that each is counted apart where they are counted.
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            if (SDL_RenderGeometry(sdl.get(), nullptr, v.data(), static_cast<int>(v.size()),
                                   triangles.data() + t, 3) != 0) {
                return std::unique_ptr<SDL_Surface, SurfaceFree>();
            }
        }
        SDL_RenderFlush(sdl.get());
        return box;
    };
    if (!hasUprightQuad(corners, triangles)) {
        // Each triangle adds one to the pixels it covers: none may have two.
        std::array<SDL_Vertex, kMaxCorners> marks = local;
        for (SDL_Vertex& m : marks) {
            m.color = {0, 0, 1, 255};
        }
        const auto counted = render(SDL_BLENDMODE_ADD, {marks.data(), vertices.size()});
        bool apart = counted != nullptr;
        for (int y = 0; apart && y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(counted->pixels) +
                static_cast<std::ptrdiff_t>(y) * counted->pitch);
            apart = std::all_of(row, row + width, [](std::uint32_t p) { return (p & 0xff) < 2; });
        }
        if (apart) {
            copy.pixels = render(SDL_BLENDMODE_NONE, corners);
            if (copy.pixels) {
                SDL_SetSurfaceBlendMode(copy.pixels.get(), SDL_BLENDMODE_BLEND);
            }
        }
    }
    copies_.push_back(std::move(copy));
    return &copies_.back();
}

void TriangleCopies::endFrame() {
    ++frame_;
    drop();
}

void TriangleCopies::drop() {
    std::erase_if(copies_, [&](const Copy& c) { return c.lastFrame + kKeepFrames < frame_; });
    long long pixels = 0;
    for (const Copy& c : copies_) {
        pixels += c.pixels ? static_cast<long long>(c.pixels->w) * c.pixels->h : 0;
    }
    while (!copies_.empty() && (pixels > kRoomPixels || copies_.size() == copies_.capacity())) {
        const auto oldest =
            std::min_element(copies_.begin(), copies_.end(), [](const Copy& a, const Copy& b) {
                return a.lastFrame < b.lastFrame;
            });
        pixels -=
            oldest->pixels ? static_cast<long long>(oldest->pixels->w) * oldest->pixels->h : 0;
        copies_.erase(oldest);
    }
}

} // namespace eng
