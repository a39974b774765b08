/*
 * Checks the cursor files from their readable sources to their bytes: single images, the dBASE
 * table that lists the shapes, and the 256-colour palette. Small hand-made shapes let the expected
 * bytes be written out in full. The last test runs the whole step in a temporary folder and looks
 * at the three files it leaves.
 */
#include "tools/datagen/cursor_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace {

datagen::CursorShape two_by_one() {
    datagen::CursorShape s;
    s.name = "DOT";
    // The hot spot is on the second pixel, so x and y differ and a swap would show in the table
    // record.
    s.hot_x = 1;
    s.hot_y = 0;
    s.width = 2;
    s.height = 1;
    s.pixels = std::string("\x07\xFF", 2);
    return s;
}

TEST(CursorWriter, ImageBytes) {
    // Width 2 and height 1 come first as 16-bit numbers, low byte first, then one byte for each
    // pixel.
    EXPECT_EQ(datagen::cursor_image(two_by_one()), std::string("\x02\x00\x01\x00\x07\xFF", 6));
    datagen::CursorShape big = two_by_one();
    big.width = 33;
    // The pixel count matches the new width, so the width of 33 is the only thing wrong.
    big.pixels = std::string(33, '\0');
    EXPECT_THROW(datagen::cursor_image(big), std::invalid_argument);
    datagen::CursorShape short_pixels = two_by_one();
    short_pixels.pixels = "x";
    EXPECT_THROW(datagen::cursor_image(short_pixels), std::invalid_argument);
}

TEST(CursorWriter, TableRecordLayout) {
    const std::string t = datagen::cursor_table_image({two_by_one()}, {0x01020304});
    // Four columns: 32 + 4 x 32 + 1 header bytes; records of 1 + 8 + 3 + 3 + 4.
    ASSERT_EQ(t.size(), 161u + 19u + 1u);
    EXPECT_EQ(t[0], '\x03');
    EXPECT_EQ(t[4], 1);       // one record
    EXPECT_EQ(t[8], '\xA1');  // header length 161
    EXPECT_EQ(t[10], 19);     // record length
    // A blank deletion flag, the name padded to 8, the hot spot as two right-aligned numbers of 3,
    // then the 32-bit value with its low byte first.
    EXPECT_EQ(t.substr(161, 19), std::string(" DOT       1  0\x04\x03\x02\x01", 19));
    EXPECT_EQ(t.back(), '\x1A');
    // The second list needs a value for each shape; an empty one is refused.
    EXPECT_THROW(datagen::cursor_table_image({two_by_one()}, {}), std::invalid_argument);
}

TEST(CursorWriter, PaletteFile) {
    std::string src;
    // Red equals the entry's number, so a shifted or reordered entry would show: entry 200 must
    // read C8 00 FF.
    for (int i = 0; i < 256; ++i) src += std::to_string(i) + " 0 255 ; colour\n";
    const std::string rgb = datagen::parse_palette_source("; standard\n\n" + src);
    ASSERT_EQ(rgb.size(), 768u);
    EXPECT_EQ(rgb.substr(3 * 200, 3), std::string("\xC8\x00\xFF", 3));
    const std::string file = datagen::pal_std_image(rgb);
    // Eight zero bytes stand before the 256 x 3 = 768 colour bytes.
    ASSERT_EQ(file.size(), 776u);
    EXPECT_EQ(file.substr(0, 8), std::string(8, '\0'));
    EXPECT_EQ(file.substr(8), rgb);
    EXPECT_THROW(datagen::parse_palette_source("1 2 3\n"), std::invalid_argument);
    EXPECT_THROW(datagen::parse_palette_source("1 2 256\n" + src), std::invalid_argument);
    EXPECT_THROW(datagen::pal_std_image("abc"), std::invalid_argument);
}

TEST(CursorWriter, ReadableSource) {
    const std::vector<datagen::CursorShape> shapes = datagen::parse_cursor_source(
        "; two shapes\n"
        "colour K 0\n"
        "colour W 15\n"
        "shape ONE 1 1\n"
        "K.K\r\n"
        ".W.\n"
        "\n"
        "shape TWO 0 0\n"
        "W\n");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].name, "ONE");
    EXPECT_EQ(shapes[0].width, 3);
    EXPECT_EQ(shapes[0].height, 2);
    // K is 0, W is 15 and "." is always 0xFF, so "K.K" gives 00 FF 00 and ".W." gives FF 0F FF.
    // The length is passed because the data starts with a zero byte, which would end a plain
    // literal.
    EXPECT_EQ(shapes[0].pixels, std::string("\x00\xFF\x00\xFF\x0F\xFF", 6));
    EXPECT_EQ(shapes[1].pixels, "\x0F");

    for (const char* bad : {"K\n",                               // art before a shape
                            "shape A 0 0\nX\n",                  // unknown colour
                            "colour K 0\nshape A 0 0\nK\nKK\n",  // ragged rows
                            "colour K 0\nshape A 5 0\nK\n",      // hot spot outside
                            "shape A 0 0\n",                     // no art
                            "shape TOOLONGNAME 0 0\n.\n",        // name
                            "colour . 3\n"}) {                   // '.' is fixed
        EXPECT_THROW(datagen::parse_cursor_source(bad), std::invalid_argument) << bad;
    }
}

TEST(CursorWriter, SampleStep) {
    TempDir dir;
    dir.write("src/cursors/cursors.txt", "colour K 0\nshape A 0 0\nK.\n");
    std::string palette;
    for (int i = 0; i < 256; ++i) palette += "1 2 3\n";
    dir.write("src/palette/pal_std.txt", palette);
    datagen::sample_cursors(dir.file("src"), dir.file("out"));
    // The leading 32-bit 6 equals the size of the image after it: 4 bytes of width and height plus
    // 2 pixels.
    EXPECT_EQ(TempDir::read(dir.file("out/RESOURCE/I_CURSOR.RES")), std::string("\x06\0\0\0\x02\0\x01\0\x00\xFF", 10));
    EXPECT_EQ(TempDir::read(dir.file("out/RESOURCE/PAL_STD.RES")).size(), 776u);
    EXPECT_FALSE(TempDir::read(dir.file("out/RESOURCE/CURSOR.RES")).empty());
}

}  // namespace
