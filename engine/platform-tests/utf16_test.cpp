// Text handed to and taken from Java strings: what comes from outside may be broken, and
// nothing broken may reach the JVM.
#include "platform/Utf16.hpp"

#include <gtest/gtest.h>

namespace {

using Units = std::vector<std::uint16_t>;

// Whole unit vectors are compared, so the number of U+FFFD units matters as much as their place.
// In "a\xE2\x82z" the lead byte promises three bytes and z cannot be the third: the two bytes
// before it become one U+FFFD and z is kept. Overlong, surrogate and out-of-range forms also give
// one for the whole sequence, so a decoder that replaces byte by byte fails here.
TEST(Utf16, BrokenUtf8BecomesOneReplacementPerBadSequence) {
    const struct {
        const char* what;
        std::string utf8;
        Units utf16;
    } cases[] = {
        {"ascii package name", "com.a.b", {'c', 'o', 'm', '.', 'a', '.', 'b'}},
        {"two, three and four bytes",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x91",
         {0x00E9, 0x20AC, 0xD83D, 0xDC11}},
        {"a lone continuation byte", "a\x80z", {'a', 0xFFFD, 'z'}},
        {"a sequence cut short", "a\xE2\x82z", {'a', 0xFFFD, 'z'}},
        {"cut short at the end", "a\xF0\x9F", {'a', 0xFFFD}},
        {"an overlong slash", "\xC0\xAF", {0xFFFD}},
        {"an encoded surrogate", "\xED\xA0\x80", {0xFFFD}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
        {"a byte that starts nothing", "\xFF!", {0xFFFD, '!'}},
        {"a zero byte stays a character", std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::utf16FromUtf8(c.utf8), c.utf16) << c.what;
    }
}

// The units {0xDC11, 0xD83D} are the halves of a valid pair in the wrong order, so each becomes
// its own EF BF BD, the UTF-8 form of U+FFFD.
TEST(Utf16, JavaTextReadsAsUtf8AndLoneSurrogatesAreReplaced) {
    const struct {
        const char* what;
        Units utf16;
        std::string utf8;
    } cases[] = {
        {"a path", {'/', 'd', 0x00E9, 'j', 0x00E0}, "/d\xC3\xA9j\xC3\xA0"},
        {"a pair", {0xD83D, 0xDC11}, "\xF0\x9F\x90\x91"},
        {"a high surrogate alone", {0xD83D, 'x'}, "\xEF\xBF\xBDx"},
        {"a low surrogate first", {0xDC11, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::utf8FromUtf16(c.utf16), c.utf8) << c.what;
    }
}

} // namespace
