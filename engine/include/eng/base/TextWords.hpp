#pragma once

#include <string_view>
#include <vector>

namespace eng {

// The words of a line of text a person may write (a script, a recording): the runs of
// characters between blanks (spaces, tabs, a "\r").
[[nodiscard]] std::vector<std::string_view> splitWords(std::string_view line);

// A decimal number that is the whole word ("12", "-0.5", "1e3"): no sign "+", no hex, no inf
// or nan, at most 64 characters; false, leaving `out` alone, for anything else.
[[nodiscard]] bool parseDecimal(std::string_view word, float& out);

} // namespace eng
