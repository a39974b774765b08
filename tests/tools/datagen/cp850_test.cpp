/*
 * Checks the conversion of Windows-1252 and UTF-8 text to code page 850, and the tables that map
 * single characters to and from Unicode. The two levels report failure differently: the string
 * functions throw invalid_argument for a character they can't convert, while the table lookups
 * return -1.
 */
#include "tools/datagen/cp850.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(Cp850Encoder, HandPickedCharacters) {
    struct Case {
        std::string cp1252, cp850;
    };
    const Case cases[] = {
        {"Caf\xE9", "Caf\x82"},            // e acute
        {"\xC7\xFC", "\x80\x81"},          // C cedilla, u diaeresis
        {"\xA3\x83", "\x9C\x9F"},          // pound, f with hook
        {"\xDF\xFE\xDE", "\xE1\xE7\xE8"},  // sharp s, small and capital thorn
        {"\xA0\xAD", "\xFF\xF0"},          // no-break space, soft hyphen
        {"plain ASCII ~|", "plain ASCII ~|"},
    };
    for (const Case& c : cases) EXPECT_EQ(datagen::cp850_from_cp1252(c.cp1252), c.cp850);
    // The bytes C3 A9 decode to 3 x 64 + 0x29 = 0xE9, e acute, which is 0x82 in code page 850.
    EXPECT_EQ(datagen::cp850_from_utf8("Caf\xC3\xA9 \xC2\xA3"), "Caf\x82 \x9C");
    // This character has no Windows-1252 byte, so only the UTF-8 function can be given it.
    EXPECT_EQ(datagen::cp850_from_utf8("\xE2\x94\x80"), "\xC4");  // box drawing U+2500
}

TEST(Cp850Encoder, RefusesWhatCodePage850Lacks) {
    EXPECT_THROW(datagen::cp850_from_cp1252("\x80"), std::invalid_argument);        // euro sign
    EXPECT_THROW(datagen::cp850_from_cp1252("\x81"), std::invalid_argument);        // undefined in 1252
    EXPECT_THROW(datagen::cp850_from_cp1252("\x8A"), std::invalid_argument);        // S caron
    EXPECT_THROW(datagen::cp850_from_utf8("\xE2\x82\xAC"), std::invalid_argument);  // euro sign
    EXPECT_THROW(datagen::cp850_from_utf8("\xC3"), std::invalid_argument);          // truncated
    EXPECT_THROW(datagen::cp850_from_utf8("\xC3\x28"), std::invalid_argument);      // bad continuation
    // These two bytes would decode to 0x41, plain "A", which UTF-8 allows only in its one-byte
    // form.
    EXPECT_THROW(datagen::cp850_from_utf8("\xC1\x81"), std::invalid_argument);      // overlong
    // The byte FF never occurs in UTF-8.
    EXPECT_THROW(datagen::cp850_from_utf8("\xFF"), std::invalid_argument);
}

TEST(Cp850Encoder, TablesAreOneToOne) {
    // Going to Unicode and back must return the same byte for all 256. Two bytes sharing a
    // character would fail here, since the way back can give only one of them.
    for (int b = 0; b < 256; ++b) {
        int cp = datagen::cp850_to_unicode(static_cast<unsigned char>(b));
        EXPECT_EQ(datagen::unicode_to_cp850(cp), b);
    }
    EXPECT_EQ(datagen::cp1252_to_unicode(0x80), 0x20AC);
    EXPECT_EQ(datagen::cp1252_to_unicode(0x9D), -1);
    EXPECT_EQ(datagen::unicode_to_cp850(0x20AC), -1);
}

}  // namespace
