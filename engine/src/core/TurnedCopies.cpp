#include "core/TurnedCopies.hpp"

#include "core/HashBytes.hpp"
#include "eng/Texture.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <memory>

namespace eng {

namespace {

// Room for copies (8 MB), how long an unused one is kept (5 s at 60 frames a second), and
// how long a pose drawn once is remembered for a second drawing.
constexpr long long kRoomPixels = 2LL << 20;
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kSeenFrames = 300;
// Larger poses are left to SDL: one copy would take much of the room.
constexpr int kMaxSide = 512;

std::uint32_t packed(const SDL_Color& c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
           c.b;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureFree {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

} // namespace

TurnedCopies::TurnedCopies() {
    copies_.reserve(256);
}

bool TurnedCopies::isTurned(const SDL_Vertex* v) {
    std::int32_t ix[4];
    std::int32_t iy[4];
    for (int i = 0; i < 4; ++i) {
        const float x = v[i].position.x;
        const float y = v[i].position.y;
        if (!(x > -1e6f && x < 1e6f && y > -1e6f && y < 1e6f)) {
            return false;
        }
        ix[i] = static_cast<std::int32_t>(x);
        iy[i] = static_cast<std::int32_t>(y);
    }
    const auto distinct = [](const std::int32_t* a) {
        int n = 1;
        for (int i = 1; i < 4; ++i) {
            n += std::find(a, a + i, a[i]) == a + i ? 1 : 0;
        }
        return n;
    };
    return distinct(ix) > 2 || distinct(iy) > 2;
}

namespace {

// A frame of 32-bit pixels with 8-bit channels, drawn into directly.
bool canDrawInto(const SDL_Surface* frame) {
    const SDL_PixelFormat* f = frame->format;
    return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
           (f->Amask == 0 || f->Aloss == 0) && !SDL_MUSTLOCK(frame);
}

// What SDL's triangle pass does per pixel: tint, then for blending premultiply by the source
// alpha and add the rest of the destination, in integers divided by 255.
std::uint32_t laid(std::uint32_t s, std::uint32_t d, bool blend, const SDL_PixelFormat& f) {
    const bool alpha = f.Amask != 0;
    std::uint32_t a = s >> 24;
    std::uint32_t r = (s >> 16) & 0xff;
    std::uint32_t g = (s >> 8) & 0xff;
    std::uint32_t b = s & 0xff;
    if (blend && a < 255) {
        const std::uint32_t rest = 255 - a;
        r = r * a / 255 + rest * ((d >> f.Rshift) & 0xff) / 255;
        g = g * a / 255 + rest * ((d >> f.Gshift) & 0xff) / 255;
        b = b * a / 255 + rest * ((d >> f.Bshift) & 0xff) / 255;
        a = alpha ? a + rest * ((d >> f.Ashift) & 0xff) / 255 : 0;
    } else if (!alpha) {
        a = 0;
    }
    return (r << f.Rshift) | (g << f.Gshift) | (b << f.Bshift) | (alpha ? a << f.Ashift : 0);
}

} // namespace

bool TurnedCopies::draw(const SDL_Vertex* v, const Texture& texture, bool blend, SDL_Surface* frame,
                        const SDL_Rect& clip) {
    if (!canDrawInto(frame)) {
        return false;
    }
    Pose pose{};
    const SDL_Rect box = poseOf(v, texture, blend, pose);
    if (box.w > kMaxSide || box.h > kMaxSide) {
        return false;
    }
    const std::uint64_t hash = hashOf(pose);
    const Copy* copy = find(pose, hash);
    if (copy == nullptr) {
        if (!seenRecently(hash)) {
            return false; // SDL draws it
        }
        copy = make(pose, hash, v, texture);
        if (copy == nullptr) {
            return false;
        }
    }
    SDL_Rect area = box;
    const SDL_Rect whole{0, 0, frame->w, frame->h};
    if (SDL_IntersectRect(&area, &clip, &area) && SDL_IntersectRect(&area, &whole, &area)) {
        lay(*copy, box, area, frame);
    } // else nothing of it is inside the clip
    ++drawnThisFrame_;
    return true;
}

// SDL cuts each corner to a whole pixel (towards zero) and each texture coordinate to a whole
// texel before it rasterises: the pose, and the box it stands in on the frame.
SDL_Rect TurnedCopies::poseOf(const SDL_Vertex* v, const Texture& texture, bool blend, Pose& pose) {
    std::int32_t ix[4];
    std::int32_t iy[4];
    for (int i = 0; i < 4; ++i) {
        ix[i] = static_cast<std::int32_t>(v[i].position.x);
        iy[i] = static_cast<std::int32_t>(v[i].position.y);
    }
    const int left = *std::min_element(ix, ix + 4);
    const int top = *std::min_element(iy, iy + 4);
    const float tw = static_cast<float>(texture.getPixelsWide());
    const float th = static_cast<float>(texture.getPixelsHigh());
    pose.picture = texture.getSerial();
    pose.blend = blend ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        pose.x[i] = ix[i] - left;
        pose.y[i] = iy[i] - top;
        pose.u[i] = static_cast<std::int32_t>(v[i].tex_coord.x * tw);
        pose.v[i] = static_cast<std::int32_t>(v[i].tex_coord.y * th);
        pose.color[i] = packed(v[i].color);
    }
    return {left, top, *std::max_element(ix, ix + 4) - left + 1,
            *std::max_element(iy, iy + 4) - top + 1};
}

std::uint64_t TurnedCopies::hashOf(const Pose& pose) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    hash = detail::hashBytes(hash, &pose.picture, sizeof pose.picture);
    hash = detail::hashBytes(hash, pose.x, sizeof pose.x);
    hash = detail::hashBytes(hash, pose.y, sizeof pose.y);
    hash = detail::hashBytes(hash, pose.u, sizeof pose.u);
    hash = detail::hashBytes(hash, pose.v, sizeof pose.v);
    hash = detail::hashBytes(hash, pose.color, sizeof pose.color);
    return detail::hashBytes(hash, &pose.blend, sizeof pose.blend);
}

const TurnedCopies::Copy* TurnedCopies::find(const Pose& pose, std::uint64_t hash) {
    for (Copy& c : copies_) {
        if (c.hash == hash && c.pose == pose) {
            c.lastFrame = frame_;
            return &c;
        }
    }
    return nullptr;
}

// True for a pose drawn once a little while ago: it is worth a copy. Otherwise it is
// remembered now. Each pose has two places in the table, so that two poses that share one
// do not keep pushing each other out.
bool TurnedCopies::seenRecently(std::uint64_t hash) {
    Seen& first = seen_[(hash * 0x9e3779b97f4a7c15ull) >> 54];
    Seen& second = seen_[(hash * 0xc2b2ae3d27d4eb4full) >> 54];
    const auto recent = [&](const Seen& e) {
        return e.hash == hash && e.frame + kSeenFrames >= frame_;
    };
    if (recent(first) || recent(second)) {
        return true;
    }
    (first.frame <= second.frame ? first : second) = {hash, frame_};
    return false;
}

// The copy of the pose standing in `box`, laid over `area` of the frame (inside the box).
void TurnedCopies::lay(const Copy& copy, const SDL_Rect& box, const SDL_Rect& area,
                       SDL_Surface* frame) {
    const SDL_PixelFormat& f = *frame->format;
    const bool blend = copy.pose.blend != 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const std::uint32_t* from = copy.pixels.data() +
                                    static_cast<std::size_t>(y - box.y) * copy.width +
                                    (area.x - box.x);
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * frame->pitch) +
                   area.x;
        for (int x = 0; x < area.w; ++x) {
            if (from[x] >> 24 != 0) { // else outside the triangles, or a clear texel
                to[x] = laid(from[x], to[x], blend, f);
            }
        }
    }
}

// SDL's software renderer draws the pose alone into a clear picture of its box, copying
// the (tinted) texels it covers; that is the copy.
const TurnedCopies::Copy* TurnedCopies::make(const Pose& pose, std::uint64_t hash,
                                             const SDL_Vertex* v, const Texture& texture) {
    int width = 0;
    int height = 0;
    for (int i = 0; i < 4; ++i) {
        width = std::max(width, pose.x[i] + 1);
        height = std::max(height, pose.y[i] + 1);
    }
    const std::unique_ptr<SDL_Surface, SurfaceFree> box(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (box == nullptr) {
        return nullptr;
    }
    const std::unique_ptr<SDL_Renderer, RendererFree> sdl(SDL_CreateSoftwareRenderer(box.get()));
    const int tw = texture.getPixelsWide();
    const std::unique_ptr<SDL_Texture, TextureFree> picture(
        sdl != nullptr ? SDL_CreateTexture(sdl.get(), SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, tw, texture.getPixelsHigh())
                       : nullptr);
    if (picture == nullptr ||
        SDL_UpdateTexture(picture.get(), nullptr, texture.getPixels().data(), tw * 4) != 0 ||
        SDL_SetTextureBlendMode(picture.get(), SDL_BLENDMODE_NONE) != 0) {
        return nullptr;
    }
    SDL_Vertex local[4];
    for (int i = 0; i < 4; ++i) {
        local[i] = v[i];
        local[i].position = {static_cast<float>(pose.x[i]), static_cast<float>(pose.y[i])};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (SDL_RenderGeometry(sdl.get(), picture.get(), local, 4, kIndices, 6) != 0 ||
        SDL_RenderFlush(sdl.get()) != 0) {
        return nullptr;
    }
    if (copies_.size() == copies_.capacity()) {
        drop(); // makes room for one
    }
    Copy copy{pose, hash, width, height, {}, frame_};
    copy.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(copy.pixels.data() + static_cast<std::size_t>(y) * width,
                    static_cast<const std::uint8_t*>(box->pixels) +
                        static_cast<std::ptrdiff_t>(y) * box->pitch,
                    static_cast<std::size_t>(width) * 4);
    }
    copies_.push_back(std::move(copy));
    return &copies_.back();
}

void TurnedCopies::endFrame() {
    ++frame_;
    drawnLastFrame_ = drawnThisFrame_;
    drawnThisFrame_ = 0;
    drop();
}

void TurnedCopies::drop() {
    std::erase_if(copies_, [&](const Copy& c) { return c.lastFrame + kKeepFrames < frame_; });
    long long pixels = 0;
    for (const Copy& c : copies_) {
        pixels += static_cast<long long>(c.width) * c.height;
    }
    while (!copies_.empty() && (pixels > kRoomPixels || copies_.size() == copies_.capacity())) {
        const auto oldest =
            std::min_element(copies_.begin(), copies_.end(), [](const Copy& a, const Copy& b) {
                return a.lastFrame < b.lastFrame;
            });
        pixels -= static_cast<long long>(oldest->width) * oldest->height;
        copies_.erase(oldest);
    }
}

} // namespace eng
