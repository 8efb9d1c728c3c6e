/*
 * Gives widgets their touch handling and draws the pictures of buttons and image views. A widget
 * with touch switched on keeps one listener, whose handlers hit-test the point, update the
 * highlight flag and pass the event to the callback. Button and ImageView run the base init first,
 * then load their pictures through the texture cache. The content size follows the main picture
 * until a custom size is set; it bounds the touch area, and in draw it decides where the picture
 * goes.
 */
#include "core/FrameRenderer.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/ImageView.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/core/Touch.hpp"
#include "eng/core/TouchListener.hpp"
#include "eng/core/Widget.hpp"

namespace eng {
namespace {

// Draws a picture centred in the content rectangle at its own size, or stretched over it
// when the size was set on purpose.
void drawPicture(Renderer& renderer, Texture* texture, const Node& node, bool stretch, bool flipX,
                 Color4B color, const Transform& transform) {
    if (texture == nullptr || color.a == 0) {
        return;
    }
    const Size content = node.getContentSize();
    const Size own = texture->getContentSize();
    Renderer::QuadSpec q;
    q.texture = texture;
    q.rect = {{0, 0}, own};
    // A 60x20 picture in a 100x40 widget lands at (20, 10) unstretched. A picture larger than the
    // widget gets a negative offset and hangs over equally on both sides.
    q.dest =
        stretch
            ? Rect{{0, 0}, content}
            : Rect{{(content.width - own.width) * 0.5f, (content.height - own.height) * 0.5f}, own};
    q.flipX = flipX;
    q.color = color;
    renderer.addQuad(q, transform, node.getGlobalZOrder());
}

// An empty name means the widget has no picture in that place, not a missing file.
RefPtr<Texture> loadPicture(const std::string& file) {
    return file.empty() ? nullptr : TextureCache::instance().addImage(file);
}

} // namespace

// --- Widget ---

RefPtr<Widget> Widget::create() {
    return eng::create<Widget>();
}

Widget::~Widget() = default;

bool Widget::init() {
    return Node::init();
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // Switching touch off keeps the listener and only disables it; switching it off before it was
    // ever on creates none.
    if (enabled) {
        attachListener();
    }
    if (listener_) {
        listener_->setEnabled(enabled);
    }
}

void Widget::attachListener() {
    if (!listener_) {
        listener_ = TouchListener::create();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](Touch& touch, Event&) {
            if (!touchEnabled_ || !isEnabled() || !hitTest(touch.getLocation())) {
                return false;
            }
            highlighted_ = true;
            notify(TouchEventType::Began);
            return true;
        };
        listener_->onTouchMoved = [this](Touch& touch, Event&) {
            // The highlight follows the finger: sliding off clears it, sliding back sets it again.
            // Moved is reported in both cases.
            highlighted_ = hitTest(touch.getLocation());
            notify(TouchEventType::Moved);
        };
        listener_->onTouchEnded = [this](Touch& touch, Event&) {
            highlighted_ = false;
            // Only a release inside the widget counts as Ended; one outside is reported as
            // Cancelled, the same as a touch that was taken away.
            const bool inside = hitTest(touch.getLocation());
            notify(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
        };
        listener_->onTouchCancelled = [this](Touch&, Event&) {
            highlighted_ = false;
            notify(TouchEventType::Cancelled);
        };
    }
    // Checked on every call, not just when the listener is made, so a listener that is no longer
    // registered is put back when touch is enabled again.
    if (!listener_->isRegistered()) {
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_,
                                                                                         this);
    }
}

// The handlers set highlighted_ before calling this and use no member afterwards: the reference
// held here ends on return, and the widget may go with it.
void Widget::notify(TouchEventType type) {
    if (callback_) {
        RefPtr<Widget> keep(this); // the callback may remove this widget
        callback_(this, type);
    }
}

bool Widget::hitTest(Vec2 worldPoint) const {
    // In node space the rectangle starts at (0, 0), the same area a stretched picture covers, so
    // the touch area follows the node's transform.
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect{{0, 0}, getContentSize()}.containsPoint(local);
}

void Widget::setCustomSize(Size size) {
    // The flag makes later picture loads leave the size alone and makes draw stretch the picture
    // over it.
    customSize_ = true;
    setContentSize(size);
}

// --- Button ---

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed,
                              const std::string& disabled) {
    return eng::create<Button>(normal, pressed, disabled);
}

Button::Button() {
    setAnchorPoint({0.5f, 0.5f});
}

bool Button::init() {
    return init({}, {}, {});
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    if (!Widget::init()) {
        return false;
    }
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
    setTouchEnabled(true);
    return true;
}

void Button::loadTextureNormal(const std::string& file) {
    normalFile_ = file;
    normal_ = loadPicture(file);
    // Only the normal picture sets the size; the pressed and disabled ones never do. Without a
    // normal picture the size becomes zero.
    if (!hasCustomSize()) {
        setContentSize(normal_ ? normal_->getContentSize() : Size{});
    }
}

void Button::loadTexturePressed(const std::string& file) {
    pressedFile_ = file;
    pressed_ = loadPicture(file);
}

void Button::loadTextureDisabled(const std::string& file) {
    disabledFile_ = file;
    disabled_ = loadPicture(file);
}

void Button::draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) {
    Texture* tex = normal_.get();
    Color4B color{255, 255, 255, opacity};
    // A disabled button without a disabled picture shows the normal one undarkened, because the
    // highlight branch also asks for isEnabled.
    if (!isEnabled() && disabled_) {
        tex = disabled_.get();
    } else if (isHighlighted() && isEnabled()) {
        if (pressed_) {
            tex = pressed_.get();
        } else {
            color = {190, 190, 190, opacity}; // no pressed picture: darken the normal one
        }
    }
    drawPicture(renderer, tex, *this, hasCustomSize(), flippedX_, color, transform);
}

void Button::describe(NodeInfo& info) const {
    info.image = normalFile_;
}

// --- ImageView ---

RefPtr<ImageView> ImageView::create(const std::string& file) {
    return eng::create<ImageView>(file);
}

ImageView::ImageView() {
    setAnchorPoint({0.5f, 0.5f});
}

bool ImageView::init() {
    return init({});
}

bool ImageView::init(const std::string& file) {
    if (!Widget::init()) {
        return false;
    }
    if (!file.empty()) {
        loadTexture(file);
    }
    return true;
}

void ImageView::loadTexture(const std::string& file) {
    file_ = file;
    texture_ = loadPicture(file);
    // An empty name drops the picture and, unless the size is custom, shrinks the view to zero.
    if (!hasCustomSize()) {
        setContentSize(texture_ ? texture_->getContentSize() : Size{});
    }
}

void ImageView::draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) {
    drawPicture(renderer, texture_.get(), *this, hasCustomSize(), flippedX_,
                {255, 255, 255, opacity}, transform);
}

void ImageView::describe(NodeInfo& info) const {
    info.image = file_;
}

} // namespace eng
