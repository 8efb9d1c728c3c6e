#include "core/FrameRenderer.hpp"
#include "core/HashBytes.hpp"
#include "core/Internal.hpp"
#include "core/TurnedCopies.hpp"
#include "eng/core/CustomCommand.hpp"
#include "eng/core/LineDrawer.hpp"
#include "eng/core/Texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace eng {

namespace {

constexpr std::size_t kReserve = 2048;
// Damaged rectangles kept apart before they are merged; more only adds passes over the frame.
constexpr std::size_t kMaxDamageRects = 24;
// How far ahead in the previous frame a shape is looked for (shapes added or removed
// in between count as damage).
constexpr std::size_t kLookahead = 64;
// Room for scaled copies of pictures (16 MB), and how long an unused one is kept (5 s).
constexpr long long kStretchPixels = 4LL << 20;
constexpr std::uint64_t kStretchFrames = 300;
constexpr std::size_t kMaxStretches = 256;

bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

SDL_Rect cut(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w);
    const int y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

long long areaOf(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

bool whole(float v) {
    return v == std::floor(v);
}

bool near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

// The largest part around the middle of an RGBA picture that is wholly opaque, found from the
// middle row and column and shrunk until it holds; empty when that part would be small.
SDL_Rect opaqueMiddle(const std::uint8_t* pixels, int pitch, int w, int h) {
    const auto opaque = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                      static_cast<std::size_t>(x) * 4 + 3] == 255;
    };
    const int cx = w / 2;
    const int cy = h / 2;
    if (w < 8 || h < 8 || !opaque(cx, cy)) {
        return {};
    }
    int x0 = cx;
    int x1 = cx + 1;
    int y0 = cy;
    int y1 = cy + 1;
    while (x0 > 0 && opaque(x0 - 1, cy)) {
        --x0;
    }
    while (x1 < w && opaque(x1, cy)) {
        ++x1;
    }
    while (y0 > 0 && opaque(cx, y0 - 1)) {
        --y0;
    }
    while (y1 < h && opaque(cx, y1)) {
        ++y1;
    }
    for (int tries = 0; tries < 6; ++tries) {
        bool all = true;
        for (int y = y0; y < y1 && all; ++y) {
            for (int x = x0; x < x1 && all; ++x) {
                all = opaque(x, y);
            }
        }
        if (all) {
            const bool worth = 4LL * (x1 - x0) * (y1 - y0) >= static_cast<long long>(w) * h;
            return worth ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{};
        }
        // Pull each side a quarter of the way to the middle.
        x0 += (cx - x0 + 3) / 4;
        x1 -= (x1 - cx - 1 + 3) / 4;
        y0 += (cy - y0 + 3) / 4;
        y1 -= (y1 - cy - 1 + 3) / 4;
    }
    return {};
}

} // namespace

FrameRenderer::ScaledCopies::ScaledCopies() : turned(std::make_unique<TurnedCopies>()) {}
FrameRenderer::ScaledCopies::~ScaledCopies() = default;

FrameRenderer::~FrameRenderer() = default;

int FrameRenderer::getTurnedCopiesDrawn() const {
    return copies_->turned->getDrawnLastFrame();
}

FrameRenderer::FrameRenderer() {
    // Room for a frame of quads, or of line pieces (8 corners and 18 indices each), without
    // growing in steady play.
    for (auto* v : {&vertices_, &previousVertices_}) {
        v->reserve(8 * kReserve);
    }
    for (auto* v : {&indices_, &previousIndices_}) {
        v->reserve(18 * kReserve);
    }
    for (auto* v : {&shapes_, &previousShapes_}) {
        v->reserve(kReserve);
    }
    items_.reserve(kReserve);
    ownCopies_.list.reserve(kMaxStretches);
    batchIndices_.reserve(6 * kReserve);
    matched_.reserve(kReserve);
    damage_.reserve(kMaxDamageRects + 1);
}

void FrameRenderer::begin(SDL_Renderer* renderer, float pixelsPerUnit, float left, float bottom) {
    sdl_ = renderer;
    pixelsPerUnit_ = pixelsPerUnit;
    // y up in design units to y down in pixels.
    worldToPixels_ = {pixelsPerUnit, 0.0f, 0.0f, -pixelsPerUnit, left, bottom};
    items_.clear();
    vertices_.clear();
    indices_.clear();
    shapes_.clear();
}

void FrameRenderer::addQuad(const QuadSpec& q, const Transform& transform, float globalZ) {
    if (q.texture == nullptr || q.texture->getPixelsWide() <= 0) {
        return;
    }
    const float tw = static_cast<float>(q.texture->getPixelsWide());
    const float th = static_cast<float>(q.texture->getPixelsHigh());
    const float rx = q.rect.origin.x;
    const float ry = q.rect.origin.y;
    const float rw = q.rect.size.width;
    const float rh = q.rect.size.height;
    // Texture coordinates of the picture's corners: top-left, top-right, bottom-right,
    // bottom-left. A rotated frame is stored turned 90° clockwise (rh wide, rw high).
    SDL_FPoint uv[4];
    if (q.rotated) {
        uv[0] = {rx + rh, ry};
        uv[1] = {rx + rh, ry + rw};
        uv[2] = {rx, ry + rw};
        uv[3] = {rx, ry};
    } else {
        uv[0] = {rx, ry};
        uv[1] = {rx + rw, ry};
        uv[2] = {rx + rw, ry + rh};
        uv[3] = {rx, ry + rh};
    }
    if (q.flipX) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[3], uv[2]);
    }
    const Transform t = worldToPixels_ * transform;
    const float x0 = q.dest.getMinX();
    const float x1 = q.dest.getMaxX();
    const float y0 = q.dest.getMinY();
    const float y1 = q.dest.getMaxY();
    const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    const SDL_Color color{q.color.r, q.color.g, q.color.b, q.color.a};
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    // Unturned quads go through the software renderer as blits: whole-pixel corners keep
    // neighbouring quads (label characters, tiles) free of cracks.
    const bool snap = t.b == 0.0f && t.c == 0.0f;
    for (int i = 0; i < 4; ++i) {
        Vec2 p = t.apply(corners[i]);
        if (snap) {
            p = {std::round(p.x), std::round(p.y)};
        }
        vertices_.push_back(SDL_Vertex{{p.x, p.y}, color, {uv[i].x / tw, uv[i].y / th}});
    }
    items_.push_back(
        Item{globalZ, static_cast<std::uint32_t>(items_.size()), q.texture, nullptr, first});
}

void FrameRenderer::addCommand(CustomCommand& cmd) {
    items_.push_back(
        Item{cmd.getGlobalZOrder(), static_cast<std::uint32_t>(items_.size()), nullptr, &cmd, 0});
}

void FrameRenderer::addShape(std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) {
        return;
    }
    Shape shape{};
    shape.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    shape.vertexCount = static_cast<std::uint32_t>(vertices.size());
    shape.firstIndex = static_cast<std::uint32_t>(indices_.size());
    shape.indexCount = static_cast<std::uint32_t>(indices.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    finishShape(shape);
}

void FrameRenderer::resolve() {
    // Keys are unique (z, order queued), so an unstable sort gives the stable order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.globalZ != b.globalZ ? a.globalZ < b.globalZ : a.seq < b.seq;
    });
    shapes_.clear();
    indices_.clear();
    for (const Item& item : items_) {
        if (item.command != nullptr) {
            if (item.command->func) {
                LineDrawer drawer(*this, worldToPixels_ * item.command->getTransform(),
                                  pixelsPerUnit_);
                item.command->func(drawer);
            }
            continue;
        }
        Shape shape{};
        shape.texture = item.texture;
        shape.firstVertex = item.firstVertex;
        shape.vertexCount = 4;
        shape.firstIndex = static_cast<std::uint32_t>(indices_.size());
        shape.indexCount = 6;
        indices_.insert(indices_.end(), {0, 1, 2, 0, 2, 3});
        finishShape(shape);
    }
    items_.clear();
}

void FrameRenderer::finishShape(Shape& shape) {
    const SDL_Vertex* v = vertices_.data() + shape.firstVertex;
    float minX = v[0].position.x;
    float maxX = minX;
    float minY = v[0].position.y;
    float maxY = minY;
    for (std::uint32_t i = 1; i < shape.vertexCount; ++i) {
        minX = std::min(minX, v[i].position.x);
        maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y);
        maxY = std::max(maxY, v[i].position.y);
    }
    // A pixel of margin: rasterisers round, filters reach half a texel out.
    const int x0 = static_cast<int>(std::floor(minX)) - 1;
    const int y0 = static_cast<int>(std::floor(minY)) - 1;
    shape.bounds = {x0, y0, static_cast<int>(std::ceil(maxX)) + 1 - x0,
                    static_cast<int>(std::ceil(maxY)) + 1 - y0};

    Texture* tex = shape.texture;
    shape.key = tex != nullptr ? tex->getSerial() : 0;
    shape.blend =
        tex == nullptr || !tex->isOpaque() ||
        std::any_of(v, v + shape.vertexCount, [](const SDL_Vertex& p) { return p.color.a != 255; });
    // A clip cuts a plain blit to exactly the pixels it covers in a full draw; anything
    // scaled, flipped or turned may sample differently once clipped, so such a shape is
    // only ever redrawn whole.
    shape.clipExact = false;
    shape.turned = tex != nullptr && shape.vertexCount == 4 && TurnedCopies::isTurned(v);
    if (tex != nullptr && shape.vertexCount == 4) {
        const float tw = static_cast<float>(tex->getPixelsWide());
        const float th = static_cast<float>(tex->getPixelsHigh());
        const SDL_FPoint a = v[0].position;
        const SDL_FPoint c = v[2].position;
        shape.clipExact =
            whole(a.x) && whole(a.y) && whole(c.x) && whole(c.y) && a.x < c.x && a.y < c.y &&
            v[1].position.x == c.x && v[1].position.y == a.y && v[3].position.x == a.x &&
            v[3].position.y == c.y && v[0].tex_coord.x < v[2].tex_coord.x &&
            v[0].tex_coord.y < v[2].tex_coord.y && v[1].tex_coord.y == v[0].tex_coord.y &&
            v[3].tex_coord.x == v[0].tex_coord.x &&
            near((v[2].tex_coord.x - v[0].tex_coord.x) * tw, c.x - a.x) &&
            near((v[2].tex_coord.y - v[0].tex_coord.y) * th, c.y - a.y);
    }
    // A scaled picture the software renderer draws as a rectangle, with the source and
    // frame rectangles it works out for it (truncating as it does).
    shape.stretched = false;
    shape.source = {};
    shape.target = {};
    if (shape.clipExact) {
        shape.target = {static_cast<int>(v[0].position.x), static_cast<int>(v[0].position.y),
                        static_cast<int>(v[2].position.x - v[0].position.x),
                        static_cast<int>(v[2].position.y - v[0].position.y)};
    } else if (tex != nullptr && shape.vertexCount == 4) {
        const SDL_FPoint a = v[0].position;
        const SDL_FPoint c = v[2].position;
        const int tw = tex->getPixelsWide();
        const int th = tex->getPixelsHigh();
        const bool rectangle = whole(a.x) && whole(a.y) && whole(c.x) && whole(c.y) && a.x < c.x &&
                               a.y < c.y && v[1].position.x == c.x && v[1].position.y == a.y &&
                               v[3].position.x == a.x && v[3].position.y == c.y &&
                               v[1].tex_coord.y == v[0].tex_coord.y &&
                               v[3].tex_coord.x == v[0].tex_coord.x &&
                               std::memcmp(&v[0].color, &v[1].color, sizeof(SDL_Color)) == 0 &&
                               std::memcmp(&v[0].color, &v[2].color, sizeof(SDL_Color)) == 0 &&
                               std::memcmp(&v[0].color, &v[3].color, sizeof(SDL_Color)) == 0;
        if (rectangle) {
            SDL_Rect src{static_cast<int>(v[0].tex_coord.x * static_cast<float>(tw)),
                         static_cast<int>(v[0].tex_coord.y * static_cast<float>(th)), 0, 0};
            src.w = static_cast<int>(v[2].tex_coord.x * static_cast<float>(tw) -
                                     static_cast<float>(src.x));
            src.h = static_cast<int>(v[2].tex_coord.y * static_cast<float>(th) -
                                     static_cast<float>(src.y));
            shape.source = cut(src, {0, 0, tw, th});
            shape.target = {static_cast<int>(a.x), static_cast<int>(a.y),
                            static_cast<int>(c.x - a.x), static_cast<int>(c.y - a.y)};
            shape.stretched = src.w > 0 && src.h > 0 && shape.source.w == src.w &&
                              shape.source.h == src.h &&
                              (shape.target.w != src.w || shape.target.h != src.h);
        }
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = detail::hashBytes(h, &shape.key, sizeof shape.key);
    h = detail::hashBytes(h, v, sizeof(SDL_Vertex) * shape.vertexCount);
    h = detail::hashBytes(h, indices_.data() + shape.firstIndex, sizeof(int) * shape.indexCount);
    shape.hash = h;
    shapes_.push_back(shape);
}

bool FrameRenderer::sameShape(const Shape& now, const Shape& before) const {
    return now.hash == before.hash && now.key == before.key && now.blend == before.blend &&
           now.vertexCount == before.vertexCount && now.indexCount == before.indexCount &&
           std::memcmp(vertices_.data() + now.firstVertex,
                       previousVertices_.data() + before.firstVertex,
                       sizeof(SDL_Vertex) * now.vertexCount) == 0 &&
           std::memcmp(indices_.data() + now.firstIndex,
                       previousIndices_.data() + before.firstIndex,
                       sizeof(int) * now.indexCount) == 0;
}

void FrameRenderer::addDamage(SDL_Rect r) {
    r = cut(r, area_);
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    // Whatever overlaps joins one rectangle, so no pixel is drawn twice.
    for (std::size_t i = 0; i < damage_.size();) {
        if (intersects(damage_[i], r)) {
            r = unite(r, damage_[i]);
            damage_[i] = damage_.back();
            damage_.pop_back();
            i = 0;
        } else {
            ++i;
        }
    }
    if (damage_.size() < kMaxDamageRects) {
        damage_.push_back(r);
        return;
    }
    // Too many apart: join the one that grows least.
    std::size_t best = 0;
    long long growth = -1;
    for (std::size_t i = 0; i < damage_.size(); ++i) {
        const long long g = areaOf(unite(damage_[i], r)) - areaOf(damage_[i]);
        if (growth < 0 || g < growth) {
            best = i;
            growth = g;
        }
    }
    const SDL_Rect joined = unite(damage_[best], r);
    damage_[best] = damage_.back();
    damage_.pop_back();
    addDamage(joined);
}

void FrameRenderer::growOverClippedShapes() {
    for (bool grown = true; grown;) {
        grown = false;
        for (const Shape& shape : shapes_) {
            if (shape.clipExact) {
                continue;
            }
            const SDL_Rect b = cut(shape.bounds, area_);
            for (const SDL_Rect& d : damage_) {
                if (intersects(d, b) && !contains(d, b)) {
                    addDamage(b); // joins every rectangle it touches
                    grown = true;
                    break;
                }
            }
        }
    }
}

// Drawn from a scaled copy, a scaled picture gives the pixels SDL gives when it scales it
// unclipped, or cut at the frame's edge (it scales such a picture whole, then clips the
// copy). Cut by the area's edge inside the frame it is drawn directly, and so only whole.
void FrameRenderer::markStretches() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    for (Shape& shape : shapes_) {
        if (!shape.stretched) {
            continue;
        }
        const SDL_Rect& t = shape.target;
        const bool pastFrame = t.x < 0 || t.y < 0 || t.x + t.w > w || t.y + t.h > h;
        shape.stretched = software_ && (pastFrame || contains(area_, t));
        shape.clipExact = shape.stretched;
    }
}

const FrameRenderer::Stretch* FrameRenderer::stretchFor(const Shape& shape) {
    const unsigned epoch = detail::rendererEpoch();
    for (Stretch& s : copies_->list) {
        if (s.key == shape.key && s.width == shape.target.w && s.height == shape.target.h &&
            std::memcmp(&s.source, &shape.source, sizeof(SDL_Rect)) == 0 && s.epoch == epoch) {
            s.lastFrame = copies_->frame;
            return &s;
        }
    }
    Texture* tex = shape.texture;
    SDL_Texture* made = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          shape.target.w, shape.target.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (made == nullptr || SDL_LockTexture(made, nullptr, &pixels, &pitch) != 0) {
        if (made != nullptr) {
            SDL_DestroyTexture(made);
        }
        return nullptr;
    }
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(tex->getPixels().data()), tex->getPixelsWide(),
        tex->getPixelsHigh(), 32, tex->getPixelsWide() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(pixels, shape.target.w, shape.target.h, 32,
                                                         pitch, SDL_PIXELFORMAT_RGBA32);
    const bool ok = from != nullptr && to != nullptr &&
                    SDL_SoftStretchLinear(from, &shape.source, to, nullptr) == 0;
    const SDL_Rect opaque = ok ? opaqueMiddle(static_cast<const std::uint8_t*>(pixels), pitch,
                                              shape.target.w, shape.target.h)
                               : SDL_Rect{};
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    SDL_UnlockTexture(made);
    if (!ok) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    if (copies_->list.size() == copies_->list.capacity()) {
        dropStretches(); // makes room for one
    }
    copies_->list.push_back(Stretch{shape.key, shape.source, shape.target.w, shape.target.h, made,
                                    opaque, epoch, copies_->frame});
    return &copies_->list.back();
}

// 1:1 from the scaled copy. Its opaque middle at full opacity is copied: blending an opaque
// pixel gives that pixel, only slower.
void FrameRenderer::drawStretched(const Shape& shape) {
    const Stretch* copy = stretchFor(shape);
    if (copy == nullptr) {
        return;
    }
    const SDL_Color c = vertices_[shape.firstVertex].color;
    SDL_SetTextureColorMod(copy->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(copy->texture, c.a);
    const SDL_Rect& t = shape.target;
    const auto blit = [&](const SDL_Rect& part, bool blend) {
        if (part.w <= 0 || part.h <= 0) {
            return;
        }
        const SDL_Rect to{t.x + part.x, t.y + part.y, part.w, part.h};
        SDL_SetTextureBlendMode(copy->texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl_, copy->texture, &part, &to);
    };
    const SDL_Rect& o = copy->opaque;
    if (!shape.blend || c.a != 255 || o.w <= 0 || o.h <= 0) {
        blit({0, 0, t.w, t.h}, shape.blend);
        return;
    }
    blit(o, false);
    blit({0, 0, t.w, o.y}, true);
    blit({0, o.y + o.h, t.w, t.h - o.y - o.h}, true);
    blit({0, o.y, o.x, o.h}, true);
    blit({o.x + o.w, o.y, t.w - o.x - o.w, o.h}, true);
}

// Scaled copies stay while there is room, so a pulse that runs through the same sizes again
// and again scales each size once. Beyond the room the least recently drawn go, and any not
// drawn for some seconds; a copy made for a renderer that is gone went with it.
void FrameRenderer::dropStretches() {
    const unsigned epoch = detail::rendererEpoch();
    const auto gone = [&](const Stretch& s) {
        const bool drop = s.lastFrame + kStretchFrames < copies_->frame || s.epoch != epoch;
        if (drop && s.epoch == epoch) {
            SDL_DestroyTexture(s.texture);
        }
        return drop;
    };
    std::erase_if(copies_->list, gone);
    long long pixels = 0;
    for (const Stretch& s : copies_->list) {
        pixels += static_cast<long long>(s.width) * s.height;
    }
    while (!copies_->list.empty() &&
           (pixels > kStretchPixels || copies_->list.size() == copies_->list.capacity())) {
        const auto oldest = std::min_element(
            copies_->list.begin(), copies_->list.end(),
            [](const Stretch& a, const Stretch& b) { return a.lastFrame < b.lastFrame; });
        pixels -= static_cast<long long>(oldest->width) * oldest->height;
        if (oldest->epoch == epoch) {
            SDL_DestroyTexture(oldest->texture);
        }
        copies_->list.erase(oldest);
    }
}

void FrameRenderer::compare(const SDL_Rect& area, bool software, SDL_Surface* frame) {
    area_ = area;
    software_ = software;
    frame_ = software ? frame : nullptr;
    resolve();
    markStretches();
    damage_.clear();
    if (!hasPrevious_ || std::memcmp(&area, &previousArea_, sizeof area) != 0) {
        damage_.push_back(area);
        return;
    }
    // Shapes are matched in drawing order; one that changed, appeared, vanished or was
    // passed over damages what it covered before and what it covers now.
    matched_.assign(previousShapes_.size(), 0);
    std::size_t next = 0;
    for (const Shape& shape : shapes_) {
        const std::size_t limit = std::min(previousShapes_.size(), next + kLookahead);
        std::size_t k = next;
        while (k < limit && !sameShape(shape, previousShapes_[k])) {
            ++k;
        }
        if (k < limit) {
            matched_[k] = 1;
            next = k + 1;
        } else {
            addDamage(shape.bounds);
        }
    }
    for (std::size_t k = 0; k < previousShapes_.size(); ++k) {
        if (matched_[k] == 0) {
            addDamage(previousShapes_[k].bounds);
        }
    }
    growOverClippedShapes();
}

void FrameRenderer::drawShapes(const SDL_Rect* clip) {
    std::size_t i = 0;
    const auto visible = [&](const Shape& s) {
        return clip == nullptr || intersects(s.bounds, *clip);
    };
    while (i < shapes_.size()) {
        const Shape& first = shapes_[i];
        if (!visible(first)) {
            ++i;
            continue;
        }
        if (first.stretched) {
            ++i;
            drawStretched(first);
            continue;
        }
        if (first.turned && frame_ != nullptr && drawTurned(first)) {
            ++i;
            continue;
        }
        // A run of shapes of one texture and blending goes out in one call.
        batchIndices_.clear();
        for (; i < shapes_.size(); ++i) {
            const Shape& s = shapes_[i];
            if (!visible(s)) {
                continue;
            }
            if (s.texture != first.texture || s.blend != first.blend || s.stretched ||
                (&s != &first && s.turned && frame_ != nullptr)) {
                break;
            }
            const int base = static_cast<int>(s.firstVertex);
            for (std::uint32_t k = 0; k < s.indexCount; ++k) {
                batchIndices_.push_back(base + indices_[s.firstIndex + k]);
            }
        }
        SDL_Texture* tex = nullptr;
        if (first.texture != nullptr) {
            tex = first.texture->getSDLTexture();
            if (tex == nullptr) {
                continue;
            }
            SDL_SetTextureBlendMode(tex, first.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        }
        SDL_RenderGeometry(sdl_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                           batchIndices_.data(), static_cast<int>(batchIndices_.size()));
    }
}

// Laid straight into the frame's pixels, after whatever SDL still has queued before it.
bool FrameRenderer::drawTurned(const Shape& shape) {
    SDL_Rect clip{0, 0, frame_->w, frame_->h};
    if (SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE) {
        SDL_RenderGetClipRect(sdl_, &clip);
    }
    SDL_RenderFlush(sdl_);
    return copies_->turned->draw(vertices_.data() + shape.firstVertex, *shape.texture, shape.blend,
                                 frame_, clip);
}

void FrameRenderer::keepFrame() {
    ++copies_->frame;
    copies_->turned->endFrame();
    dropStretches();
    std::swap(shapes_, previousShapes_);
    std::swap(vertices_, previousVertices_);
    std::swap(indices_, previousIndices_);
    previousArea_ = area_;
    hasPrevious_ = true;
}

void FrameRenderer::flush() {
    if (sdl_ == nullptr) {
        return;
    }
    resolve();
    for (Shape& shape : shapes_) {
        shape.stretched = false;
    }
    frame_ = nullptr;
    drawShapes(nullptr);
}

void FrameRenderer::drawAll() {
    if (sdl_ != nullptr) {
        drawShapes(nullptr);
        keepFrame();
    }
}

void FrameRenderer::drawDamage() {
    if (sdl_ == nullptr) {
        return;
    }
    for (const SDL_Rect& d : damage_) {
        SDL_RenderSetClipRect(sdl_, &d);
        // Cleared to black first, unless the first thing drawn there is an opaque picture
        // covering all of it (a background) that leaves nothing of the black anyway.
        const auto first = std::find_if(shapes_.begin(), shapes_.end(),
                                        [&](const Shape& s) { return intersects(s.bounds, d); });
        const bool covered = first != shapes_.end() && first->clipExact && !first->blend &&
                             contains(first->target, d) &&
                             (first->stretched || first->texture->getSDLTexture() != nullptr);
        if (!covered) {
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
            SDL_RenderFillRect(sdl_, &d);
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        }
        drawShapes(&d);
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    keepFrame();
}

} // namespace eng
