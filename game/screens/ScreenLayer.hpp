#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/base/Size.hpp"
#include "eng/base/Vec2.hpp"
#include "eng/core/AtlasLabel.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/ImageView.hpp"
#include "eng/core/Layer.hpp"
#include "eng/core/Scene.hpp"
#include "eng/core/Widget.hpp"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace lumbrix {

// Screens going deeper (or into a battle) turn the page forward, screens returning turn it
// backward; every page turn takes 0.8 s.
enum class PageTurn { Forward, Backward };
inline constexpr float kPageTurnSeconds = 0.8f;
// Buttons a screen makes in code sit above everything its layout holds.
inline constexpr int kCodeButtonZ = 110;

// Replaces the running scene with `next` behind a page turn. A missing scene is logged and
// the current screen stays.
void turnPageTo(const eng::RefPtr<eng::Scene>& next, PageTurn turn);

// A scene holding one screen layer at z-order 0 (null, after a log line, when the layer
// could not be made).
[[nodiscard]] eng::RefPtr<eng::Scene> sceneWith(const eng::RefPtr<eng::Layer>& layer);
// The scene of a menu screen (home, level groups, levels): the layer, then the more-games
// button when its schedule allows.
[[nodiscard]] eng::RefPtr<eng::Scene> menuSceneWith(const eng::RefPtr<eng::Layer>& layer);

// The progress value (one more than the highest level won), kept within 0..60 so that a
// damaged store cannot lock group 0 or open levels that do not exist.
[[nodiscard]] int progressValue();

// What the six screens share: the button handler with its touch-ended test and log line, the
// back key, the layout loading with its shifts, widget lookup by tag, code-made buttons and
// the music button.
class ScreenLayer : public eng::Layer {
public:
    using eng::Layer::init;

    // The touch handler of every button the screen handles: acts on touch ended only, logs
    // "<class>>>>>>>>>>>>>>>>>>> click", then hands the button's tag to onButton.
    void BtnClickCallBack(eng::Ref* sender, eng::TouchEventType type);
    // Brings the music and the music button's picture in line with the music switch.
    void ShowBtnMusic();
    // The back key (code 6) calls onBackKey; other keys do nothing.
    void onKeyReleased(int keyCode, eng::Event& event) override;

protected:
    explicit ScreenLayer(const char* className) : className_(className) {}

    virtual void onButton(int tag) = 0;
    virtual void onBackKey() {}

    void registerBackKey();

    // Loads the layout, adds its root to the layer, moves it right by the visible origin's x
    // when asked, then centres it on wide and narrow screens (GameData::AddNodeX, share 0.5).
    // Returns the root (non-owning), or null when the file could not be loaded.
    eng::Node* loadLayout(const char* file, bool shiftByOrigin);

    // The widget at `path` (tags from `from` downwards), or null after a log line naming the
    // screen, the layout and the missing tag; the screen goes on without it.
    template <class T>
    [[nodiscard]] T* findWidget(eng::Node* from, std::initializer_list<int> path) {
        eng::Node* node = findNode(from, path, kindName<T>());
        if (node == nullptr) {
            return nullptr;
        }
        if constexpr (std::is_same_v<T, eng::Node>) {
            return node;
        } else {
            auto* typed = dynamic_cast<T*>(node);
            if (typed == nullptr) {
                logWrongKind(path, kindName<T>());
            }
            return typed;
        }
    }

    // Attaches BtnClickCallBack to a layout button (null: nothing).
    void handleClicks(eng::Widget* widget);
    // The same for each of `buttons` inside the widget `holder` under the layout root.
    void handleClicks(eng::Node* root, int holder, std::initializer_list<int> buttons);

    // `value` when it lies in 0..last; otherwise the nearest end of that range, after a log
    // line naming the screen and `what` ("level", "level group").
    [[nodiscard]] int inCampaign(const char* what, int value, int last) const;

    // A button made in code: pictures (pressed may be empty), tag, BtnClickCallBack, added at
    // z-order 110. The caller places it (its unscaled content size is known by then).
    eng::Button* makeButton(const char* normal, const char* pressed, int tag);
    // The music button with its tag; ShowBtnMusic plays `music` while the switch is on.
    eng::Button* makeMusicButton(int tag, const char* music);
    // The menu screens' corner buttons, 60 below the top: back (flipped) at the left edge of
    // the visible area, music (with the menu music) at its right edge.
    eng::Button* makeMenuBackButton(int tag);
    eng::Button* makeMenuMusicButton(int tag);
    // The music button's action: flush, flip the switch (stopping the music when it goes
    // off), flush again, ShowBtnMusic.
    void toggleMusic();

    // Non-owning: the layer's child tree owns the button.
    eng::Button* btnMusic = nullptr;

private:
    template <class T> static constexpr const char* kindName() {
        if constexpr (std::is_same_v<T, eng::Button>) {
            return "button";
        } else if constexpr (std::is_same_v<T, eng::ImageView>) {
            return "image view";
        } else if constexpr (std::is_same_v<T, eng::AtlasLabel>) {
            return "atlas label";
        } else {
            return "node";
        }
    }
    eng::Node* findNode(eng::Node* from, std::initializer_list<int> path, const char* kind);
    void logWrongKind(std::initializer_list<int> path, const char* kind) const;

    const char* className_;
    const char* layoutFile_ = "";
    const char* music_ = nullptr;
    // Tag paths already reported missing.
    std::vector<std::string> missingPaths_;
};

// The static factories of the screen pattern, written once: `create(int)` makes the layer
// and runs its init with the argument; `createScene(int)` puts it alone in a scene (a menu
// screen declares its own, which adds the more-games button).
template <class Derived, class Base = ScreenLayer> class Screen : public Base {
public:
    [[nodiscard]] static eng::RefPtr<Derived> create(int argument) {
        return eng::create<Derived>(argument);
    }
    [[nodiscard]] static eng::RefPtr<eng::Scene> createScene(int argument) {
        return sceneWith(create(argument));
    }

protected:
    using Base::Base;
};

} // namespace lumbrix
