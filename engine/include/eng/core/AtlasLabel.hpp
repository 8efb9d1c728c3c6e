#pragma once

#include "eng/core/Node.hpp"
#include "eng/core/Texture.hpp"

#include <string>

namespace eng {

// A text drawn from a character-map image: equal cells of charWidth x charHeight, left to
// right then top to bottom, the first cell being `startChar`. Anchor (0.5, 0.5); content
// size = characters x charWidth by charHeight. Characters outside the map draw nothing.
class AtlasLabel : public Node {
public:
    [[nodiscard]] static RefPtr<AtlasLabel> create(const std::string& text,
                                                   const std::string& charMapFile, int charWidth,
                                                   int charHeight, char startChar);
    AtlasLabel();
    using Node::init;
    // False (after one log line) when the map cannot be loaded.
    virtual bool init(const std::string& text, const std::string& charMapFile, int charWidth,
                      int charHeight, char startChar);

    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }

    void draw(Renderer& renderer, const Transform& transform, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;

private:
    RefPtr<Texture> map_;
    std::string mapFile_;
    std::string text_;
    int charWidth_ = 0;
    int charHeight_ = 0;
    char startChar_ = '0';
};

} // namespace eng
