/*
 * Builds small glyph sets, by hand or through the parser, lays them out with a `FontLayout` and
 * checks the resulting image pixel by pixel. The layout decides where a cell falls and how far a
 * shape can be enlarged, while the style flags take room from the cell for bold strokes, an
 * outline or a shadow. The last test runs the whole path from the sample source to the texture
 * files and reads back only their headers. The small cases use glyphs of one to three rows, so the
 * pixel counts can be worked out by hand.
 */
#include "tools/datagen/font_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"

namespace {

using datagen::FontLayout;
using datagen::GlyphSet;

// Pixels hold their alpha in the top byte, so the shift leaves 0 for a clear pixel and 255 for a
// solid one.
std::uint32_t alpha(const datagen::Image& image, int x, int y) { return image.at(x, y) >> 24; }

// Counts a pixel with any alpha at all, so the partly clear shadow pixels count as much as the
// solid glyph and outline.
int opaque_count(const datagen::Image& image) {
    int n = 0;
    for (std::uint32_t p : image.pixels) n += (p >> 24) != 0;
    return n;
}

// Glyph 65 gives two of its four rows and glyph 33 only one; the parser fills the rest with empty
// rows, so a shape has `height` rows whatever its source left out. The blank line adds no row of
// its own.
TEST(FontWriter, ParsesShapesAndPadsMissingRows) {
    const GlyphSet set = datagen::parse_glyph_source(
        "; comment\n"
        "size 3 4\n"
        "glyph 65 A\n"
        ".#.\n"
        "#.#\n"
        "\n"
        "glyph 33\n"
        "#..\n");
    EXPECT_EQ(set.width, 3);
    EXPECT_EQ(set.height, 4);
    ASSERT_EQ(set.shapes.size(), 2u);
    const std::vector<std::string> a = {".#.", "#.#", "...", "..."};
    EXPECT_EQ(set.shapes.at(65), a);
    EXPECT_EQ(set.shapes.at(33).size(), 4u);
}

TEST(FontWriter, SourceErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"glyph 65\n", ":1:"},                      // before size
        {"size 3 2\nglyph 65\n.#\n", ":3:"},        // short row
        {"size 3 2\nglyph 65\n.x.\n", ":3:"},       // not art
        {"size 3 1\nglyph 65\n...\n...\n", ":4:"},  // too many rows
        {"size 3 1\nglyph 300\n", ":2:"},           // code out of range
        {"size 3 1\nglyph 65\nglyph 65\n", ":3:"},  // given twice
        {"size 3 1\n.#.\n", ":2:"},                 // art outside a glyph
        {"size 3\n", ":1:"},                        // size incomplete
        {"size 3 1\nglyph A\n", ":2:"},             // not a number
    };
    for (const Case& c : cases) {
        try {
            datagen::parse_glyph_source(c.text);
            // Reached only when the parser accepts bad text; it records the failure and lets the
            // remaining cases run. An exception of another type is not caught here and ends the
            // test.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

TEST(FontWriter, GlyphsSitInTheirCellsAtPowerOfTwoSize) {
    GlyphSet set;
    set.width = 2;
    set.height = 2;
    set.shapes[33] = {"#.", ".#"};
    set.shapes[35] = {"##", ".."};
    // Two cells a row: 1 + 2 x (3 + 1) = 9 wide, two rows 9 high.
    const FontLayout layout{3, 3, 2, 33, 35, 1};
    // The 9 pixels needed each way are rounded up to the next power of two, 16.
    EXPECT_EQ(datagen::font_texture_width(layout), 16);
    EXPECT_EQ(datagen::font_texture_height(layout), 16);
    const datagen::Image image = datagen::font_image(layout, set, datagen::FONT_PLAIN);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    // Character 33 in the cell at (1, 1), 34 has no shape, 35 starts row two at (1, 5).
    EXPECT_EQ(image.at(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(alpha(image, 2, 1), 0u);
    EXPECT_EQ(image.at(1, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.at(2, 5), 0xFFFFFFFFu);
    // Two pixels each from characters 33 and 35. The total also shows that 34, which lies in the
    // range but has no shape, draws nothing and still keeps its cell.
    EXPECT_EQ(opaque_count(image), 4);
}

TEST(FontWriter, ScaleOutlineAndShadowStayInsideTheCell) {
    GlyphSet set;
    set.width = 1;
    set.height = 1;
    set.shapes[33] = {"#"};
    const FontLayout layout{4, 4, 1, 33, 33, 1};
    EXPECT_EQ(datagen::font_glyph_scale(layout, set, datagen::FONT_PLAIN), 4);
    // In a 4-pixel cell the outline needs one pixel on each side and the shadow one more, so 4 - 3
    // = 1 is left for the glyph. Bold needs one, which leaves 3.
    EXPECT_EQ(datagen::font_glyph_scale(layout, set, datagen::FONT_OUTLINE | datagen::FONT_SHADOW), 1);
    EXPECT_EQ(datagen::font_glyph_scale(layout, set, datagen::FONT_BOLD), 3);

    const datagen::Image plain = datagen::font_image(layout, set, datagen::FONT_PLAIN);
    EXPECT_EQ(opaque_count(plain), 16);  // the whole 4 x 4 cell at (1, 1)
    EXPECT_EQ(alpha(plain, 0, 0), 0u);   // the gap stays clear

    const datagen::Image styled = datagen::font_image(layout, set, datagen::FONT_OUTLINE | datagen::FONT_SHADOW);
    // Cell at (1, 1): the glyph one pixel in, its outline around it, the shadow down and right.
    EXPECT_EQ(styled.at(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(styled.at(1, 1), 0xFF000000u);
    EXPECT_EQ(styled.at(3, 3), 0xFF000000u);
    // The shadow is black with alpha 0xC0, and shows only where neither glyph nor outline covers
    // it.
    EXPECT_EQ(styled.at(4, 4), 0xC0000000u);
    EXPECT_EQ(styled.at(4, 2), 0xC0000000u);
    EXPECT_EQ(alpha(styled, 4, 1), 0u);  // nothing opaque above-left of it
    // Glyph and outline fill the 3 x 3 block from (1, 1) to (3, 3). The same block moved by one
    // pixel reaches (4, 4) and adds three pixels in column 4 and two in row 4, which makes 5.
    EXPECT_EQ(opaque_count(styled), 9 + 5);
}

// The style words are found in either letter case and with spaces or underscores between them;
// other words, such as "XBLK" and "crop", add no flag. Flags combine as bits, so one name can
// carry several.
TEST(FontWriter, StyleFromTheName) {
    EXPECT_EQ(datagen::font_style_of("font_verdana_10"), unsigned(datagen::FONT_PLAIN));
    EXPECT_EQ(datagen::font_style_of("verdana12_bold_outline_shadow"),
              unsigned(datagen::FONT_BOLD | datagen::FONT_OUTLINE | datagen::FONT_SHADOW));
    EXPECT_EQ(datagen::font_style_of("FUTURA XBLK 12 BOLD SHADOW crop"),
              unsigned(datagen::FONT_BOLD | datagen::FONT_SHADOW));
}

// A glyph height under the whole factor's samples the shape down to it: a
// 2 x 3 shape in a 20-pixel cell (factor 6, 18 rows) asked for 9 rows comes
// out 9 rows by 6 columns, each shape row three pixel rows; the whole
// factor's own height changes nothing.
TEST(FontWriter, AGlyphHeightSamplesTheShapeToIt) {
    GlyphSet set;
    set.width = 2;
    set.height = 3;
    set.shapes[33] = {"##", "..", "#."};
    const FontLayout layout{20, 20, 1, 33, 33, 1};
    ASSERT_EQ(datagen::font_glyph_scale(layout, set, datagen::FONT_PLAIN), 6);
    const datagen::Image sampled = datagen::font_image(layout, set, datagen::FONT_PLAIN, 9);
    // The top shape row is full, 3 rows of 6 pixels; the bottom one has only its left half, 3 rows
    // of 3. Together that is 27.
    EXPECT_EQ(opaque_count(sampled), 3 * 6 + 3 * 3);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(sampled.at(1 + 5, 1 + y), 0xFFFFFFFFu) << "the top row, row " << y;
    for (int y = 3; y < 6; ++y) EXPECT_EQ(alpha(sampled, 1, 1 + y), 0u) << "the empty row, row " << y;
    // In the last sampled row, columns 0 to 2 come from the "#" and columns 3 to 5 from the ".",
    // so the edge lies between these two pixels.
    EXPECT_EQ(sampled.at(1 + 2, 1 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(alpha(sampled, 1 + 3, 1 + 8), 0u);
    EXPECT_EQ(alpha(sampled, 1, 1 + 9), 0u) << "nine rows, no more";
    const datagen::Image whole = datagen::font_image(layout, set, datagen::FONT_PLAIN);
    EXPECT_EQ(datagen::font_image(layout, set, datagen::FONT_PLAIN, 18).pixels, whole.pixels);
    // At factor 6 a shape cell is 36 pixels: two in the top row and one in the bottom row.
    EXPECT_EQ(opaque_count(whole), 36 * 2 + 36);
}

TEST(FontWriter, SampleWritesAllFontTexturesFromTheSource) {
    TempDir out;
    datagen::sample_fonts(sample_source_dir(), out.path());
    for (const datagen::FontTexture& font : datagen::font_textures) {
        // The names come from the same table the writer is checked against, so a font added to
        // `font_textures` is tested here without further changes.
        const std::string bytes = TempDir::read(out.file(std::string("TEXTURE/INTERFACE/") + font.name + ".TGA"));
        ASSERT_GE(bytes.size(), 18u) << font.name;
        EXPECT_EQ(bytes[2], 10) << font.name;  // run-length true colour
        // A TGA header stores width and height low byte first at offsets 12 and 14. The casts to
        // an unsigned byte stop a value of 128 or more from being sign-extended, and the shift
        // binds before the "or".
        const int width = std::uint8_t(bytes[12]) | std::uint8_t(bytes[13]) << 8;
        const int height = std::uint8_t(bytes[14]) | std::uint8_t(bytes[15]) << 8;
        EXPECT_EQ(width, datagen::font_texture_width(font.layout)) << font.name;
        EXPECT_EQ(height, datagen::font_texture_height(font.layout)) << font.name;
        // A full row of cells, with the gap before the first and after each one, must fit in the
        // texture.
        EXPECT_GE(width, font.layout.gap + font.layout.per_row * (font.layout.cell_width + font.layout.gap));
        EXPECT_EQ(bytes[16], 32);
    }
}

}  // namespace
