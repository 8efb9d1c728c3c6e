#include "eng/Image.hpp"

#include "eng/Container.hpp"
#include "eng/FileUtils.hpp"
#include "eng/Log.hpp"
#include "eng/Scramble.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

namespace eng {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

enum class Decode { Png, Jpeg, Detect };

struct Decoded {
    int width = 0;
    int height = 0;
    Image::Format format = Image::Format::Unknown;
    std::vector<std::uint8_t> rgba;
};

// Shared by the file and data paths: unwraps gzip or the engine's container, then decodes
// in the given format (or the one the content shows) into top-down RGBA rows.
std::optional<Decoded> decodeBytes(const std::uint8_t* data, std::size_t size, Decode how) {
    std::optional<std::vector<std::uint8_t>> inflated;
    if (container::isContainer(data, size) || container::isGzip(data, size)) {
        inflated = container::inflate(data, size);
        if (!inflated) {
            return std::nullopt;
        }
        data = inflated->data();
        size = inflated->size();
    }
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        return std::nullopt;
    }
    Image::Format found = Image::Format::Unknown;
    if (how == Decode::Detect) {
        if (IMG_isPNG(rw) != 0) {
            how = Decode::Png;
        } else if (IMG_isJPG(rw) != 0) {
            how = Decode::Jpeg;
        }
    }
    Surface loaded;
    if (how == Decode::Png) {
        loaded.reset(IMG_LoadPNG_RW(rw));
        found = Image::Format::Png;
    } else if (how == Decode::Jpeg) {
        loaded.reset(IMG_LoadJPG_RW(rw));
        found = Image::Format::Jpeg;
    }
    SDL_RWclose(rw);
    if (!loaded) {
        return std::nullopt;
    }
    // ABGR8888 in SDL's packed notation is R, G, B, A in memory order.
    Surface converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    if (!converted) {
        return std::nullopt;
    }
    Decoded out;
    out.width = converted->w;
    out.height = converted->h;
    out.format = found;
    const auto rowBytes = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(rowBytes * static_cast<std::size_t>(out.height));
    const bool mustLock = SDL_MUSTLOCK(converted.get());
    if (mustLock && SDL_LockSurface(converted.get()) != 0) {
        return std::nullopt;
    }
    for (int y = 0; y < out.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(converted->pixels) +
                          static_cast<std::ptrdiff_t>(y) * converted->pitch;
        std::copy_n(row, rowBytes, out.rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes) * y);
    }
    if (mustLock) {
        SDL_UnlockSurface(converted.get());
    }
    return out;
}

} // namespace

bool Image::decode(const std::uint8_t* data, std::size_t size, Format forced) {
    const Decode how = forced == Format::Png    ? Decode::Png
                       : forced == Format::Jpeg ? Decode::Jpeg
                                                : Decode::Detect;
    auto decoded = decodeBytes(data, size, how);
    if (!decoded) {
        return false;
    }
    width_ = decoded->width;
    height_ = decoded->height;
    format_ = decoded->format;
    rgba_ = std::move(decoded->rgba);
    return true;
}

bool Image::initWithImageFile(const std::string& name) {
    const FileUtils& files = FileUtils::instance();
    const auto data = files.getDataFromFile(name);
    if (data.empty()) {
        return false;
    }
    Format forced = Format::Unknown;
    switch (scramble::kindOf(files.fullPathForFilename(name))) {
    case scramble::Kind::Png:
        forced = Format::Png;
        break;
    case scramble::Kind::Jpeg:
        forced = Format::Jpeg;
        break;
    case scramble::Kind::None:
        break;
    }
    if (!decode(data.data(), data.size(), forced)) {
        log("cannot decode image %s", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const std::uint8_t* data, std::size_t size) {
    return decode(data, size, Format::Unknown);
}

} // namespace eng
