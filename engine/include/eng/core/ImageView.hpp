#pragma once

#include "eng/core/Texture.hpp"
#include "eng/core/Widget.hpp"

#include <string>

namespace eng {

// A picture widget; touch is off by default (on, it swallows touches inside it).
class ImageView : public Widget {
public:
    [[nodiscard]] static RefPtr<ImageView> create(const std::string& file = {});
    ImageView();
    virtual bool init(const std::string& file);
    bool init() override;

    // Changes the picture; one that cannot be loaded logs its name and leaves none.
    void loadTexture(const std::string& file);
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    [[nodiscard]] bool isFlippedX() const { return flippedX_; }

    void draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;

private:
    RefPtr<Texture> texture_;
    std::string file_;
    bool flippedX_ = false;
};

} // namespace eng
