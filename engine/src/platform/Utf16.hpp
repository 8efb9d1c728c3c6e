#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Text between the game's UTF-8 and a Java string's UTF-16. Either side may come from
// outside (a package name from the promotion server, a path from the host): a broken,
// overlong, surrogate or out-of-range UTF-8 sequence, and a surrogate without its other half,
// each become U+FFFD instead of passing on.
[[nodiscard]] std::vector<std::uint16_t> utf16FromUtf8(std::string_view utf8);
[[nodiscard]] std::string utf8FromUtf16(std::span<const std::uint16_t> utf16);

} // namespace eng
