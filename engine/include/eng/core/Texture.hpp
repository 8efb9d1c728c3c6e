#pragma once

#include "eng/base/Ref.hpp"
#include "eng/base/RefPtr.hpp"
#include "eng/base/Size.hpp"
#include "eng/platform/Image.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

// A picture ready to draw: the decoded pixels plus the renderer's texture, made on the main
// thread when first drawn (and made again if the view's renderer changes).
class Texture : public Ref {
public:
    // Takes the image's pixels over (no copy: pass it with std::move).
    [[nodiscard]] static RefPtr<Texture> createWithImage(Image image, std::string path = {});
    ~Texture() override;

    [[nodiscard]] int getPixelsWide() const { return width_; }
    [[nodiscard]] int getPixelsHigh() const { return height_; }
    [[nodiscard]] Size getContentSize() const {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    // The full path it was loaded from (empty when made from pixels).
    [[nodiscard]] const std::string& getPath() const { return path_; }
    // RGBA, rows top to bottom.
    [[nodiscard]] const std::vector<std::uint8_t>& getPixels() const { return pixels_; }
    // Every pixel fully opaque: drawn at full opacity it is copied, not blended.
    [[nodiscard]] bool isOpaque() const { return opaque_; }
    // A number no other texture of the process has: tells pictures apart across frames.
    [[nodiscard]] std::uint64_t getSerial() const { return serial_; }

    // The renderer's texture (made on demand); null without a view.
    [[nodiscard]] SDL_Texture* getSDLTexture();

private:
    Texture() = default;
    int width_ = 0;
    int height_ = 0;
    std::string path_;
    std::vector<std::uint8_t> pixels_;
    bool opaque_ = false;
    std::uint64_t serial_ = 0;
    SDL_Texture* sdl_ = nullptr;
    SDL_Renderer* madeFor_ = nullptr;
    unsigned generation_ = 0;
};

} // namespace eng
