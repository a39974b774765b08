/*
 * Checks how a locale name, a code page number and a file mode are resolved into a text mode, and
 * how the code page file supplies those values. set_code_page changes global state (character
 * routines, unit size, lead byte table, multibyte page), so most tests use the CodePageTest
 * fixture to have it put back. Tests that need a given mode go through use_mode, whose empty
 * locale and code page 0 are refused, which leaves the decision to the mode argument. Files that
 * cannot be used end the process with code 254 and a message naming the file.
 */
#include "engine/base/code_page.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "tests/engine/base/code_page_guard.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/codepage_writer.h"

namespace {

struct Selection {
    const char* locale;
    unsigned code_page;
    int file_mode;
    int mode;            // expected text mode
    unsigned mb_number;  // expected multibyte code page when the mode is 1
    bool message;        // "Code Page %u not supported" shown
};

TEST_F(CodePageTest, LocaleThenCodePageThenFileMode) {
    // A later source counts when the earlier ones are refused, and the message appears once the
    // file mode has to decide. English.9999 fails as a locale, so 1250 is taken; Klingon with
    // 12345 fails twice, so file mode 3 applies. The name C is accepted with number 0, so the 949
    // beside it is ignored.
    const Selection cases[] = {
        {"English", 1252, 0, 1, 1252, false},
        {"English_United States.1252", 0, 3, 1, 1252, false},
        {"JAPANESE", 0, 0, 1, 932, false},
        {"ja-JP", 0, 2, 1, 932, false},
        {"chinese-traditional", 0, 0, 1, 950, false},
        {".936", 0, 0, 1, 936, false},
        {"German.850", 0, 0, 1, 850, false},
        {"C", 949, 3, 1, 0, false},
        {"Klingon", 949, 3, 1, 949, false},
        {"English.9999", 1250, 0, 1, 1250, false},
        {"Klingon", 12345, 3, 3, 0, true},
        {"Klingon", 0, 2, 2, 0, true},
        {"", 0, 0, 0, 0, true},
    };
    for (const Selection& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " / " + std::to_string(c.code_page));
        testing::internal::CaptureStderr();
        set_code_page(c.locale, c.code_page, c.file_mode, "81-9f");
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text_mode(), c.mode);
        EXPECT_EQ(char_unit_size, c.mode == 2 ? 2 : 1);
        if (c.mode == 1) {
            EXPECT_EQ(mb_code_page.number, c.mb_number);
        }
        std::string expected_message =
            c.message ? "Vantrello 2: Code Page " + std::to_string(c.code_page) + " not supported\n" : "";
        EXPECT_EQ(out, expected_message);
    }
}

TEST_F(CodePageTest, ModeOutsideRangeKeepsTheActiveMode) {
    use_mode(3);
    testing::internal::CaptureStderr();
    set_code_page("Klingon", 7, 9, "");
    set_code_page("Klingon", 7, -1, "");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(text_mode(), 3);
    // use_mode flagged 0x81 and the two refused calls passed an empty list, so a refused mode must
    // leave the lead byte table alone as well.
    EXPECT_EQ(lead_byte_table[0x81], 1);
}

TEST_F(CodePageTest, ProcessLocaleIsNeverChanged) {
    // A null second argument queries without setting. The text is copied because a later setlocale
    // call may overwrite it.
    std::string before = std::setlocale(LC_ALL, nullptr);
    set_code_page("Japanese_Japan.932", 932, 1, "");
    set_code_page("German", 1252, 1, "");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

TEST_F(CodePageTest, LeadByteListItems) {
    struct Case {
        const char* list;
        std::vector<int> flagged;
    };
    // Numbers are hexadecimal, with or without 0x. An unreadable item, a backward range and a
    // value above ff add nothing, and the items after an unreadable one still count. The space in
    // "90 - 91" ends that item after 90.
    const Case cases[] = {
        {"81-9f,e0-fc", {}},  // checked by range below
        {"a1", {0xA1}},      {"x1,a1", {0xA1}}, {"0x82", {0x82}},
        {"83-81", {}},       {"1ff", {}},       {"0-2", {0x01, 0x02}},  // byte 0 ends every text and never leads
        {"90 - 91", {0x90}}, {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        use_mode(3, c.list);
        std::vector<int> flagged;
        for (int b = 0; b < 256; ++b)
            if (lead_byte_table[b]) flagged.push_back(b);
        if (std::string(c.list) == "81-9f,e0-fc") {
            std::vector<int> expected;
            for (int b = 0x81; b <= 0x9F; ++b) expected.push_back(b);
            for (int b = 0xE0; b <= 0xFC; ++b) expected.push_back(b);
            EXPECT_EQ(flagged, expected);
        } else {
            EXPECT_EQ(flagged, c.flagged);
        }
    }
    // A range that runs past ff is cut there and not dropped: f0 to ff makes 16 bytes.
    use_mode(3, "f0-1ff");
    int count = 0;
    for (int b = 0; b < 256; ++b) count += lead_byte_table[b] != 0;
    EXPECT_EQ(count, 16);
    EXPECT_EQ(lead_byte_table[0xF0], 1);
    EXPECT_EQ(lead_byte_table[0xFF], 1);
}

// ---- the code page file ----------------------------------------------------

TEST_F(CodePageTest, LoadsWhatTheWriterWrites) {
    TempDir dir;
    std::string path = dir.write("RESOURCE/CODEPAGE.RES", datagen::codepage_image({"English", 1252, 0, ""}));
    load_code_page(path.c_str());
    EXPECT_EQ(text_mode(), 1);
    EXPECT_EQ(mb_code_page.number, 1252u);
    EXPECT_TRUE(mb_code_page.latin_case);
}

TEST_F(CodePageTest, LoadsHandWrittenFiles) {
    TempDir dir;
    // Leading delimiters are skipped and a lone empty line is passed over.
    std::string path = dir.write("a.res", "  Klingon\r\n\r\n= 7\r\n3\r\n81-9f,e0-fc\r\n");
    testing::internal::CaptureStderr();
    load_code_page(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vantrello 2: Code Page 7 not supported\n");
    EXPECT_EQ(text_mode(), 3);
    EXPECT_EQ(lead_byte_table[0x9F], 1);
    EXPECT_EQ(lead_byte_table[0xA0], 0);

    // Ending after line 3, without a line end: no lead bytes.
    path = dir.write("b.res", "Klingon\r\n7\r\n3");
    testing::internal::CaptureStderr();
    load_code_page(path.c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(text_mode(), 3);
    // The flag set by the first file is gone, so a load replaces the lead byte table instead of
    // adding to it.
    EXPECT_EQ(lead_byte_table[0x9F], 0);

    // A lone LF ends no line: "Korean\n949" is one locale name, which is
    // not accepted; the code page on the next line is.
    path = dir.write("c.res", "Korean\n949\r\n950\r\n0\r\n");
    load_code_page(path.c_str());
    EXPECT_EQ(text_mode(), 1);
    EXPECT_EQ(mb_code_page.number, 950u);
}

// A plain TEST is enough here: EXPECT_EXIT runs the load in a child process, so the code page
// state of this one is untouched.
TEST(CodePageDeath, DamagedFilesAreFatalAndNameTheFile) {
    TempDir dir;
    // Three lines are the minimum; the lead byte line may be absent, as b.res above shows.
    const std::string truncated[] = {"", "English\r\n", "English\r\n1252\r\n", "English\r\n1252"};
    for (const std::string& bytes : truncated) {
        std::string path = dir.write("RESOURCE/CODEPAGE.RES", bytes);
        EXPECT_EXIT(load_code_page(path.c_str()), ::testing::ExitedWithCode(254),
                    "Code page file .*RESOURCE/CODEPAGE.RES is incomplete\\.");
    }
    std::string path = dir.write("bad.res", "English\r\nlatin\r\n0\r\n");
    EXPECT_EXIT(load_code_page(path.c_str()), ::testing::ExitedWithCode(254), "bad.res: line 2 is not a code page");
    path = dir.write("bad.res", "English\r\n1252\r\nthree\r\n");
    EXPECT_EXIT(load_code_page(path.c_str()), ::testing::ExitedWithCode(254), "bad.res: line 3 is not a text mode");
    EXPECT_EXIT(load_code_page(dir.file("missing.res").c_str()), ::testing::ExitedWithCode(254),
                "Error opening file .*missing.res\\.");
}

}  // namespace
