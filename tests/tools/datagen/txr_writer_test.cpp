#include "tools/datagen/txr_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace {

using datagen::TxrEntry;

TEST(TxrWriter, ImageBytes) {
    std::vector<TxrEntry> entries = {{3, "MONTH", 1, "January"}, {7, "COMMON", 12, "a|b %1d"}, {9, "X", -2, ""}};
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
    std::string long_text(511 - std::string("1|K|1|").size(), 'x');
    EXPECT_NO_THROW(image({{1, "K", 1, long_text}}));
    EXPECT_NO_THROW(image({{1, "ABCDEFGH", 1, "eight"}}));
    const std::vector<std::vector<TxrEntry>> bad = {
        {{1, "K", 1, long_text + "x"}},         // 512 characters
        {{1, "ABCDEFGHI", 1, "nine"}},          // key too long
        {{1, "", 1, "no key"}},                 // key empty
        {{1, "A|B", 1, "x"}},                   // key with the separator
        {{1, "K", 1, "two\r\nlines"}},          // line end in a text
        {{1, "K", 1, "lone\nLF"}},              //
        {{1, "K", 1, std::string("e\x1a" "nd")}},  // the end byte
        {{1, "K", 1, std::string("n\0ul", 4)}},
        {{2, "K", 1, "a"}, {2, "K", 2, "b"}},   // ids not strictly ascending
        {{2, "K", 1, "a"}, {1, "K", 2, "b"}},
    };
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(image(bad[i]), std::invalid_argument) << "case " << i;
    EXPECT_THROW(image({}, ""), std::invalid_argument);
    EXPECT_THROW(image({}, " ,=:\t"), std::invalid_argument);  // reads as an empty line
    EXPECT_THROW(image({}, "a\r\nb"), std::invalid_argument);
}

TEST(TxrWriter, ParsesReadableSource) {
    std::string src =
        "# comment\r\n"
        "\n"
        "[MONTH]\n"
        "1 January\n"
        "12 Twelfth  month |x|\r\n"
        "[COMMON]\n"
        "-3 minus\n"
        "4\n";
    auto e = datagen::parse_txr_source(src, "T.txt");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].id, 1);
    EXPECT_EQ(e[0].key, "MONTH");
    EXPECT_EQ(e[0].number, 1);
    EXPECT_EQ(e[0].text, "January");
    EXPECT_EQ(e[1].id, 2);
    EXPECT_EQ(e[1].number, 12);
    EXPECT_EQ(e[1].text, "Twelfth  month |x|");
    EXPECT_EQ(e[2].key, "COMMON");
    EXPECT_EQ(e[2].number, -3);
    EXPECT_EQ(e[3].id, 4);
    EXPECT_EQ(e[3].text, "");

    for (const char* bad : {"1 before any key\n", "[K]\nx text\n", "[K]\n1text\n", "[]\n", "[K\n1 a\n",
                            "[K]\n99999999999 big\n"}) {
        try {
            datagen::parse_txr_source(bad, "T.txt");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& ex) {
            EXPECT_NE(std::string(ex.what()).find("T.txt:"), std::string::npos) << ex.what();
        }
    }
}

TEST(TxrWriter, SampleTableFromSource) {
    TempDir dir;
    dir.write("src/text/T_BASIC.txt", "[MONTH]\n1 January\n2 February\n[COMMON]\n1 Loading\n");
    datagen::sample_text_tables(dir.file("src"), dir.file("out"));
    EXPECT_EQ(TempDir::read(dir.file("out/RESOURCE/T_BASIC.TXR")),
              "T_BASIC\r\n3\r\n#ID|KEY|NUMBER|TEXT\r\n1|MONTH|1|January\r\n2|MONTH|2|February\r\n3|COMMON|1|Loading\r\n");
    EXPECT_THROW(datagen::sample_text_tables(dir.file("missing"), dir.file("out")), std::runtime_error);
}

}  // namespace
