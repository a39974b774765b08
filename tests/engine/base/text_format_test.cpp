#include "engine/base/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/base/code_page.h"

namespace {

using Run = const char* (*)(const char* format);

struct Case {
    const char* format;
    Run run;
    const char* expected;
};

void check_cases(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const char* got = cases[i].run(cases[i].format);
        ASSERT_NE(got, nullptr) << cases[i].format;
        EXPECT_STREQ(got, cases[i].expected) << "format \"" << cases[i].format << "\" (case " << i << ")";
    }
}

#define ARGS(...) [](const char* f) { return format_text_args(f, __VA_ARGS__); }
#define NOARGS [](const char* f) { return format_text_args(f); }

TEST(TextFormat, Integers) {
    const Case cases[] = {
        {"%1d", ARGS(-1234567), "(1,234,567)"},
        {"%1,2d", ARGS(1500), "$1,500"},
        {"%1,3d", ARGS(85), "85%"},
        {"%1,4d", ARGS(1234567), "1234567"},
        {"%1,4d", ARGS(-1234567), "(1234567)"},
        {"%1,0d", ARGS(1234), "1,234"},
        {"%1,9d", ARGS(1234), "1,234"},
        {"%1,2d", ARGS(-5), "($5)"},
        {"%1,3d", ARGS(-1000), "(1,000%)"},
        {"%1d", ARGS(INT_MIN), "(2,147,483,648)"},
        {"%1d|%1d|%1d|%1d", ARGS(0), "0|0|0|0"},
        {"%1d %2d %3d", ARGS(999, 1000, 100000), "999 1,000 100,000"},
        {"[%1z]", ARGS(0), "[]"},
        {"[%1,2z]", ARGS(-7), "[($7)]"},
    };
    check_cases(cases, std::size(cases));
}

TEST(TextFormat, Floats) {
    const Case cases[] = {
        {"%1f", ARGS(1234.567), "1,234"},  // no decimals and no rounding up of the units
        {"%1f", ARGS(0.5), "0.50"},
        {"%1f", ARGS(0.05), "0.05"},
        {"%1f", ARGS(-12.5), "(12.50)"},
        {"%1,4f", ARGS(12345.0), "12,345"},  // style 4 keeps the separators for floats
        {"%1,2f", ARGS(3.14159), "$3.14"},
        {"%1,3f", ARGS(99.999), "100.00%"},
        {"%1f", ARGS(999.994), "999.99"},
        {"%1f", ARGS(0.0), "0.00"},
        {"%1f", ARGS(-999.5), "(999.50)"},
        {"%1f", ARGS(1000000.0), "1,000,000"},
        {"%1f", ARGS(-1000.0), "(1,000)"},
        {"%1,2f", ARGS(1e15), "$1,000,000,000,000,000"},
    };
    check_cases(cases, std::size(cases));
    EXPECT_STREQ(format_float_text(7.0, 0), "7.00");
}

TEST(TextFormat, RomanNumerals) {
    const Case cases[] = {
        {"[%1r]", ARGS(0), "[]"},
        {"[%1r]", ARGS(-3), "[]"},
        {"%1r", ARGS(1994), "MCMXCIV"},
        {"%1r", ARGS(3999), "MMMCMXCIX"},
        {"%1r %2r %3r %4r", ARGS(4, 9, 40, 444), "IV IX XL CDXLIV"},
        {"%1r", ARGS(4000), "4000"},
    };
    check_cases(cases, std::size(cases));
}

TEST(TextFormat, Choices) {
    const Case cases[] = {
        {"<%1j{a|b|c}>", ARGS(1), "<a>"},
        {"<%1j{a|b|c}>", ARGS(2), "<b>"},
        {"<%1j{a|b|c}>", ARGS(3), "<c>"},
        {"<%1j{a|b|c}>", ARGS(0), "<c>"},
        {"<%1j{a|b|c}>", ARGS(-1), "<c>"},
        {"<%1j{a|b|c}>", ARGS(7), "<c>"},
        {"<%1j{only}>", ARGS(5), "<only>"},
        {"%1p{item|items}", ARGS(0), "item"},
        {"%1p{item|items}", ARGS(1), "item"},
        {"%1p{item|items}", ARGS(2), "items"},
        {"%1p{item|items}", ARGS(-1), "items"},
        {"%1q{none|one|many}", ARGS(0), "none"},
        {"%1q{none|one|many}", ARGS(1), "one"},
        {"%1q{none|one|many}", ARGS(5), "many"},
        {"%1?{on|off}", ARGS(0), "off"},
        {"%1?{on|off}", ARGS(3), "on"},
        {"%1?{on|off}", ARGS(-1), "on"},
        {"%1d %1p{guest|guests}", ARGS(2), "2 guests"},
        // A placeholder inside a block is text, and takes no argument.
        {"%1p{%2d item|%2d items}!", ARGS(2), "%2d items!"},
        // The block must follow its code at once.
        {"%1p {a|b}", ARGS(1), " {a|b}"},
        // Fewer alternatives than the code reads, and a block never closed.
        {"%1q{a|b}!", ARGS(5), "!"},
        {"%1j{a|b", ARGS(2), "b"},
        {"%1j{a|b", ARGS(1), "a"},
    };
    check_cases(cases, std::size(cases));
}

TEST(TextFormat, PercentSignsAndArgumentOrder) {
    const Case cases[] = {
        {"100%% sure", NOARGS, "100% sure"},
        {"50% off %1d", ARGS(3), "50%off 3"},  // the character after a lone % is dropped
        {"%1d%", ARGS(5), "5"},
        {"%1d and %2", ARGS(5, 6), "5 and "},
        {"%1d and %2,", ARGS(5, 6), "5 and "},
        {"%2s has %1d", ARGS(7, "Ann"), "Ann has 7"},
        {"%2d %1f", ARGS(1.5, 7), "7 1.50"},
        {"%1d %3s", ARGS(5, 99, "x"), "5 x"},  // an unused number takes one integer slot
        {"%1s%1s", ARGS("ab"), "abab"},
        {"[%1x][%1D]", ARGS(5), "[][]"},  // unknown codes; codes are case-sensitive
        {"a%0db %1d", ARGS(7), "ab 7"},
        {"%10d|%1d", ARGS(3, 0, 0, 0, 0, 0, 0, 0, 0), "|3"},
        {"%12p{a|b}x %1d", ARGS(7, 0, 0, 0, 0, 0, 0, 0, 0), "x 7"},
        // A number used as two kinds shows nothing where the kind disagrees.
        {"%1d<%1s>", ARGS("x"), "<x>"},
        {"[%1s]", ARGS(static_cast<const char*>(nullptr)), "[]"},
    };
    check_cases(cases, std::size(cases));
}

TEST(TextFormat, TextWithoutPlaceholdersIsReturnedItself) {
    for (const char* text : {"plain", "50% off", "%0d only", "", "ends in %"}) {
        EXPECT_EQ(format_text_args(text), text) << text;
    }
    EXPECT_EQ(format_text_args(nullptr), nullptr);
}

TEST(TextFormat, ResultsAreCutAt255Bytes) {
    std::string big(200, 'x');
    const char* r = format_text_args("%1s%1s", big.c_str());
    EXPECT_EQ(std::strlen(r), 255u);
    EXPECT_EQ(std::string(r), std::string(255, 'x'));
}

TEST(TextFormat, RingsRotateThroughEightBuffers) {
    const char* results[9];
    for (int i = 0; i < 9; ++i) results[i] = format_text_args("#%1d", i);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(std::string(results[i]), "#" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) EXPECT_NE(results[i], results[j]);
    EXPECT_EQ(results[8], results[0]);
    EXPECT_STREQ(results[0], "#8");

    // text_buffer shares the ring with the formatter.
    char* b = text_buffer("copy");
    EXPECT_STREQ(b, "copy");
    for (int i = 0; i < 7; ++i) format_text_args("%1d", i);
    EXPECT_EQ(text_buffer(nullptr), b);

    // A format or argument that is the very buffer the result goes into.
    char* format = text_buffer("%1s+%1s:%2d");
    char* arg = text_buffer("abc");
    for (int i = 0; i < 6; ++i) text_buffer(nullptr);
    const char* r = format_text_args(format, arg, 5);
    EXPECT_EQ(r, format);
    EXPECT_STREQ(r, "abc+abc:5");
    r = format_text_args("%1s%1s", arg);  // the buffer after `format`
    EXPECT_EQ(r, arg);
    EXPECT_STREQ(r, "abcabc");

    std::string long_text(300, 'y');
    EXPECT_EQ(std::strlen(text_buffer(long_text.c_str())), 255u);
    EXPECT_EQ(std::strlen(number_buffer(long_text.c_str())), 31u);

    char* numbers[9];
    for (int i = 0; i < 9; ++i) numbers[i] = format_int_text(i, 1);
    EXPECT_EQ(numbers[8], numbers[0]);
    EXPECT_STREQ(numbers[0], "8");
    EXPECT_STREQ(numbers[7], "7");
}

// Double-byte text (own lead bytes 0x81..0x9F): a trail byte is never taken
// for a control character, and a character is never split.
class TextFormatDoubleByte : public ::testing::Test {
protected:
    void SetUp() override {
        saved_routines = char_routines;
        std::memcpy(saved_leads, lead_byte_table, sizeof saved_leads);
        for (int b = 0x81; b <= 0x9f; ++b) lead_byte_table[b] = 1;
        char_routines = &char_routines_mode[3];
    }
    void TearDown() override {
        char_routines = saved_routines;
        std::memcpy(lead_byte_table, saved_leads, sizeof saved_leads);
    }
    const CharRoutines* saved_routines = nullptr;
    u8 saved_leads[256] = {};
};

TEST_F(TextFormatDoubleByte, TrailBytesAreNotControlCharacters) {
    const char* trail_percent = "\x82%1d";  // 0x82 0x25 is one character
    EXPECT_EQ(format_text_args(trail_percent, 5), trail_percent);
    EXPECT_STREQ(format_text_args("%1p{\x82|x|y}", 0), "\x82|x");
    EXPECT_STREQ(format_text_args("%1p{\x82}a|b}", 1), "\x82}a");
    EXPECT_STREQ(format_text_args("%\x82\xA0%1d", 4), "%4");  // the dropped character is a whole one
}

TEST_F(TextFormatDoubleByte, CutNeverSplitsACharacter) {
    std::string pairs;
    for (int i = 0; i < 127; ++i) pairs += "\x82\xA0";
    EXPECT_EQ(std::strlen(format_text_args("a%1s", pairs.c_str())), 255u);
    const char* r = format_text_args("aa%1s", pairs.c_str());
    EXPECT_EQ(std::strlen(r), 254u);
    EXPECT_EQ(static_cast<u8>(r[253]), 0xA0);
}

}  // namespace

// A text from data may ask for arguments beyond those given: they are never
// read and their placeholders show nothing.
TEST(TextFormat, ArgumentsBeyondThoseGivenShowNothing) {
    const Case cases[] = {
        {"a%1d b%2d c%3s", [](const char* f) { return format_given_args(f, 1, 7); }, "a7 b c"},
        {"[%2f]", [](const char* f) { return format_given_args(f, 1, 2.5); }, "[]"},
        {"x%1d%2d", [](const char* f) { return format_given_args(f, 0); }, "x"},
        {"%1d|%2d", [](const char* f) { return format_given_args(f, 2, 3, 4); }, "3|4"},
    };
    check_cases(cases, std::size(cases));
}

// Texts come from editable data: a placeholder asking for an argument that was
// not given, or for another kind than the one given, must show nothing and
// must never read the argument as that kind (an integer taken as a string
// pointer would be dereferenced).
TEST(TextFormat, APlaceholderNeverReadsAnArgumentOfAnotherKindOrOneNotGiven) {
    const Case cases[] = {
        {"[%1s]", ARGS(42), "[]"},
        {"[%1s]", NOARGS, "[]"},
        {"%1d then %1s", ARGS(42), "42 then "},
        {"%1s then %1d", ARGS(42), " then 42"},  // the first placeholder does not decide the kind
        {"%1f of %1d", ARGS(2.5), "2.50 of "},
        {"%1f of %1d", ARGS(7), " of 7"},
        {"<%2s>", ARGS("one"), "<>"},
        {"<%2s|%1s>", [](const char* f) { return format_given_args(f, 1, "a", "b"); }, "<|a>"},
        {"%1d%1p{x|y}%1r", ARGS("str"), ""},
        {"[%1j{a|b}]", ARGS(1.0), "[]"},
        {"%1d %2f %3s", ARGS(true, 1.5f, "c"), "1 1.50 c"},
        {"%1d", ARGS(static_cast<u16>(65535)), "65,535"},
    };
    check_cases(cases, std::size(cases));
}
