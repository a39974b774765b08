/*
 * Checks both ends of the code page file: the parser of the readable "key: value" source and the
 * writer of the CR LF image. The last test runs them together through a temporary folder and
 * compares the file that comes out. Bad specifications and bad source text are expected to throw
 * invalid_argument, a missing source folder runtime_error.
 */
#include "tools/datagen/codepage_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

TEST(CodePageWriter, Image) {
    // Empty lead bytes leave out the fourth line altogether; no blank line is written for them.
    EXPECT_EQ(datagen::codepage_image({"English", 1252, 0, ""}), "English\r\n1252\r\n0\r\n");
    EXPECT_EQ(datagen::codepage_image({"Klingon", 7, 3, "81-9f,e0-fc"}), "Klingon\r\n7\r\n3\r\n81-9f,e0-fc\r\n");
}

TEST(CodePageWriter, RefusesWhatTheReaderCouldNotReadBack) {
    const datagen::CodePageSpec bad[] = {
        {"", 1252, 0, ""},
        {" English", 1252, 0, ""},
        {"=English", 1252, 0, ""},
        {"Eng\r\nlish", 1252, 0, ""},
        {"Eng\x1Alish", 1252, 0, ""},
        {std::string(81, 'x'), 1252, 0, ""},
        {"English", 1252, 4, ""},
        {"English", 1252, -1, ""},
        {"English", 1252, 3, std::string(121, 'a')},
        {"English", 1252, 3, ",81"},
    };
    for (const auto& spec : bad) EXPECT_THROW(datagen::codepage_image(spec), std::invalid_argument);
    // Both texts sit exactly at their limits, 80 and 120 characters, so the 81 and 121 above are
    // refused for their length alone.
    EXPECT_NO_THROW(datagen::codepage_image({std::string(80, 'x'), 1252, 3, std::string(120, 'a')}));
}

TEST(CodePageWriter, ReadableSource) {
    // The source mixes LF and CR LF ends with a comment and a blank line; the space inside the
    // lead bytes is kept.
    auto spec = datagen::parse_codepage_source(
        "# comment\n\nlocale: Japanese_Japan.932\ncode_page: 932\r\nmode: 3\nlead_bytes: 81-9f, e0-fc\n", "src");
    EXPECT_EQ(spec.locale_name, "Japanese_Japan.932");
    EXPECT_EQ(spec.code_page, 932u);
    EXPECT_EQ(spec.mode, 3);
    EXPECT_EQ(spec.lead_bytes, "81-9f, e0-fc");

    try {
        datagen::parse_codepage_source("locale: English\ncode_page: twelve\nmode: 0\n", "cp.txt");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The message gives the source's name and the line counted from 1: code_page stands on the
        // second line.
        EXPECT_EQ(std::string(e.what()), "cp.txt:2: not a number: twelve");
    }
    // In turn: a missing code_page, a line without a colon, an unknown key and a mode above 3.
    EXPECT_THROW(datagen::parse_codepage_source("locale: English\nmode: 0\n", "x"), std::invalid_argument);
    EXPECT_THROW(datagen::parse_codepage_source("locale English\n", "x"), std::invalid_argument);
    EXPECT_THROW(datagen::parse_codepage_source("locale: E\ncode_page: 1\nmode: 0\ncolour: red\n", "x"),
                 std::invalid_argument);
    EXPECT_THROW(datagen::parse_codepage_source("locale: E\ncode_page: 1\nmode: 5\n", "x"), std::invalid_argument);
}

TEST(CodePageWriter, SampleStep) {
    TempDir dir;
    dir.write("src/codepage.txt", "locale: English\ncode_page: 1252\nmode: 0\n");
    // The test never makes "out", so the step has to create it and its RESOURCE folder.
    datagen::sample_codepage(dir.file("src"), dir.file("out"));
    EXPECT_EQ(TempDir::read(dir.file("out/RESOURCE/CODEPAGE.RES")), "English\r\n1252\r\n0\r\n");
    EXPECT_THROW(datagen::sample_codepage(dir.file("none"), dir.file("out")), std::runtime_error);
}

}  // namespace
