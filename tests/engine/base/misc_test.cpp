/*
 * Checks `Misc` against results worked out by hand, from random numbers, fixed-width fields and
 * text helpers to rounding, integer arithmetic, array searches, a spiral walk and file queries.
 * Each test makes its own object, and the random seed is state that every draw moves on, so the
 * tests set it again before a form whose values they compute. Positions in texts and arrays mostly
 * count from 1, which leaves 0 free to mean not found. Case tables hold input and expected result
 * side by side, and the edge cases sit in the same tables as the ordinary ones.
 */
#include "engine/base/misc.h"

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/string.h"
#include "tests/support/temp_dir.h"

namespace {

// ---------------------------------------------------------------- random numbers

// seed := seed x 22695477 + 1 (mod 2^32), raw = (seed >> 16) & 0x7FFF, worked
// out by hand:
//   seed 0:     1 -> 0;  22695478 = 0x015A4E36 -> 0x015A = 346;
//               0x8082A52F -> 0x8082 & 0x7FFF = 130;  0xAAE684BC -> 0x2AE6 = 10982
//   seed 12345: 12345 x 22695477 + 1 = 280175663566 = 65 x 2^32 + 1002789326
//               = 0x3BC559CE -> 0x3BC5 = 15301;  then 0xE1A45BA7 -> 0x61A4 = 24996;
//               then 0xAAA9DB94 -> 0x2AA9 = 10921
TEST(MiscRandom, RawSequenceFromKnownSeeds) {
    Misc m;
    m.set_random_seed(0);
    std::vector<i32> got;
    for (int i = 0; i < 4; ++i) got.push_back(m.random_raw());
    EXPECT_EQ(got, (std::vector<i32>{0, 346, 130, 10982}));
    // The whole 32-bit seed is returned, not the 15 bits of a draw; its top bit is set here, so as
    // an i32 it is negative.
    EXPECT_EQ(m.get_random_seed(), i32(0xAAE684BCu));

    m.set_random_seed(12345);
    got.clear();
    for (int i = 0; i < 3; ++i) got.push_back(m.random_raw());
    EXPECT_EQ(got, (std::vector<i32>{15301, 24996, 10921}));

    m.set_random_seed(12345);
    EXPECT_EQ(m.random_seed_step(), 1002789326);
}

// From the raw values 15301, 24996, 10921 of seed 12345:
//   random(100):      (raw x 100) >> 15 = 46, 76, 33
//   random_range(0,10): raw / 32767 x 10 + 0.5 = 5.17, 8.13, 3.83 -> 5, 8, 3
//   random_range(10,0): 10 + (int)(-4.67 + 0.5) = 10 - 4 = 6 (truncated toward zero)
TEST(MiscRandom, DerivedForms) {
    Misc m;
    m.set_random_seed(12345);
    EXPECT_EQ(m.random(100), 46);
    EXPECT_EQ(m.random(100), 76);
    EXPECT_EQ(m.random(100), 33);
    m.set_random_seed(12345);
    EXPECT_EQ(m.random_range(0, 10), 5);
    EXPECT_EQ(m.random_range(0, 10), 8);
    EXPECT_EQ(m.random_range(0, 10), 3);
    m.set_random_seed(12345);
    EXPECT_EQ(m.random_range(10, 0), 6);
    m.set_random_seed(12345);
    EXPECT_FLOAT_EQ(m.random_float(2.0f, 4.0f), 15301.0f / 32767.0f * 2.0f + 2.0f);

    // These bits are 2^-15 x (1 + 2^-15), very nearly 1 / 32767. Building the float from its bits
    // allows the exact comparison with 346 x scale below.
    const u32 bits = 0x38000100;
    float scale;
    std::memcpy(&scale, &bits, 4);
    EXPECT_FLOAT_EQ(scale, 3.0518509e-05f);
    m.set_random_seed(0);
    EXPECT_EQ(m.random_unit(), 0.0f);
    EXPECT_EQ(m.random_unit(), 346.0f * scale);
    m.set_random_seed(0);
    // Seed 0 draws a raw 0 first, which would tell nothing about the divisor; dropping it makes
    // the next raw value 346.
    m.random_raw();
    EXPECT_EQ(m.random_fraction(), 346.0f / 32768.0f);

    // Percent roll: threshold random(100) + 1 = 47.
    m.set_random_seed(12345);
    m.start_percent_roll();
    // The running sums are 40, 47 and 48. Reaching the threshold of 47 is not enough; the roll
    // succeeds once the sum passes it.
    EXPECT_FALSE(m.add_percent_roll(40));
    EXPECT_FALSE(m.add_percent_roll(7));
    EXPECT_TRUE(m.add_percent_roll(1));
}

TEST(MiscRandom, RangesAndDistribution) {
    Misc m;
    m.set_random_seed(7);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(m.random(1), 0);
        ASSERT_EQ(m.random_range(-3, -3), -3);
        i32 r = m.random(6);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 6);
        float u = m.random_unit();
        ASSERT_GE(u, 0.0f);
        // The bound includes 1: the largest raw value, 32767, times the scale rounds to 1.0f.
        // random(6) above never reaches its limit.
        ASSERT_LE(u, 1.0f);
    }
    // The ends of random_range(0, 10) each cover half a step.
    int hits[11] = {};
    for (int i = 0; i < 110000; ++i) ++hits[m.random_range(0, 10)];
    // 110000 draws over 10 steps give about 11000 for each inner value and 5500 for each end. The
    // fixed seed makes the counts repeat, so the tolerances cannot fail at random.
    for (int v = 1; v < 10; ++v) EXPECT_NEAR(hits[v], 11000, 600) << v;
    EXPECT_NEAR(hits[0], 5500, 400);
    EXPECT_NEAR(hits[10], 5500, 400);
}

TEST(MiscRandom, RandomizeTakesFixedSeedFromEnvironment) {
    Misc m;
    setenv("VANTRELLO_SEED", "4242", 1);
    m.randomize();
    // Removed before the check, so that later tests in this process do not pick up the fixed seed.
    unsetenv("VANTRELLO_SEED");
    EXPECT_EQ(m.get_random_seed(), 4242);
}

// ---------------------------------------------------------------- fields and texts

TEST(MiscFields, FixedWidthConversions) {
    Misc m;
    char out[130];
    // Trailing spaces are dropped and leading ones kept. The width bounds the read, so ABCDEFGH
    // with width 4 gives ABCD.
    struct Copy {
        const char* field;
        i32 width;
        const char* text;
    } copies[] = {{"AB      ", 8, "AB"}, {"        ", 8, ""}, {"  X  ", 5, "  X"}, {"ABCDEFGH", 4, "ABCD"}};
    for (const Copy& c : copies) {
        m.copy_field(out, c.field, c.width);
        EXPECT_STREQ(out, c.text) << c.field;
        EXPECT_STREQ(m.field_to_text(c.field, c.width), c.text) << c.field;
    }

    std::string long_a(200, 'A');
    EXPECT_EQ(std::string(m.field_to_text(long_a.c_str(), 200)), std::string(120, 'A'));

    // Only the first 120 bytes are converted: the 7 is the 120th.
    std::string digits = std::string(119, ' ') + "7" + std::string(80, '9');
    // Leading spaces are skipped, conversion stops at the first byte that is no digit, and a blank
    // or empty field gives 0. The 200 nines are cut to 120, still far too large, and end at
    // INT32_MAX.
    struct Int {
        std::string field;
        i32 width;
        i32 value;
    } ints[] = {
        {"   42   ", 8, 42}, {"        ", 8, 0}, {"-17x", 4, -17},
        {"123456", 3, 123},  {digits, 200, 7},   {std::string(200, '9'), 200, INT32_MAX},
        {"+8", 2, 8},        {"", 0, 0},
    };
    for (const Int& c : ints) EXPECT_EQ(m.field_to_int(c.field.c_str(), c.width), c.value) << c.field;

    // The width cuts 2.75 to 2.7, and a comma ends the number. nan, inf and 1e999, which is beyond
    // even a double, give 0, while 1e39 fits a double but not a float and is held at FLT_MAX.
    struct Float {
        const char* field;
        i32 width;
        float value;
    } floats[] = {{"  3.25  ", 8, 3.25f}, {"1,5", 3, 1.0f},      {"-0.5", 4, -0.5f}, {"    ", 4, 0.0f},
                  {"2.75", 3, 2.7f},      {"nan", 3, 0.0f},      {"-inf", 4, 0.0f},  {"1e999", 5, 0.0f},
                  {"1e39", 4, FLT_MAX},   {"-1e39", 5, -FLT_MAX}};
    for (const Float& c : floats) EXPECT_FLOAT_EQ(m.field_to_float(c.field, c.width), c.value) << c.field;

    // Only spaces may follow the text in the field; a further letter or a field that is too short
    // makes them unequal.
    EXPECT_TRUE(m.field_equals("CAKE  ", "CAKE"));
    EXPECT_TRUE(m.field_equals("CAKE", "CAKE"));
    EXPECT_FALSE(m.field_equals("CAKES", "CAKE"));
    EXPECT_FALSE(m.field_equals("CA", "CAKE"));

    // The numbers are a 1-based start and a count, -1 meaning up to the end. Four bytes from
    // position 3 are two spaces and "cd": leading spaces count, so the result is 4, while trailing
    // ones do not.
    EXPECT_EQ(m.text_length("ab  cd  ", 1, 8), 6);
    EXPECT_EQ(m.text_length("ab  cd  ", 3, 4), 4);
    EXPECT_EQ(m.text_length("xyz  ", 2, -1), 2);
    EXPECT_EQ(m.text_length_from("ab  cd", 3, 4), 2);
}

TEST(MiscTexts, CollapseSpaces) {
    Misc m;
    // Only runs between words shrink; leading and trailing spaces stay. The result is the number
    // of bytes removed: in the second case 2 after a and 1 after b make 3.
    struct Case {
        const char* in;
        const char* out;
        i32 removed;
    } cases[] = {
        {"a  b", "a b", 1}, {"  a   b  c  ", "  a b c  ", 3}, {"a b", "a b", 0},
        {"   ", "   ", 0},  {"a    b    c", "a b c", 6},      {"", "", 0},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(m.collapse_spaces(buf, i32(std::strlen(buf))), c.removed) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(MiscTexts, SearchTrimCompare) {
    Misc m;
    char buf[64];
    // Start is 1-based, a count of -1 takes the rest, and a start beyond the end gives an empty
    // text.
    m.substr(buf, "Hello", 2, 3);
    EXPECT_STREQ(buf, "ell");
    m.substr(buf, "Hello", 4, -1);
    EXPECT_STREQ(buf, "lo");
    m.substr(buf, "Hello", 9, 2);
    EXPECT_STREQ(buf, "");

    // Unlike the count in text_length, the last number here is an inclusive end position:
    // searching 4 to 4 misses the n at 5. For find_text the whole match must fit, so "ana" at 4 to
    // 6 is not found with end 5.
    EXPECT_EQ(m.find_char("banana", 'n', 1, -1), 3);
    EXPECT_EQ(m.find_char("banana", 'n', 4, -1), 5);
    EXPECT_EQ(m.find_char("banana", 'n', 4, 4), 0);
    EXPECT_EQ(m.find_text("banana", "ana", 1, -1), 2);
    EXPECT_EQ(m.find_text("banana", "ana", 3, -1), 4);
    EXPECT_EQ(m.find_text("banana", "ana", 3, 5), 0);

    std::strcpy(buf, "  pad  ");
    m.rtrim(buf);
    EXPECT_STREQ(buf, "  pad");
    m.ltrim(buf);
    EXPECT_STREQ(buf, "pad");
    m.copy_ltrim(buf, "  one two ");
    EXPECT_STREQ(buf, "one two ");
    m.copy_rtrim(buf, "  one two ");
    EXPECT_STREQ(buf, "  one two");
    m.copy_first_word(buf, "  one two");
    EXPECT_STREQ(buf, "one");
    std::strcpy(buf, " first second");
    m.first_word(buf);
    EXPECT_STREQ(buf, "first");

    // The comparison is not symmetric: it succeeds when the first text begins with the second.
    EXPECT_TRUE(m.equal("abc", "ab"));
    EXPECT_FALSE(m.equal("ab", "abc"));
    EXPECT_FALSE(m.equal("abd", "abc"));
    EXPECT_TRUE(m.equal_nocase("HeLLo", "hello"));
    EXPECT_FALSE(m.equal_nocase("Hallo", "hello"));
    EXPECT_EQ(m.lower_char('Q'), 'q');
    EXPECT_EQ(m.upper_char('q'), 'Q');
    // A byte outside ASCII comes back unchanged.
    EXPECT_EQ(m.lower_char(char(0xC4)), char(0xC4));

    // At 9 the cut falls just after "big", so the word stays; at 8 it would split the word, so the
    // text goes back to "hello". With 3 there is no earlier word end and the first word itself is
    // cut.
    m.cut_at_word(buf, "hello big world", 9);
    EXPECT_STREQ(buf, "hello big");
    m.cut_at_word(buf, "hello big world", 8);
    EXPECT_STREQ(buf, "hello");
    m.cut_at_word(buf, "hello big world", 3);
    EXPECT_STREQ(buf, "hel");

    m.spaces(buf, 3);
    EXPECT_STREQ(buf, "   ");
    std::strcpy(buf, "ab.cd");
    // Everything from the '.' on becomes spaces up to width 6. Only those six bytes are compared,
    // so nothing is claimed about a terminator.
    m.pad_field(buf, 6, '.');
    EXPECT_EQ(std::string(buf, 6), "ab    ");
    // A width of 0 means the whole text; 2 looks at the first two bytes only, which is why the x
    // is not seen.
    EXPECT_TRUE(m.is_blank("   ", 0));
    EXPECT_TRUE(m.is_blank("  x", 2));
    EXPECT_FALSE(m.is_blank("  x", 0));

    // sum := sum + c x (sum + i + 1): 'a' gives 97, then 97 + 98 x 99 = 9799.
    EXPECT_EQ(m.hash_text("ab", -1), 9799);
    EXPECT_EQ(m.hash_text("abc", 1), 97);
    // Bytes count as signed: 0xFF is -1, and 0 + -1 x (0 + 0 + 1) = -1.
    EXPECT_EQ(m.hash_text("\xff", -1), -1);
    EXPECT_TRUE(m.is_name_char('_'));
    EXPECT_TRUE(m.is_name_char('\\'));
    EXPECT_FALSE(m.is_name_char('-'));
}

// ---------------------------------------------------------------- numbers to text

TEST(MiscFormat, Numbers) {
    Misc m;
    // Styles 1 to 3 put negative values in parentheses, 2 adding a dollar sign and 3 a percent
    // sign. Style 4 leaves out the commas; 5 and 6 write a minus, and 6 also a plus, even for 0.
    // INT32_MIN is included because its magnitude does not fit an i32, so it cannot simply be
    // negated.
    struct Case {
        i32 value;
        i32 style;
        const char* text;
    } cases[] = {
        {1234567, 2, "$1,234,567"},
        {-1234, 1, "(1,234)"},
        {-5, 5, "-5"},
        {5, 6, "+5"},
        {1000, 4, "1000"},
        {12, 3, "12%"},
        {-1234567, 2, "($1,234,567)"},
        {-1234, 6, "-1,234"},
        {0, 6, "+0"},
        {INT32_MIN, 1, "(2,147,483,648)"},
        {999, 1, "999"},
        {-50, 3, "(50%)"},
        {123456, 1, "123,456"},
    };
    for (const Case& c : cases) EXPECT_STREQ(m.format_number(c.value, c.style), c.text) << c.value << "/" << c.style;

    // The size before rounding decides on the decimals: 999.996 is below 1000, so it keeps two and
    // prints as 1,000.00, while 1000000 has none.
    struct FloatCase {
        double value;
        i32 style;
        const char* text;
    } floats[] = {
        {1234.5, 1, "1,234"},  {0.05, 1, "0.05"},     {-2.5, 1, "(2.50)"},       {999.994, 1, "999.99"},
        {12.5, 2, "$12.50"},   {-7.25, 3, "(7.25%)"}, {1000000, 1, "1,000,000"}, {999.996, 1, "1,000.00"},
        {-1000, 1, "(1,000)"}, {0, 1, "0.00"},
    };
    for (const FloatCase& c : floats) EXPECT_STREQ(m.format_float(c.value, c.style), c.text) << c.value;

    std::pair<i32, const char*> ordinals[] = {{1, "1st"},     {2, "2nd"},   {3, "3rd"},       {4, "4th"},
                                              {11, "11th"},   {12, "12th"}, {13, "13th"},     {22, "22nd"},
                                              {111, "111st"}, {0, "0th"},   {1001, "1,001st"}};
    for (auto [n, text] : ordinals) EXPECT_STREQ(m.format_ordinal(n).c_str(), text);

    EXPECT_STREQ(m.int_to_text(-305), "-305");
    Guid g{0x12AB34CD, 0x0102, 0xA0B0, {1, 2, 3, 4, 5, 6, 0xFE, 0xFF}};
    EXPECT_STREQ(m.format_guid(g), "{12AB34CD-0102-A0B0-010203040506FEFF}");
    EXPECT_STREQ(m.number_in_words(0).c_str(), "zero");
    EXPECT_STREQ(m.number_in_words(21).c_str(), "twenty-one");
    EXPECT_STREQ(m.number_in_words(115).c_str(), "one hundred fifteen");
    // Groups of three digits are named in turn; the empty hundreds in 002 and 003 add no words.
    EXPECT_STREQ(m.number_in_words(-1002003).c_str(), "minus one million two thousand three");
}

// ---------------------------------------------------------------- rounding and arithmetic

TEST(MiscArithmetic, Rounding) {
    Misc m;
    // Halves go away from zero, and a value beyond the i32 range is held at its limit.
    std::pair<double, i32> rounds[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.4, 0}, {1e12, INT32_MAX}};
    for (auto [x, r] : rounds) EXPECT_EQ(m.round(x), r) << x;

    // Mode 0 rounds to the nearest with halves toward zero, 1 rounds down and 2 rounds up. Down
    // means toward minus infinity: -1.234 becomes -1.24 in mode 1, and -1.2 becomes -1 in mode 2.
    struct Case {
        float x;
        i32 decimals, mode;
        float result;
    } cases[] = {
        {2.5f, 0, 0, 2.0f},    {2.6f, 0, 0, 3.0f},      {-2.5f, 0, 0, -2.0f},  {-2.6f, 0, 0, -3.0f},
        {1.234f, 2, 1, 1.23f}, {-1.234f, 2, 1, -1.24f}, {1.231f, 2, 2, 1.24f}, {1.2f, 0, 2, 2.0f},
        {-1.2f, 0, 2, -1.0f},  {3.0f, 0, 1, 3.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(m.round_float(c.x, c.decimals, c.mode), c.result) << c.x;
    EXPECT_FLOAT_EQ(m.round_cents(0.125f), 0.12f);  // an exact half goes toward zero
    EXPECT_FLOAT_EQ(m.round_cents(0.126f), 0.13f);
    // 0.125 is exact in binary, so this is a true half; here it goes up, unlike in round_cents.
    EXPECT_DOUBLE_EQ(m.round_decimals(0.125, 2), 0.13);
}

TEST(MiscArithmetic, IntegerRoutines) {
    Misc m;
    EXPECT_EQ(m.clamp(5, 0, 3), 3);
    EXPECT_EQ(m.clamp(-5, 0, 3), 0);
    EXPECT_DOUBLE_EQ(m.clamp_float(0.5, 1.0, 2.0), 1.0);
    EXPECT_EQ(m.sqrt_int(99), 9);
    EXPECT_EQ(m.sqrt_int(100), 10);
    // 46340 squared is 2147395600, while 46341 squared already exceeds INT32_MAX, so a search must
    // not square its guess in 32 bits.
    EXPECT_EQ(m.sqrt_int(INT32_MAX), 46340);
    EXPECT_EQ(m.sqrt_int(-4), 0);
    EXPECT_EQ(m.length2(3, 4), 5);
    // 50000 squared is 2.5 billion, more than an i32 holds.
    EXPECT_EQ(m.length2(50000, 0), 50000);
    EXPECT_EQ(m.distance(1, 1, 4, 5), 5);
    // The larger of the two differences counts: 3 across and 8 down give 8.
    EXPECT_EQ(m.box_distance(1, 1, 4, 9), 8);
    // Rectangles are given as left, top, right, bottom. The first pair is 15 - 10 = 5 apart, the
    // second overlaps, and the third has gaps of 2 across and 3 down.
    EXPECT_EQ(m.rect_distance(0, 0, 10, 10, 15, 2, 20, 8), 5);
    EXPECT_EQ(m.rect_distance(0, 0, 10, 10, 5, 5, 20, 20), 0);
    EXPECT_EQ(m.rect_distance(0, 0, 10, 10, 12, -9, 20, -3), 3);

    // The product is 2^40, so it needs 64 bits before the division brings it back to 2^30. The
    // signed form truncates, -21 / 2 giving -10, and a zero divisor gives 0.
    EXPECT_EQ(m.mul_div(1 << 20, 1 << 20, 1 << 10), 1 << 30);
    EXPECT_EQ(m.mul_div(-7, 3, 2), -10);
    EXPECT_EQ(m.mul_div(7, 3, 0), 0);
    EXPECT_EQ(m.mul_div_unsigned(0x80000000u, 4, 8), 0x40000000u);
    // Halves go up: 7 / 2 = 3.5 gives 4 and 10 / 4 = 2.5 gives 3, while 9 / 4 = 2.25 gives 2.
    struct Round {
        u32 a, b, c, r;
    } rounds[] = {{7, 1, 2, 4}, {5, 1, 3, 2}, {4, 1, 3, 1}, {10, 1, 4, 3}, {9, 1, 4, 2}};
    for (const Round& r : rounds) EXPECT_EQ(m.mul_div_round(r.a, r.b, r.c), r.r) << r.a << "/" << r.c;
    // The signed form rounds the magnitude and then applies the sign, so -3.5 becomes -4.
    EXPECT_EQ(m.mul_div_round_signed(-7, 1, 2), -4);
    EXPECT_EQ(m.mul_div_round_signed(-7, -1, 2), 4);
    EXPECT_EQ(m.mul_div_round_signed(0, 5, 2), 0);

    // The count is in words, stored low byte first; the seventh byte must keep its 0x55.
    u8 words[7] = {0, 0, 0, 0, 0, 0, 0x55};
    m.fill_words(words, 0x1234, 3);
    EXPECT_EQ(std::vector<u8>(words, words + 7), (std::vector<u8>{0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x55}));

    char bytes[11] = "..........";
    // After the length 10 come the number of kept ranges, 3, and their pairs of 0-based offset and
    // length. They are out of order, (2, 2) and (3, 3) overlap, and (8, 5) runs past the end,
    // leaving bytes 2 to 5 and 8 to 9 untouched.
    m.fill_except(bytes, 'x', 10, 3, 8, 5, 2, 2, 3, 3);
    EXPECT_STREQ(bytes, "xx....xx..");

    // The tolerance is relative: 0.5 in 100 is within 1 percent, 2 in 102 is not.
    EXPECT_TRUE(m.nearly_equal(100.0f, 100.5f, 0.01f));
    EXPECT_FALSE(m.nearly_equal(100.0f, 102.0f, 0.01f));
    // The eight directions form a circle, so 0 and 7 are neighbours and 4 is the greatest
    // distance.
    EXPECT_EQ(m.direction_distance(0, 7), 1);
    EXPECT_EQ(m.direction_distance(1, 5), 4);
    i32 dx, dy;
    m.heading_steps(90, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(1, 0));
    m.heading_steps(-45, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(-1, -1));
    u32 w = 0;
    m.set_bit(w, 0);
    m.set_bit(w, 31);
    EXPECT_EQ(w, 0x80000001u);
    const i32 table[][3] = {{1, 10, 11}, {4, 40, 41}};
    // Column 0 is the key and the column number counts from 0, so key 4 with column 2 gives 41; a
    // missing key gives 0.
    EXPECT_EQ(m.table_lookup(table, 2, 4, 2), 41);
    EXPECT_EQ(m.table_lookup(table, 2, 5, 1), 0);
}

// ---------------------------------------------------------------- arrays in caller memory

int compare_int(const void* key, const void* element) {
    // Comparing instead of subtracting avoids overflow for ints far apart.
    int a = *static_cast<const int*>(key), b = *static_cast<const int*>(element);
    return a < b ? -1 : (a > b ? 1 : 0);
}

TEST(MiscArrays, BisectionSearch) {
    Misc m;
    const int sorted[] = {1, 3, 3, 3, 5};
    // Positions are 1-based. Among equal elements the first is found, but the insert position lies
    // after the last: key 3 gives 2 and 5. A key that is absent gives 0 and the place that keeps
    // the order, up to count + 1.
    struct Case {
        int key;
        i32 found, insert;
    } cases[] = {{3, 2, 5}, {0, 0, 1}, {9, 0, 6}, {4, 0, 5}, {5, 5, 6}, {1, 1, 2}};
    for (const Case& c : cases) {
        i32 insert = -1;
        EXPECT_EQ(m.bsearch(&c.key, sorted, 5, sizeof(int), compare_int, &insert), c.found) << c.key;
        EXPECT_EQ(insert, c.insert) << c.key;
        EXPECT_EQ(m.bsearch(&c.key, sorted, 5, sizeof(int), compare_int, nullptr), c.found) << c.key;
    }
    i32 insert = -1;
    int key = 3;
    EXPECT_EQ(m.bsearch(&key, sorted, 0, sizeof(int), compare_int, &insert), 0);
    EXPECT_EQ(insert, 1);
    i32 first = 0, last = 0;
    EXPECT_EQ(m.bsearch_range(&key, sorted, 5, sizeof(int), compare_int, &first, &last), 2);
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(2, 4));
}

TEST(MiscArrays, ShiftInsertDelete) {
    Misc m;
    int a[5] = {1, 2, 3, 4, 0};
    int v = 9;
    // The array needs room for one element beyond the count, hence five slots for four values.
    m.array_insert(a, 4, sizeof(int), 2, &v);
    EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{1, 9, 2, 3, 4}));
    m.array_delete(a, 5, sizeof(int), 1);
    EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{9, 2, 3, 4}));
    // Position count + 1 appends, and a null value gives a zeroed element.
    m.array_insert(a, 4, sizeof(int), 5, nullptr);
    EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{9, 2, 3, 4, 0}));
}

TEST(MiscSpiral, RingsAroundTheOrigin) {
    Misc m;
    std::vector<std::pair<i32, i32>> first9;
    for (i32 n = 0; n < 9; ++n) {
        i32 dx, dy;
        m.spiral_step(n, 100, 100, dx, dy);
        first9.push_back({dx, dy});
    }
    EXPECT_EQ(first9, (std::vector<std::pair<i32, i32>>{
                          {0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}));
    std::set<std::pair<i32, i32>> seen;
    i32 px = 0, py = 0;
    // With limits of 100 the square has 101 x 101 cells, so 1200 steps do not wrap. No cell may
    // repeat, and each step must move to a side neighbour, also from one ring to the next.
    for (i32 n = 0; n < 1200; ++n) {
        i32 dx, dy;
        m.spiral_step(n, 100, 100, dx, dy);
        ASSERT_TRUE(seen.insert({dx, dy}).second) << n;
        if (n > 0) {
            ASSERT_EQ(std::abs(dx - px) + std::abs(dy - py), 1) << n;
        }
        px = dx;
        py = dy;
    }
    // Side min(2, 5) + 1 = 3: positions wrap after 9.
    i32 dx, dy;
    // 10 mod 9 is 1, so this is again the position after the origin.
    m.spiral_step(10, 2, 5, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(1, 0));
}

// ---------------------------------------------------------------- files and folders

TEST(MiscFiles, ExistenceAndTimes) {
    namespace fs = std::filesystem;
    TempDir dir;
    // The relative paths below resolve inside the temporary folder. Declared after `dir`, this is
    // undone before `dir` is destroyed.
    ScopedCwd cwd(dir.path());
    dir.write("Sub/Old.txt", "a");
    dir.write("Sub/New.txt", "b");
    // Two files written in a row could carry the same time, so the older one is set back
    // explicitly.
    fs::last_write_time(dir.file("Sub/Old.txt"), fs::file_time_type::clock::now() - std::chrono::hours(2));
    Misc m;
    // Backslashes and differing letter case must still find the file.
    EXPECT_TRUE(m.file_exists("SUB\\OLD.TXT"));
    EXPECT_FALSE(m.file_exists("Sub"));
    EXPECT_FALSE(m.file_exists("Sub\\none.txt"));
    EXPECT_TRUE(m.dir_exists("Sub"));
    EXPECT_TRUE(m.dir_exists("sub\\"));
    EXPECT_FALSE(m.dir_exists("Sub\\Old.txt"));
    EXPECT_FALSE(m.dir_exists(""));
    EXPECT_FALSE(m.dir_exists(nullptr));

    EXPECT_EQ(m.compare_file_time("Sub\\Old.txt", "Sub\\New.txt"), -1);
    EXPECT_EQ(m.compare_file_time("Sub\\New.txt", "Sub\\Old.txt"), 1);
    EXPECT_EQ(m.compare_file_time("Sub\\New.txt", "Sub\\New.txt"), 0);
    // A missing file ranks as older and gives -2 or 2 instead of -1 or 1. When both are missing
    // the result is 0, the same as for equal times, so 0 does not show that the files exist.
    EXPECT_EQ(m.compare_file_time("Sub\\none.txt", "Sub\\New.txt"), -2);
    EXPECT_EQ(m.compare_file_time("Sub\\New.txt", "Sub\\none.txt"), 2);
    EXPECT_EQ(m.compare_file_time("none", "none2"), 0);

    char out[300];
    // Both kinds of slash end a folder name.
    m.file_name_part(out, "RESOURCE\\SUB/T_BASIC.TXR");
    EXPECT_STREQ(out, "T_BASIC.TXR");
    // The new extension is passed without its dot.
    m.change_extension(out, "SAVE\\GAME.SAV", "BAK");
    EXPECT_STREQ(out, "SAVE\\GAME.BAK");
}

}  // namespace
