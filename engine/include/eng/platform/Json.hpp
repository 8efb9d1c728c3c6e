#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {

struct JsonMember;

// A read-only view of one value of a JsonDocument, valid while the document lives. Asking
// for what a value is not gives the empty answer: a missing member or element is a null
// value, the number of a text is 0, the text of a number is empty.
class JsonValue {
public:
    JsonValue() = default; // null

    [[nodiscard]] bool isNull() const;
    [[nodiscard]] bool isBool() const;
    [[nodiscard]] bool isNumber() const;
    [[nodiscard]] bool isInt() const; // a number that is a 32-bit integer
    [[nodiscard]] bool isString() const;
    [[nodiscard]] bool isArray() const;
    [[nodiscard]] bool isObject() const;

    [[nodiscard]] bool getBool() const;
    [[nodiscard]] int getInt() const;
    [[nodiscard]] double getDouble() const;
    [[nodiscard]] std::string_view getString() const;

    // An integer equal to `number`; a text equal to `text`, case included.
    [[nodiscard]] bool equals(int number) const;
    [[nodiscard]] bool equals(std::string_view text) const;

    // An array's elements, an object's members; nothing for any other value.
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] JsonValue operator[](std::size_t index) const;
    [[nodiscard]] std::vector<JsonValue> elements() const;
    // Members in their order; a name is compared exactly, case included.
    [[nodiscard]] std::vector<JsonMember> members() const;
    [[nodiscard]] JsonValue operator[](std::string_view name) const;

private:
    friend class JsonDocument;
    explicit JsonValue(const void* value) : value_(value) {}
    const void* value_ = nullptr; // the parser's value; null for null
};

struct JsonMember {
    std::string_view name;
    JsonValue value;
};

// JSON text parsed whole. The parser is iterative: nesting cannot exhaust the stack, so
// text from the network is safe to give it.
class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Text that need not be zero-terminated; false (and a null root) when it is not JSON.
    [[nodiscard]] bool parse(std::string_view text);
    [[nodiscard]] JsonValue root() const;
    // The root's member or element, as root()[...].
    [[nodiscard]] JsonValue operator[](std::string_view name) const { return root()[name]; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
