/*
 * Puts one code-made button in a layer of its own over a scene and, on an accepted tap, calls the
 * SDK host by method name. PopPriv builds the layer through create and init, and init wires the
 * button's touches to BtnClickCallBack. That handler passes them through acceptClick and a tag
 * check before showPrivcyDlg makes the host call.
 */
#include "promo/UIPrivcy.hpp"

#include "assets/AssetNames.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/Scene.hpp"
#include "promo/SdkHost.hpp"
#include "ui/ScreenPattern.hpp"

#include <cstdio>

namespace lumbrix {

void UIPrivcy::PopPriv(eng::Scene* scene, int picture) {
    if (scene == nullptr) {
        return;
    }
    if (auto layer = create(picture)) {
        scene->addChild(layer, 100);
    }
}

eng::RefPtr<UIPrivcy> UIPrivcy::create(int picture) {
    return eng::create<UIPrivcy>(picture);
}

UIPrivcy::~UIPrivcy() = default;

bool UIPrivcy::init(int picture) {
    if (!Layer::init()) {
        return false;
    }
    const float width = eng::Director::instance().getVisibleSize().width;
    // snprintf writes at most 49 characters and the terminator here, so a longer name is cut short
    // and never runs past the buffer.
    char path[50];
    std::snprintf(path, sizeof path, assets::kPrivacyButtonFormat, picture);
    auto button = eng::Button::create(path, path, "");
    if (!button) {
        return false;
    }
    // Centred on the right edge: only the left half of the picture is on screen.
    button->setPosition(width, 30);
    button->addTouchEventListener(
        [this](eng::Ref* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); });
    button->setTag(kButtonTag);
    addChild(button, 110);
    return true;
}

void UIPrivcy::onKeyReleased(int, eng::Event&) {}

void UIPrivcy::showPrivcyDlg(int value) {
    eng::log("UIPrivcy::showPrivcyDlg ");
    eng::log("CommonUtils::showPrivcyDlg ");
    promo::callSdkVoid("showPrivcyDlg", value, "jni-java: showPrivcyDlg method not exist!");
}

void UIPrivcy::BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type) {
    if (!acceptClick(static_cast<int>(type), "UIPrivcy")) {
        return;
    }
    const auto* button = dynamic_cast<eng::Node*>(sender);
    // A null sender, or one that is not a node, leaves button null and the tap does nothing.
    if (button != nullptr && button->getTag() == kButtonTag) {
        showPrivcyDlg(1);
    }
}

} // namespace lumbrix
