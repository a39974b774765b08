/*
 * Checks both halves of making the help file: `parse_help_source` turns readable UTF-8 text into
 * entries, and `help_image` checks and wraps those entries and writes them as lines ended by CR
 * LF. `sample_help` joins the two, from a source folder to the resource file. Malformed entries
 * and source text raise `std::invalid_argument`.
 */
#include "tools/datagen/help_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using datagen::HelpEntrySpec;

// An empty code is written as "-", and "~" closes the text even when there is none. A line break
// that belongs to the text is marked with \x0b before the CR LF.
TEST(HelpWriter, Image) {
    EXPECT_EQ(datagen::help_image({{"Profit", "Profit", "Money left after costs."},
                                   {"", "Note", "Line one\nLine two"},
                                   {"Empty", "No text", ""}}),
              "Profit\r\nProfit\r\nMoney left after costs.~\r\n"
              "-\r\nNote\r\nLine one\x0b\r\nLine two~\r\n"
              "Empty\r\nNo text\r\n~\r\n");
    EXPECT_EQ(datagen::help_image({}), "");
}

// The 70 a's, a space and 20 b's make 91 characters, so the line breaks before the b's. These
// breaks carry no \x0b, which sets them apart from breaks in the text itself.
TEST(HelpWriter, WrapsLongLinesAtSpaces) {
    std::string a(70, 'a'), b(20, 'b'), c(90, 'c');
    // The line breaks at the last space before column 78; a longer word stays whole.
    EXPECT_EQ(datagen::help_image({{"W", "Wrap", a + " " + b + " " + c + " d"}}),
              "W\r\nWrap\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\nd~\r\n");
}

// Most cases break one rule each for the code, the title or the text. The limits are 8 characters
// for a code and 60 for a title, and "~" and \x0b are refused inside a text because the file uses
// them as marks.
TEST(HelpWriter, RefusesWhatTheReaderCouldNotGiveBack) {
    const HelpEntrySpec bad[] = {
        {"LONGCODE9", "T", "x"},
        {"9Lives", "T", "x"},
        {"A B", "T", "x"},
        {"A,B", "T", "x"},
        {"A", "", "x"},
        {"A", std::string(61, 't'), "x"},
        {"A", " Title", "x"},
        {"A", ":Title", "x"},
        {"A", "Two  spaces", "x"},
        {"A", "Line\r\nend", "x"},
        {"A", "T", "tilde ~ inside"},
        {"A", "T", "cr\rinside"},
        {"A", "T", "vt\x0binside"},
        {"A", "T", std::string("nul\0x", 5)},
        {"A", "T", "eof\x1ainside"},
        {"A", "T", "two  spaces"},
        {"A", "T", " leading"},
        {"A", "T", "=leading"},
    };
    for (const auto& e : bad)
        EXPECT_THROW(datagen::help_image({e}), std::invalid_argument) << e.code << "|" << e.title << "|" << e.text;
    // A space after a line break passes, although one at the very start of a text does not.
    EXPECT_NO_THROW(datagen::help_image({{"ABCDEFGH", std::string(60, 't'), "a\n b: c, d"}}));
}

TEST(HelpWriter, ReadableSource) {
    auto entries = datagen::parse_help_source(
        "# comment\n"
        "\n"
        "[Revenue] Revenue\n"
        "Money taken\n"
        "  this month.  \n"
        "\n"
        "\n"
        "New line.\n"
        "# a comment inside\n"
        "\n"
        "[-]  No code \n"
        "Caf\xC3\xA9 \xE2\x82\xAC\n",
        "help.txt");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].code, "Revenue");
    EXPECT_EQ(entries[0].title, "Revenue");
    // Neighbouring source lines are trimmed and joined by one space; a run of blank lines becomes
    // a single line break, and the blank line at the end adds nothing.
    EXPECT_EQ(entries[0].text, "Money taken this month.\nNew line.");
    EXPECT_EQ(entries[1].code, "");
    EXPECT_EQ(entries[1].title, "No code");
    // The two UTF-8 characters become single bytes of code page 1252: 0xE9 for the accented e and
    // 0x80 for the euro sign.
    EXPECT_EQ(entries[1].text, "Caf\xE9 \x80");

    auto message = [](const std::string& source) {
        try {
            datagen::parse_help_source(source, "h.txt");
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        // Returned when nothing was thrown, so a missing error shows up as a plain text mismatch.
        return std::string("no exception");
    };
    EXPECT_EQ(message("text first\n"), "h.txt:1: text before the first entry");
    EXPECT_EQ(message("[A] One\nx\n[A] Two\n"), "h.txt:3: the code A is given twice");
    EXPECT_EQ(message("[A Title\n"), "h.txt:1: expected \"[CODE] Title\"");
    EXPECT_EQ(message("[] Title\n"), "h.txt:1: empty code: use [-] for an entry without a code");
    EXPECT_EQ(message("[A] T\n\xE4\xB8\xAD\n"), "h.txt:2: malformed UTF-8 or a character outside code page 1252");
    EXPECT_EQ(message("\n[9A] T\ntext\n"), "h.txt:2: the code does not start with a letter");
    std::string many;
    for (int i = 0; i < 601; ++i) many += "[C" + std::to_string(i) + "] T\n";
    EXPECT_EQ(message(many), "h.txt:601: more than 600 entries");
}

TEST(HelpWriter, SampleStep) {
    TempDir dir;
    dir.write("src/help/help.txt", "[Profit] Profit\nRevenue minus costs.\n");
    datagen::sample_help(dir.file("src"), dir.file("out"));
    EXPECT_EQ(TempDir::read(dir.file("out/RESOURCE/HELP.RES")), "Profit\r\nProfit\r\nRevenue minus costs.~\r\n");
    // A missing source is a `std::runtime_error`, unlike the `std::invalid_argument` for bad
    // contents.
    EXPECT_THROW(datagen::sample_help(dir.file("none"), dir.file("out")), std::runtime_error);
}

}  // namespace
