// The tile game for real on the GL backend at 1024 x 768, over the contest
// hall of a free game: the harvest board with its frozen tiles, the
// tutorial level's help box, and the result panel after a win and after a
// loss. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL device
// offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/city/city.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "interface/menus/recipe_menu.h"
#include "interface/tutorial/tile_game_panel.h"
#include "platform/clock.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/tilegame.txt).
constexpr u32 kPlace = 0xE8E2D0, kIce = 0xB8E8FF, kCream = 0xF6E7B0, kArrowRed = 0xE53935, kGrape = 0x7B3F9E,
              kPanelNavy = 0x2C3E5A, kNextOrange = 0xE08A1E, kRetryGreen = 0x2E7D32, kEasierBlue = 0x3B6EA5;

// Each sample tile picture's colour by the ingredient's code.
struct TileColour {
    // Compared as text with the code of the ingredient's record.
    const char* code;
    // Red, green and blue as 0xRRGGBB with the top byte zero, the form place_picture leaves its
    // pixels in.
    u32 colour;
};
constexpr TileColour kTileColours[] = {{"BEEF", 0x8A4A2A},   {"ONION", 0xD0A040}, {"TOMATO", 0xC04030},
                                       {"BASIL", 0x3E8E3E},  {"EGG", 0xF0F0E0},   {"GRAPE", 0x7B3F9E},
                                       {"BARLEY", 0xC8A060}, {"PASTA", 0xE8C070}, {"POTATO", 0xA07850}};

// Enters the contest hall of a free game so that the place view draws the board and its panels,
// then checks single pixels and counts of pixels in the picture read back. Without a GL device
// SetUp stops early and on_gl stays false, so a test has to check it before touching the game.
class TileGameGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        // Returning here does not skip the test's body, which is why the tests repeat the on_gl
        // check.
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        plat::use_virtual_clock(true);
        tile_game_res.load("TILEGAME");
        // Remembers whether the previews were loaded here, so that TearDown does not free a copy
        // the game loaded for itself.
        own_previews = !ingredient_preview_res.loaded;
        if (own_previews) ingredient_preview_res.load("INGRPREV");
        Frame2D::open(&tile_game_panel, 0, 0, W, H, 0, 1, 0);
        Frame2D::open(&tile_game_win_lose_panel, 0, 0, W, H, 0, 1, 0);
        City* city = city_view.current_city();
        Place* hall = nullptr;
        // Building numbers start at 1. The search runs from the highest down and stops at the
        // first hall; without a city the count is 0, hall stays null and the assertion below
        // fails.
        for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1 && !hall; --n)
            if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "HALL"))
                hall = b->get_place();
        ASSERT_NE(hall, nullptr) << "Paris has its contest hall";
        // The floor is entered before the mode changes, so the place view has its room when place
        // mode begins.
        place_view.enter_floor(i16(hall->id));
        sys.set_game_mode(GAME_MODE_PLACE, true);
        // The first frozen tile's help is for the board picture's own test.
        campaign_var_list.add("frozen");
    }
    // The level is closed before its frames are, and the pictures are freed after both frames are
    // closed. The virtual clock is switched off before the base fixture takes the game down.
    void TearDown() override {
        if (!on_gl) return;
        campaign_var_list.remove_by_name("frozen");
        tile_game_panel.close();
        Frame2D::close(&tile_game_win_lose_panel);
        Frame2D::close(&tile_game_panel);
        tile_game.reset(true);
        if (own_previews) ingredient_preview_res.free();
        tile_game_res.free();
        plat::use_virtual_clock(false);
        FreeGameGlTest::TearDown();
    }
    // The board and its panel until the board waits for the player.
    void play_until_idle() {
        // At most 400 steps of 33 ms, with the board processed before the panel at the same time.
        // Callers wrap this in ASSERT_NO_FATAL_FAILURE, since a failure here returns from the
        // helper alone.
        for (i32 k = 0; k < 400 && tile_game.state != TileGame::IDLE; ++k) {
            // A board without a move reshuffles as a click on it starts.
            if (tile_game_panel.no_moves_message) {
                tile_game_panel.no_moves_message = 0;
                tile_game_panel.reshuffle_running = 1;
            }
            sys.game_time_ms += 33;
            tile_game.process();
            tile_game_panel.process();
        }
        ASSERT_EQ(tile_game.state, TileGame::IDLE);
    }
    // Draws the place several times so that the textures the drawing asks for can load, then draws
    // once more and reads that picture back. The panels are not processed here, so the state a
    // test has set up is the state shown.
    std::vector<u32> place_picture(const char* name) {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_PLACE);
            game_hooks.render_scene_step(GAME_MODE_PLACE);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_PLACE);
        std::vector<u32> px = read_back_buffer(W, H, name);
        // Drops the top byte, so pixels compare directly with the 0xRRGGBB constants.
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    // An unknown type or a code missing from the table gives 0. No entry of the table is black, so
    // such a tile is meant to show up as a mismatch.
    static u32 tile_colour(i32 type) {
        const IngredInfo* info = ingred_res.get(type);
        for (const TileColour& t : kTileColours)
            if (info && !std::strcmp(info->code, t.code)) return t.colour;
        return 0;
    }

    bool own_previews = false;
};

TEST_F(TileGameGlTest, TheHarvestBoardShowsItsTilesFrozenLayersGoalsAndClock) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    tile_game_panel.start("harvest.txt", 0, 0, false);
    ASSERT_NO_FATAL_FAILURE(play_until_idle());
    const std::vector<u32> px = place_picture("tile_game_board");
    // Every cell in play: its place around the tile, the tile's own colour.
    i32 wrong = 0;
    // Two probes per cell: (3, 20) lies on the rim left of the tile, where the place or the ice
    // shows, and (10, 10) lies on the tile itself. Mismatches are added up, so a broken board
    // gives one number instead of a failure for each pixel.
    for (i32 r = 0; r < tile_game.rows; ++r)
        for (i32 c = 0; c < tile_game.cols; ++c) {
            const TileGameCell& cell = tile_game.cells[r][c];
            const i32* h = cell.home_rect;
            const bool frozen = cell.layers > 1;
            wrong += !near(at(px, h[0] + 3, h[1] + 20), frozen ? kIce : kPlace);
            wrong += !near(at(px, h[0] + 10, h[1] + 10), tile_colour(cell.type));
        }
    EXPECT_EQ(wrong, 0);
    const TileGameCell* frozen = tile_game.cell(tile_game.first_frozen_row, tile_game.first_frozen_col);
    ASSERT_NE(frozen, nullptr);
    // The corner of the frame, where the loop above looked at the middle of its left side.
    EXPECT_TRUE(near(at(px, frozen->home_rect[0] + 3, frozen->home_rect[1] + 3), kIce)) << "the frozen frame";
    // The goals in id order, each with its count in white on its bar: barley, grapes, pasta.
    const i32 ox = tile_game_panel.shelf_x, oy = tile_game_panel.shelf_y;
    EXPECT_TRUE(near(at(px, ox - 70 + 8, oy + 31 + 8), tile_colour(ingred_res.find_ingredient("BARLEY"))));
    EXPECT_TRUE(near(at(px, ox - 10 + 8, oy + 31 + 8), kGrape)) << std::hex << at(px, ox - 10 + 8, oy + 31 + 8);
    // The strip is 43 by 15 pixels on the first goal's bar. A few bright pixels are enough to show
    // that a number is there, whatever its digits.
    EXPECT_GT(count(px, ox - 72, oy + 74, ox - 29, oy + 89, [](u32 c) { return bright(c); }), 10) << "the count";
    // The bar's area is 260 by 8, about 2080 pixels, so more than 2000 green ones means that
    // hardly any time has run off.
    EXPECT_GT(count(px, ox + 570, oy + 117, ox + 830, oy + 125, [](u32 c) { return green(c) > red(c) + 40; }), 2000)
        << "the full clock";
    EXPECT_GT(count(px, ox + 675, oy + 90, ox + 735, oy + 110, [](u32 c) { return dark(c); }), 10) << "its time";
}

// Below 1024 x 768 the row of goals, shelf and clock has no room under the
// board: at 800 x 600 they stand in a column beside it, every one on the
// screen and clear of the board, and the board's tiles show whole.
TEST_F(TileGameGlTest, At800By600TheGoalsShelfAndClockStandBesideTheBoardOnScreen) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    constexpr i32 kW = 800, kH = 600;
    // Kept for the end of the test, because the mode is global.
    const DisplayMode kept = current_display_mode;
    current_display_mode.width = kW;
    current_display_mode.height = kH;
    // The frame was opened at the full size, so it is closed and opened again at the smaller one
    // before the level starts and is laid out.
    Frame2D::close(&tile_game_panel);
    Frame2D::open(&tile_game_panel, 0, 0, kW, kH, 0, 1, 0);
    TileGamePanel& p = tile_game_panel;
    p.start("harvest.txt", 0, 0, false);
    ASSERT_NO_FATAL_FAILURE(play_until_idle());
    const std::vector<u32> px = place_picture("tile_game_800x600");
    // The smaller screen shows in the middle of the 1024 x 768 back buffer.
    constexpr i32 kDx = (W - kW) / 2, kDy = (H - kH) / 2;
    const auto shown = [&](i32 x, i32 y) { return at(px, x + kDx, y + kDy); };
    struct Box {
        const char* what;
        i32 x1, y1, x2, y2;
    };
    const i32* b = p.board_rect;
    i32 gx = 0, gy = 0, sx = 0, sy = 0;
    // The third goal and the last place of the shelf's second row give the far corners of those
    // two groups, so the boxes below cover whole groups and not just their first entries.
    p.goal_slot_pos(2, gx, gy);
    p.shelf_slot_pos(2 * p.slots_per_row - 1, sx, sy);
    // Rectangles in the panel's own coordinates, to be compared with board_rect without the
    // offset.
    const Box boxes[] = {
        {"score", p.score_x, p.score_y, p.score_x + 180, p.score_y + 32},
        {"goals' label", p.shelf_x, p.shelf_y, p.shelf_x + 150, p.shelf_y + 26},
        {"goals", p.shelf_x - 72, p.shelf_y + 31, gx + 21, gy + 41},
        {"shelf's label", p.optional_x - 50, p.optional_y + 96, p.optional_x + 170, p.optional_y + 122},
        {"shelf", p.optional_x - 110, p.optional_y + 127, sx + 13, sy + 13},
        {"clock", p.clock_x, p.clock_y, p.clock_x + 300, p.clock_y + 60},
        {"tools", p.tool_left(0) - 10, 0, p.tool_left(0) + 320, 90},
    };
    EXPECT_TRUE(b[0] >= 0 && b[1] >= 0 && b[2] <= kW && b[3] <= kH) << "the board on screen";
    for (const Box& box : boxes) {
        EXPECT_TRUE(box.x1 >= 0 && box.y1 >= 0 && box.x2 <= kW && box.y2 <= kH) << box.what << " on screen";
        // Two rectangles are clear of each other when one ends before the other begins on some
        // side. Touching counts as clear: a box whose x2 equals the board's left edge passes.
        EXPECT_TRUE(box.x2 <= b[0] || box.x1 >= b[2] || box.y2 <= b[1] || box.y1 >= b[3])
            << box.what << " clear of the board";
    }
    // Nothing drawn over the board: every cell shows its place and its tile.
    i32 wrong = 0;
    for (i32 r = 0; r < tile_game.rows; ++r)
        for (i32 c = 0; c < tile_game.cols; ++c) {
            const TileGameCell& cell = tile_game.cells[r][c];
            const i32* h = cell.home_rect;
            // The same two probes as on the full size board, moved by the offset through shown.
            wrong += !near(shown(h[0] + 3, h[1] + 20), cell.layers > 1 ? kIce : kPlace);
            wrong += !near(shown(h[0] + 10, h[1] + 10), tile_colour(cell.type));
        }
    EXPECT_EQ(wrong, 0);
    // The goals where their slots say, and the full clock in green.
    EXPECT_TRUE(near(shown(p.shelf_x - 70 + 8, p.shelf_y + 31 + 8), tile_colour(ingred_res.find_ingredient("BARLEY"))));
    // The slot's position is a point inside the goal, so the probe goes 12 pixels up and left of
    // it to hit the picture rather than the count below.
    EXPECT_TRUE(near(shown(gx - 12, gy - 12), tile_colour(ingred_res.find_ingredient("PASTA"))))
        << std::hex << shown(gx - 12, gy - 12);
    // count works in back buffer coordinates, so the offset is added by hand here. The area is
    // again 260 by 8.
    EXPECT_GT(count(px, kDx + p.clock_x + 10, kDy + p.clock_y + 37, kDx + p.clock_x + 270, kDy + p.clock_y + 45,
                    [](u32 c) { return green(c) > red(c) + 40; }),
              2000)
        << "the full clock";
    p.close();
    current_display_mode = kept;
    // Opened again at full size, so TearDown closes the same frames that SetUp left open.
    Frame2D::close(&tile_game_panel);
    Frame2D::open(&tile_game_panel, 0, 0, W, H, 0, 1, 0);
}

TEST_F(TileGameGlTest, TheTutorialBoxExplainsInBlackOnCreamAndPointsAtThePair) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    tile_game_panel.start("tutorial.txt", 0, 0, false);
    ASSERT_NO_FATAL_FAILURE(play_until_idle());
    // One more pass after the board has settled, so that the box has its pair.
    tile_game_panel.process();
    TileGameTutorialBox& box = tile_game_panel.tutorial_box;
    ASSERT_EQ(box.step, TileGameTutorialBox::SWAP_PAIR);
    // The arrows blink on the odd seconds.
    sys.game_time_ms = sys.game_time_ms / 2000 * 2000 + 1500;
    // A clock at 53260, for example, became 52000 + 1500 = 53500, half way through the odd second
    // 53. Nothing advances the game time before the picture, so the arrows are on in it.
    const std::vector<u32> px = place_picture("tile_game_tutorial");
    EXPECT_TRUE(near(at(px, box.x1 + 150, box.y1 + 30), kCream)) << std::hex << at(px, box.x1 + 150, box.y1 + 30);
    // The band holds the step's text. The same band must also hold more than three times as much
    // cream as ink, so a box filled with dark pixels does not pass as text.
    const i32 ink = count(px, box.x1 + 20, box.y1 + 40, box.x2 - 20, box.y1 + 140, [](u32 c) { return dark(c); });
    EXPECT_GT(ink, 200) << "the step's words in black";
    EXPECT_GT(count(px, box.x1 + 20, box.y1 + 40, box.x2 - 20, box.y1 + 140, [](u32 c) { return near(c, kCream); }),
              3 * ink);
    const TileGameCell* a = box.pair[0];
    const TileGameCell* b = box.pair[1];
    ASSERT_TRUE(a && b);
    // Picks the left cell of a pair in one row and the upper cell of a pair in one column. Row
    // zero is at the bottom, so the upper cell has the higher row: of rows 3 and 4 it is row 4.
    const i32* p = (a->row == b->row ? (a->col < b->col ? a : b) : (a->row > b->row ? a : b))->home_rect;
    // Searches the cell and 24 pixels around it, since the arrows may reach past its edges.
    EXPECT_GT(count(px, p[0] - 24, p[1] - 24, p[2] + 24, p[3] + 24, [](u32 c) { return near(c, kArrowRed); }), 40)
        << "red arrows at the pair";
}

TEST_F(TileGameGlTest, TheResultPanelListsAWinAndOffersRetryAfterALoss) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    tile_game_panel.start("harvest.txt", 0, 0, false);
    ASSERT_NO_FATAL_FAILURE(play_until_idle());
    TileGameWinLosePanel& result = tile_game_win_lose_panel;
    result.set_results({.tiles_matched = 96,
                        .goal_tiles_matched = 60,
                        .optional_items = 1,
                        .elapsed_ms = 83000,
                        .time_bonus = 446,
                        .final_score = 1706,
                        .chef_value = 40});
    ASSERT_TRUE(result.show(TileGameWinLosePanel::WIN));
    // Enough passes for the count-up to end: at the pace the panel test expects, a score of 1706
    // takes 341 steps of 5 and one of 1, 342 in all.
    for (i32 k = 0; k < 500; ++k) result.process();
    const i32 x1 = result.left, y1 = result.top;
    std::vector<u32> px = place_picture("tile_game_won");
    // A point near the right edge, beyond the column where the text band below ends, so it shows
    // the bare panel.
    EXPECT_TRUE(near(at(px, x1 + 365, y1 + 150), kPanelNavy)) << std::hex << at(px, x1 + 365, y1 + 150);
    EXPECT_GT(count(px, x1 + 30, y1 + 80, x1 + 351, y1 + 250, [](u32 c) { return bright(c); }), 600)
        << "the results in white";
    // The search starts 5 pixels above the panel's top, and the last argument of near sets a
    // tolerance of its own for the title's colour.
    EXPECT_GT(count(px, x1, y1 - 5, x1 + 381, y1 + 30, [](u32 c) { return near(c, 0x00C0FF, 30); }), 60)
        << "the light blue title";
    EXPECT_TRUE(near(at(px, x1 + 36, y1 + 271), kNextOrange)) << std::hex << at(px, x1 + 36, y1 + 271);

    ASSERT_TRUE(result.show(TileGameWinLosePanel::LOSS));
    // The loss panel has another height and is centred anew, so its top is read again, while x1 is
    // kept from the win.
    const i32 ly1 = result.top;
    px = place_picture("tile_game_lost");
    EXPECT_TRUE(near(at(px, x1 + 36, ly1 + 104), kRetryGreen)) << std::hex << at(px, x1 + 36, ly1 + 104);
    // The easier button stands 40 pixels below the retry button.
    EXPECT_TRUE(near(at(px, x1 + 36, ly1 + 144), kEasierBlue)) << std::hex << at(px, x1 + 36, ly1 + 144);
    // This band takes in both the loss line and the two buttons, so the bright pixels of their
    // labels count together.
    EXPECT_GT(count(px, x1 + 30, ly1 + 45, x1 + 351, ly1 + 170, [](u32 c) { return bright(c); }), 200)
        << "the loss line and the button labels";
}

}  // namespace
