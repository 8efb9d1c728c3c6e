#include "eng/base/TextWords.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace eng {

std::vector<std::string_view> splitWords(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) {
            ++i;
        }
        std::size_t j = i;
        while (j < line.size() && !blank(line[j])) {
            ++j;
        }
        if (j > i) {
            out.push_back(line.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

// Read with strtof on a copy on the stack because not every standard library we build with
// has a float from_chars; the game never changes the C locale, so the decimal point is ".".
bool parseDecimal(std::string_view word, float& out) {
    constexpr std::string_view kAllowed = "0123456789.eE+-";
    std::array<char, 65> text{};
    if (word.empty() || word.size() >= text.size() || word.front() == '+' ||
        word.find_first_not_of(kAllowed) != std::string_view::npos) {
        return false;
    }
    std::copy(word.begin(), word.end(), text.begin());
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.data(), &end);
    if (end != text.data() + word.size() || errno == ERANGE || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

} // namespace eng
