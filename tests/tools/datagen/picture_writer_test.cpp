#include "tools/datagen/picture_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/datagen/font_writer.h"

namespace datagen {
namespace {

TEST(PictureWriter, ShapesPaintInOrderAndClip) {
    auto pics = parse_pictures(
        "# comment\n"
        "picture P 8 6\n"
        "fill FF000000\n"
        "box 1 1 3 2 FFFF0000\n"
        "frame 0 0 7 5 1 FF00FF00\n"
        "box 6 4 20 20 FF0000FF\n"
        "arrow 2 3 4 5 FFFFFFFF\n",
        "t.txt");
    ASSERT_EQ(pics.size(), 1u);
    const Image& im = pics[0].image;
    ASSERT_EQ(im.width, 8);
    ASSERT_EQ(im.height, 6);
    EXPECT_EQ(im.at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(im.at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(im.at(3, 2), 0xFFFF0000u);
    EXPECT_EQ(im.at(4, 2), 0xFF000000u);
    EXPECT_EQ(im.at(6, 4), 0xFF0000FFu);  // clipped box kept inside the picture
    // The arrow's left column spans the whole box height, its tip one pixel.
    EXPECT_EQ(im.at(2, 3), 0xFFFFFFFFu);
    EXPECT_EQ(im.at(2, 5), 0xFFFFFFFFu);  // painted after the frame, so over it
    EXPECT_EQ(im.at(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(im.at(4, 3), 0xFF000000u);
}

TEST(PictureWriter, TextPaintsTheGlyphShapesScaled) {
    GlyphSet glyphs;
    glyphs.width = 2;
    glyphs.height = 2;
    glyphs.shapes['A'] = {"#.", ".#"};
    glyphs.shapes['B'] = {"##", ".."};
    // Two glyphs at scale 2, a space (no shape) between them: each glyph
    // advances (width + 1) x scale = 6 pixels.
    auto pics = parse_pictures("picture P 20 6\ntext 1 1 2 FFFFFFFF A B\n", "t.txt", &glyphs);
    ASSERT_EQ(pics.size(), 1u);
    const Image& im = pics[0].image;
    EXPECT_EQ(im.at(1, 1), 0xFFFFFFFFu);  // A's top-left pixel as a 2 x 2 square
    EXPECT_EQ(im.at(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(im.at(3, 1), 0u);            // A's clear top-right pixel
    EXPECT_EQ(im.at(3, 3), 0xFFFFFFFFu);   // its set bottom-right pixel
    EXPECT_EQ(im.at(13, 1), 0xFFFFFFFFu);  // B after A and the space: x = 1 + 12
    EXPECT_EQ(im.at(16, 2), 0xFFFFFFFFu);
    EXPECT_EQ(im.at(13, 3), 0u);
    EXPECT_EQ(im.at(7, 1), 0u);  // the space paints nothing
    // Without a glyph set, or with a scale out of range, text is refused.
    EXPECT_THROW(parse_pictures("picture P 4 4\ntext 0 0 1 FFFFFFFF A\n", "t.txt"), std::invalid_argument);
    EXPECT_THROW(parse_pictures("picture P 4 4\ntext 0 0 0 FFFFFFFF A\n", "t.txt", &glyphs), std::invalid_argument);
}

TEST(PictureWriter, RejectsMalformedSources) {
    const char* bad[] = {
        "box 0 0 1 1 FF000000\n",               // before any picture
        "picture P 0 4\n",                      // empty size
        "picture P 4 4\nbox 0 0 1 FF000000\n",  // missing number
        "picture P 4 4\nfill 12345\n",          // short colour
        "picture P 4 4\nspray 1 2\n",           // unknown command
        "picture P 4 4\nfill FF000000 extra\n",
    };
    for (const char* src : bad) EXPECT_THROW(parse_pictures(src, "t.txt"), std::invalid_argument) << src;
}

}  // namespace
}  // namespace datagen
