#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// The largest picture the decoders accept; a larger one is refused from its header, with one
// log line, before anything is allocated for it.
struct ImageLimits {
    std::uint32_t maxSide;
    std::uint64_t maxPixels;
};
// Pictures of the game's own assets.
inline constexpr ImageLimits kAssetImageLimits{8192, 4096ULL * 4096ULL};
// Pictures from the network: an icon slot is about 100 units wide.
inline constexpr ImageLimits kDownloadImageLimits{1024, 1024ULL * 1024ULL};

// A decoded picture: RGBA, 8 bits a channel, rows from top to bottom, straight alpha.
class Image {
public:
    enum class Format { Unknown, Png, Jpeg };

    // Reads the file through the file loader; ".rekba" decodes as PNG, ".rkjpg" as JPEG,
    // anything else by its content (PNG or JPEG). Gzip-wrapped content and the engine's
    // container (eng/Container.hpp) are inflated first. Logs one line on failure.
    [[nodiscard]] bool initWithImageFile(const std::string& name,
                                         const ImageLimits& limits = kAssetImageLimits);
    // Detects the format from the content (the asynchronous texture load uses this).
    // Thread-safe: no shared state.
    [[nodiscard]] bool initWithImageData(const std::uint8_t* data, std::size_t size,
                                         const ImageLimits& limits = kAssetImageLimits);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Format fileType() const { return format_; }
    [[nodiscard]] const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // Hands the pixels over, leaving the image without them.
    [[nodiscard]] std::vector<std::uint8_t> releaseRgba() { return std::exchange(rgba_, {}); }

private:
    // Decodes as `forced`, or by the content when it is Unknown.
    bool decode(const std::uint8_t* data, std::size_t size, Format forced,
                const ImageLimits& limits);

    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Unknown;
    std::vector<std::uint8_t> rgba_;
};

} // namespace eng
