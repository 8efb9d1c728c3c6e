#include "core/WindowInput.hpp"

#include "eng/Director.hpp"
#include "eng/EventDispatcher.hpp"
#include "eng/GLView.hpp"
#include "eng/KeyCode.hpp"

#include <SDL_render.h>

namespace eng::detail {
namespace {

Vec2 toWorld(int x, int y) {
    return Director::instance().windowToWorld({static_cast<float>(x), static_cast<float>(y)});
}

// A press on the bars around a scene drawn for another window size touches nothing.
bool onScene(int x, int y) {
    return Director::instance().getSceneViewport().containsPoint(
        {static_cast<float>(x), static_cast<float>(y)});
}

} // namespace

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

void dispatchPointer(const SDL_Event& e) {
    Director& director = Director::instance();
    if (director.getOpenGLView() == nullptr) {
        return;
    }
    EventDispatcher& input = director.getEventDispatcher();
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
        onScene(e.button.x, e.button.y)) {
        input.touchBegan(toWorld(e.button.x, e.button.y));
    } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
        input.touchMoved(toWorld(e.motion.x, e.motion.y));
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        input.touchEnded(toWorld(e.button.x, e.button.y));
    }
}

void resizeView(const SDL_Event& e) {
    GLView* view = Director::instance().getOpenGLView();
    if (view == nullptr) {
        return;
    }
    int w = e.window.data1;
    int h = e.window.data2;
    SDL_GetRendererOutputSize(view->getRenderer(), &w, &h);
    view->onWindowResized(w, h);
}

} // namespace eng::detail
