/*
 * Converts text between UTF-8 and UTF-16 in both directions, with no error result: whatever cannot
 * be decoded turns into a replacement character. Towards UTF-16, sequenceStart reads the lead
 * byte, then the loop gathers the bytes that follow and checks the finished code point. The other
 * way, surrogate pairs are joined first and appendUtf8 writes the bytes.
 */
#include "platform/Utf16.hpp"

#include <optional>

namespace eng {
namespace {

constexpr std::uint16_t kReplacement = 0xFFFD;

// Does no checking of its own: the caller must pass a code point up to 0x10FFFF that is not a
// surrogate. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The first byte of a UTF-8 sequence: how many bytes follow, its payload bits, and the
// least code point the sequence may carry (a smaller one is an overlong form).
struct SequenceStart {
    std::size_t following = 0;
    char32_t bits = 0;
    char32_t least = 0;
};

std::optional<SequenceStart> sequenceStart(unsigned char lead) {
    if (lead < 0x80) {
        return SequenceStart{0, lead, 0};
    }
    if ((lead & 0xE0) == 0xC0) {
        return SequenceStart{1, lead & 0x1Fu, 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return SequenceStart{2, lead & 0x0Fu, 0x800};
    }
    if ((lead & 0xF8) == 0xF0) {
        return SequenceStart{3, lead & 0x07u, 0x10000};
    }
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
    return std::nullopt;
}

} // namespace

// The JVM's NewStringUTF takes only its own modified UTF-8, so Java strings are made from
// UTF-16 and nothing broken reaches it.
std::vector<std::uint16_t> utf16FromUtf8(std::string_view text) {
    std::vector<std::uint16_t> out;
    // Enough for any input: a byte yields at most one unit, and a four-byte sequence only two.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto start = sequenceStart(static_cast<unsigned char>(text[i]));
        ++i;
        if (!start) {
            out.push_back(kReplacement);
            continue;
        }
        char32_t code = start->bits;
        std::size_t read = 0;
        // Stops before a byte that does not continue the sequence, so that byte is read again as a
        // lead: E2 82 41 gives one U+FFFD and then "A".
        while (read < start->following && i < text.size() &&
               (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
            ++read;
            ++i;
        }
        if (read < start->following || code < start->least || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
        } else if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            code -= 0x10000;
            out.push_back(static_cast<std::uint16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<std::uint16_t>(code));
        }
    }
    return out;
}

std::string utf8FromUtf16(std::span<const std::uint16_t> utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            // The low half is used up too; without this it would come round again as a lone
            // surrogate.
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement; // a surrogate without its other half
        }
        appendUtf8(out, code);
    }
    return out;
}

} // namespace eng
