/*
 * Turns a JSON layout into a tree of nodes, and lists the picture names a layout mentions without
 * building it. Both jobs read the text and check the header the same way, then walk the parsed
 * document from its root widget down through "children". Building goes depth first: a widget is
 * made for its type, given the common properties, then filled with its children. A broken child is
 * logged and left out, while nesting too deep makes the whole load return null. The helpers at the
 * top replace missing or wrongly typed values with fallbacks, so one bad property does not stop a
 * load.
 */
#include "eng/core/UILoader.hpp"

#include "eng/base/Log.hpp"
#include "eng/core/AtlasLabel.hpp"
#include "eng/core/Button.hpp"
#include "eng/core/ImageView.hpp"
#include "eng/core/Widget.hpp"
#include "eng/platform/FileUtils.hpp"
#include "platform/RapidJson.hpp"

#include <algorithm>
#include <optional>
#include <rapidjson/error/en.h>
#include <string_view>
#include <utility>

namespace eng {
namespace {

using Value = rapidjson::Value;

// FindMember needs an object, so callers check IsObject() before using this or the helpers below.
float number(const Value& w, const char* key, float fallback) {
    const auto it = w.FindMember(key);
    return it != w.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : fallback;
}

// IsInt() refuses fractions and numbers outside the int range: 2.5 and even 2.0 give the fallback,
// not 2.
int integer(const Value& w, const char* key, int fallback) {
    const auto it = w.FindMember(key);
    return it != w.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

bool boolean(const Value& w, const char* key, bool fallback) {
    const auto it = w.FindMember(key);
    return it != w.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
}

// A missing member, one that is not a string and an empty string all come back as "", so callers
// can't tell them apart. The explicit length keeps zero bytes inside the text.
std::string text(const Value& w, const char* key) {
    const auto it = w.FindMember(key);
    return it != w.MemberEnd() && it->value.IsString()
               ? std::string(it->value.GetString(), it->value.GetStringLength())
               : std::string{};
}

// True for numbers only: "width": "200" counts as no width, in step with number(), which would
// ignore it too.
bool has(const Value& w, const char* key) {
    const auto it = w.FindMember(key);
    return it != w.MemberEnd() && it->value.IsNumber();
}

// Real layouts nest a handful of levels; a file nesting deeper is damaged or hostile, and
// building it would recurse without bound.
constexpr int kMaxWidgetDepth = 64;

// A widget made for its type: the node, and the widget it is when it is one (an atlas
// label is a plain node).
struct Made {
    RefPtr<Node> node;
    // Points to the same object as node and owns nothing, so it is valid only while node holds the
    // widget.
    Widget* widget = nullptr;
};

// Serves one load: tooDeep is never reset, and file is a reference, so the name must outlive the
// builder.
struct Builder {
    const std::string& file;
    bool tooDeep = false;

    RefPtr<Node> build(const Value& w, int depth);
    [[nodiscard]] Made make(const Value& w, const std::string& type) const;
    bool addChildren(const Value& w, const std::string& type, Node& node, int depth);
};

// Compiles only where T* converts to Widget*, which is why the atlas label fills in Made by hand.
template <class T> Made madeOf(const RefPtr<T>& n) {
    return {n, n.get()};
}

Made Builder::make(const Value& w, const std::string& type) const {
    if (type == "node") {
        return madeOf(Widget::create());
    }
    if (type == "image") {
        auto n = ImageView::create();
        if (const std::string image = text(w, "image"); !image.empty()) {
            n->loadTexture(image);
        }
        n->setFlippedX(boolean(w, "flipX", false));
        return madeOf(n);
    }
    if (type == "button") {
        auto n = Button::create(text(w, "normal"), text(w, "pressed"), text(w, "disabled"));
        n->setFlippedX(boolean(w, "flipX", false));
        return madeOf(n);
    }
    if (type == "atlas") {
        // Only the first byte counts: "/0" gives '/', and a missing or empty startChar gives '0'.
        const std::string start = text(w, "startChar");
        auto n = makeRef<AtlasLabel>();
        // A missing character map is logged by the loader; the label stays, empty.
        (void)n->init(text(w, "text"), text(w, "charMap"), integer(w, "charWidth", 1),
                      integer(w, "charHeight", 1), start.empty() ? '0' : start[0]);
        return {n, nullptr};
    }
    logError("layout %s: unknown widget type \"%s\" skipped", file.c_str(), type.c_str());
    return {};
}

// What every widget type has: size, anchor, place, scale, rotation, visibility, opacity,
// tag, name, z-order, and whether it takes touches.
void applyCommon(const Value& w, const std::string& type, const Made& made) {
    Node& node = *made.node;
    // Read after make(), so a layout that gives one side keeps the widget's own other side: width
    // 200 on a 120 by 40 widget asks for 200 by 40.
    const Size own = node.getContentSize();
    if (has(w, "width") || has(w, "height")) {
        const Size size{number(w, "width", own.width), number(w, "height", own.height)};
        if (made.widget != nullptr && type != "node") {
            made.widget->setCustomSize(size);
        } else {
            node.setContentSize(size);
        }
    }
    // A plain "node" is placed by its corner at 0, 0, the other types by their middle, unless the
    // layout says otherwise.
    const float defaultAnchor = type == "node" ? 0.0f : 0.5f;
    node.setAnchorPoint({number(w, "anchorX", defaultAnchor), number(w, "anchorY", defaultAnchor)});
    node.setPosition(number(w, "x", 0.0f), number(w, "y", 0.0f));
    node.setScale(number(w, "scaleX", 1.0f), number(w, "scaleY", 1.0f));
    node.setRotation(number(w, "rotation", 0.0f));
    node.setVisible(boolean(w, "visible", true));
    const int opacity = integer(w, "opacity", 255);
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, not 44.
    node.setOpacity(static_cast<std::uint8_t>(std::clamp(opacity, 0, 255)));
    node.setTag(integer(w, "tag", -1));
    node.setName(text(w, "name"));
    node.setLocalZOrder(integer(w, "z", 0));
    if (made.widget != nullptr) {
        made.widget->setTouchEnabled(boolean(w, "touchEnabled", type == "button"));
    }
}

// Null has two meanings, told apart by tooDeep: this widget alone is skipped, or the whole layout
// is refused.
RefPtr<Node> Builder::build(const Value& w, int depth) {
    if (depth > kMaxWidgetDepth) {
        logError("layout %s: widgets nested deeper than %d levels", file.c_str(), kMaxWidgetDepth);
        tooDeep = true;
        return nullptr;
    }
    if (!w.IsObject()) {
        logError("layout %s: a widget is not an object, skipped", file.c_str());
        return nullptr;
    }
    const std::string type = text(w, "type");
    const Made made = make(w, type);
    // Children are read only after this, so a widget of unknown type takes its whole subtree with
    // it.
    if (!made.node) {
        return nullptr;
    }
    applyCommon(w, type, made);
    return addChildren(w, type, *made.node, depth) ? made.node : nullptr;
}

// False when the layout nests too deep: the whole layout is refused.
bool Builder::addChildren(const Value& w, const std::string& type, Node& node, int depth) {
    const auto it = w.FindMember("children");
    if (it == w.MemberEnd()) {
        return true;
    }
    if (!it->value.IsArray()) {
        logError("layout %s: \"children\" of %s is not an array, ignored", file.c_str(),
                 type.c_str());
        return true;
    }
    for (const Value& c : it->value.GetArray()) {
        RefPtr<Node> child = build(c, depth + 1);
        // Checked before the null test, since a refusal also returns null. Each level above then
        // returns null in turn, up to the root.
        if (tooDeep) {
            return false;
        }
        if (child) {
            node.addChild(child);
        }
    }
    return true;
}

// The layout's root widget, or null after one log line.
const Value* parseLayout(const std::string& json, const std::string& name, json::Document& doc) {
    if (!json::parse(json, doc)) {
        logError("layout %s: JSON error at offset %zu: %s", name.c_str(), doc.GetErrorOffset(),
                 rapidjson::GetParseError_En(doc.GetParseError()));
        return nullptr;
    }
    // A missing version reads as 0 and is refused, as is 1.0, which is not an integer to the
    // parser.
    if (!doc.IsObject() || text(doc, "format") != "lumbrix-layout" ||
        integer(doc, "version", 0) != 1) {
        logError("layout %s: not a lumbrix-layout file of version 1", name.c_str());
        return nullptr;
    }
    const auto root = std::as_const(doc).FindMember("root");
    if (root == doc.MemberEnd() || !root->value.IsObject()) {
        logError("layout %s: no root widget", name.c_str());
        return nullptr;
    }
    return &root->value;
}

// The layout's text, or nothing after one log line.
std::optional<std::string> readLayout(const std::string& file) {
    if (!FileUtils::instance().isFileExist(file)) {
        logError("layout %s: file not found", file.c_str());
        return std::nullopt;
    }
    return FileUtils::instance().getStringFromFile(file);
}

// Adds names in the order first met, a widget's before its children's, each once: a button with
// the same normal and pressed picture adds one entry. The keys are read whatever the widget's
// type, so the list can hold names that build() would not use.
void collectPictures(const Value& w, int depth, std::vector<std::string>& out) {
    if (depth > kMaxWidgetDepth || !w.IsObject()) {
        return; // building the layout logs it
    }
    for (const char* key : {"image", "normal", "pressed", "disabled", "charMap"}) {
        if (std::string name = text(w, key);
            !name.empty() && std::find(out.begin(), out.end(), name) == out.end()) {
            out.push_back(std::move(name));
        }
    }
    if (const auto it = w.FindMember("children"); it != w.MemberEnd() && it->value.IsArray()) {
        for (const Value& c : it->value.GetArray()) {
            collectPictures(c, depth + 1, out);
        }
    }
}

} // namespace

RefPtr<Node> UILoader::load(const std::string& file) {
    const std::optional<std::string> json = readLayout(file);
    return json ? loadFromString(*json, file) : nullptr;
}

// The name is used only in log lines. The document lives until the tree is built, as root points
// into it.
RefPtr<Node> UILoader::loadFromString(const std::string& json, const std::string& name) {
    json::Document doc;
    const Value* root = parseLayout(json, name, doc);
    if (root == nullptr) {
        return nullptr;
    }
    Builder builder{name};
    // The root is level 1, so level 64 is still built and a widget at level 65 refuses the layout.
    return builder.build(*root, 1); // an unknown root type was logged by build
}

// Empty both when the layout can't be read or parsed and when it names no pictures.
std::vector<std::string> UILoader::picturesOf(const std::string& file) {
    std::vector<std::string> out;
    const std::optional<std::string> json = readLayout(file);
    json::Document doc;
    if (const Value* root = json ? parseLayout(*json, file, doc) : nullptr) {
        collectPictures(*root, 1, out);
    }
    return out;
}

} // namespace eng
