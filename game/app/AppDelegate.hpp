#pragma once

#include "eng/Application.hpp"
#include "eng/Scene.hpp"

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

    void initContextAttributes() override;
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

private:
    SceneFactory firstScene_;
    bool recordBattles_ = true;
};
