#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Layer.hpp"
#include "eng/core/Widget.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace eng {
class Event;
class HttpClient;
class ImageView;
class Node;
class Ref;
class Scene;
struct HttpResponse;
} // namespace eng

namespace lumbrix {

class DtModel;

// The more-games dialog: two tabs of ten icon slots (slots 6 and 7 hidden). Each slot
// starts with a built-in picture and package name; the promotion server's list, fetched
// once per process, replaces both for the slots it addresses. Opening tells the Java host
// 1001, closing (close button or back key) 1002.
class UIDating : public eng::Layer {
public:
    static constexpr int kSlots = 10;
    static constexpr int kBackgroundTag = 10;
    static constexpr int kTab0Tag = 11;
    static constexpr int kTab1Tag = 12;
    static constexpr int kCloseTag = 13;
    static constexpr int kFirstSlotTag = 21;

    // Opens a dialog on `tab` (0 or 1) over the scene at z-order 110.
    static void PopDating(eng::Scene* scene, int tab);
    [[nodiscard]] static eng::RefPtr<UIDating> create(int tab);
    // The engine stopped: the promoted-app list of this run is dropped, and the next run's
    // first dialog fetches it again.
    static void forgetNetApps();

    UIDating();
    ~UIDating() override;
    using eng::Layer::init;
    bool init(int tab);
    // The back key closes the dialog; the screen beneath hears the key too.
    void onKeyReleased(int keyCode, eng::Event& event) override;

    void BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type);
    void goHome();
    // Applies the promoted-app list to this dialog's slots.
    void BindData();
    // Moves the node right by (visible width - 960) * factor.
    void AddNodeX(eng::Node* node, float factor);
    // Endless pulse to factor times the node's scale and back, 0.9 s each way.
    void DoScale(eng::Node* node, float factor);
    // One pulse, 0.2 s each way.
    void DoScaleQuck(eng::Node* node, float factor);
    // 1002 to the host when hiding, 1001 otherwise.
    void showOrHideAd(bool hide);
    void showApp(const char* packageName);

    // Binds the list held in memory, or asks the promotion server for it.
    void loadNetApp();
    void getNetAppResponse(eng::HttpClient& client, const eng::HttpResponse& response);

private:
    // The steps of init: the back key, the tab's layout (its panel, or null when the layout
    // lacks one), the tab and close buttons, one icon slot.
    void listenForBackKey();
    [[nodiscard]] eng::ImageView* addLayout(const char* layout);
    [[nodiscard]] eng::Widget::TouchCallback buttonHandler();
    void bindTabButtons(eng::ImageView& panel, const char* layout);
    void bindSlot(eng::ImageView& panel, const char* layout, int slot);
    [[nodiscard]] std::array<std::string, kSlots>& currentPackages();

    std::int32_t tabIndex = 0;
    // Owned by the layout's widget tree; null for a slot the layout lacks.
    std::array<DtModel*, kSlots> dtModels{};
    std::array<std::string, kSlots> pkgNames0;
    std::array<std::string, kSlots> pkgNames1;
    std::int32_t totalsize = 0;
};

} // namespace lumbrix
