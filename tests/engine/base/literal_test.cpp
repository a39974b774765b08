#include "engine/base/literal.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/mem.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/cp850.h"

namespace {

unsigned char convert(unsigned char b) {
    char text[2] = {char(b), 0};
    Transl::cp850_to_ansi(text, 1);
    return static_cast<unsigned char>(text[0]);
}

TEST(Cp850ToAnsi, HandPickedCharacters) {
    struct Case {
        unsigned char from, to;
    };
    const Case cases[] = {
        {0x41, 0x41},  // ASCII stays
        {0x82, 0xE9},  // e acute
        {0x80, 0xC7},  // C cedilla
        {0x9C, 0xA3},  // pound sign
        {0x9F, 0x83},  // f with hook, in the 1252 range 0x80..0x9F
        {0xE1, 0xDF},  // sharp s
        {0xE7, 0xFE},  // small thorn
        {0xE8, 0xDE},  // capital thorn
        {0xF0, 0xAD},  // soft hyphen
        {0xEE, 0xAF},  // macron
        {0xF7, 0xB8},  // cedilla
        {0xFA, 0xB7},  // middle dot
        {0xFF, 0xA0},  // no-break space
        {0xD5, 0x27},  // dotless i, which 1252 lacks: an apostrophe
        {0xF2, 0x3D},  // double low line, which 1252 lacks: "="
        {0xC4, 0xC4},  // box drawing stays
        {0xB0, 0xB0},  // light shade stays
        {0xDB, 0xDB},  // full block stays
        {0xFE, 0xFE},  // black square stays
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.from), c.to) << std::hex << int(c.from);
}

TEST(Cp850ToAnsi, LimitsAndTerminator) {
    char text[] = "\x82\x82\0\x82";
    Transl::cp850_to_ansi(text, 0);
    EXPECT_EQ(std::string(text, 4), std::string("\x82\x82\0\x82", 4));
    Transl::cp850_to_ansi(text, 1);
    EXPECT_EQ(std::string(text, 4), std::string("\xE9\x82\0\x82", 4));
    Transl::cp850_to_ansi(text + 1, 10, 0);  // stops at the NUL
    EXPECT_EQ(std::string(text, 4), std::string("\xE9\xE9\0\x82", 4));
    Transl::cp850_to_ansi(nullptr, 5);
}

// The whole table against the character sets as the data writer knows them:
// every character 1252 has arrives as its 1252 byte, every other keeps its
// byte, apart from the two substitutes.
TEST(Cp850ToAnsi, AgreesWithTheCharacterSets) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        int code_point = datagen::cp850_to_unicode(static_cast<unsigned char>(b));
        int expected = b;
        for (int c = 0; c < 256; ++c)
            if (datagen::cp1252_to_unicode(static_cast<unsigned char>(c)) == code_point) expected = c;
        if (b == 0xD5) expected = 0x27;
        if (b == 0xF2) expected = 0x3D;
        EXPECT_EQ(convert(static_cast<unsigned char>(b)), expected) << std::hex << b;
    }
}

TEST(Cp850ToAnsi, RoundTripWithTheDataEncoder) {
    std::string all;
    for (int c = 1; c < 256; ++c) {
        std::string one(1, char(c));
        try {
            datagen::cp850_from_cp1252(one);
            all += one;
        } catch (const std::invalid_argument&) {
        }
    }
    ASSERT_GT(all.size(), 200u);
    std::string stored = datagen::cp850_from_cp1252(all);
    Transl::cp850_to_ansi(stored.data(), int(stored.size()));
    EXPECT_EQ(stored, all);
}

TEST(Transl, WithoutTheFileEveryStringIsItself) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    Transl t;
    t.load();
    EXPECT_EQ(t.loaded, 0);
    const char* s = "Hello";
    EXPECT_EQ(t.lookup(s), s);
    EXPECT_EQ(t.lookup(nullptr), nullptr);
}

TEST(Transl, LooksUpLoadedPairs) {
    TempDir dir;
    dir.write("RESOURCE/TRANSLAT.RES",
              "Hello|Bonjour~ the rest | of the line is ignored\r\n"
              "Yes|Oui~\r\n"
              "\x82t\xE9|summer~\r\n"
              "Help|Aide~\r\n"
              "No entry here~\r\n"
              "Hello|Salut~\r\n"
              "Last|Dernier");
    ScopedCwd cwd(dir.path());
    int blocks = mem.block_count();
    Transl t;
    t.load();
    EXPECT_EQ(t.loaded, 1);
    EXPECT_STREQ(t.lookup("Help"), "Aide");
    EXPECT_STREQ(t.lookup("Yes"), "Oui");
    const char* hello = t.lookup("Hello");
    EXPECT_TRUE(std::string(hello) == "Bonjour" || std::string(hello) == "Salut");
    const char* cases[] = {"Hel", "Helpful", "Zebra", "\x82t\xE9", "Last", "No entry here", ""};
    for (const char* s : cases) EXPECT_EQ(t.lookup(s), s) << s;
    t.deinit();
    EXPECT_EQ(mem.block_count(), blocks);
    EXPECT_EQ(t.lookup("Help"), std::string("Help"));
}

}  // namespace
