#include "eng/Renderer.hpp"

#include "eng/CustomCommand.hpp"
#include "eng/LineDrawer.hpp"
#include "eng/Texture.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

Renderer::Renderer() {
    items_.reserve(2048);
    vertices_.reserve(4 * 2048);
    batchIndices_.reserve(6 * 2048);
}

void Renderer::begin(SDL_Renderer* renderer, float pixelsPerUnit, float left, float bottom) {
    sdl_ = renderer;
    pixelsPerUnit_ = pixelsPerUnit;
    // y up in design units to y down in pixels.
    worldToPixels_ = {pixelsPerUnit, 0.0f, 0.0f, -pixelsPerUnit, left, bottom};
    items_.clear();
    vertices_.clear();
}

void Renderer::addQuad(const QuadSpec& q, const Transform& transform, float globalZ) {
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
    if (q.flipY) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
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

void Renderer::addCommand(CustomCommand& cmd) {
    items_.push_back(
        Item{cmd.getGlobalZOrder(), static_cast<std::uint32_t>(items_.size()), nullptr, &cmd, 0});
}

void Renderer::flush() {
    if (sdl_ == nullptr) {
        return;
    }
    // Keys are unique (z, order queued), so an unstable sort gives the stable order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.globalZ != b.globalZ ? a.globalZ < b.globalZ : a.seq < b.seq;
    });
    std::size_t i = 0;
    while (i < items_.size()) {
        const Item& item = items_[i];
        if (item.command != nullptr) {
            if (item.command->func) {
                LineDrawer drawer(sdl_, worldToPixels_ * item.command->getTransform(),
                                  pixelsPerUnit_);
                item.command->func(drawer);
            }
            ++i;
            continue;
        }
        // A run of quads of one texture goes out in one call.
        batchIndices_.clear();
        std::size_t j = i;
        for (;
             j < items_.size() && items_[j].command == nullptr && items_[j].texture == item.texture;
             ++j) {
            const int v = static_cast<int>(items_[j].firstVertex);
            batchIndices_.insert(batchIndices_.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
        }
        if (SDL_Texture* tex = item.texture->getSDLTexture()) {
            SDL_RenderGeometry(sdl_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                               batchIndices_.data(), static_cast<int>(batchIndices_.size()));
        }
        i = j;
    }
    items_.clear();
}

} // namespace eng
