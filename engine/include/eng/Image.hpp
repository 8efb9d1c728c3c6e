#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// A decoded picture: RGBA, 8 bits a channel, rows from top to bottom, straight alpha.
class Image {
public:
    enum class Format { Unknown, Png, Jpeg };

    // Reads the file through the file loader; ".rekba" decodes as PNG, ".rkjpg" as JPEG,
    // anything else by its content (PNG or JPEG). Gzip-wrapped content and the engine's
    // container (eng/Container.hpp) are inflated first. Logs one line on failure.
    [[nodiscard]] bool initWithImageFile(const std::string& name);
    // Detects the format from the content (the asynchronous texture load uses this).
    // Thread-safe: no shared state.
    [[nodiscard]] bool initWithImageData(const std::uint8_t* data, std::size_t size);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Format fileType() const { return format_; }
    [[nodiscard]] const std::vector<std::uint8_t>& rgba() const { return rgba_; }

private:
    // Decodes as `forced`, or by the content when it is Unknown.
    bool decode(const std::uint8_t* data, std::size_t size, Format forced);

    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Unknown;
    std::vector<std::uint8_t> rgba_;
};

} // namespace eng
