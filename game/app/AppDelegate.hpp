#pragma once

#include "eng/core/Application.hpp"
#include "eng/core/GLView.hpp"
#include "eng/core/Scene.hpp"

#include <functional>

// The engine's way into the game: configures the view and the director and runs the
// first scene. It holds no game state; progress and audio live in GameData and
// SoundManager.
class AppDelegate : public eng::Application {
public:
    // Builds the first scene; the launch uses the home screen unless a development
    // option (such as --level) asks for another.
    using SceneFactory = std::function<eng::RefPtr<eng::Scene>()>;

    AppDelegate();
    explicit AppDelegate(SceneFactory firstScene);

    // The start hook's debug line (tag "main"), written when the library makes its one
    // application object, before the engine calls it.
    static void logStartHook();

    // Battles played from the launch on are recorded in the data folder's replays/ unless
    // this turns it off first (a replay, a bot's game).
    void setRecordBattles(bool on) { recordBattles_ = on; }
    // The smallest window, in pixels: a 4:3 scene is drawn in it at 0.625 of its design size
    // or more, and a phone-shaped 450 x 800 window still opens as asked.
    static constexpr int kSmallestWindowWidth = 450;
    static constexpr int kSmallestWindowHeight = 360;
    // The design resolution, and the shapes the screens are laid out for: 4:3 (720 units
    // wide) to 64:27 (1280 wide, as far as every background reaches). Any other window shows
    // the nearest of them between black bars.
    static void setUpView(eng::GLView& view);

    void initContextAttributes() override;
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

private:
    SceneFactory firstScene_;
    bool recordBattles_ = true;
};
