#pragma once

// The engine's JSON reader is rapidjson; this adds the comparisons the game needs.
//
// Do not compare a rapidjson::Value with == or != against an int or a std::string:
// under C++20 the reversed operator candidates make Debian's rapidjson call itself
// forever. Compare through these helpers (GetInt / GetString) or against a C string.
//
// Parse into eng::json::Document and write with eng::json::StringBuffer and PrettyWriter,
// never the rapidjson defaults: these use the engine's work stack (eng/JsonStack.hpp).
#include "platform/JsonStack.hpp"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <string_view>

namespace eng::json {

using Document =
    rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, StackAllocator>;
using StringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, StackAllocator>;
using PrettyWriter =
    rapidjson::PrettyWriter<StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, StackAllocator>;

[[nodiscard]] inline bool equals(const rapidjson::Value& value, int number) {
    return value.IsInt() && value.GetInt() == number;
}

[[nodiscard]] inline bool equals(const rapidjson::Value& value, std::string_view text) {
    return value.IsString() && std::string_view(value.GetString(), value.GetStringLength()) == text;
}

// A member's name compared exactly, case included.
[[nodiscard]] inline bool nameIs(const rapidjson::Value::ConstMemberIterator& member,
                                 const char* name) {
    return member->name.IsString() &&
           std::string_view(member->name.GetString(), member->name.GetStringLength()) ==
               std::string_view(name);
}

// Parses text that need not be zero-terminated; false when it is not JSON.
[[nodiscard]] inline bool parse(std::string_view text, Document& document) {
    // Iterative: deeply nested input cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

} // namespace eng::json
