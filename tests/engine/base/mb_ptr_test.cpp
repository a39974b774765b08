/*
 * Checks how MbPtr steps, measures, searches, copies, compares and splits text under five code
 * page setups. The mode is shared state: apply() sets it through set_code_page, and later MbPtr
 * calls read the same bytes by it, so the order of apply() and the calls under test matters. at()
 * wraps a raw pointer and walk() collects what a get_char/next loop sees. The copying tests fill
 * their buffers with 'x' first, so that a byte written too far, or a missing terminator, shows up
 * in the comparison.
 */
#include "engine/base/mb_ptr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/base/code_page_guard.h"

namespace {

MbPtr at(const char* p) {
    MbPtr m;
    m.set(p);
    return m;
}

// Walks a text the way the formatter and the fonts do.
std::vector<unsigned> walk(const std::string& text, std::vector<long>* offsets = nullptr) {
    // The loop ends on a zero character, not a zero byte. In the two-byte mode the text therefore
    // has to carry a whole zero unit of its own. Offsets are in bytes and are taken before next()
    // moves the pointer.
    std::vector<unsigned> chars;
    MbPtr p = at(text.c_str());
    while (p.get_char() != 0) {
        if (offsets) offsets->push_back(p.get_ptr() - text.c_str());
        chars.push_back(p.get_char());
        p.next();
    }
    return chars;
}

// Configures one of the modes the table tests use.
enum class TextSetup { single, cp1252, cp932, own_leads, units };

void apply(TextSetup s) {
    // Whatever set_code_page prints is captured and dropped. Only one stderr capture can be active
    // at a time, so each has to be closed before apply() returns.
    testing::internal::CaptureStderr();
    switch (s) {
    case TextSetup::single: set_code_page("", 0, 0, ""); break;
    case TextSetup::cp1252: set_code_page("English", 0, 0, ""); break;
    case TextSetup::cp932: set_code_page("", 932, 0, ""); break;
    // 0x82 falls in the first lead range and 0xA0 in neither, so 0x82 0xA0 pairs up but a lone
    // 0xA0 does not start a pair.
    case TextSetup::own_leads: set_code_page("", 0, 3, "81-9f,e0-fc"); break;
    case TextSetup::units: set_code_page("", 0, 2, ""); break;
    }
    testing::internal::GetCapturedStderr();
}

// The literals are split after some hex escapes because an escape takes in every hex digit that
// follows: "\xA0A" would be one oversized escape, not two bytes.
TEST_F(CodePageTest, StepsByTheModesCharacters) {
    // 0x82 0xA0 is a double-byte character where 0x82 leads; a lead byte
    // directly before the terminator is a character of one byte.
    const std::string text(
        "\x82\xA0"
        "A"
        "\x82",
        4);
    struct Case {
        TextSetup setup;
        std::vector<unsigned> chars;
        std::vector<long> offsets;
    };
    const Case cases[] = {
        {TextSetup::single, {0x82, 0xA0, 0x41, 0x82}, {0, 1, 2, 3}},
        {TextSetup::cp1252, {0x82, 0xA0, 0x41, 0x82}, {0, 1, 2, 3}},
        {TextSetup::cp932, {0x82A0, 0x41, 0x82}, {0, 2, 3}},
        {TextSetup::own_leads, {0x82A0, 0x41, 0x82}, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setup));
        apply(c.setup);
        std::vector<long> offsets;
        EXPECT_EQ(walk(text, &offsets), c.chars);
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(at(text.c_str()).char_count(), int(c.chars.size()));
        // Byte lengths do not depend on how the bytes pair up, so one expected value serves all
        // four setups; byte_size adds the one-byte terminator.
        EXPECT_EQ(at(text.c_str()).byte_length(), 4);
        EXPECT_EQ(at(text.c_str()).byte_size(), 5);
    }

    // Two-byte units, the first byte high, ended by a zero unit.
    apply(TextSetup::units);
    // The explicit size keeps the embedded zero bytes. The last character, 01 00, is followed by
    // 00 00, so a byte-by-byte search for two zeros would stop at offset 5; the text really ends
    // at offset 6, found by reading in pairs.
    const std::string units(
        "\x00"
        "A"
        "\x30\x42"
        "\x01\x00"
        "\0\0",
        8);
    std::vector<long> offsets;
    EXPECT_EQ(walk(units, &offsets), (std::vector<unsigned>{0x41, 0x3042, 0x100}));
    EXPECT_EQ(offsets, (std::vector<long>{0, 2, 4}));
    EXPECT_EQ(at(units.c_str()).char_count(), 3);
    EXPECT_EQ(at(units.c_str()).byte_length(), 6);
    // The terminator is itself a unit here, so it adds two bytes to the 6.
    EXPECT_EQ(at(units.c_str()).byte_size(), 8);
}

TEST_F(CodePageTest, NullAndEmptyTexts) {
    // A null pointer behaves as an empty text: it reads as character zero, and stepping leaves it
    // null.
    MbPtr none;
    EXPECT_EQ(none.get_char(), 0u);
    none.next();
    EXPECT_EQ(none.get_ptr(), nullptr);
    EXPECT_EQ(none.char_count(), 0);
    EXPECT_EQ(none.advanced(3).get_ptr(), nullptr);
    const char* text = "ab";
    EXPECT_EQ(at(text).advanced(0).get_ptr(), text);
    // A negative count moves nothing; it does not step back.
    EXPECT_EQ(at(text).advanced(-2).get_ptr(), text);
    EXPECT_EQ(at(text).advanced(5).get_ptr(), text + 2);  // stops at the terminator
    MbPtr p = at(text);
    // post_next hands back the old position while p itself moves on one character.
    EXPECT_EQ(p.post_next().get_ptr(), text);
    EXPECT_EQ(p.get_ptr(), text + 1);
}

TEST_F(CodePageTest, PutCharWritesTheModesBytes) {
    struct Case {
        TextSetup setup;
        unsigned c;
        std::string bytes;
    };
    const Case cases[] = {
        {TextSetup::cp932, 0x82A0, "\x82\xA0"},
        {TextSetup::own_leads, 0x82A0, "\x82\xA0"},
        {TextSetup::own_leads, 0x41, "A"},
        {TextSetup::single, 0x41, "A"},
        {TextSetup::units, 0x41, std::string("\0A", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setup));
        apply(c.setup);
        // Four bytes leave room for the longest character, two bytes, and an 'x' after it.
        char buf[4] = {'x', 'x', 'x', 'x'};
        MbPtr p = at(buf);
        MbPtr after = p.put_char(c.c);
        EXPECT_EQ(p.get_ptr(), buf);  // the pointer itself does not move
        // The result points just past what was written: 2 for 0x82A0, and also 2 for 0x41 in the
        // two-byte mode, where it is stored as 00 41.
        EXPECT_EQ(after.get_ptr() - buf, long(c.bytes.size()));
        EXPECT_EQ(std::string(buf, c.bytes.size()), c.bytes);
        // put_char adds no terminator; a caller building a text must write one.
        EXPECT_EQ(buf[c.bytes.size()], 'x');
    }
}

TEST_F(CodePageTest, CopyRangeAndCopyFrom) {
    const char* source = "hello world";
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    // A null end means copying up to the source's terminator. The returned pointer stands on the
    // terminator written, so more text can be added from there.
    MbPtr end = at(buf).copy_range(at(source), MbPtr());
    EXPECT_STREQ(buf, "hello world");
    EXPECT_EQ(end.get_ptr(), buf + 11);

    std::memset(buf, 'x', sizeof buf);
    // The end is exclusive: the byte at source + 5, the space, is not copied.
    end = at(buf).copy_range(at(source), at(source + 5));
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(end.get_ptr(), buf + 5);

    apply(TextSetup::units);
    const char units[] = {0, 'a', 0, 'b', 0, 0};
    std::memset(buf, 'x', sizeof buf);
    end = at(buf).copy_range(at(units), at(units + 2));
    EXPECT_EQ(std::string(buf, 5), std::string("\0a\0\0x", 5));  // a zero unit ends it
    end = at(buf).copy_from(units);
    EXPECT_EQ(end.get_ptr(), buf + 4);
    EXPECT_EQ(std::string(buf, 6), std::string(units, 6));
}

TEST_F(CodePageTest, SearchesRespectCharacterBoundaries) {
    // The trail byte 0x41 of 0x8141 is not an "A".
    const char* text =
        "\x81"
        "AA"
        "\x82\xA0"
        "B";
    // The text is 81 41 41 82 A0 42. Read as single bytes, the first 'A' is at offset 1; with 81
    // 41 taken as one character it is at offset 2.
    apply(TextSetup::single);
    EXPECT_EQ(at(text).find_char('A').get_ptr(), text + 1);
    EXPECT_EQ(at(text).find_string("A").get_ptr(), text + 1);
    for (TextSetup s : {TextSetup::cp932, TextSetup::own_leads}) {
        apply(s);
        EXPECT_EQ(at(text).find_char('A').get_ptr(), text + 2);
        EXPECT_EQ(at(text).find_char(0x82A0).get_ptr(), text + 3);
        // 0xA0 occurs only as a trail byte, so no character matches and the result is null.
        EXPECT_EQ(at(text).find_char(0xA0).get_ptr(), nullptr);
        // Looking for zero finds the terminator, not null.
        EXPECT_EQ(at(text).find_char(0).get_ptr(), text + 6);
        EXPECT_EQ(at(text).find_last_char('B').get_ptr(), text + 5);
        EXPECT_EQ(at(text).find_string("").get_ptr(), text);
        EXPECT_EQ(at(text).find_string("B!").get_ptr(), nullptr);
    }
    apply(TextSetup::cp932);
    EXPECT_EQ(at(text).find_string("A").get_ptr(), text + 2);
    apply(TextSetup::own_leads);  // mode 3 searches bytes
    EXPECT_EQ(at(text).find_string("A").get_ptr(), text + 1);
}

TEST_F(CodePageTest, CaseConversionPerMode) {
    struct Case {
        TextSetup setup;
        unsigned in, upper, lower;
    };
    // 0xD7 and 0xF7 are signs, not letters, yet lie 0x20 apart as the letter pairs around them do,
    // so a plain offset would wrongly swap them. 0xFF shows that the upper case need not lie 0x20
    // below: it is 0x9F in one table and 0x178 in another.
    const Case cases[] = {
        {TextSetup::single, 'a', 'A', 'a'},    {TextSetup::single, 0xE9, 0xE9, 0xE9},
        {TextSetup::cp1252, 0xE9, 0xC9, 0xE9}, {TextSetup::cp1252, 0xC9, 0xC9, 0xE9},
        {TextSetup::cp1252, 0xFF, 0x9F, 0xFF}, {TextSetup::cp1252, 0xF7, 0xF7, 0xF7},
        {TextSetup::cp1252, 0xD7, 0xD7, 0xD7}, {TextSetup::cp932, 0x8281, 0x8281, 0x8281},
        {TextSetup::own_leads, 'a', 'A', 'a'}, {TextSetup::own_leads, 'A', 'A', 'a'},
        {TextSetup::own_leads, '!', '!', '!'}, {TextSetup::own_leads, 0x82A0, 0x82A0, 0x82A0},
        {TextSetup::units, 0xE9, 0xC9, 0xE9},  {TextSetup::units, 0xFF, 0x178, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.setup)) + " " + std::to_string(c.in));
        apply(c.setup);
        // The conversions work on the value passed in, so a null pointer is enough.
        MbPtr p;
        EXPECT_EQ(p.to_upper_char(c.in), c.upper);
        EXPECT_EQ(p.to_lower_char(c.in), c.lower);
    }

    // In place, whole characters only: the trail byte 0x61 stays lower case.
    for (TextSetup s : {TextSetup::cp932, TextSetup::own_leads}) {
        apply(s);
        char text[] =
            "ab\x82"
            "a"
            "c";
        at(text).upper();
        EXPECT_STREQ(text,
                     "AB\x82"
                     "a"
                     "C");
        at(text).lower();
        EXPECT_STREQ(text,
                     "ab\x82"
                     "a"
                     "c");
    }
}

TEST_F(CodePageTest, CopiesAndAppendsCountInTheModesUnits) {
    char buf[12];
    auto fresh = [&] { std::memset(buf, 'x', sizeof buf); };

    apply(TextSetup::single);
    fresh();
    at(buf).copy_chars("ab", 5);  // padded to 5 bytes
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0x", 6));
    fresh();
    at(buf).copy_chars("abcdef", 3);  // no terminator when the source is longer
    EXPECT_EQ(std::string(buf, 4), "abcx");

    apply(TextSetup::own_leads);
    fresh();
    at(buf).copy_chars(
        "\x82\xA0"
        "bc",
        2);  // two characters, then a terminator
    EXPECT_EQ(std::string(buf, 5), std::string("\x82\xA0"
                                               "b\0x",
                                               5));
    fresh();
    at(buf).copy_bytes("ab", 4);
    EXPECT_EQ(std::string(buf, 5), std::string("ab\0\0x", 5));

    apply(TextSetup::cp932);
    fresh();
    // One byte is left after "a" but the next character needs two, so that place gets a zero
    // instead of half a character.
    at(buf).copy_bytes("a\x82\xA0", 2);  // the double-byte character does not fit whole
    EXPECT_EQ(std::string(buf, 3), std::string("a\0x", 3));
    fresh();
    std::strcpy(buf, "ab");
    // The count limits the characters taken from the source, not the total length: 82 A0 and "c"
    // go in, "d" stays out. The next steps build on this buffer without refilling it.
    at(buf).append_chars(
        "\x82\xA0"
        "cd",
        2);
    EXPECT_STREQ(buf,
                 "ab\x82\xA0"
                 "c");
    at(buf).append_bytes("\x82\xA0", 1);  // nothing fits
    EXPECT_STREQ(buf,
                 "ab\x82\xA0"
                 "c");
    at(buf).append("!");
    EXPECT_STREQ(buf,
                 "ab\x82\xA0"
                 "c!");
    at(buf).copy_string("z");
    EXPECT_STREQ(buf, "z");

    apply(TextSetup::units);
    fresh();
    const char units[] = {0, 'a', 0, 'b', 0, 'c', 0, 0};
    at(buf).copy_chars(units, 4);  // three units, padded with a zero unit
    EXPECT_EQ(std::string(buf, 9), std::string(units, 6) + std::string("\0\0x", 3));
    fresh();
    // Three bytes hold one whole unit, so 00 61 is written and the third byte is left alone, with
    // no terminator.
    at(buf).copy_bytes(units, 3);  // n/2 units
    EXPECT_EQ(std::string(buf, 3), std::string("\0ax", 3));
}

TEST_F(CodePageTest, ComparisonsPerMode) {
    apply(TextSetup::single);
    MbPtr abc = at("abc");
    EXPECT_EQ(abc.compare("abc"), 0);
    EXPECT_LT(abc.compare("abd"), 0);
    EXPECT_GT(abc.compare("ab"), 0);
    // As a signed char 0xE9 would be negative and sort before 'a'.
    EXPECT_LT(abc.compare("\xE9"), 0);  // bytes compare unsigned
    EXPECT_EQ(abc.compare_chars("abd", 2), 0);
    EXPECT_LT(abc.compare_chars("abd", 3), 0);
    EXPECT_EQ(abc.compare_bytes("abx", 2), 0);
    EXPECT_EQ(abc.collate_nocase("ABC"), 0);
    EXPECT_LT(abc.collate_chars_nocase("ABD", 3), 0);
    // A count of zero compares nothing, so different texts are equal.
    EXPECT_EQ(abc.compare_chars("xyz", 0), 0);

    // Mode 3 answers only equal (0) or not (1) for the counted forms.
    apply(TextSetup::own_leads);
    // 'c' sorts before 'd', yet the answer is 1, so the sign of a counted comparison cannot be
    // used for ordering in this mode.
    EXPECT_EQ(abc.compare_chars("abd", 3), 1);
    EXPECT_EQ(abc.compare_chars("abd", 2), 0);
    EXPECT_EQ(abc.collate_chars("abb", 3), 1);
    EXPECT_EQ(abc.collate_chars_nocase("ABC", 3), 0);
    EXPECT_EQ(abc.collate("abd"), 'c' - 'd');
    EXPECT_EQ(at("\x82\xA0").collate("\x82\xA1"), -1);  // character values
}

TEST_F(CodePageTest, AddressComparisons) {
    const char* text = "abc";
    MbPtr a = at(text), b = at(text + 1), none;
    EXPECT_TRUE(a.less(b));
    EXPECT_TRUE(b.greater(a));
    EXPECT_TRUE(a.equals(at(text)));
    EXPECT_TRUE(a.less_equal(a));
    EXPECT_TRUE(b.greater_equal(a));
    // Neither ordering holds between a null and a non-null pointer, while two nulls count as
    // equal.
    EXPECT_FALSE(a.less_equal(none));
    EXPECT_FALSE(none.greater_equal(a));
    EXPECT_TRUE(none.less_equal(MbPtr()));
}

TEST_F(CodePageTest, SetsSpansAndTokens) {
    const char* text = "  ab, c";
    EXPECT_EQ(at(text).span_of(" ,"), 2);
    EXPECT_EQ(at(text + 2).span_not_of(" ,"), 2);
    EXPECT_EQ(at(text).find_first_not_of(" ").get_ptr(), text + 2);
    EXPECT_EQ(at(text).find_first_of(",").get_ptr(), text + 4);
    EXPECT_EQ(at(text).find_first_of(";").get_ptr(), nullptr);

    // The array must be writable: each token is read back as a C string, so its end has to be
    // marked inside the buffer.
    char tokens[] = "  a,b,,c";
    MbPtr state = at(tokens);
    std::vector<std::string> got;
    // next_token moves state past the token it returns. The double comma yields no empty token,
    // and state turns null once nothing is left.
    for (MbPtr t = state.next_token(" ,"); t.get_ptr(); t = state.next_token(" ,")) got.push_back(t.get_ptr());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(state.get_ptr(), nullptr);

    char only_delimiters[] = " ,, ";
    state = at(only_delimiters);
    EXPECT_EQ(state.next_token(" ,").get_ptr(), nullptr);
    EXPECT_EQ(state.get_ptr(), nullptr);

    // A double-byte character whose trail is "," is not a delimiter.
    apply(TextSetup::own_leads);
    char dbcs[] =
        "\x82,"
        "a,b";
    state = at(dbcs);
    // The bytes are 82 2C 61 2C: the first comma belongs to a character, so the token runs to the
    // one at offset 3.
    EXPECT_STREQ(state.next_token(",").get_ptr(),
                 "\x82,"
                 "a");
}

TEST_F(CodePageTest, CopyBytesTrim) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // Both trailing spaces are dropped and a zero goes in at offset 2. Offset 3 keeps its 'x', so
    // this path does not pad to the count.
    at(buf).copy_bytes_trim("ab  cd", 4);  // the scanned "ab  " ends in spaces
    EXPECT_EQ(std::string(buf, 4), std::string("ab\0x", 4));
    std::memset(buf, 'x', sizeof buf);
    at(buf).copy_bytes_trim("abcd", 2);  // otherwise copy_bytes: no terminator
    EXPECT_EQ(std::string(buf, 3), "abx");
    std::memset(buf, 'x', sizeof buf);
    at(buf).copy_bytes_trim("a", 3);  // padded
    EXPECT_EQ(std::string(buf, 4), std::string("a\0\0x", 4));
}

}  // namespace
