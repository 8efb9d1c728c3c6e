#include "eng/core/SpriteFrameCache.hpp"

#include "eng/base/Log.hpp"
#include "eng/core/TextureCache.hpp"
#include "eng/platform/FileUtils.hpp"

#include <cstdlib>
#include <pugixml.hpp>
#include <vector>

namespace eng {
namespace {

// "{{2,2},{120,96}}", "{0,0}": the numbers in order.
std::vector<float> numbersIn(const char* text) {
    std::vector<float> out;
    const char* p = text;
    while (*p != '\0') {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // On a lone sign or dot strtof doesn't advance; stepping over it keeps the loop from
            // hanging.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// The value node that follows <key>name</key> in a plist <dict>, or an empty node.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    // Keys and values alternate as siblings, so the value is the node right after its key. pugixml
    // lets callers chain calls on an empty node, which is why missing keys need no checks of their
    // own.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.child_value()) == name) {
            return k.next_sibling();
        }
    }
    return {};
}

// Format 2 names ("frame", "rotated", ...) with format 3's as a fallback.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name, const char* format3Name) {
    const pugi::xml_node value = valueOf(dict, name);
    return value ? value : valueOf(dict, format3Name);
}

} // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    const std::string full = FileUtils::instance().fullPathForFilename(plist);
    if (loadedSheets_.contains(full)) {
        return true;
    }
    const std::string text = FileUtils::instance().getStringFromFile(plist);
    if (text.empty()) {
        return false; // the file loader logged the name
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    const pugi::xml_node top = doc.child("plist").child("dict");
    if (!parsed || !top) {
        logError("sprite sheet %s: not a property list (%s)", plist.c_str(), parsed.description());
        return false;
    }
    const pugi::xml_node frames = valueOf(top, "frames");
    if (std::string_view(frames.name()) != "dict") {
        logError("sprite sheet %s: no frames", plist.c_str());
        return false;
    }
    std::string image = textureFile;
    if (image.empty()) {
        const pugi::xml_node meta = valueOf(top, "metadata");
        const std::string name = valueOf(meta, "textureFileName").child_value();
        const auto slash = plist.find_last_of('/');
        image = (slash == std::string::npos ? std::string{} : plist.substr(0, slash + 1)) + name;
    }
    RefPtr<Texture> texture = TextureCache::instance().addImage(image);
    if (!texture) {
        return false; // the image loader logged the name
    }
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node d = k.next_sibling();
        if (std::string_view(d.name()) != "dict") {
            continue;
        }
        const auto rect = numbersIn(valueOf(d, "frame", "textureRect").child_value());
        if (rect.size() != 4) {
            logError("sprite sheet %s: frame %s has no rectangle", plist.c_str(), k.child_value());
            continue;
        }
        const bool rotated =
            std::string_view(valueOf(d, "rotated", "textureRotated").name()) == "true";
        const auto offset = numbersIn(valueOf(d, "offset", "spriteOffset").child_value());
        const auto source = numbersIn(valueOf(d, "sourceSize", "spriteSourceSize").child_value());
        const Rect r{rect[0], rect[1], rect[2], rect[3]};
        const Vec2 off = offset.size() == 2 ? Vec2{offset[0], offset[1]} : Vec2{};
        const Size orig = source.size() == 2 ? Size{source[0], source[1]} : r.size;
        addSpriteFrame(SpriteFrame::create(texture, r, rotated, off, orig), k.child_value());
    }
    loadedSheets_.insert(full);
    return true;
}

void SpriteFrameCache::addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name) {
    if (!frame) {
        return;
    }
    frame->setName(name);
    frames_[name] = frame;
}

// The pointer is borrowed; take a RefPtr to keep the frame beyond its removal or replacement.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

// Both go together: with loadedSheets_ kept, loading a sheet again would report success but add no
// frames.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    loadedSheets_.clear();
}

RefPtr<SpriteFrame> SpriteFrame::create(const RefPtr<Texture>& texture, Rect rect, bool rotated,
                                        Vec2 offset, Size originalSize) {
    RefPtr<SpriteFrame> f(new SpriteFrame());
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // A size with a zero or negative side is replaced by the rectangle's size.
    f->originalSize_ =
        originalSize.width > 0.0f && originalSize.height > 0.0f ? originalSize : rect.size;
    return f;
}

} // namespace eng
