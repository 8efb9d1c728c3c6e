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
#include <utility>

namespace eng {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct Decoded {
    int width = 0;
    int height = 0;
    Image::Format format = Image::Format::Unknown;
    std::vector<std::uint8_t> rgba;
};

// Pictures come from the network too (promoted-app icons): a few kilobytes can declare a
// picture of gigabytes, so the declared size is read from the header and checked before
// the decoder allocates anything.
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = 4096ULL * 4096ULL;

std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Width and height a PNG or JPEG header declares; nullopt when they cannot be found.
std::optional<std::pair<std::uint32_t, std::uint32_t>> declaredSize(const std::uint8_t* data,
                                                                    std::size_t size) {
    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 24 && std::equal(kPngSignature, kPngSignature + 8, data)) {
        return std::pair{bigEndian(data + 16, 4), bigEndian(data + 20, 4)};
    }
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return std::nullopt;
    }
    // JPEG: walk the segments to the frame header (SOF0..SOF15 but DHT, JPG and DAC).
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = bigEndian(data + at + 2, 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > size) {
                return std::nullopt;
            }
            return std::pair{bigEndian(data + at + 7, 2), bigEndian(data + at + 5, 2)};
        }
        if (marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

bool sizeIsSane(const std::uint8_t* data, std::size_t size) {
    const auto declared = declaredSize(data, size);
    if (!declared) {
        return true; // the decoder itself refuses what it cannot read
    }
    const auto [w, h] = *declared;
    if (w > kMaxSide || h > kMaxSide || static_cast<std::uint64_t>(w) * h > kMaxPixels) {
        log("image of %ux%u pixels is larger than the engine draws; not decoded", w, h);
        return false;
    }
    return true;
}

// Shared by the file and data paths: unwraps gzip or the engine's container, then decodes
// in the given format (or, for Unknown, the one the content shows) into top-down RGBA rows.
std::optional<Decoded> decodeBytes(const std::uint8_t* data, std::size_t size, Image::Format how) {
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
    if (!sizeIsSane(data, size)) {
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        return std::nullopt;
    }
    if (how == Image::Format::Unknown) {
        if (IMG_isPNG(rw) != 0) {
            how = Image::Format::Png;
        } else if (IMG_isJPG(rw) != 0) {
            how = Image::Format::Jpeg;
        }
    }
    Surface loaded;
    if (how == Image::Format::Png) {
        loaded.reset(IMG_LoadPNG_RW(rw));
    } else if (how == Image::Format::Jpeg) {
        loaded.reset(IMG_LoadJPG_RW(rw));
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
    out.format = how;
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
    auto decoded = decodeBytes(data, size, forced);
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
