/*
 * Builds a modal yes-or-no layer and runs a stored callback on yes. PopLeave puts at most one such
 * layer on a scene, and init fills it with a backdrop, a touch listener, a key listener and a
 * panel with two buttons. Button clicks and key releases both end in answer, which either runs the
 * callback or removes the layer.
 */
#include "app/UILeave.hpp"

#include "assets/AssetNames.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/Event.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/KeyCode.hpp"
#include "eng/core/KeyListener.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/Sprite.hpp"
#include "eng/core/TouchListener.hpp"
#include "ui/ScreenPattern.hpp"

#include <utility>

namespace lumbrix {
namespace {

// The buttons' centres on the board, from its bottom-left corner (where the art leaves
// them room).
constexpr float kYesX = 148.0f;
// The two centres lie 92 units either side of x = 240, so moving one calls for moving the other.
constexpr float kNoX = 332.0f;
constexpr float kButtonsY = 72.0f;

} // namespace

// With no scene, or when the layer cannot be created, nothing is shown and `leave` is dropped
// without being run.
void UILeave::PopLeave(eng::Scene* scene, std::function<void()> leave) {
    if (scene == nullptr) {
        return;
    }
    // Only the scene's direct children are searched, which is enough because the layer is added
    // straight to the scene below.
    for (const auto& child : scene->getChildren()) {
        if (dynamic_cast<const UILeave*>(child.get()) != nullptr) {
            return; // asked again while it shows
        }
    }
    if (auto layer = create(std::move(leave))) {
        scene->addChild(layer, kZOrder);
    }
}

eng::RefPtr<UILeave> UILeave::create(std::function<void()> leave) {
    auto layer = eng::makeRef<UILeave>();
    if (!layer->init(std::move(leave))) {
        return nullptr;
    }
    return layer;
}

UILeave::~UILeave() = default;

// The listeners are set up before the panel, so the keys answer even when the panel's picture is
// missing.
bool UILeave::init(std::function<void()> leave) {
    if (!Layer::init()) {
        return false;
    }
    leave_ = std::move(leave);
    const auto& director = eng::Director::instance();
    const eng::Size size = director.getVisibleSize();
    const eng::Vec2 origin = director.getVisibleOrigin();
    const eng::Vec2 centre{origin.x + size.width / 2, origin.y + size.height / 2};
    eng::EventDispatcher& input = eng::Director::instance().getEventDispatcher();

    // The dim backdrop takes every touch its buttons do not: nothing beneath reacts.
    if (auto dim = eng::Sprite::create(assets::kDim)) {
        const eng::Size pixels = dim->getContentSize();
        // Guards the divisions: an 8 by 8 picture over a 960 by 540 view is scaled by 120 and
        // 67.5, while an empty one keeps its scale.
        if (pixels.width > 0 && pixels.height > 0) {
            dim->setScaleX(size.width / pixels.width);
            dim->setScaleY(size.height / pixels.height);
        }
        dim->setPosition(centre);
        addChild(dim, 0);
    }
    auto touches = eng::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](eng::Touch&, eng::Event&) { return true; };
    input.addEventListenerWithSceneGraphPriority(touches, this);

    // Every key stops here; Enter and Escape answer.
    auto keys = eng::KeyListener::create();
    keys->onKeyPressed = [](int, eng::Event& event) { event.stopPropagation(); };
    // The answer waits for the release, so the release is also consumed here and does not reach
    // the screen beneath once the layer is gone. The event is stopped first, since answer may
    // remove this layer.
    keys->onKeyReleased = [this](int code, eng::Event& event) {
        event.stopPropagation();
        if (code == eng::KeyCode::Enter || code == eng::KeyCode::Back) {
            answer(code == eng::KeyCode::Enter);
        }
    };
    input.addEventListenerWithSceneGraphPriority(keys, this);

    auto panel = eng::Sprite::create(assets::kLeavePanel);
    if (!panel) {
        eng::log("UILeave: %s missing; Enter leaves, Escape stays", assets::kLeavePanel);
        // Still a success: returning false would make create give up the whole layer.
        return true;
    }
    panel->setPosition(centre);
    panel->setTag(kPanelTag);
    addChild(panel, 1);
    const auto onTouch = [this](eng::Ref* sender, eng::TouchEventType type) {
        BtnClickCallBack(sender, type);
    };
    for (const auto& [picture, x, tag] : {std::tuple{assets::kLeaveYes, kYesX, kYesTag},
                                          std::tuple{assets::kLeaveNo, kNoX, kNoTag}}) {
        auto button = eng::Button::create(picture, "", "");
        if (!button) {
            // A button without its picture is left out; the other one and the keys still work.
            continue;
        }
        button->setPosition(x, kButtonsY);
        // The tag is how the shared click handler tells the two buttons apart.
        button->setTag(tag);
        button->addTouchEventListener(onTouch);
        panel->addChild(button, 1);
    }
    return true;
}

void UILeave::BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type) {
    if (!acceptClick(static_cast<int>(type), "UILeave")) {
        return;
    }
    // The cast gives null for a sender that is not a node, and such a click is ignored, as is one
    // from a node with another tag.
    const auto* button = dynamic_cast<eng::Node*>(sender);
    if (button != nullptr && (button->getTag() == kYesTag || button->getTag() == kNoTag)) {
        answer(button->getTag() == kYesTag);
    }
}

void UILeave::answer(bool leave) {
    eng::log("UILeave: %s", leave ? "leaving" : "staying");
    // Holds the layer until this method returns: removal from the parent may drop the last other
    // reference to it while its own code is running.
    eng::RefPtr<UILeave> keep(this);
    if (leave) {
        if (leave_) {
            leave_();
        }
        return; // stays on screen for the last frame
    }
    removeFromParent(true);
}

} // namespace lumbrix
