// The contest's bonus games for real on the GL backend at 1024 x 768, over
// the Paris contest hall of a free game: each of the four played games
// mid-play and the first game's help box. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/city/city.h"
#include "game/contest/cook_contest.h"
#include "game/state/panel_hooks.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "platform/clock.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/minigames.txt).
constexpr u32 kMgPlayArea = 0x0B1018, kMgGold = 0xD9A441, kMgRed = 0xC0392B, kMgYellow = 0xFDD835, kMgBlue = 0x3B6EA5,
              kMgGrey = 0x8797B0, kMgCream = 0xF3EDDC, kMgTomato = 0xE53935;

// Holds the shared set-up for the bonus game tests: SetUp opens the four game panels and puts the
// place view into contest mode on the hall's floor. A test then starts one panel, overwrites its
// fields where it needs a known layout, and probes the picture at offsets from the panel's x0()
// and y0().
class MiniGamesGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        // The games' time comes from the virtual clock, which no test here advances, so the timer
        // bar is still full when the picture is read, however slow the rendering is.
        plat::use_virtual_clock(true);
        saved_flags = game_config.contest_flags;
        // With the flags at 0 the games start straight into play; the help box test sets them to 1
        // before its own start().
        game_config.contest_flags = 0;
        for (i32 n = 1; n <= 4; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "CCMGAME%d", n);
            set(n).load(name);
            CookContMiniGamePanel* g = cc_mini_game_panel(n);
            Frame2D::open(g, i16(g->x0()), i16(g->y0()), CookContMiniGamePanel::kWidth, g->layout.height, 0, 1, 0);
        }
        City* city = city_view.current_city();
        // The list is numbered from 1 and walked from its end until a hall turns up. Without a
        // current city the count is 0, the loop does not run, and the assertion below reports the
        // missing hall.
        for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1 && !hall; --n)
            if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "HALL"))
                hall = b->get_place();
        ASSERT_NE(hall, nullptr) << "Paris has its contest hall";
        ASSERT_TRUE(hall->contest->set_definition("SPRING.TXT"));
        hall->contest->phase = CookContest::PHASE_COOKING;
        place_view.enter_floor(i16(hall->id));
        sys.set_game_mode(GAME_MODE_PLACE, true);
        place_view.set_mode(PlaceView::MODE_CONTEST);
    }
    // Undoes SetUp: the contest panels close and the view returns to play mode first, and in the
    // loop a panel is closed before the picture set it draws from is freed.
    void TearDown() override {
        if (!on_gl) return;
        panels().close_contest_panels();
        place_view.set_mode(PlaceView::MODE_PLAY);
        for (i32 n = 1; n <= 4; ++n) {
            Frame2D::close(cc_mini_game_panel(n));
            set(n).free();
        }
        game_config.contest_flags = saved_flags;
        plat::use_virtual_clock(false);
        FreeGameGlTest::TearDown();
    }
    // Takes the game's number from 1 to 4, as cc_mini_game_panel does; the index is not checked.
    static BmpRes& set(i32 n) {
        BmpRes* sets[] = {&cook_cont_minigame1_res, &cook_cont_minigame2_res, &cook_cont_minigame3_res,
                          &cook_cont_minigame4_res};
        return *sets[n - 1];
    }
    std::vector<u32> place_picture(const char* name) {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_PLACE);
            game_hooks.render_scene_step(GAME_MODE_PLACE);
            texture_manager.update_loads(true);
        }
        // Draws once more after the last update_loads, so textures finished in the final pass of
        // the loop are in the picture that is read back.
        game_hooks.draw_view(GAME_MODE_PLACE);
        std::vector<u32> px = read_back_buffer(W, H, name);
        // Clears the top byte, so that pixels compare directly with the 0xRRGGBB colour constants.
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    // The timer bar, full at the start of a play: yellow to orange.
    static bool bar(u32 c) { return red(c) > 230 && green(c) > 120 && blue(c) < 80; }

    // Null at the start of each test, since the framework builds a new fixture per test; the
    // search in SetUp relies on it.
    Place* hall = nullptr;
    u8 saved_flags = 0;
};

TEST_F(MiniGamesGlTest, TheMovingPointSitsOnTheCentreOfItsPlayAreaWithTheTimerFull) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    CookContMiniGame1Panel& g = cc_mini_game1_panel;
    g.start();
    const i32 X = g.x0(), Y = g.y0();
    const std::vector<u32> px = place_picture("mini_game1_point");
    EXPECT_TRUE(near(at(px, X + 60, Y + 80), kMgPlayArea)) << std::hex << at(px, X + 60, Y + 80);
    EXPECT_TRUE(near(at(px, X + 1, Y + 100), kMgGold)) << "the panel's gold edge";
    EXPECT_TRUE(near(at(px, X + 140, Y + 157), kMgRed)) << "the point's red heart on the centre";
    EXPECT_TRUE(near(at(px, X + 133, Y + 157), kMgYellow)) << std::hex << at(px, X + 133, Y + 157);
    // The strip is about 140 by 4 pixels, some 560, so a half-empty bar would miss the 500.
    EXPECT_GT(count(px, X + 60, Y + 26, X + 200, Y + 30, [](u32 c) { return bar(c); }), 500) << "the full bar";
    EXPECT_TRUE(near(at(px, X + 130, Y + 280), kMgRed)) << "the play button's face";
    g.close();
}

TEST_F(MiniGamesGlTest, TheHelpBoxShowsReadableTextOnItsCreamBox) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    game_config.contest_flags = 1;
    CookContMiniGame1Panel& g = cc_mini_game1_panel;
    g.start();
    ASSERT_EQ(g.state, CookContMiniGamePanel::HELP);
    // At 1024 x 768 the box starts at (362, 269) and ends at y 499, which puts the OK button's
    // probe below at (633, 482).
    const i32 x1 = (W - 300) / 2, y1 = (H - 230) / 2, y2 = y1 + 230;
    const std::vector<u32> px = place_picture("mini_game1_help");
    EXPECT_TRUE(near(at(px, x1 + 290, y1 + 100), kMgCream)) << std::hex << at(px, x1 + 290, y1 + 100);
    const i32 ink = count(px, x1 + 15, y1 + 25, x1 + 280, y2 - 55, [](u32 c) { return dark(c); });
    EXPECT_GT(ink, 300) << "the help's words in black";
    // Scales with the ink found: 1,000 black pixels, for example, need more than 3,000 cream ones,
    // so a box flooded with black fails although it passes the check above.
    EXPECT_GT(count(px, x1 + 15, y1 + 25, x1 + 280, y2 - 55, [](u32 c) { return near(c, kMgCream); }), 3 * ink)
        << "on a box that is mostly cream";
    EXPECT_TRUE(near(at(px, x1 + 300 - 45 + 16, y2 - 45 + 28), 0x4CAF50)) << "the OK button";
    g.close();
}

TEST_F(MiniGamesGlTest, TheCursorRestsOnItsTrackBetweenTheArrows) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    CookContMiniGame2Panel& g = cc_mini_game2_panel;
    g.start();
    // Puts the cursor 30 pixels right of the target, a known spot. target() is already a screen
    // coordinate, which is why the probe below does not add X.
    g.cursor_x = float(g.target() + 30);
    const i32 X = g.x0(), Y = g.y0();
    const std::vector<u32> px = place_picture("mini_game2_cursor");
    EXPECT_TRUE(near(at(px, g.target() + 30, Y + 125), kMgYellow)) << std::hex << at(px, g.target() + 30, Y + 125);
    EXPECT_TRUE(near(at(px, X + 140, Y + 105), kMgGold)) << "the track's middle mark";
    EXPECT_TRUE(near(at(px, X + 30, Y + 110), kMgPlayArea)) << "the track";
    g.close();
}

TEST_F(MiniGamesGlTest, TheSymbolsShowTheirDigitsAndTakenOnesTurnGrey) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    CookContMiniGame3Panel& g = cc_mini_game3_panel;
    g.start();
    g.symbol_kind = 1;
    // Deals 6, 5, 4, 3, 2, 1, so the sixth button holds the 1. Marking that button down and asking
    // for 2 next gives the state just after a first correct press.
    for (i32 k = 0; k < 6; ++k) g.button_value[k] = 6 - k;
    g.value_buttons[5].down = 1;
    g.next_value = 2;
    const i32 X = g.x0(), Y = g.y0();
    const std::vector<u32> px = place_picture("mini_game3_symbols");
    EXPECT_TRUE(near(at(px, X + 35, Y + 105), kMgBlue)) << std::hex << at(px, X + 35, Y + 105);
    EXPECT_GT(count(px, X + 30, Y + 100, X + 94, Y + 164, [](u32 c) { return bright(c); }), 60)
        << "the first button's white digit";
    // The buttons are 64 pixels square and 81 apart, so the sixth, third in the second row, starts
    // at (30 + 2 * 81, 100 + 81) = (192, 181); adding 32 probes its middle.
    EXPECT_TRUE(near(at(px, X + 192 + 32, Y + 181 + 32), kMgGrey)) << "the taken sixth button";
    g.close();
}

TEST_F(MiniGamesGlTest, TheIngredientsAndTheirOrderRowAreShown) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    CookContMiniGame4Panel& g = cc_mini_game4_panel;
    g.start();
    // Gives buttons and order row the same sequence, 1 to 6, so the first button and the first
    // small picture show the same ingredient and both probes can expect the tomato's red.
    for (i32 k = 0; k < 6; ++k) g.button_value[k] = g.order[k] = i16(k + 1);
    const i32 X = g.x0(), Y = g.y0();
    const std::vector<u32> px = place_picture("mini_game4_ingredients");
    EXPECT_TRUE(near(at(px, X + 23 + 5, Y + 170 + 40), kMgCream)) << std::hex << at(px, X + 23 + 5, Y + 170 + 40);
    EXPECT_TRUE(near(at(px, X + 23 + 40, Y + 170 + 57), kMgTomato)) << "the first ingredient";
    EXPECT_TRUE(near(at(px, X + 60 + 20, Y + 75 + 30), kMgTomato)) << "its small picture first in the order row";
    g.close();
}

}  // namespace
