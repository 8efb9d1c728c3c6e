#include "core/TurnedCopies.hpp"

#include "core/HashBytes.hpp"
#include "eng/core/Texture.hpp"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// What SDL's triangle pass does per pixel, after the tint (in the copy): for blending,
// premultiply by the source alpha and add the rest of the destination, in integers divided by
// 255. An opaque texel, or one not blended (those are all opaque), is the same sum with
// nothing of the destination left, so every copy keeps its texels premultiplied: (a, r*a/255,
// g*a/255, b*a/255), 0xAARRGGBB. Laid, a channel is that plus (255 - a) * destination / 255.
std::uint32_t premultiplied(std::uint32_t s) {
    const std::uint32_t a = s >> 24;
    const std::uint32_t r = ((s >> 16) & 0xff) * a / 255;
    const std::uint32_t g = ((s >> 8) & 0xff) * a / 255;
    const std::uint32_t b = (s & 0xff) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t laid(std::uint32_t s, std::uint32_t d, const SDL_PixelFormat& f) {
    const std::uint32_t rest = 255 - (s >> 24);
    const auto channel = [&](std::uint32_t premultiplied, Uint8 shift) {
        return premultiplied + rest * ((d >> shift) & 0xff) / 255;
    };
    std::uint32_t out = (channel((s >> 16) & 0xff, f.Rshift) << f.Rshift) |
                        (channel((s >> 8) & 0xff, f.Gshift) << f.Gshift) |
                        (channel(s & 0xff, f.Bshift) << f.Bshift);
    if (f.Amask != 0) {
        out |= channel(s >> 24, f.Ashift) << f.Ashift;
    }
    return out;
}

// One row of premultiplied texels laid over a frame row of 0xAARRGGBB or 0x00RRGGBB
// (`alpha`: whether the frame keeps it), four pixels at a time; a clear texel leaves its
// pixel as it was. x / 255 is (x + 1 + (x >> 8)) >> 8 for every x up to 255 * 255.
void layRow(const std::uint32_t* from, std::uint32_t* to, int n, bool alpha) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const auto half = [&](__m128i s, __m128i d, __m128i a) {
        const __m128i product = _mm_mullo_epi16(d, _mm_sub_epi16(full, a));
        const __m128i share = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(product, one), _mm_srli_epi16(product, 8)), 8);
        return _mm_add_epi16(s, share);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        const __m128i a32 = _mm_srli_epi32(s, 24);
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                            _mm_unpacklo_epi32(a16, a16)),
                                       half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                            _mm_unpackhi_epi32(a16, a16)));
        if (!alpha) {
            out = _mm_andnot_si128(top, out);
        }
        const __m128i clear = _mm_cmpeq_epi32(a32, zero);
        out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
#endif
    constexpr SDL_PixelFormat argb = [] {
        SDL_PixelFormat f{};
        f.Rshift = 16;
        f.Gshift = 8;
        f.Bshift = 0;
        f.Ashift = 24;
        return f;
    }();
    SDL_PixelFormat f = argb;
    f.Amask = alpha ? 0xff000000u : 0;
    for (; x < n; ++x) {
        if (from[x] >> 24 != 0) {
            to[x] = laid(from[x], to[x], f);
        }
    }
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
    // A frame of another order than 0x(AA)RRGGBB takes the texels one by one.
    const bool rgb =
        f.Rshift == 16 && f.Gshift == 8 && f.Bshift == 0 && (f.Amask == 0 || f.Ashift == 24);
    for (int y = area.y; y < area.y + area.h; ++y) {
        const std::uint32_t* from = copy.pixels.data() +
                                    static_cast<std::size_t>(y - box.y) * copy.width +
                                    (area.x - box.x);
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * frame->pitch) +
                   area.x;
        if (rgb) {
            layRow(from, to, area.w, f.Amask != 0);
            continue;
        }
        for (int x = 0; x < area.w; ++x) {
            if (from[x] >> 24 != 0) { // else outside the triangles, or a clear texel
                to[x] = laid(from[x], to[x], f);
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
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(box->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * box->pitch);
        std::transform(row, row + width, copy.pixels.data() + static_cast<std::size_t>(y) * width,
                       premultiplied);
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
