// The cinematics panel: its bars for the screen's shape, the timing of its
// fades (a fade of no length ends at once), the escapes of paragraph texts,
// and the script values it refuses.
#include "game/city/cinematics_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/mouse_cursor.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "platform/clock.h"

namespace {

class CinematicsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_mode = current_display_mode;
        blocks = mem.block_count();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(500000);
    }
    void TearDown() override {
        panel.deinit();
        current_display_mode = saved_mode;
        plat::use_virtual_clock(false);
        EXPECT_EQ(mem.block_count(), blocks);
    }
    void init_at(i32 w, i32 h) {
        current_display_mode.width = w;
        current_display_mode.height = h;
        panel.init();
    }
    CinematicsPanel panel;
    DisplayMode saved_mode{};
    i32 blocks = 0;
};

TEST_F(CinematicsPanelTest, TheBarsLeaveA16By9AreaAndAWiderScreenGetsNone) {
    struct Case {
        i32 w, h;
        i16 top[4], bottom[4];
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1023, 95}, {0, 672, 1023, 767}},
        {640, 480, {0, 0, 639, 59}, {0, 420, 639, 479}},
        {1280, 720, {0, 0, 1279, -1}, {0, 720, 1279, 719}},  // exactly 16:9
        {1920, 800, {0, 0, 1919, -1}, {0, 800, 1919, 799}},  // wider: no bars, not negative ones
    };
    for (const Case& c : cases) {
        init_at(c.w, c.h);
        for (i32 i = 0; i < 4; i++) {
            EXPECT_EQ(panel.top_bar[i], c.top[i]) << c.w << "x" << c.h << " top " << i;
            EXPECT_EQ(panel.bottom_bar[i], c.bottom[i]) << c.w << "x" << c.h << " bottom " << i;
        }
    }
}

TEST_F(CinematicsPanelTest, FadesWaitTheirDelayThenRunTheirDuration) {
    struct Case {
        u8 mode;
        i32 duration;
        u32 at;  // ms after the first draw, which starts the fade
        i32 alpha;
        bool done;
    };
    const Case cases[] = {
        // From black to clear after 500 ms, over 1000 ms.
        {CinematicsPanel::FADE_OUT, 1000, 0, 255, false},
        {CinematicsPanel::FADE_OUT, 1000, 499, 255, false},
        {CinematicsPanel::FADE_OUT, 1000, 500, 255, false},
        {CinematicsPanel::FADE_OUT, 1000, 1000, 128, false},
        {CinematicsPanel::FADE_OUT, 1000, 1499, 1, false},
        {CinematicsPanel::FADE_OUT, 1000, 1500, 0, true},
        {CinematicsPanel::FADE_OUT, 1000, 9000, 0, true},
        // From clear to black, staying black.
        {CinematicsPanel::FADE_IN, 1000, 499, 0, false},
        {CinematicsPanel::FADE_IN, 1000, 750, 63, false},
        {CinematicsPanel::FADE_IN, 1000, 9000, 255, true},
        // No length: over the moment it starts, no division by it.
        {CinematicsPanel::FADE_IN, 0, 499, 0, false},
        {CinematicsPanel::FADE_IN, 0, 500, 255, true},
        {CinematicsPanel::FADE_OUT, 0, 500, 0, true},
        {CinematicsPanel::FADE_OUT, -5, 500, 0, true},
        // No fade, or a mode that is none of the two: nothing drawn, always done.
        {CinematicsPanel::FADE_NONE, 1000, 0, 0, true},
        {7, 1000, 700, 0, true},
    };
    for (const Case& c : cases) {
        CinematicsFade fade{0, c.mode, 500, c.duration};
        const u32 first = 500000;
        EXPECT_EQ(CinematicsPanel::fade_alpha(&fade, first), c.mode == CinematicsPanel::FADE_OUT ? 255 : 0);
        if (CinematicsPanel::fading(fade)) {
            EXPECT_EQ(fade.start, first + 500);
        }
        plat::set_virtual_time(first + c.at);
        EXPECT_EQ(CinematicsPanel::fade_alpha(&fade, first + c.at), c.alpha)
            << int(c.mode) << " " << c.duration << " at " << c.at;
        EXPECT_EQ(CinematicsPanel::fade_done(fade), c.done) << int(c.mode) << " " << c.duration << " at " << c.at;
    }
    // A fade that was set but never drawn has not started.
    init_at(640, 480);
    panel.set_background_fade(CinematicsPanel::FADE_OUT, 0, 0);
    EXPECT_FALSE(panel.background_fade_done());
    panel.disp(2);
    EXPECT_TRUE(panel.background_fade_done());
    EXPECT_TRUE(panel.text_fade_done());
}

TEST_F(CinematicsPanelTest, ParagraphTextsUnescapeAndBadValuesDoNothing) {
    init_at(640, 480);
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"a\\nb", "a\nb"}, {"\\\\", "\\"},   {"one\\\\two", "one\\two"},
        {"a\\xb", "ab"},   {"end\\", "end"}, {"\\n\\n", "\n\n"},
    };
    for (const Case& c : cases) {
        panel.set_paragraph_text(c.given, 300);
        ASSERT_NE(panel.paragraph_text, nullptr) << c.given;
        EXPECT_STREQ(panel.paragraph_text, c.kept) << c.given;
        EXPECT_EQ(panel.paragraph_width, 300);
    }

    // An empty text or no width keeps what is there.
    panel.set_paragraph_text("kept", 200);
    panel.set_paragraph_text("", 100);
    panel.set_paragraph_text("new", 0);
    panel.set_paragraph_text("new", -4);
    panel.set_paragraph_text(nullptr, 100);
    EXPECT_STREQ(panel.paragraph_text, "kept");
    EXPECT_EQ(panel.paragraph_width, 200);

    // A 33-character picture name changes nothing; 32 characters are taken
    // (and the paragraph goes), even when no such texture exists.
    const std::string long_name(33, 'P');
    panel.set_picture(long_name.c_str());
    EXPECT_STREQ(panel.paragraph_text, "kept");
    EXPECT_STREQ(panel.picture_name, "");
    const std::string longest(32, 'P');
    panel.set_picture(longest.c_str());
    EXPECT_EQ(panel.paragraph_text, nullptr);
    EXPECT_STREQ(panel.picture_name, longest.c_str());
    EXPECT_EQ(panel.picture, nullptr);
}

TEST_F(CinematicsPanelTest, ATextFadeOutEndsTheTextAndClosingShowsTheCursor) {
    init_at(640, 480);
    panel.open();
    EXPECT_EQ(panel.visible, 1);
    EXPECT_EQ(mouse_cursor.hidden, 1);
    panel.set_paragraph_text("The end", 200);
    panel.set_text_fade(CinematicsPanel::FADE_OUT, 100, 0);
    panel.disp(2);
    EXPECT_NE(panel.paragraph_text, nullptr);
    plat::set_virtual_time(500099);
    panel.disp(2);
    EXPECT_NE(panel.paragraph_text, nullptr);
    plat::set_virtual_time(500100);
    panel.disp(2);
    EXPECT_EQ(panel.paragraph_text, nullptr);

    // A fade-in keeps its text once it is over.
    panel.set_paragraph_text("Again", 200);
    panel.set_text_fade(CinematicsPanel::FADE_IN, 100, 0);
    panel.disp(2);
    plat::set_virtual_time(600000);
    panel.disp(2);
    EXPECT_NE(panel.paragraph_text, nullptr);

    panel.set_dialog("Hello there");
    EXPECT_STREQ(panel.dialog_line.c_str(), "Hello there");
    panel.unset_dialog();
    EXPECT_EQ(panel.dialog_line.length(), 0);
    panel.close();
    EXPECT_EQ(panel.visible, 0);
    EXPECT_EQ(mouse_cursor.hidden, 0);
    EXPECT_EQ(panel.paragraph_text, nullptr);
}

}  // namespace
