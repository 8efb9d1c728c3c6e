#pragma once

#include "eng/core/Texture.hpp"
#include "eng/core/Widget.hpp"

#include <string>

namespace eng {

// A push button: normal, pressed and disabled pictures, each optional (an empty name means
// none). Touch is enabled by default. While held inside, it shows the pressed picture (or the
// normal one darkened). Content size = the normal picture's size unless set on purpose.
class Button : public Widget {
public:
    [[nodiscard]] static RefPtr<Button> create(const std::string& normal = {},
                                               const std::string& pressed = {},
                                               const std::string& disabled = {});
    Button();
    virtual bool init(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    bool init() override;

    // A picture that cannot be loaded logs its name and leaves that state without one.
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    [[nodiscard]] bool isFlippedX() const { return flippedX_; }

    void draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;

private:
    RefPtr<Texture> normal_;
    RefPtr<Texture> pressed_;
    RefPtr<Texture> disabled_;
    std::string normalFile_;
    std::string pressedFile_;
    std::string disabledFile_;
    bool flippedX_ = false;
};

} // namespace eng
