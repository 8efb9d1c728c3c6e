#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Layer.hpp"
#include "eng/core/Widget.hpp"

#include <functional>

namespace eng {
class Event;
class Ref;
class Scene;
} // namespace eng

namespace lumbrix {

// "Leave Lumbrix?": the confirmation the in-game host shows for the leave request, over
// whatever screen asked (the home screen, or the more-games dialog on it). Yes or Enter
// leaves; No or Escape (the back key) closes it and the game goes on. While it shows,
// nothing beneath it hears a touch or a key.
class UILeave : public eng::Layer {
public:
    static constexpr int kZOrder = 120; // above the more-games dialog (110)
    static constexpr int kPanelTag = 310;
    static constexpr int kYesTag = 311;
    static constexpr int kNoTag = 312;

    // Shows the confirmation on `scene`, unless one shows there already; `leave` runs on
    // Yes or Enter.
    static void PopLeave(eng::Scene* scene, std::function<void()> leave);
    [[nodiscard]] static eng::RefPtr<UILeave> create(std::function<void()> leave);

    ~UILeave() override;
    using eng::Layer::init;
    bool init(std::function<void()> leave);

    void BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type);

private:
    void answer(bool leave);

    std::function<void()> leave_;
};

} // namespace lumbrix
