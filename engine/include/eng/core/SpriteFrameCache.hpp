#pragma once

#include "eng/base/RefPtr.hpp"
#include "eng/core/SpriteFrame.hpp"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace eng {

// Named frames of the sprite sheets loaded so far (docs/sprite-sheet.md).
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Loads the plist and its picture (`textureFile`, or the sheet's textureFileName beside
    // the plist when empty). Loading the same plist again is a no-op. False, after one log
    // line, when the plist or the picture cannot be read.
    [[nodiscard]] bool addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile = {});
    void addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name);
    // Null when the name is unknown (no log: callers decide).
    [[nodiscard]] SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeAll();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loadedSheets_;
};

} // namespace eng
