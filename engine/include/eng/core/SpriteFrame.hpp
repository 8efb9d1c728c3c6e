#pragma once

#include "eng/base/Rect.hpp"
#include "eng/base/Ref.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/base/Size.hpp"
#include "eng/base/Vec2.hpp"
#include "eng/core/Texture.hpp"

#include <string>

namespace eng {

// One named picture inside a sprite sheet.
class SpriteFrame : public Ref {
public:
    // rect: pixels in the texture (top-left origin, size as drawn, i.e. before any 90° turn);
    // rotated: stored turned 90° clockwise in the sheet; offset: centre offset of the trimmed
    // rect inside the untrimmed picture (y up); originalSize: untrimmed size.
    [[nodiscard]] static RefPtr<SpriteFrame> create(const RefPtr<Texture>& texture, Rect rect,
                                                    bool rotated = false, Vec2 offset = {},
                                                    Size originalSize = {});

    [[nodiscard]] const RefPtr<Texture>& getTexture() const { return texture_; }
    [[nodiscard]] Rect getRect() const { return rect_; }
    [[nodiscard]] bool isRotated() const { return rotated_; }
    [[nodiscard]] Vec2 getOffset() const { return offset_; }
    [[nodiscard]] Size getOriginalSize() const { return originalSize_; }
    [[nodiscard]] const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

} // namespace eng
