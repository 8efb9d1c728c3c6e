/*
 * Draws a string from a texture cut into equal character cells. init fixes the cell size and the
 * first character before it sets the text, because the node's content size is computed from both.
 * draw then turns each byte of the text into a cell of the map and adds one quad for it.
 */
#include "eng/core/AtlasLabel.hpp"

#include "core/FrameRenderer.hpp"
#include "eng/base/Log.hpp"
#include "eng/core/TextureCache.hpp"

namespace eng {

RefPtr<AtlasLabel> AtlasLabel::create(const std::string& text, const std::string& charMapFile,
                                      int charWidth, int charHeight, char startChar) {
    return eng::create<AtlasLabel>(text, charMapFile, charWidth, charHeight, startChar);
}

AtlasLabel::AtlasLabel() {
    setAnchorPoint({0.5f, 0.5f});
}

bool AtlasLabel::init(const std::string& text, const std::string& charMapFile, int charWidth,
                      int charHeight, char startChar) {
    if (!Node::init()) {
        return false;
    }
    mapFile_ = charMapFile;
    // At least 1, as draw divides the map's size by it.
    charWidth_ = charWidth > 0 ? charWidth : 1;
    charHeight_ = charHeight > 0 ? charHeight : 1;
    startChar_ = startChar;
    setString(text);
    map_ = TextureCache::instance().addImage(charMapFile);
    return static_cast<bool>(map_); // the image loader logged a missing map
}

void AtlasLabel::setString(const std::string& text) {
    text_ = text;
    setContentSize({static_cast<float>(text_.size()) * static_cast<float>(charWidth_),
                    static_cast<float>(charHeight_)});
}

void AtlasLabel::draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) {
    if (!map_ || opacity == 0) {
        return;
    }
    const int cols = map_->getPixelsWide() / charWidth_;
    const int rows = map_->getPixelsHigh() / charHeight_;
    if (cols <= 0 || rows <= 0) {
        return;
    }
    Renderer::QuadSpec q;
    q.texture = map_.get();
    q.color = {255, 255, 255, opacity};
    const auto cw = static_cast<float>(charWidth_);
    const auto ch = static_cast<float>(charHeight_);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Compared as unsigned, so bytes above 127 do not turn negative. With '0' as the first
        // character and 5 columns, '7' is cell 7: column 2, row 1.
        const int cell =
            static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
        if (cell < 0 || cell >= cols * rows) {
            // A character the map lacks leaves a gap, since positions follow the index in the
            // text.
            continue;
        }
        const int column = cell % cols;
        const int row = cell / cols;
        q.rect = {static_cast<float>(column) * cw, static_cast<float>(row) * ch, cw, ch};
        q.dest = {static_cast<float>(i) * cw, 0.0f, cw, ch};
        renderer.addQuad(q, transform, getGlobalZOrder());
    }
}

void AtlasLabel::describe(NodeInfo& info) const {
    info.image = mapFile_;
    info.text = text_;
}

} // namespace eng
