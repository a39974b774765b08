/*
 * Checks the text table writer in two ways: txr_image turns entries in memory into the exact file
 * bytes or refuses them, and sample_text_tables builds a file on disk from a source list. The file
 * is a title line, the entry count, a column line and one line per entry, with CR LF line ends.
 * The refusal cases sit right at the limits of the format.
 */
#include "tools/datagen/txr_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace {

using datagen::TxrEntry;

TEST(TxrWriter, ImageBytes) {
    std::vector<TxrEntry> entries = {{3, "MONTH", 1, "January"}, {7, "COMMON", 12, "a|b %1d"}, {9, "X", -2, ""}};
    // The text is the last column, so the separator in "a|b" goes out unescaped, while a key that
    // contains it is refused below.
    EXPECT_EQ(datagen::txr_image(entries, "T_TEST"),
              "T_TEST\r\n"
              "3\r\n"
              "#ID|KEY|NUMBER|TEXT\r\n"
              "3|MONTH|1|January\r\n"
              "7|COMMON|12|a|b %1d\r\n"
              "9|X|-2|\r\n");
    EXPECT_EQ(datagen::txr_image({}), "TXR\r\n0\r\n#ID|KEY|NUMBER|TEXT\r\n");
}

TEST(TxrWriter, RefusesWhatTheFormatCannotHold) {
    auto image = [](std::vector<TxrEntry> e, std::string title = "TXR") { return datagen::txr_image(e, title); };
    // The prefix has 6 characters, so 505 of text make a line of 511, the longest accepted.
    std::string long_text(511 - std::string("1|K|1|").size(), 'x');
    EXPECT_NO_THROW(image({{1, "K", 1, long_text}}));
    EXPECT_NO_THROW(image({{1, "ABCDEFGH", 1, "eight"}}));
    const std::vector<std::vector<TxrEntry>> bad = {
        {{1, "K", 1, long_text + "x"}},  // 512 characters
        {{1, "ABCDEFGHI", 1, "nine"}},   // key too long
        {{1, "", 1, "no key"}},          // key empty
        {{1, "A|B", 1, "x"}},            // key with the separator
        {{1, "K", 1, "two\r\nlines"}},   // line end in a text
        {{1, "K", 1, "lone\nLF"}},       //
        {{1, "K", 1,
          std::string("e\x1a"
                      "nd")}},  // the end byte
        {{1, "K", 1, std::string("n\0ul", 4)}},
        {{2, "K", 1, "a"}, {2, "K", 2, "b"}},  // ids not strictly ascending
        {{2, "K", 1, "a"}, {1, "K", 2, "b"}},
    };
    // The case number in the message tells which entry of the list was wrongly accepted.
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(image(bad[i]), std::invalid_argument) << "case " << i;
    EXPECT_THROW(image({}, ""), std::invalid_argument);
    EXPECT_THROW(image({}, " ,=:\t"), std::invalid_argument);  // reads as an empty line
    EXPECT_THROW(image({}, "a\r\nb"), std::invalid_argument);
}

TEST(TxrWriter, SampleTableFromSource) {
    TempDir dir;
    // Ids in ascending order in the file, whatever the order of the list.
    dir.write("src/text/T_BASIC.txt",
              "[MONTH]\n1 | | | January\n2@1 | | | February\n[COMMON]\n1 | number | | %1d guests\n");
    datagen::sample_text_tables(dir.file("src"), dir.file("out"));
    EXPECT_EQ(TempDir::read(dir.file("out/RESOURCE/T_BASIC.TXR")),
              "T_BASIC\r\n3\r\n#ID|KEY|NUMBER|TEXT\r\n1|MONTH|2|February\r\n2|MONTH|1|January\r\n"
              "3|COMMON|1|%1d guests\r\n");
    EXPECT_THROW(datagen::sample_text_tables(dir.file("missing"), dir.file("out")), std::exception);
}

}  // namespace
