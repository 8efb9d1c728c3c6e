#pragma once

#include "eng/core/Node.hpp"
#include "eng/core/SpriteFrame.hpp"
#include "eng/core/Texture.hpp"

#include <string>

namespace eng {

// A picture: a whole image file, a rectangle of a texture, or a named frame of the
// sprite-frame cache. Anchor (0.5, 0.5); content size = the picture's (untrimmed) size.
// An empty sprite (init()) draws nothing until it gets a frame or texture.
class Sprite : public Node {
public:
    [[nodiscard]] static RefPtr<Sprite> create();
    [[nodiscard]] static RefPtr<Sprite> create(const std::string& imageFile);
    [[nodiscard]] static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

    Sprite();

    bool init() override;
    // Each returns false (after one log line) when the picture is missing.
    virtual bool initWithFile(const std::string& imageFile);
    virtual bool initWithTexture(const RefPtr<Texture>& texture);
    virtual bool initWithTexture(const RefPtr<Texture>& texture, Rect rect);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithSpriteFrame(const RefPtr<SpriteFrame>& frame);

    // Shows a frame of the cache by name; an unknown name logs and keeps the current picture.
    void setSpriteFrame(const std::string& name);
    void setSpriteFrame(const RefPtr<SpriteFrame>& frame);
    // Whole texture; the content size follows.
    void setTexture(const RefPtr<Texture>& texture);
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    // Rectangle of the texture shown, in texture pixels (top-left origin); the content size
    // follows.
    void setTextureRect(Rect rect);
    [[nodiscard]] Rect getTextureRect() const { return rect_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    [[nodiscard]] bool isFlippedX() const { return flippedX_; }

    // Name of the frame or file shown (for the dump and tests).
    [[nodiscard]] const std::string& getSpriteFrameName() const { return frameName_; }

    void draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 quadOffset_; // bottom-left of the drawn rect inside the content (trimmed frames)
    bool flippedX_ = false;
    std::string frameName_;
    std::string imageFile_;
};

} // namespace eng
