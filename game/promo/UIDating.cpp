#include "promo/UIDating.hpp"

#include "assets/AssetNames.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/EventDispatcher.hpp"
#include "eng/core/ImageView.hpp"
#include "eng/core/KeyCode.hpp"
#include "eng/core/KeyListener.hpp"
#include "eng/core/RepeatForever.hpp"
#include "eng/core/ScaleTo.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/Sequence.hpp"
#include "eng/core/UILoader.hpp"
#include "eng/platform/HttpClient.hpp"
#include "eng/platform/Json.hpp"
#include "promo/DtModel.hpp"
#include "promo/MAppmodel.hpp"
#include "promo/PromoConfig.hpp"
#include "promo/SdkHost.hpp"
#include "promo/ServerUrl.hpp"
#include "state/GameData.hpp"
#include "ui/ScreenPattern.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace lumbrix {

namespace {

constexpr const char* kListQuery = "%s/vistro_do.jsp?Action=getMore&ArgLen=2&Arg2=0&Arg1=0";
constexpr const char* kListTag = "getHttp_handshake";
// The request URL must fit a buffer of 400 characters with its terminator.
constexpr int kLongestUrl = 399;

constexpr int kAdShown = 1001;
constexpr int kAdHidden = 1002;

// Records whose member lines are logged; a longer list logs one line for the rest.
constexpr std::size_t kLoggedRecords = 100;

// The promoted apps of the last reply that carried elements, kept for the rest of the
// engine's run: of all its records only those the binding step would leave on a slot of either
// tab (the last one for each), so that a list of any length costs 20 records at most.
struct NetApps {
    std::array<std::optional<MAppmodel>, 2 * UIDating::kSlots> bySlot;
    std::size_t count = 0; // records in the reply
};

NetApps& netApps() {
    static NetApps apps;
    return apps;
}

// Where a record binds: its tab's first slot index plus the slot, or nothing (slots outside
// 0 to 9: 10 to 19, 30 to 39, negative position ids).
std::optional<std::size_t> slotIndexOf(std::int32_t posid) {
    const int tab = posid > 19 ? 1 : 0;
    const int slot = posid % 20;
    if (slot < 0 || slot >= UIDating::kSlots) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(tab * UIDating::kSlots + slot);
}

// A fractional position id is cut toward zero; one outside 32 bits addresses nothing we
// could store, so the member is skipped like a value of the wrong type.
bool readPosid(const eng::JsonValue& value, std::int32_t& out) {
    if (!value.isNumber()) {
        return false;
    }
    const double cut = std::trunc(value.getDouble());
    if (cut < std::numeric_limits<std::int32_t>::min() ||
        cut > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    out = static_cast<std::int32_t>(cut);
    return true;
}

// One element of the reply, its members logged when `logged`. Members of the wrong type are
// skipped (the field keeps what it had), so a bad element never stops the walk over the rest.
MAppmodel readRecord(const eng::JsonValue& element, bool logged) {
    MAppmodel record;
    if (!element.isObject()) {
        return record;
    }
    const auto text = [logged](const eng::JsonValue& value, const char* name, std::string& out) {
        if (!value.isString()) {
            if (logged) {
                eng::log("%s is not a text; skipped", name);
            }
            return;
        }
        out.assign(value.getString());
        if (logged) {
            eng::log("%s:%s", name, eng::logText(out).c_str());
        }
    };
    for (const eng::JsonMember& member : element.members()) {
        if (member.name == "packagename") {
            text(member.value, "packagename", record.packagename);
        } else if (member.name == "iconurl") {
            text(member.value, "iconurl", record.iconurl);
        } else if (member.name == "posid") {
            if (!readPosid(member.value, record.posid)) {
                if (logged) {
                    eng::log("posid is not a 32-bit number; skipped");
                }
                continue;
            }
            if (logged) {
                eng::log("posid:%i", record.posid);
            }
        }
    }
    return record;
}

// The children of the top-level value in order: an array's elements or an object's member
// values; anything else has none.
std::vector<eng::JsonValue> childrenOf(const eng::JsonValue& top) {
    if (top.isArray()) {
        return top.elements();
    }
    std::vector<eng::JsonValue> children;
    for (const eng::JsonMember& member : top.members()) {
        children.push_back(member.value);
    }
    return children;
}

} // namespace

void UIDating::forgetNetApps() {
    netApps() = NetApps{};
}

void UIDating::PopDating(eng::Scene* scene, int tab) {
    if (scene == nullptr) {
        return;
    }
    if (auto dialog = create(tab)) {
        scene->addChild(dialog, 110);
    }
}

eng::RefPtr<UIDating> UIDating::create(int tab) {
    auto dialog = eng::makeRef<UIDating>();
    // A failed init drops the half-built dialog with its last reference, and PopDating then adds
    // nothing.
    if (!dialog->init(tab)) {
        return nullptr;
    }
    return dialog;
}

UIDating::UIDating() {
    // Each dialog gets its own copy of the names. BindData overwrites that copy, never the
    // built-in tables, so a slot the server does not address keeps its built-in app.
    for (int slot = 0; slot < kSlots; ++slot) {
        pkgNames0[slot] = promo::kBuiltInPackagesTab0[slot];
        pkgNames1[slot] = promo::kBuiltInPackagesTab1[slot];
    }
}

UIDating::~UIDating() = default;

bool UIDating::init(int tab) {
    if (!Layer::init()) {
        return false;
    }
    tabIndex = tab;
    listenForBackKey();
    const char* layout = tab == 0 ? assets::kDialogLayoutTab0 : assets::kDialogLayoutTab1;
    if (eng::ImageView* panel = addLayout(layout)) {
        panel->loadTexture(assets::kDialogBackground);
        bindTabButtons(*panel, layout);
        for (int slot = 0; slot < kSlots; ++slot) {
            bindSlot(*panel, layout, slot);
        }
    }
    showOrHideAd(false);
    loadNetApp();
    return true;
}

void UIDating::listenForBackKey() {
    auto keys = eng::KeyListener::create();
    keys->onKeyReleased = [this](int code, eng::Event& event) { onKeyReleased(code, event); };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                          this);
}

eng::ImageView* UIDating::addLayout(const char* layout) {
    eng::RefPtr<eng::Node> root = eng::UILoader::load(layout);
    auto* panel = root ? root->getChildByTag<eng::ImageView>(kBackgroundTag) : nullptr;
    if (root) {
        addChild(root, 0);
        // Centres the 960-unit layout on any screen width.
        AddNodeX(root.get(), 0.5f);
    }
    if (panel == nullptr) {
        eng::log("UIDating: %s has no image view %i; the dialog shows no apps", layout,
                 kBackgroundTag);
    }
    return panel;
}

eng::Widget::TouchCallback UIDating::buttonHandler() {
    return [this](eng::Ref* sender, eng::TouchEventType type) { BtnClickCallBack(sender, type); };
}

void UIDating::bindTabButtons(eng::ImageView& panel, const char* layout) {
    const char* images[3] = {
        tabIndex == 0 ? assets::kTab0Selected : assets::kTab0Idle,
        tabIndex == 0 ? assets::kTab1Idle : assets::kTab1Selected,
        assets::kDialogClose,
    };
    for (int i = 0; i < 3; ++i) {
        if (auto* button = panel.getChildByTag<eng::Button>(kTab0Tag + i)) {
            button->addTouchEventListener(buttonHandler());
            button->loadTextureNormal(images[i]);
        } else {
            eng::log("UIDating: %s has no button %i", layout, kTab0Tag + i);
        }
    }
}

void UIDating::bindSlot(eng::ImageView& panel, const char* layout, int slot) {
    auto* button = panel.getChildByTag<eng::Button>(kFirstSlotTag + slot);
    if (button == nullptr) {
        eng::log("UIDating: %s has no button %i", layout, kFirstSlotTag + slot);
        return;
    }
    button->addTouchEventListener(buttonHandler());
    const auto& names = tabIndex == 0 ? assets::kIconNamesTab0 : assets::kIconNamesTab1;
    char picture[64];
    std::snprintf(picture, sizeof picture, assets::kIconFormat, names[slot]);
    button->loadTextureNormal(picture);
    // Still the touch target, practically invisible under its icon.
    button->setOpacity(1);
    button->setLocalZOrder(50 - slot);
    const bool hidden = slot == 6 || slot == 7;
    if (hidden) {
        // Hidden even when its picture is missing and it gets no icon.
        button->setVisible(false);
    }
    auto icon = DtModel::create(picture);
    if (!icon) {
        return;
    }
    icon->localPic = picture;
    icon->setPosition(button->getPosition());
    // Icons draw above every slot button and take no touches.
    panel.addChild(icon, 100 - slot);
    dtModels[slot] = icon.get();
    if (hidden) {
        icon->setVisible(false);
    }
    if (slot == 0) {
        DoScale(icon.get(), 1.05f);
    }
}

// Hands out a reference, so the names BindData writes are the ones a click reads.
std::array<std::string, UIDating::kSlots>& UIDating::currentPackages() {
    return tabIndex > 0 ? pkgNames1 : pkgNames0;
}

void UIDating::onKeyReleased(int keyCode, eng::Event&) {
    if (keyCode == eng::KeyCode::Back) {
        goHome();
    }
}

void UIDating::BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type) {
    if (!acceptClick(static_cast<int>(type), "UIDating")) {
        return;
    }
    const auto* button = dynamic_cast<eng::Node*>(sender);
    if (button == nullptr) {
        return;
    }
    const int tag = button->getTag();
    if (tag == kCloseTag) {
        goHome();
    } else if (tag == kTab0Tag || tag == kTab1Tag) {
        // Tag 11 gives tab 0 and tag 12 gives tab 1. A click on the tab already open does nothing.
        const int wanted = tag - kTab0Tag;
        if (wanted == tabIndex) {
            return;
        }
        // Removing the dialog may drop the last outside reference while this method still runs;
        // the local one keeps it alive to the end. The new dialog reports 1001 as it opens, and
        // the old one leaves without goHome, so a tab switch sends the host no 1002.
        eng::RefPtr<UIDating> keep(this);
        PopDating(eng::Director::instance().getRunningScene(), wanted);
        removeFromParent(true);
    } else if (tag >= kFirstSlotTag && tag < kFirstSlotTag + kSlots) {
        const int slot = tag - kFirstSlotTag;
        if (DtModel* icon = dtModels[slot]) {
            // The pulse takes the current scale as its base. Without the stop and the reset, a
            // click in the middle of a pulse would make the enlarged size the new resting size.
            // For slot 0 this also ends the endless pulse for good.
            icon->stopAllActions();
            icon->setScale(1.0f);
            DoScaleQuck(icon, 1.1f);
        }
        showApp(currentPackages()[slot].c_str());
    }
}

void UIDating::goHome() {
    // Keeps the dialog alive until the method returns, even if the parent held the last reference.
    eng::RefPtr<UIDating> keep(this);
    showOrHideAd(true);
    removeFromParent(true);
}

void UIDating::BindData() {
    // Later records for a slot override earlier ones: only the last is kept, so each slot's
    // icon is asked for once, whatever the list repeats.
    const std::size_t first = tabIndex > 0 ? kSlots : 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const auto& record = netApps().bySlot[first + static_cast<std::size_t>(slot)];
        if (!record) {
            continue;
        }
        if (DtModel* icon = dtModels[slot]) {
            icon->initNetPic(record->iconurl);
        }
        currentPackages()[slot] = record->packagename;
    }
}

void UIDating::AddNodeX(eng::Node* node, float factor) {
    GameData::AddNodeX(node, factor);
}

void UIDating::DoScale(eng::Node* node, float factor) {
    const float scale = node->getScale();
    node->setAmbient(true); // a slow pulse: decoration
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.9f, scale * factor), eng::ScaleTo::create(0.9f, scale)})));
}

void UIDating::DoScaleQuck(eng::Node* node, float factor) {
    const float scale = node->getScale();
    node->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.2f, scale * factor), eng::ScaleTo::create(0.2f, scale)}));
}

void UIDating::showOrHideAd(bool hide) {
    eng::log("CommonUtils::showOrHideAd ");
    eng::log("CommonUtils::showOrHideAd ");
    promo::callSdkVoid("showOrHideAd", hide ? kAdHidden : kAdShown,
                       "jni-java: payProp method not exist!");
}

void UIDating::showApp(const char* packageName) {
    const std::string name = packageName != nullptr ? packageName : "";
    eng::log("UIDating::showAd :%s", eng::logText(name).c_str());
    eng::log("UIDating::showApp android ");
    promo::callSdkVoid("showApp", name, "jni-java: showApp method not exist!");
}

void UIDating::loadNetApp() {
    eng::log("loadNetApp...");
    totalsize = static_cast<std::int32_t>(netApps().count);
    eng::log("loadNetApp.totalsize:%i", totalsize);
    if (totalsize > 0) {
        BindData();
        return;
    }
    eng::log("loadNetApp.totalsize2:%i", totalsize);
    eng::log("loadNetApp...request from server!");
    const std::string& server = serverUrl();
    eng::log("loadNetApp.request  server=%s", server.c_str());
    if (server.empty()) {
        eng::log("loadNetApp...no promotion server is set; no request sent");
        return;
    }

    char url[kLongestUrl + 1];
    const int length = std::snprintf(url, sizeof url, kListQuery, server.c_str());
    if (length < 0 || length > kLongestUrl) {
        eng::log("loadNetApp...url of %i characters is longer than %i; no request sent", length,
                 kLongestUrl);
        return;
    }
    eng::log("loadNetApp...set url ok");
    eng::log("loadNetApp...surl=%s", url);

    // The request holds the dialog until its reply has been delivered.
    auto request = std::make_shared<eng::HttpRequest>(
        url, kListTag,
        [self = eng::RefPtr<UIDating>(this)](eng::HttpClient& client,
                                             const eng::HttpResponse& response) {
            self->getNetAppResponse(client, response);
        });
    eng::HttpClient::instance().send(std::move(request));
    eng::log("loadNetApp...end");
}

void UIDating::getNetAppResponse(eng::HttpClient&, const eng::HttpResponse& response) {
    const std::string text(response.body.begin(), response.body.end());
    // The reply is the server's to make as long as the body cap: the log shows its start.
    eng::log("return ret = %s", eng::logText(text).c_str());
    if (text.size() <= 2) {
        eng::log("----- -getNetAppResponse data isnull return!");
        return;
    }
    // The reply comes from the network: parse without recursion, so that deeply nested
    // arrays cannot exhaust the stack.
    eng::JsonDocument document;
    const bool parsed = document.parse(text);
    eng::log("UIDating:: ...Json_getItem ");
    if (parsed) {
        const auto children = childrenOf(document.root());
        if (!children.empty()) {
            NetApps& apps = netApps();
            apps = NetApps{};
            apps.count = children.size();
            eng::log("UIDating oba->size:%i", static_cast<int>(children.size()));
            for (std::size_t i = 0; i < children.size(); ++i) {
                MAppmodel record = readRecord(children[i], i < kLoggedRecords);
                if (const auto at = slotIndexOf(record.posid)) {
                    apps.bySlot[*at] = std::move(record);
                }
            }
            if (children.size() > kLoggedRecords) {
                eng::log("UIDating: the members of the other %zu records are not logged",
                         children.size() - kLoggedRecords);
            }
        }
    }
    eng::log("-------   getNetAppResponse end");
    // A dialog closed meanwhile keeps its hands off; the list waits for the next one.
    if (!isRunning()) {
        eng::log("getNetAppResponse: the dialog is closed; the list is kept for the next one");
        return;
    }
    BindData();
}

} // namespace lumbrix
