#include "engine/base/txt_res.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/code_page.h"
#include "engine/base/mem.h"
#include "engine/base/text_format.h"
#include "tests/engine/base/code_page_guard.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

// Written by hand: delimiters before the "#" line and an entry, an id field
// without digits, a key of the full 8 characters, a text holding "|" and
// runs of spaces, a repeated key and number, and a blank line ending the
// entries before a line that is not an entry.
const char kFixture[] =
    "T_HAND\r\n"
    "5\r\n"
    "column titles follow\r\n"
    "  # ID|KEY|NR|TEXT\r\n"
    "x|ODD|12xyz|no digits\r\n"
    "10|MONTH|1|January\r\n"
    " =,20|COMMON|2|Two   spaced    words |pipe| %1d \r\n"
    "30|MONTH|1|Second January\r\n"
    "40|ABCDEFGH|-4|%1p{item|items}\r\n"
    "\r\n"
    "\r\n"
    "not an entry\r\n";

TEST(TxtRes, LoadsHandWrittenTable) {
    TempDir dir;
    std::string path = dir.write("T_HAND.TXR", kFixture);
    i32 blocks_before = mem.block_count();
    {
        TxtRes t;
        EXPECT_EQ(t.loaded, 0);
        EXPECT_EQ(t.count, 0);
        t.load(path.c_str());
        ASSERT_EQ(t.loaded, 1);
        ASSERT_EQ(t.count, 5);

        EXPECT_EQ(t.entries[0].id, 0);
        EXPECT_STREQ(t.entries[0].key, "ODD");
        EXPECT_EQ(t.entries[0].number, 12);
        EXPECT_EQ(t.entries[1].id, 10);
        EXPECT_STREQ(t.entries[1].key, "MONTH");
        EXPECT_EQ(t.entries[1].number, 1);
        EXPECT_STREQ(t.entries[1].text, "January");
        EXPECT_EQ(t.entries[2].id, 20);
        EXPECT_STREQ(t.entries[2].text, "Two spaced words |pipe| %1d ");
        EXPECT_STREQ(t.entries[4].key, "ABCDEFGH");
        EXPECT_EQ(t.entries[4].number, -4);

        // By key and number: the first match in file order, case-sensitive.
        EXPECT_EQ(t.get_raw("MONTH", 1), t.entries[1].text);
        EXPECT_STREQ(t.get_text("MONTH", 1), "January");
        EXPECT_STREQ(t.get_text("COMMON", 2, 1234), "Two spaced words |pipe| 1,234 ");
        EXPECT_STREQ(t.get_text("ABCDEFGH", -4, 3), "items");
        // By id, through the bisection.
        EXPECT_STREQ(t.get_text_by_id(30), "Second January");
        EXPECT_STREQ(t.get_text_by_id(40, 1), "item");
        EXPECT_EQ(t.get_raw_by_id(0), t.entries[0].text);
        EXPECT_EQ(t.get_raw_by_id(20), t.entries[2].text);

        // Missing entries give the empty text.
        EXPECT_STREQ(t.get_text("month", 1), "");
        EXPECT_STREQ(t.get_text("MONTH", 2), "");
        EXPECT_STREQ(t.get_text(nullptr, 1), "");
        EXPECT_STREQ(t.get_raw("COMMON", 1), "");
        EXPECT_STREQ(t.get_text_by_id(25), "");
        EXPECT_STREQ(t.get_text_by_id(-1), "");
        EXPECT_STREQ(t.get_raw_by_id(99), "");

        t.deinit();
        EXPECT_EQ(t.loaded, 0);
        EXPECT_EQ(t.count, 0);
        EXPECT_EQ(t.entries, nullptr);
        EXPECT_STREQ(t.get_text("MONTH", 1), "");
        EXPECT_STREQ(t.get_text_by_id(10), "");

        // Loading again, and destruction, leave no block behind.
        t.load(path.c_str());
        EXPECT_EQ(t.count, 5);
        t.load(path.c_str());
        EXPECT_EQ(t.count, 5);
    }
    EXPECT_EQ(mem.block_count(), blocks_before);
}

TEST(TxtRes, ReadsWhatTheWriterWrites) {
    TempDir dir;
    std::vector<datagen::TxrEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({i * 3 - 10, i % 2 ? "ODD" : "EVEN", i, "Text number " + std::to_string(i) + " |x|"});
    entries.push_back({1000, "LONG", 1, std::string(511 - 12, 'w')});  // "1000|LONG|1|" is 12
    datagen::write_txr(dir.file("T_ROUND.TXR"), entries);

    TxtRes t;
    t.load(dir.file("T_ROUND.TXR").c_str());
    ASSERT_EQ(t.count, static_cast<i32>(entries.size()));
    for (const auto& e : entries) {
        EXPECT_STREQ(t.get_raw(e.key.c_str(), e.number), e.text.c_str());
        EXPECT_STREQ(t.get_raw_by_id(e.id), e.text.c_str()) << e.id;
    }
}

// Lookups go through an index of the entries made when a table is read: a
// table with many keys that collide in it, each key and number written twice,
// still answers the first in file order, and a table read again (another
// language) answers only from the new file.
TEST(TxtRes, EveryKeyFindsItsFirstEntryAndAReadTableReplacesTheOld) {
    TempDir dir;
    std::vector<datagen::TxrEntry> first, second;
    for (int copy = 0; copy < 2; ++copy)
        for (int k = 0; k < 60; ++k)
            for (int n = -1; n <= 3; ++n)
                first.push_back({int(first.size()), "K" + std::to_string(k), n,
                                 (copy ? "later " : "first ") + std::to_string(k) + "/" + std::to_string(n)});
    second.push_back({1, "K7", 2, "another language"});
    datagen::write_txr(dir.file("T_MANY.TXR"), first);
    datagen::write_txr(dir.file("T_OTHER.TXR"), second);

    TxtRes t;
    t.load(dir.file("T_MANY.TXR").c_str());
    ASSERT_EQ(t.count, 600);
    for (int k = 0; k < 60; ++k)
        for (int n = -1; n <= 3; ++n) {
            const std::string key = "K" + std::to_string(k);
            EXPECT_EQ(t.get_raw(key.c_str(), n), "first " + std::to_string(k) + "/" + std::to_string(n));
        }
    EXPECT_STREQ(t.get_raw("K60", 1), "");
    EXPECT_STREQ(t.get_raw("K1", 4), "");
    EXPECT_STREQ(t.get_raw("", 1), "");

    t.load(dir.file("T_OTHER.TXR").c_str());
    EXPECT_STREQ(t.get_raw("K7", 2), "another language");
    EXPECT_STREQ(t.get_raw("K8", 2), "");
    EXPECT_STREQ(t.get_raw("K7", 1), "");
}

TEST(TxtRes, SampleTable) {
    TempDir dir;
    datagen::sample_text_tables(sample_source_dir(), dir.path());
    TxtRes t;
    t.load(dir.file("RESOURCE/T_BASIC.TXR").c_str());
    // The wording belongs to the text list; the table must load whole and format.
    ASSERT_GT(t.count, 100);
    for (i32 i = 0; i < t.count; ++i) EXPECT_GT(std::strlen(t.entries[i].text), 0u) << t.entries[i].key;
    const std::string date = t.get_text("DATE", 1, 1, 3, 2002);
    EXPECT_NE(date.find("2002"), std::string::npos) << date;
    EXPECT_EQ(date.find('%'), std::string::npos) << date;
}

void load(const std::string& path) {
    TxtRes t;
    t.load(path.c_str());
}

TEST(TxtResDeath, DamagedAndTruncatedFilesAreFatal) {
    TempDir dir;
    std::string head = "T\r\n2\r\n#\r\n";
    struct Bad {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Bad bad[] = {
        {"EMPTY.TXR", "", "EMPTY.TXR is damaged: it is empty"},
        {"NOCOUNT.TXR", "T\r\n", "NOCOUNT.TXR is damaged: it ends before its entry count"},
        {"NEG.TXR", "T\r\n-1\r\n#\r\n", "NEG.TXR is damaged: its entry count"},
        {"HUGE.TXR", "T\r\n999999\r\n#\r\n1|K|1|a\r\n", "HUGE.TXR is damaged: its entry count"},
        {"NOHASH.TXR", "T\r\n1\r\n1|K|1|a\r\n", "NOHASH.TXR is damaged: no line begins with #"},
        {"SHORT.TXR", head + "1|K|1|a\r\n", "SHORT.TXR is damaged: it holds fewer entry lines"},
        {"CUT.TXR", head + "1|K|1|a\r\n2|K|2", "CUT.TXR is damaged: an entry line lacks its three \\|"},
        {"MORE.TXR", head + "1|K|1|a\r\n2|K|2|b\r\n3|K|3|c\r\n", "MORE.TXR is damaged: it holds more entry lines"},
        {"KEY.TXR", head + "1|K|1|a\r\n2|ABCDEFGHI|2|b\r\n", "KEY.TXR is damaged: an entry's key is longer"},
        {"LONG.TXR", head + "1|K|1|" + std::string(506, 'z') + "\r\n2|K|2|b\r\n",
         "Text too long!\nText Resource File name : .*LONG.TXR\nText : 1\\|K\\|1\\|zzzz"},
    };
    for (const Bad& b : bad) {
        std::string path = dir.write(b.name, b.bytes);
        EXPECT_EXIT(load(path), ::testing::ExitedWithCode(254), b.message) << b.name;
    }
    EXPECT_EXIT(load(dir.file("MISSING.TXR")), ::testing::ExitedWithCode(254), "Error opening file .*MISSING.TXR");
}

// Walked in two-byte units, a text of odd length has its terminator half in
// the last unit: the walk must still end on a zero unit inside the text's block.
class TxtResUnits : public CodePageTest {};

TEST_F(TxtResUnits, OddLengthTextsEndInsideTheirBlockInTwoByteUnits) {
    TempDir dir;
    std::string path = dir.write("T_ODD.TXR", "T\r\n2\r\n#\r\n1|K|1|abc\r\n2|K|2|a %1s\r\n");
    TxtRes t;
    t.load(path.c_str());
    use_mode(2);
    EXPECT_EQ(char_routines->char_count(t.get_raw("K", 1)), 2);
    EXPECT_EQ(char_routines->char_count(t.get_raw("K", 2)), 3);
    EXPECT_EQ(t.get_text("K", 1), t.get_raw("K", 1));
    EXPECT_NE(t.get_text("K", 2, "\0\0"), nullptr);
}

}  // namespace
