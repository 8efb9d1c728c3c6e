#include "promo/UIDtBtn.hpp"

#include "assets/AssetNames.hpp"
#include "eng/base/Clock.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/RepeatForever.hpp"
#include "eng/core/RotateTo.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/Sequence.hpp"
#include "promo/SdkHost.hpp"
#include "promo/UIDating.hpp"
#include "ui/ScreenPattern.hpp"

#include <cstdlib>
#include <ctime>

namespace lumbrix {

std::int32_t UIDtBtn::openDay = -1;
std::int32_t UIDtBtn::pkgType = -1;

namespace {

// Today on the game's clock as year * 10000 + month * 100 + day.
int today() {
    const std::time_t now = eng::Clock::now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    // 5 March 2024 becomes "20240305" and then the number 20240305. With year first and fixed
    // widths, comparing two such numbers compares the dates.
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return std::atoi(text);
}

const char* pictureFor(int type) {
    switch (type) {
    case 1:
        return assets::kMoreButtonType1;
    case 2:
        return assets::kMoreButtonType2;
    default:
        return assets::kMoreButtonDefault;
    }
}

} // namespace

void UIDtBtn::PopDating(eng::Scene* scene) {
    getShowTime();
    getPkgType();
    // With an open date of 20240310, 20240309 is too early and 20240310 shows the button. An open
    // date of 0 holds nothing back.
    if (scene == nullptr || today() < openDay) {
        return;
    }
    if (auto layer = create()) {
        scene->addChild(layer, 100);
    }
}

eng::RefPtr<UIDtBtn> UIDtBtn::create() {
    return eng::create<UIDtBtn>();
}

UIDtBtn::~UIDtBtn() = default;

bool UIDtBtn::init() {
    if (!Layer::init()) {
        return false;
    }
    const eng::Size visible = eng::Director::instance().getVisibleSize();
    const char* picture = pictureFor(pkgType);
    auto button = eng::Button::create(picture, picture, "");
    if (!button) {
        return false;
    }
    button->setPosition(visible.width - 60, visible.height / 2);
    button->addTouchEventListener(
        [this](eng::Ref* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); });
    button->setTag(kButtonTag);
    addChild(button, 110);
    button->setAmbient(true); // the swing is decoration
    button->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::RotateTo::create(1.4f, 30.0f), eng::RotateTo::create(1.4f, -30.0f)})));
    return true;
}

void UIDtBtn::onKeyReleased(int, eng::Event&) {}

void UIDtBtn::getShowTime() {
    eng::log("UIDtBtn::getShowTime ");
    if (openDay >= 0) {
        return;
    }
    int day = 0;
    if (!promo::callSdkInt("getOpenday", day)) {
        eng::log("jni-java: getShowTime method not exist!");
        // Zero counts as an answer: the host is not asked again, and the date test passes on any
        // day.
        openDay = 0;
        return;
    }
    eng::log("getShowTime return = %i", day);
    openDay = day;
}

void UIDtBtn::getPkgType() {
    eng::log("UIDtBtn::getPkgType ");
    if (pkgType >= 0) {
        return;
    }
    int type = 0;
    if (!promo::callSdkInt("getPkgType", type)) {
        eng::log("jni-java: getPkgType method not exist!");
        // Type 0 selects the default picture and stops further lookups.
        pkgType = 0;
        return;
    }
    eng::log("getPkgType return = %i", type);
    pkgType = type;
}

void UIDtBtn::forgetHostAnswers() {
    openDay = -1;
    pkgType = -1;
}

void UIDtBtn::disableExitDialog(int value) {
    eng::log("UIDtBtn::disableExitDialog ");
    eng::log("CommonUtils::disableExitDialog ");
    promo::callSdkVoid("disableExitDialog", value, "jni-java: disableExitDialog method not exist!");
}

void UIDtBtn::BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type) {
    if (!acceptClick(static_cast<int>(type), "UIDtBtn")) {
        return;
    }
    const auto* button = dynamic_cast<eng::Node*>(sender);
    // The cast gives null for a null sender or one that is not a node, so the tag is read only
    // from a real node.
    if (button == nullptr || button->getTag() != kButtonTag) {
        return;
    }
    disableExitDialog(1);
    UIDating::PopDating(eng::Director::instance().getRunningScene(), 0);
}

} // namespace lumbrix
