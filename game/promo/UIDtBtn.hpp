#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/Layer.hpp"
#include "eng/core/Widget.hpp"

#include <cstdint>

namespace eng {
class Event;
class Ref;
class Scene;
} // namespace eng

namespace lumbrix {

// The swinging more-games button at the right edge of the home, level-group and level
// screens. The Java host says from which date it shows and which picture it wears.
class UIDtBtn : public eng::Layer {
public:
    static constexpr int kButtonTag = 104;

    // Adds the button layer to the scene at z-order 100 once today has reached the host's
    // open date.
    static void PopDating(eng::Scene* scene);
    [[nodiscard]] static eng::RefPtr<UIDtBtn> create();

    ~UIDtBtn() override;
    bool init() override;
    // The button layer takes no keys.
    void onKeyReleased(int keyCode, eng::Event& event) override;

    // Ask the host while the stored answer is negative; afterwards they only log.
    static void getShowTime();
    static void getPkgType();
    static void disableExitDialog(int value);
    // The engine stopped: the next run asks the host again, as a fresh launch does.
    static void forgetHostAnswers();

    void BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type);

private:
    // -1 until the host has answered; kept for the rest of the engine's run.
    static std::int32_t openDay;
    static std::int32_t pkgType;
};

} // namespace lumbrix
