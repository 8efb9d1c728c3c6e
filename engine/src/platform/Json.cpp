/*
 * Gives read-only access to JSON parsed by RapidJSON. JsonDocument owns the tree and JsonValue is
 * only a pointer into it, so values and the string views taken from them must not outlive the
 * document or its next parse. A null pointer stands for a missing value, which failed lookups
 * return and queries answer with false, 0 or empty, so lookups can be chained without checks.
 */
#include "eng/platform/Json.hpp"

#include "platform/RapidJson.hpp"

namespace eng {
namespace {

// Does not check for null: callers test value_ first, directly or through an is...() method.
const rapidjson::Value& valueOf(const void* value) {
    return *static_cast<const rapidjson::Value*>(value);
}

std::string_view nameOf(const rapidjson::Value::ConstMemberIterator& member) {
    return member->name.IsString()
               ? std::string_view(member->name.GetString(), member->name.GetStringLength())
               : std::string_view();
}

// The first member of that name, or null.
const rapidjson::Value* memberOf(const rapidjson::Value& object, std::string_view name) {
    // A linear scan in document order: for {"a":1,"a":2} the name "a" finds 1.
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        if (member->name.IsString() && nameOf(member) == name) {
            return &member->value;
        }
    }
    return nullptr;
}

} // namespace

// A missing value and a JSON null look the same here.
bool JsonValue::isNull() const {
    return value_ == nullptr || valueOf(value_).IsNull();
}
bool JsonValue::isBool() const {
    return value_ != nullptr && valueOf(value_).IsBool();
}
bool JsonValue::isNumber() const {
    return value_ != nullptr && valueOf(value_).IsNumber();
}
bool JsonValue::isInt() const {
    return value_ != nullptr && valueOf(value_).IsInt();
}
bool JsonValue::isString() const {
    return value_ != nullptr && valueOf(value_).IsString();
}
bool JsonValue::isArray() const {
    return value_ != nullptr && valueOf(value_).IsArray();
}
bool JsonValue::isObject() const {
    return value_ != nullptr && valueOf(value_).IsObject();
}

bool JsonValue::getBool() const {
    return isBool() && valueOf(value_).GetBool();
}
// Numbers that are not 32-bit integers give 0: 3000000000 reads as 0 here but in full through
// getDouble().
int JsonValue::getInt() const {
    return isInt() ? valueOf(value_).GetInt() : 0;
}
double JsonValue::getDouble() const {
    return isNumber() ? valueOf(value_).GetDouble() : 0.0;
}
std::string_view JsonValue::getString() const {
    if (!isString()) {
        return {};
    }
    const rapidjson::Value& v = valueOf(value_);
    // The explicit length keeps text after an embedded zero character.
    return {v.GetString(), v.GetStringLength()};
}

bool JsonValue::equals(int number) const {
    return value_ != nullptr && json::equals(valueOf(value_), number);
}
bool JsonValue::equals(std::string_view text) const {
    return value_ != nullptr && json::equals(valueOf(value_), text);
}

std::size_t JsonValue::size() const {
    if (isArray()) {
        return valueOf(value_).Size();
    }
    return isObject() ? valueOf(value_).MemberCount() : 0;
}

JsonValue JsonValue::operator[](std::size_t index) const {
    // The bounds check precedes the cast to the narrower SizeType, so a huge index cannot wrap
    // round to a valid one.
    if (!isArray() || index >= valueOf(value_).Size()) {
        return {};
    }
    return JsonValue(&valueOf(value_)[static_cast<rapidjson::SizeType>(index)]);
}

std::vector<JsonValue> JsonValue::elements() const {
    std::vector<JsonValue> out;
    if (isArray()) {
        for (const auto& element : valueOf(value_).GetArray()) {
            out.push_back(JsonValue(&element));
        }
    }
    return out;
}

// Keeps document order and repeated names, whereas lookup by name reaches only the first.
std::vector<JsonMember> JsonValue::members() const {
    std::vector<JsonMember> out;
    if (isObject()) {
        const rapidjson::Value& v = valueOf(value_);
        for (auto member = v.MemberBegin(); member != v.MemberEnd(); ++member) {
            out.push_back({nameOf(member), JsonValue(&member->value)});
        }
    }
    return out;
}

JsonValue JsonValue::operator[](std::string_view name) const {
    const rapidjson::Value* member = isObject() ? memberOf(valueOf(value_), name) : nullptr;
    return member != nullptr ? JsonValue(member) : JsonValue();
}

struct JsonDocument::Impl {
    json::Document document;
    bool parsed = false;
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::~JsonDocument() = default;
// The tree sits behind impl_, so existing values stay valid when the document moves. The
// moved-from document has a null impl_: root() checks for that, parse() requires it to be set.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;

bool JsonDocument::parse(std::string_view text) {
    // After a failed parse root() gives a missing value, not a partial tree.
    impl_->parsed = json::parse(text, impl_->document);
    return impl_->parsed;
}

JsonValue JsonDocument::root() const {
    return impl_ && impl_->parsed ? JsonValue(&impl_->document) : JsonValue();
}

} // namespace eng
