/*
 * Turns a decoded image into a texture that keeps its RGBA pixels in memory and gets its SDL
 * texture only when one is asked for. Creation needs no renderer, so it can run on a loader
 * thread; the kept pixels are uploaded again whenever the renderer changes.
 */
#include "eng/core/Texture.hpp"

#include "core/Internal.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/Director.hpp"
#include "eng/core/GLView.hpp"

#include <SDL.h>
#include <atomic>

namespace eng {

RefPtr<Texture> Texture::createWithImage(Image image, std::string path) {
    if (image.width() <= 0 || image.height() <= 0) {
        logError("texture %s: empty image", path.c_str());
        return nullptr;
    }
    RefPtr<Texture> t(new Texture());
    t->width_ = image.width();
    t->height_ = image.height();
    t->pixels_ = image.releaseRgba();
    t->path_ = std::move(path);
    t->opaque_ = true;
    // Alpha is every fourth byte: a 2x1 image has 8, and bytes 3 and 7 are tested.
    for (std::size_t i = 3; i < t->pixels_.size(); i += 4) {
        if (t->pixels_[i] != 255) {
            t->opaque_ = false;
            break;
        }
    }
    // Atomic because the loader thread and the main thread both create textures; the first serial
    // is 1.
    static std::atomic<std::uint64_t> serials{0};
    t->serial_ = ++serials;
    return t;
}

Texture::~Texture() {
    // A texture of a renderer that is gone went with it.
    if (sdl_ != nullptr && generation_ == detail::rendererEpoch()) {
        SDL_DestroyTexture(sdl_);
    }
}

// The texture keeps ownership, and a later call may destroy and replace the result.
SDL_Texture* Texture::getSDLTexture() {
    GLView* view = Director::instance().getOpenGLView();
    if (view == nullptr || view->getRenderer() == nullptr) {
        return nullptr;
    }
    // Made for a renderer that is gone, it went with it; for another live one, we destroy it.
    const bool live = sdl_ != nullptr && generation_ == detail::rendererEpoch();
    if (live && madeFor_ == view->getRenderer()) {
        return sdl_;
    }
    if (live) {
        SDL_DestroyTexture(sdl_);
    }
    sdl_ = SDL_CreateTexture(view->getRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                             width_, height_);
    madeFor_ = view->getRenderer();
    generation_ = detail::rendererEpoch();
    // With sdl_ null, the next call tries again.
    if (sdl_ == nullptr) {
        logError("texture %s: %s", path_.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(sdl_, nullptr, pixels_.data(), width_ * 4);
    SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl_, SDL_ScaleModeLinear);
    return sdl_;
}

} // namespace eng
