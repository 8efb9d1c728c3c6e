#include "eng/core/Sprite.hpp"

#include "core/FrameRenderer.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/SpriteFrameCache.hpp"
#include "eng/core/TextureCache.hpp"

namespace eng {
namespace {

RefPtr<SpriteFrame> frameNamed(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (frame == nullptr) {
        logError("sprite frame not found: %s", name.c_str());
    }
    return RefPtr<SpriteFrame>(frame);
}

} // namespace

RefPtr<Sprite> Sprite::create() {
    return eng::create<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& imageFile) {
    return createWith<Sprite>(&Sprite::initWithFile, imageFile);
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWith<Sprite>(&Sprite::initWithSpriteFrameName, name);
}

// The middle is the point that lands on the position and that turning and scaling keep fixed.
Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& imageFile) {
    if (!Node::init()) {
        return false;
    }
    RefPtr<Texture> tex = TextureCache::instance().addImage(imageFile);
    if (!tex) {
        return false; // the loader logged the name
    }
    setTexture(tex);
    // Must follow setTexture, which writes the texture's own path here.
    imageFile_ = imageFile;
    return true;
}

bool Sprite::initWithTexture(const RefPtr<Texture>& texture) {
    if (!Node::init()) {
        return false;
    }
    if (!texture) {
        logError("sprite: no texture");
        return false;
    }
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(const RefPtr<Texture>& texture, Rect rect) {
    if (!initWithTexture(texture)) {
        return false;
    }
    // Comes after the whole-texture setup, which would otherwise reset the rectangle.
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    const RefPtr<SpriteFrame> frame = frameNamed(name);
    return frame && initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!Node::init()) {
        return false;
    }
    if (!frame) {
        logError("sprite: no sprite frame");
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

// An unknown name leaves the current picture in place.
void Sprite::setSpriteFrame(const std::string& name) {
    if (const RefPtr<SpriteFrame> frame = frameNamed(name)) {
        setSpriteFrame(frame);
    }
}

void Sprite::setSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) {
        return;
    }
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    // For an original of 100 x 80, a rect of 60 x 40 and an offset of (5, -10), the quad starts at
    // (20 + 5, 20 - 10) = (25, 10).
    const Size original = frame->getOriginalSize();
    // Trimmed frames sit inside the untrimmed picture, shifted by the offset (y up).
    quadOffset_ = {(original.width - rect_.size.width) * 0.5f + frame->getOffset().x,
                   (original.height - rect_.size.height) * 0.5f + frame->getOffset().y};
    // The untrimmed size keeps the anchor steady between frames that were trimmed differently.
    setContentSize(original);
    frameName_ = frame->getName();
    imageFile_.clear();
}

// Goes back to the whole, unrotated texture. Null is accepted: draw then returns at once.
void Sprite::setTexture(const RefPtr<Texture>& texture) {
    texture_ = texture;
    rotated_ = false;
    quadOffset_ = {};
    frameName_.clear();
    imageFile_ = texture ? texture->getPath() : std::string{};
    rect_ = texture ? Rect{{0, 0}, texture->getContentSize()} : Rect{};
    setContentSize(rect_.size);
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    rotated_ = false;
    quadOffset_ = {};
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) {
    if (!texture_ || opacity == 0) {
        return;
    }
    const Size content = getContentSize();
    Rect dest{quadOffset_, rect_.size};
    if (flippedX_) {
        dest.origin.x = content.width - dest.origin.x - dest.size.width;
    }
    Renderer::QuadSpec q;
    q.texture = texture_.get();
    q.rect = rect_;
    q.dest = dest;
    q.rotated = rotated_;
    q.flipX = flippedX_;
    q.color = {255, 255, 255, opacity};
    renderer.addQuad(q, transform, getGlobalZOrder());
}

void Sprite::describe(NodeInfo& info) const {
    info.image = imageFile_;
    info.frame = frameName_;
}

} // namespace eng
