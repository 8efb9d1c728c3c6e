#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Layer.hpp"
#include "eng/core/Widget.hpp"

namespace eng {
class Event;
class Ref;
class Scene;
} // namespace eng

namespace lumbrix {

// The privacy-notice button at the bottom-right corner of the home screen; the notice
// itself is the Java host's dialog.
class UIPrivcy : public eng::Layer {
public:
    static constexpr int kButtonTag = 104;

    // Adds the button layer with picture number `picture` ("gmore/pr1.png" for 1) at
    // z-order 100.
    static void PopPriv(eng::Scene* scene, int picture);
    [[nodiscard]] static eng::RefPtr<UIPrivcy> create(int picture);

    ~UIPrivcy() override;
    using eng::Layer::init;
    bool init(int picture);
    // The button layer takes no keys.
    void onKeyReleased(int keyCode, eng::Event& event) override;

    static void showPrivcyDlg(int value);
    void BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type);
};

} // namespace lumbrix
