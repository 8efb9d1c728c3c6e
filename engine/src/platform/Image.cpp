// Interim decoder through SDL2_image's content detection; the full loader replaces it.
#include "eng/Image.hpp"

#include "eng/FileUtils.hpp"
#include "eng/Log.hpp"

#include <SDL_image.h>

namespace eng {

bool Image::initWithImageFile(const std::string& name) {
    const auto data = FileUtils::instance().getDataFromFile(name);
    if (data.empty()) {
        return false;
    }
    if (!initWithImageData(data.data(), data.size())) {
        log("cannot decode image %s", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const std::uint8_t* data, std::size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return false;
    }
    width_ = rgba->w;
    height_ = rgba->h;
    rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    for (int y = 0; y < height_; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + width_ * 4, rgba_.begin() + y * width_ * 4);
    }
    SDL_FreeSurface(rgba);
    format_ = Format::Unknown;
    return true;
}

} // namespace eng
