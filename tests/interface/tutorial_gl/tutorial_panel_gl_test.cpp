// The tutorial window for real on the GL backend over a free game, inside
// the player's restaurant with the interior panel open, at 1024 x 768 and
// 800 x 600: lesson 1's window pointing at the interior panel with its
// arrows (black text on the cream page, the Next caption in white on the
// dark strip), then minimised to its box, then offering Complete on the
// last step. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL
// device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_hooks.h"
#include "game/tutorial/tutorial.h"
#include "interface/interior/interior_panel.h"
#include "interface/tutorial/tutorial_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"

namespace {

// The window's sample colours (data/src/pictures/tutorial.txt).
constexpr u32 kPage = 0xFBF1D5, kStrip = 0x4A2E17, kArrow = 0xE8381F;

struct Screen {
    int width, height;
};

class TutorialPanelGlTest : public FreeGameGlTest, public testing::WithParamInterface<Screen> {
protected:
    TutorialPanelGlTest() {
        width = GetParam().width;
        height = GetParam().height;
    }
    static i32 channel(u32 c, i32 shift) { return i32((c >> shift) & 0xFF); }
    static bool near(u32 a, u32 b, i32 tolerance = 12) {
        for (i32 shift : {0, 8, 16})
            if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
        return true;
    }
    static bool dark(u32 c) { return channel(c, 16) < 80 && channel(c, 8) < 80 && channel(c, 0) < 80; }
    static bool bright(u32 c) { return channel(c, 16) > 200 && channel(c, 8) > 200 && channel(c, 0) > 200; }
    static bool red_arrow(u32 c) { return near(c, kArrow, 30); }

    // The frame drawn; written as a picture unless `name` is empty.
    std::vector<u32> picture(const std::string& name) {
        draw_frames();
        const std::string file =
            name.empty() ? name : name + "_" + std::to_string(width) + "x" + std::to_string(height);
        std::vector<u32> px = read_back_buffer(width, height, file);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
};

TEST_P(TutorialPanelGlTest, PointingAtTheInteriorPanelMinimisedAndOfferingComplete) {
    if (!on_gl) GTEST_SKIP();
    Firm* firm = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
    interior_panel.show();
    ASSERT_TRUE(tutorial.start(1));
    tutorial_panel.show();
    for (i32 i = 0; i < 15; ++i) tutorial.next_step();
    ASSERT_EQ(tutorial.current_step(), 15);
    tutorial_panel.process();

    std::vector<u32> px = picture("tutorial_window");
    const TutorialPanel& w = tutorial_panel;
    EXPECT_TRUE(near(at(px, w.right - 12, w.top + 10), kPage)) << std::hex << at(px, w.right - 12, w.top + 10);
    EXPECT_GT(count(px, w.left + 16, w.top + 16, w.right - 24, w.bottom - 36, dark), 60) << "the step's text";
    EXPECT_TRUE(near(at(px, (w.left + w.right) / 2, w.bottom - 10), kStrip));
    const Button2D& minimise = w.minimise_button;
    EXPECT_GT(count(px, minimise.draw_rect[0] + 20, minimise.draw_rect[1], minimise.draw_rect[2], minimise.draw_rect[3],
                    bright),
              10)
        << "the Minimise caption in white";
    // Lesson 1 step 15 points at the catalogue's grid: its top-left arrow.
    const i32 x1 = interior_panel.left + 17, y1 = interior_panel.top + 42;
    EXPECT_GT(count(px, x1 - 24, y1 - 24, x1 + 10, y1 + 10, red_arrow), 20) << "the top-left arrow";

    tutorial_panel.minimise();
    px = picture("tutorial_minimised");
    const Button2D& restore = w.restore_button;
    EXPECT_GT(
        count(px, restore.draw_rect[0] + 20, restore.draw_rect[1], restore.draw_rect[2], restore.draw_rect[3], bright),
        10)
        << "the Restore caption in its box";
    EXPECT_TRUE(near(at(px, restore.draw_rect[0] - 5, restore.draw_rect[1] - 2), kPage) ||
                near(at(px, restore.draw_rect[0] - 5, restore.draw_rect[1] - 2), kStrip))
        << "the box's frame round the caption";

    tutorial_panel.restore();
    while (!tutorial.finished) tutorial.next_step();
    px = picture("tutorial_complete");
    const Button2D& complete = w.complete_button;
    EXPECT_TRUE(complete.visible);
    EXPECT_FALSE(w.next_button.visible);
    EXPECT_GT(
        count(px, complete.draw_rect[0], complete.draw_rect[1], complete.draw_rect[2], complete.draw_rect[3], bright),
        10)
        << "the Done caption in white";
    tutorial.quit_lesson();
}

// Lesson 5's longest step text (choosing the contest's dish) stands inside
// the window's page: dark text in the text area and none past its right
// margin, the window on the screen, and no Next at a step that waits for the
// player's own click.
TEST_P(TutorialPanelGlTest, LessonFivesStepTextStaysOnItsPage) {
    if (!on_gl) GTEST_SKIP();
    Firm* firm = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
    ASSERT_TRUE(tutorial.start(5));
    tutorial_panel.show();
    for (i32 i = 0; i < 7; ++i) tutorial.next_step();
    ASSERT_EQ(tutorial.current_step(), 7);
    ASSERT_NE(std::strstr(tutorial.current_step_record()->text, "Mixed Casserole"), nullptr);
    tutorial_panel.process();

    const std::vector<u32> px = picture("tutorial_lesson5_dish");
    const TutorialPanel& w = tutorial_panel;
    ASSERT_TRUE(w.left >= 0 && w.top >= 0 && w.right < width && w.bottom < height) << "the window on the screen";
    EXPECT_FALSE(w.next_button.visible) << "the step waits for the dish, not for Next";
    EXPECT_GT(count(px, w.left + 16, w.top + 16, w.right - 24, w.bottom - 36, dark), 150) << "the step's text";
    EXPECT_EQ(count(px, w.right - 20, w.top + 16, w.right - 8, w.bottom - 36, dark), 0) << "no text past the margin";
    tutorial.quit_lesson();
}

// Lesson 1's first step asks for Next and points its arrows at it: at every
// phase of the arrows' run towards Next's corners, no arrow pixel lies on the
// button (its face and caption show), and a player's click on its centre,
// read through the window's input as the view passes it on, goes to the
// next step.
TEST_P(TutorialPanelGlTest, LessonOnesArrowsFrameNextWithoutCoveringIt) {
    if (!on_gl) GTEST_SKIP();
    Firm* firm = nullptr;
    ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
    ASSERT_TRUE(tutorial.start(1));
    tutorial_panel.show();
    tutorial_panel.process();
    const TutorialPanel& w = tutorial_panel;
    const Button2D& next = w.next_button;
    ASSERT_TRUE(next.visible);
    const i32 x1 = next.draw_rect[0], y1 = next.draw_rect[1], x2 = next.draw_rect[2], y2 = next.draw_rect[3];
    for (i8 phase = 1; phase <= TutorialPanel::kArrowPhases; ++phase) {
        SCOPED_TRACE(phase);
        tutorial_panel.arrow_phase = phase;
        const std::vector<u32> px = picture(phase == TutorialPanel::kArrowPhases ? "tutorial_lesson1_next" : "");
        EXPECT_EQ(count(px, x1, y1, x2, y2, red_arrow), 0) << "an arrow over Next";
        EXPECT_GT(count(px, x1 - 24, y1 - 24, x1 - 1, y1 - 1, red_arrow), 10) << "the top-left arrow";
        EXPECT_GT(count(px, x2 + 1, y2 + 1, x2 + 24, y2 + 24, red_arrow), 10) << "the bottom-right arrow";
        EXPECT_GT(count(px, x1, y1, x2, y2, bright), 20) << "Next's caption and face";
    }

    // The player's click, with the window asked first as the city view asks it.
    const DisplayMode mode = current_display_mode;
    WidgetInput input;
    current_display_mode = mode;
    const i32 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    input.press(0, cx, cy);
    game_hooks.view_input(GAME_MODE_CITY);
    tutorial_panel.process();
    input.release(0, cx, cy);
    game_hooks.view_input(GAME_MODE_CITY);
    tutorial_panel.process();
    input.idle();
    EXPECT_EQ(tutorial.current_step(), 1);
    tutorial.quit_lesson();
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialPanelGlTest, testing::Values(Screen{1024, 768}, Screen{800, 600}),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
