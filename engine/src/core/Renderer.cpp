#include "core/FrameRenderer.hpp"
#include "core/HashBytes.hpp"
#include "core/Internal.hpp"
#include "core/PixelBlend.hpp"
#include "core/TriangleFill.hpp"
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

// Mirrors 32-bit pixels in place, as `flip` (SDL_RendererFlip) says.
void mirror(std::uint8_t flip, void* pixels, int pitch, int w, int h) {
    auto* rows = static_cast<std::uint8_t*>(pixels);
    const auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * pitch);
    };
    for (int y = 0; (flip & SDL_FLIP_HORIZONTAL) != 0 && y < h; ++y) {
        std::reverse(row(y), row(y) + w);
    }
    for (int y = 0; (flip & SDL_FLIP_VERTICAL) != 0 && y < h / 2; ++y) {
        std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
    }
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
    ambientDepth_ = 0;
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
    items_.push_back(Item{globalZ, static_cast<std::uint32_t>(items_.size()), q.texture, nullptr,
                          first, ambientDepth_ > 0});
}

void FrameRenderer::addCommand(CustomCommand& cmd) {
    items_.push_back(Item{cmd.getGlobalZOrder(), static_cast<std::uint32_t>(items_.size()), nullptr,
                          &cmd, 0, ambientDepth_ > 0});
}

void FrameRenderer::addShape(std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) {
        return;
    }
    Shape shape{};
    shape.ambient = resolvingAmbient_;
    shape.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    shape.vertexCount = static_cast<std::uint32_t>(vertices.size());
    shape.firstIndex = static_cast<std::uint32_t>(indices_.size());
    shape.indexCount = static_cast<std::uint32_t>(indices.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    shape.filled = detail::fillsAsTriangles(vertices, indices);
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
                resolvingAmbient_ = item.ambient;
                LineDrawer drawer(*this, worldToPixels_ * item.command->getTransform(),
                                  pixelsPerUnit_);
                item.command->func(drawer);
                resolvingAmbient_ = false;
            }
            continue;
        }
        Shape shape{};
        shape.ambient = item.ambient;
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
    // A clip cuts a plain blit to exactly the pixels it covers in a full draw, and untextured
    // triangles too (SDL works out each pixel from whole-number edge sums, wherever it
    // starts); anything textured that is scaled, flipped or turned may sample differently
    // once clipped, so such a shape is only ever redrawn whole.
    shape.clipExact = tex == nullptr;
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
    planCopy(shape);
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = detail::hashBytes(h, &shape.key, sizeof shape.key);
    h = detail::hashBytes(h, v, sizeof(SDL_Vertex) * shape.vertexCount);
    h = detail::hashBytes(h, indices_.data() + shape.firstIndex, sizeof(int) * shape.indexCount);
    shape.hash = h;
    shapes_.push_back(shape);
}

// A textured quad that is an upright rectangle of one colour the software renderer draws as a
// blit of the source rectangle it works out for it (truncating as it does; a negative side is
// the picture mirrored: SDL then scales the source into a picture of the frame rectangle's
// size, mirrors that and lays it in, clipped only then). Scaled, mirrored, or opaque at full
// opacity, such a quad is drawn from a kept copy, made as SDL makes it.
void FrameRenderer::planCopy(Shape& shape) const {
    const SDL_Vertex* v = vertices_.data() + shape.firstVertex;
    shape.stretched = false;
    shape.scaled = false;
    shape.flip = SDL_FLIP_NONE;
    shape.source = {};
    shape.target = {};
    const SDL_FPoint a = v[0].position;
    const SDL_FPoint c = v[2].position;
    if (shape.clipExact) {
        shape.target = {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(c.x - a.x),
                        static_cast<int>(c.y - a.y)};
    }
    const Texture* tex = shape.texture;
    const bool rectangle =
        tex != nullptr && shape.vertexCount == 4 && whole(a.x) && whole(a.y) && whole(c.x) &&
        whole(c.y) && a.x < c.x && a.y < c.y && v[1].position.x == c.x && v[1].position.y == a.y &&
        v[3].position.x == a.x && v[3].position.y == c.y && v[1].tex_coord.y == v[0].tex_coord.y &&
        v[3].tex_coord.x == v[0].tex_coord.x &&
        std::memcmp(&v[0].color, &v[1].color, sizeof(SDL_Color)) == 0 &&
        std::memcmp(&v[0].color, &v[2].color, sizeof(SDL_Color)) == 0 &&
        std::memcmp(&v[0].color, &v[3].color, sizeof(SDL_Color)) == 0;
    if (!rectangle) {
        return;
    }
    const int tw = tex->getPixelsWide();
    const int th = tex->getPixelsHigh();
    SDL_Rect src{static_cast<int>(v[0].tex_coord.x * static_cast<float>(tw)),
                 static_cast<int>(v[0].tex_coord.y * static_cast<float>(th)), 0, 0};
    src.w = static_cast<int>(v[2].tex_coord.x * static_cast<float>(tw) - static_cast<float>(src.x));
    src.h = static_cast<int>(v[2].tex_coord.y * static_cast<float>(th) - static_cast<float>(src.y));
    int flip = SDL_FLIP_NONE;
    if (src.w < 0) {
        src.w = -src.w;
        src.x -= src.w;
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (src.h < 0) {
        src.h = -src.h;
        src.y -= src.h;
        flip |= SDL_FLIP_VERTICAL;
    }
    shape.source = cut(src, {0, 0, tw, th});
    shape.target = {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(c.x - a.x),
                    static_cast<int>(c.y - a.y)};
    shape.flip = static_cast<std::uint8_t>(flip);
    shape.scaled = shape.target.w != src.w || shape.target.h != src.h;
    const bool inside =
        src.w > 0 && src.h > 0 && shape.source.w == src.w && shape.source.h == src.h;
    // (A mirrored picture drawn unblended SDL lays in through masks of its own.)
    shape.stretched =
        inside && (flip != SDL_FLIP_NONE ? shape.blend : shape.scaled || !shape.blend);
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

// Damage is kept as rectangles apart, so that no pixel is drawn twice. A rectangle that
// overlaps one kept joins it when the two together are little more than each apart; else only
// its part outside goes in, in pieces, so that a changed slanted line damages a band along it
// rather than its whole box. `whole`: the rectangle goes in undivided (a shape drawn only
// whole), joining whatever it overlaps.
void FrameRenderer::addDamage(SDL_Rect r, bool whole) {
    r = cut(r, area_);
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    for (std::size_t i = 0; i < damage_.size(); ++i) {
        const SDL_Rect d = damage_[i];
        if (!intersects(d, r)) {
            continue;
        }
        if (contains(d, r)) {
            return;
        }
        const long long apart = areaOf(d) + areaOf(r) - areaOf(cut(d, r));
        if (whole || contains(r, d) || areaOf(unite(d, r)) <= apart + apart / 4) {
            damage_[i] = damage_.back();
            damage_.pop_back();
            addDamage(unite(d, r), whole);
            return;
        }
        // The parts of r above and below d, then those beside it.
        const int top = std::max(r.y, d.y);
        const int bottom = std::min(r.y + r.h, d.y + d.h);
        addDamage({r.x, r.y, r.w, top - r.y}, false);
        addDamage({r.x, bottom, r.w, r.y + r.h - bottom}, false);
        addDamage({r.x, top, d.x - r.x, bottom - top}, false);
        addDamage({d.x + d.w, top, r.x + r.w - d.x - d.w, bottom - top}, false);
        return;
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
    addDamage(joined, true);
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
                    addDamage(b, true); // joins every rectangle it touches
                    grown = true;
                    break;
                }
            }
        }
    }
}

// Drawn from a scaled copy, a scaled picture gives the pixels SDL gives when it scales it
// unclipped, or cut at the frame's edge (it scales such a picture whole, then clips the
// copy). Cut by the area's edge inside the frame it is drawn directly, and so only whole. A
// mirrored picture SDL always scales whole first, and a picture copied 1:1 cuts exactly:
// their copies hold under any clip.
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
        shape.stretched = software_ && (!shape.scaled || shape.flip != SDL_FLIP_NONE || pastFrame ||
                                        contains(area_, t));
        shape.clipExact = shape.stretched || (shape.clipExact && !shape.scaled);
    }
}

FrameRenderer::Stretch* FrameRenderer::stretchFor(const Shape& shape) {
    const unsigned epoch = detail::rendererEpoch();
    for (Stretch& s : copies_->list) {
        if (s.key == shape.key && s.width == shape.target.w && s.height == shape.target.h &&
            s.flip == shape.flip && std::memcmp(&s.source, &shape.source, sizeof(SDL_Rect)) == 0 &&
            s.epoch == epoch) {
            s.lastFrame = copies_->frame;
            return &s;
        }
    }
    if (copies_->list.size() == copies_->list.capacity()) {
        dropStretches(); // makes room for one
    }
    Stretch& made = copies_->list.emplace_back();
    made.key = shape.key;
    made.source = shape.source;
    made.width = shape.target.w;
    made.height = shape.target.h;
    made.flip = shape.flip;
    made.epoch = epoch;
    made.lastFrame = copies_->frame;
    return &made;
}

// The copy's pixels in `format`, made now: `blended` in the order SDL blends from
// (blendedFormat), `plain` in the order of the frame drawn into, copied as they are.
SDL_Texture* FrameRenderer::makeCopy(Stretch& copy, const Shape& shape, std::uint32_t format,
                                     detail::Pixels& kept) {
    SDL_Texture* made =
        SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_STREAMING, copy.width, copy.height);
    void* pixels = nullptr;
    int pitch = 0;
    if (made == nullptr || SDL_LockTexture(made, nullptr, &pixels, &pitch) != 0) {
        if (made != nullptr) {
            SDL_DestroyTexture(made);
        }
        return nullptr;
    }
    const bool ok = scaleInto(shape, format, pixels, pitch, copy.measured ? nullptr : &copy.opaque);
    SDL_UnlockTexture(made);
    if (!ok) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    copy.measured = true;
    // A software renderer's streaming texture keeps its pixels where the lock showed them.
    kept = {pixels, pitch, format};
    return made;
}

// The shape's source scaled to its target's size as SDL scales it (and mirrored, as SDL does
// before laying it in), into `pixels` of `format`; with `opaque`, also its opaque middle.
bool FrameRenderer::scaleInto(const Shape& shape, std::uint32_t format, void* pixels, int pitch,
                              SDL_Rect* opaque) {
    const Texture& tex = *shape.texture;
    const int w = shape.target.w;
    const int h = shape.target.h;
    const SDL_Rect& source = shape.source;
    if (source.w == w && source.h == h) {
        return copyInto(shape, format, pixels, pitch, opaque);
    }
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(tex.getPixels().data()), tex.getPixelsWide(), tex.getPixelsHigh(),
        32, tex.getPixelsWide() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok =
        from != nullptr && to != nullptr && SDL_SoftStretchLinear(from, &source, to, nullptr) == 0;
    if (ok) {
        mirror(shape.flip, to->pixels, to->pitch, w, h);
        if (opaque != nullptr) {
            *opaque = opaqueMiddle(static_cast<const std::uint8_t*>(to->pixels), to->pitch, w, h);
        }
        ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, to->pixels, to->pitch, format, pixels,
                               pitch) == 0;
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return ok;
}

// Mirrored only (or not even that): SDL copies the source as it is, so the copy is the
// source's pixels put in `format` in one pass, then mirrored there.
bool FrameRenderer::copyInto(const Shape& shape, std::uint32_t format, void* pixels, int pitch,
                             SDL_Rect* opaque) {
    const Texture& tex = *shape.texture;
    const SDL_Rect& s = shape.source;
    const int texPitch = tex.getPixelsWide() * 4;
    const std::uint8_t* first = tex.getPixels().data() +
                                static_cast<std::ptrdiff_t>(s.y) * texPitch +
                                static_cast<std::ptrdiff_t>(s.x) * 4;
    if (SDL_ConvertPixels(s.w, s.h, SDL_PIXELFORMAT_RGBA32, first, texPitch, format, pixels,
                          pitch) != 0) {
        return false;
    }
    mirror(shape.flip, pixels, pitch, s.w, s.h);
    if (opaque != nullptr) {
        // An opaque picture is opaque throughout; another's middle is found in the source and
        // mirrored as the copy is.
        SDL_Rect o =
            tex.isOpaque() ? SDL_Rect{0, 0, s.w, s.h} : opaqueMiddle(first, texPitch, s.w, s.h);
        if ((shape.flip & SDL_FLIP_HORIZONTAL) != 0 && o.w > 0) {
            o.x = s.w - o.x - o.w;
        }
        if ((shape.flip & SDL_FLIP_VERTICAL) != 0 && o.h > 0) {
            o.y = s.h - o.y - o.h;
        }
        *opaque = o;
    }
    return true;
}

// The copy in the pixel order of the frame drawn into, for copying: made from a copy in
// another order kept (the view's own or a transition's pictures', or the one blended from),
// else scaled anew.
SDL_Texture* FrameRenderer::plainCopy(Stretch& copy, const Shape& shape) {
    for (const Plain& p : copy.plain) {
        if (p.texture != nullptr && p.format == targetFormat_) {
            return p.texture;
        }
    }
    Plain& slot = copy.plain[0].texture == nullptr ? copy.plain[0] : copy.plain[1];
    if (slot.texture != nullptr) {
        SDL_DestroyTexture(slot.texture);
        slot.texture = nullptr;
    }
    const Plain& other = &slot == copy.plain.data() ? copy.plain[1] : copy.plain[0];
    if (other.texture != nullptr) {
        slot.texture =
            convertedCopy(other.texture, other.format, copy.width, copy.height, slot.pixels);
    } else if (copy.blended != nullptr) {
        slot.texture = convertedCopy(copy.blended, copy.blendedPixels.format, copy.width,
                                     copy.height, slot.pixels);
    } else {
        slot.texture = makeCopy(copy, shape, targetFormat_, slot.pixels);
    }
    slot.format = targetFormat_;
    if (slot.texture != nullptr) {
        SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_NONE);
    }
    return slot.texture;
}

// A copy of `from` (streaming, of a software renderer: locked, it shows its pixels) in the
// order of the frame drawn into.
SDL_Texture* FrameRenderer::convertedCopy(SDL_Texture* from, std::uint32_t format, int w, int h,
                                          detail::Pixels& kept) {
    SDL_Texture* made = SDL_CreateTexture(sdl_, targetFormat_, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* to = nullptr;
    int toPitch = 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (made == nullptr || SDL_LockTexture(made, nullptr, &to, &toPitch) != 0) {
        if (made != nullptr) {
            SDL_DestroyTexture(made);
        }
        return nullptr;
    }
    bool ok = SDL_LockTexture(from, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        ok = SDL_ConvertPixels(w, h, format, pixels, pitch, targetFormat_, to, toPitch) == 0;
        SDL_UnlockTexture(from);
    }
    SDL_UnlockTexture(made);
    if (!ok) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    kept = {to, toPitch, targetFormat_};
    return made;
}

// The order SDL blends a picture from: the pictures' own (RGBA32), unless it mirrors a part
// of a picture or mirrors it at another size: it then cuts or scales it into ARGB8888 first.
std::uint32_t FrameRenderer::blendedFormat(const Shape& shape) {
    const Texture& tex = *shape.texture;
    const bool whole = shape.source.x == 0 && shape.source.y == 0 &&
                       shape.source.w == tex.getPixelsWide() &&
                       shape.source.h == tex.getPixelsHigh() && shape.target.w == shape.source.w &&
                       shape.target.h == shape.source.h;
    return shape.flip != SDL_FLIP_NONE && !whole ? SDL_PIXELFORMAT_ARGB8888
                                                 : SDL_PIXELFORMAT_RGBA32;
}

// 1:1 from the scaled copy. What is drawn at full opacity and untinted without blending (an
// opaque picture, the opaque middle of another) is copied from a copy in the frame's own
// pixel order, as a plain blit; blending an opaque pixel gives that pixel, only slower.
void FrameRenderer::drawStretched(const Shape& shape) {
    Stretch* copy = stretchFor(shape);
    const SDL_Color c = vertices_[shape.firstVertex].color;
    const bool untinted = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    const SDL_Rect& t = shape.target;
    const auto blit = [&](SDL_Texture* from, const SDL_Rect& part) {
        if (from != nullptr && part.w > 0 && part.h > 0) {
            const SDL_Rect to{t.x + part.x, t.y + part.y, part.w, part.h};
            SDL_RenderCopy(sdl_, from, &part, &to);
        }
    };
    const auto blended = [&] {
        if (copy->blended == nullptr) {
            copy->blended = makeCopy(*copy, shape, blendedFormat(shape), copy->blendedPixels);
        }
        return copy->blended != nullptr;
    };
    // Blended, the copy with the alpha is made first and the plain one converted from it:
    // one scaling, not two.
    if (shape.blend && !blended()) {
        return;
    }
    SDL_Texture* plain = untinted && targetFormat_ != 0 ? plainCopy(*copy, shape) : nullptr;
    if (!shape.blend && plain != nullptr) {
        if (frame_ == nullptr || !layStretched(shape, *copy, plain)) {
            blit(plain, {0, 0, t.w, t.h});
        }
        return;
    }
    if (!blended()) {
        return;
    }
    if (untinted && frame_ != nullptr && layStretched(shape, *copy, plain)) {
        return;
    }
    SDL_SetTextureColorMod(copy->blended, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(copy->blended, c.a);
    SDL_SetTextureBlendMode(copy->blended, shape.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const SDL_Rect& o = copy->opaque;
    if (!shape.blend || c.a != 255 || o.w <= 0 || o.h <= 0) {
        blit(copy->blended, {0, 0, t.w, t.h});
        return;
    }
    if (plain == nullptr) {
        // Tinted: the middle is blended like the rest (the same pixels, only slower).
        blit(copy->blended, {0, 0, t.w, t.h});
        return;
    }
    blit(plain, o);
    blit(copy->blended, {0, 0, t.w, o.y});
    blit(copy->blended, {0, o.y + o.h, t.w, t.h - o.y - o.h});
    blit(copy->blended, {0, o.y, o.x, o.h});
    blit(copy->blended, {o.x + o.w, o.y, t.w - o.x - o.w, o.h});
}

// An untinted copy laid straight into the view's pixels, as SDL would lay it (PixelBlend),
// after whatever SDL still has queued; false when the blend is not to be had here.
bool FrameRenderer::layStretched(const Shape& shape, const Stretch& copy, SDL_Texture* plain) {
    const Plain* flat = nullptr;
    for (const Plain& p : copy.plain) {
        flat = p.texture == plain && plain != nullptr ? &p : flat;
    }
    const bool blending = shape.blend;
    if (blending &&
        (copy.blended == nullptr || !detail::canBlend(copy.blendedPixels.format, *frame_))) {
        return false;
    }
    const SDL_Rect clip = flushedClip();
    const SDL_Rect& t = shape.target;
    const auto lay = [&](const SDL_Rect& part, bool blend) {
        SDL_Rect to{t.x + part.x, t.y + part.y, part.w, part.h};
        if (part.w <= 0 || part.h <= 0 || !SDL_IntersectRect(&to, &clip, &to)) {
            return;
        }
        const SDL_Rect from{to.x - t.x, to.y - t.y, to.w, to.h};
        if (blend) {
            detail::blendInto(copy.blendedPixels, from, *frame_, {to.x, to.y});
        } else {
            detail::copyInto(flat->pixels, from, *frame_, {to.x, to.y});
        }
    };
    const SDL_Rect& o = copy.opaque;
    if (!blending) {
        if (flat == nullptr) {
            return false;
        }
        lay({0, 0, t.w, t.h}, false);
    } else if (flat == nullptr || o.w <= 0 || o.h <= 0) {
        lay({0, 0, t.w, t.h}, true);
    } else {
        lay(o, false);
        lay({0, 0, t.w, o.y}, true);
        lay({0, o.y + o.h, t.w, t.h - o.y - o.h}, true);
        lay({0, o.y, o.x, o.h}, true);
        lay({o.x + o.w, o.y, t.w - o.x - o.w, o.h}, true);
    }
    return true;
}

// Scaled copies stay while there is room, so a pulse that runs through the same sizes again
// and again scales each size once. Beyond the room the least recently drawn go, and any not
// drawn for some seconds; a copy made for a renderer that is gone went with it.
void FrameRenderer::dropStretches() {
    const unsigned epoch = detail::rendererEpoch();
    const auto release = [&](const Stretch& s) {
        if (s.epoch == epoch) {
            for (SDL_Texture* t : {s.blended, s.plain[0].texture, s.plain[1].texture}) {
                if (t != nullptr) {
                    SDL_DestroyTexture(t);
                }
            }
        }
    };
    const auto size = [](const Stretch& s) {
        int made = s.blended != nullptr ? 1 : 0;
        for (const Plain& p : s.plain) {
            made += p.texture != nullptr ? 1 : 0;
        }
        return static_cast<long long>(s.width) * s.height * made;
    };
    std::erase_if(copies_->list, [&](const Stretch& s) {
        const bool drop = s.lastFrame + kStretchFrames < copies_->frame || s.epoch != epoch;
        if (drop) {
            release(s);
        }
        return drop;
    });
    long long pixels = 0;
    for (const Stretch& s : copies_->list) {
        pixels += size(s);
    }
    while (!copies_->list.empty() &&
           (pixels > kStretchPixels || copies_->list.size() == copies_->list.capacity())) {
        const auto oldest = std::min_element(
            copies_->list.begin(), copies_->list.end(),
            [](const Stretch& a, const Stretch& b) { return a.lastFrame < b.lastFrame; });
        pixels -= size(*oldest);
        release(*oldest);
        copies_->list.erase(oldest);
    }
}

void FrameRenderer::compare(const SDL_Rect& area, bool software, SDL_Surface* frame) {
    area_ = area;
    software_ = software;
    frame_ = software ? frame : nullptr;
    fillsTriangles_ = frame_ != nullptr && detail::canFillTriangles(*frame_);
    targetFormat_ = 0;
    if (frame_ != nullptr) {
        targetFormat_ = frame_->format->format;
    } else if (SDL_Texture* target = SDL_GetRenderTarget(sdl_)) {
        SDL_QueryTexture(target, &targetFormat_, nullptr, nullptr, nullptr);
    }
    resolve();
    markStretches();
    damage_.clear();
    calm_ = true;
    if (!hasPrevious_ || std::memcmp(&area, &previousArea_, sizeof area) != 0) {
        damage_.push_back(area);
        calm_ = false;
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
            addDamageBy(shape);
        }
    }
    for (std::size_t k = 0; k < previousShapes_.size(); ++k) {
        if (matched_[k] == 0) {
            addDamageBy(previousShapes_[k]);
        }
    }
    growOverClippedShapes();
    // Damage over most of the frame is cheaper drawn whole, once, than piece by piece.
    long long damaged = 0;
    for (const SDL_Rect& d : damage_) {
        damaged += areaOf(d);
    }
    if (damaged * 2 > areaOf(area_)) {
        damage_.assign(1, area_);
    }
}

void FrameRenderer::drawShapes(const SDL_Rect* clip) {
    std::size_t i = 0;
    const auto visible = [&](const Shape& s) {
        return clip == nullptr || intersects(s.bounds, *clip);
    };
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(sdl_, &mode);
    // SDL blends untextured triangles by the renderer's draw mode.
    const bool fills = fillsTriangles_ && mode == SDL_BLENDMODE_BLEND;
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
        if (first.filled && fills) {
            ++i;
            fillShape(first);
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
            // Turned pictures and line pieces are drawn straight into the frame.
            const bool direct = (s.turned && frame_ != nullptr) || (s.filled && fills);
            if (s.texture != first.texture || s.blend != first.blend || s.stretched ||
                (&s != &first && direct)) {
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

// The part of the frame SDL draws into now, after whatever it still has queued.
SDL_Rect FrameRenderer::flushedClip() {
    SDL_Rect clip{0, 0, frame_->w, frame_->h};
    if (SDL_RenderIsClipEnabled(sdl_) == SDL_TRUE) {
        SDL_RenderGetClipRect(sdl_, &clip);
    }
    SDL_RenderFlush(sdl_);
    return clip;
}

// Laid straight into the frame's pixels.
bool FrameRenderer::drawTurned(const Shape& shape) {
    const SDL_Rect clip = flushedClip();
    return copies_->turned->draw(vertices_.data() + shape.firstVertex, *shape.texture, shape.blend,
                                 frame_, clip);
}

// Blended straight into the frame's pixels.
void FrameRenderer::fillShape(const Shape& shape) {
    const SDL_Rect clip = flushedClip();
    detail::fillTriangles({vertices_.data() + shape.firstVertex, shape.vertexCount},
                          {indices_.data() + shape.firstIndex, shape.indexCount}, *frame_, clip);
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
    fillsTriangles_ = false;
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
