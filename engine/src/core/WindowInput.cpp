#include "core/WindowInput.hpp"

#include "eng/Director.hpp"
#include "eng/KeyCode.hpp"

namespace eng::detail {

int keyCodeOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Back;
    case SDLK_MENU:
        return KeyCode::Menu;
    case SDLK_RETURN:
        return KeyCode::Enter;
    case SDLK_SPACE:
        return KeyCode::Space;
    default:
        return -1;
    }
}

Vec2 toWorld(int x, int y) {
    return Director::instance().windowToWorld({static_cast<float>(x), static_cast<float>(y)});
}

bool onScene(int x, int y) {
    return Director::instance().getSceneViewport().containsPoint(
        {static_cast<float>(x), static_cast<float>(y)});
}

} // namespace eng::detail
