// The help boxes as they reach the canvas: fills in the lines pass, the
// title and text in the text pass, placed by the pointer and sized by the
// sample fonts the shell builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/help_system.h"
#include "engine/app/mouse_cursor.h"
#include "engine/base/async_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/font_writer.h"

namespace {

// Gives each test a device, a canvas and the two fonts the help boxes use, with a cursor 32 pixels
// high and the help setting at 2. The tests draw with the global help_system and read the result
// back as quads from the canvas batch.
class HelpBoxTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure()) return;
        select_display_mode(0);
        game_config.texture_quality = 1;
        // The fonts are written to the temporary folder first, and the texture directory and
        // manager are started before any font is loaded from it.
        datagen::sample_fonts(sample_source_dir(), tmp.path());
        texture_directory.init();
        texture_manager.init();
        for (const FontSpec& spec : font_specs) {
            if (spec.font == &font_verdana_12_bold || spec.font == &font_verdana_10) {
                ASSERT_TRUE(spec.font->init(spec.layout));
            }
        }
        ASSERT_TRUE(canvas.recreate());
        saved_help = game_config.context_help;
        saved_cursor_height = mouse_cursor.height;
        game_config.context_help = 2;
        mouse_cursor.height = 32;
    }

    // Undoes the set-up from the top down: the canvas and fonts go before the texture manager and
    // directory they were built on, and the device goes last.
    void TearDown() override {
        game_config.context_help = saved_help;
        mouse_cursor.height = saved_cursor_height;
        help_system.level = 0;
        canvas.free();
        font_verdana_12_bold.free();
        font_verdana_10.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }

    // The expected width of a box: the text wrapped at 390 pixels plus 5 pixels of margin on each
    // side.
    static int box_width(Font2D& font, const char* text) { return font.text_width(text, -1, 390, 0, 1.0f) + 10; }

    u8 saved_help = 0;
    i32 saved_cursor_height = 0;
};

// The vertex colour is stored as BGRA bytes; a grey with equal channels and
// black/white read the same either way, which is what the boxes use.
TEST_F(HelpBoxTest, LinesPassFillsBothBoxesBelowThePointer) {
    help_system.level = 2;
    const char* title = "Kitchen";
    const char* text = "Where the chefs cook the dishes of the menu.";
    EXPECT_EQ(help_system.draw_box(100, 50, title, text, HelpSystem::PASS_LINES), 1);
    std::vector<CanvasQuad> q = canvas_quads();
    ASSERT_EQ(q.size(), 2u);
    // At level 2 both boxes take the width of the wider one, so their edges line up.
    const int width = std::max(box_width(font_verdana_12_bold, title), box_width(font_verdana_10, text));
    // One line of text takes the font height plus 4, and the box adds 5 more.
    const int title_height = (font_verdana_12_bold.font_height + 4) + 5;
    EXPECT_EQ(q[0].left, 100);
    EXPECT_EQ(q[0].top, 50 + 32);
    EXPECT_EQ(q[0].right, 100 + width - 1);
    // Quad edges are inclusive, so the last row is the top plus the height minus 1, and the text
    // box starts on the row after it.
    EXPECT_EQ(q[0].bottom, 50 + 32 + title_height - 1);
    EXPECT_EQ(q[0].colour, 0xCC666666u);
    EXPECT_FALSE(q[0].textured);
    EXPECT_EQ(q[1].left, 100);
    EXPECT_EQ(q[1].top, q[0].bottom + 1);
    EXPECT_EQ(q[1].right, q[0].right);
    EXPECT_EQ(q[1].colour, 0xCCCCCCCCu);
}

TEST_F(HelpBoxTest, TextPassDrawsTitleWhiteAndTextBlackInsideTheInsets) {
    help_system.level = 2;
    ASSERT_EQ(help_system.draw_box(100, 50, "Menu", "Dishes and prices.", HelpSystem::PASS_ALL), 1);
    std::vector<CanvasQuad> q = canvas_quads();
    // Two fills and at least one glyph for each of them make four quads.
    ASSERT_GE(q.size(), 4u);
    const CanvasQuad title_box = q[0];
    // Fills and glyphs interleave by box: fill, its glyphs, fill, its glyphs.
    size_t i = 1;
    int title_glyphs = 0, text_glyphs = 0;
    // Glyphs are textured and fills are not, so this loop ends at the fill of the text box.
    for (; i < q.size() && q[i].textured; ++i, ++title_glyphs) {
        EXPECT_EQ(q[i].colour, 0xFFFFFFFFu);
        EXPECT_GE(q[i].left, title_box.left + 5);
        EXPECT_LE(q[i].right, title_box.right - 5);
        EXPECT_GE(q[i].top, title_box.top + 4);
        EXPECT_LE(q[i].bottom, title_box.bottom - 2);
    }
    ASSERT_LT(i, q.size());
    const CanvasQuad text_box = q[i++];
    EXPECT_EQ(text_box.colour, 0xCCCCCCCCu);
    for (; i < q.size(); ++i, ++text_glyphs) {
        EXPECT_TRUE(q[i].textured);
        EXPECT_EQ(q[i].colour, 0xFF000000u);
        EXPECT_GE(q[i].top, text_box.top + 4);
        EXPECT_LE(q[i].bottom, text_box.bottom - 2);
    }
    EXPECT_EQ(title_glyphs, 4);  // "Menu"
    EXPECT_EQ(text_glyphs, 16);  // the letters and the dot; spaces draw nothing
}

TEST_F(HelpBoxTest, WhatEachLevelAndPassDraws) {
    struct Case {
        i16 level;
        i32 pass;
        u8 context_help;
        const char* title;
        i32 result;
        size_t quads;
    } cases[] = {
        {1, HelpSystem::PASS_LINES, 2, "Title", 1, 1},  // the title box alone
        {2, HelpSystem::PASS_LINES, 2, "Title", 1, 2},
        {2, HelpSystem::PASS_PICTURES, 2, "Title", 0, 0},
        {2, HelpSystem::PASS_PICTURES | HelpSystem::PASS_LINES, 2, "Title", 0, 0},
        {0, HelpSystem::PASS_ALL, 2, "Title", 0, 0},
        {2, HelpSystem::PASS_ALL, 0, "Title", 0, 0},
        {2, HelpSystem::PASS_ALL, 2, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " pass " << c.pass << " help " << int(c.context_help)
                                        << " title '" << c.title << "'");
        // The batch gathers quads until it is cleared, so without this a case would also count the
        // quads of those before it.
        canvas.clear_batch();
        help_system.level = c.level;
        game_config.context_help = c.context_help;
        EXPECT_EQ(help_system.draw_box(10, 10, c.title, "Text", c.pass), c.result);
        EXPECT_EQ(canvas_quads().size(), c.quads);
    }
}

// On a screen 640 pixels wide and 480 high there is no room below row 470, so both boxes go above
// the pointer and the text is stacked over the title. They are also moved left until they end at
// column 639.
TEST_F(HelpBoxTest, BoxesNearTheBottomRightGoAboveAndEndAtTheLastColumn) {
    help_system.level = 2;
    ASSERT_EQ(help_system.draw_box(630, 470, "Close", "Close this panel.", HelpSystem::PASS_LINES), 1);
    std::vector<CanvasQuad> q = canvas_quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].bottom, 470 - 1);       // the title just above the pointer
    EXPECT_EQ(q[1].bottom, q[0].top - 1);  // the text above the title
    EXPECT_EQ(q[0].right, 639);
}

TEST_F(HelpBoxTest, LongTitlesWrapAtTheBoxLimit) {
    help_system.level = 1;
    const char* title =
        "A very long title that keeps going well past the widest box the help system is willing to show on screen";
    // At level 1 only the title box is drawn, so the single quad shows the wrapped title by
    // itself.
    ASSERT_EQ(help_system.draw_box(0, 0, title, "", HelpSystem::PASS_LINES), 1);
    std::vector<CanvasQuad> q = canvas_quads();
    ASSERT_EQ(q.size(), 1u);
    const int width = q[0].right - q[0].left + 1;
    const int height = q[0].bottom - q[0].top + 1;
    EXPECT_LE(width, 390 + 10);
    const int line = font_verdana_12_bold.font_height + 4;
    // With the 5 extra rows taken off, the height must be a whole number of lines. At least two of
    // them prove that the title did wrap.
    EXPECT_EQ((height - 5) % line, 0);
    EXPECT_GE((height - 5) / line, 2);
}

}  // namespace
