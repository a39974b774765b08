// The tile game's panels over the sample data at 1024 x 768: where the
// board lies, the hint's timing, the first frozen tile's help once per
// campaign, the result's count-up, retrying easier and what leaving
// reports to the game's slot.
#include <gtest/gtest.h>

#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/flow/game.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "game/res/script_res.h"
#include "interface/tutorial/tile_game_panel.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/sample.h"

namespace {

// Drives the tile game panels without drawing a frame, by moving the game clock by hand and
// feeding mouse input to the panel. The board, both panels, the campaign variables and the game's
// slots are globals, so the fixture clears them before and after a test. A test starts a level,
// through the panel or through a slot of the game, and lets the board settle with play_until_idle
// before it looks at hints, help or clicks. Board and panel share sys.game_time_ms, so a test that
// needs an exact time must not let further ticks slip in between.
class TileGamePanelTest : public testing::Test {
protected:
    // The sample set has to be on disk before game_set looks for "STD", and the set has to be open
    // before the resources load from it. The working directory is already the temporary one, since
    // members are built before SetUp runs.
    void SetUp() override {
        write_sample_set(tmp.path());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        game.load_game_play_res();
        ingred_res.load();
        script_res.open();
        // Kept so that TearDown can give later tests the mode they started with.
        saved_mode = current_display_mode;
        current_display_mode = display_mode_presets[2];
        sys.game_time_ms = 50000;
        // A fixed seed makes whatever draws from misc repeat from run to run.
        misc.set_random_seed(2026);
        // The buttons take their size from the panel's pictures.
        tile_game_res.load("TILEGAME");
        Frame2D::open(&tile_game_panel, 0, 0, 1024, 768, 0, 1, 0);
        Frame2D::open(&tile_game_win_lose_panel, 0, 0, 1024, 768, 0, 1, 0);
        game.clear_tile_games();
        campaign_var_list.clear();
    }
    // Undoes SetUp roughly backwards: the panels close while their pictures are still loaded, and
    // the set closes last, after the resources read from it.
    void TearDown() override {
        Frame2D::close(&tile_game_win_lose_panel);
        Frame2D::close(&tile_game_panel);
        tile_game_res.free();
        tile_game.reset(false);
        game.clear_tile_games();
        campaign_var_list.clear();
        current_display_mode = saved_mode;
        script_res.close();
        ingred_res.free();
        game.release_game_play_res();
        game_set.deinit();
    }
    // Ticks of the board and the panel, as the tick runs them.
    static void tick(i32 n = 1, u32 ms = 33) {
        // The clock moves before either process call, so board and panel see the same new time. A
        // large ms is one long step: tick(1, 4900) is a single pass 4.9 seconds later, not many
        // short ones.
        for (i32 k = 0; k < n; ++k) {
            sys.game_time_ms += ms;
            tile_game.process();
            tile_game_panel.process();
        }
    }
    // Runs at most 400 ticks of 33 ms, about 13 seconds of game time, so a board that does not
    // settle fails instead of hanging. The ASSERT returns from this helper alone; a caller that
    // must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
    static void play_until_idle() {
        for (i32 k = 0; k < 400 && tile_game.state != TileGame::IDLE; ++k) {
            // A board without a move reshuffles as a click on it starts.
            if (tile_game_panel.no_moves_message) {
                // Both flags are written directly, so this helper needs no WidgetInput.
                tile_game_panel.no_moves_message = 0;
                tile_game_panel.reshuffle_running = 1;
            }
            tick();
        }
        ASSERT_EQ(tile_game.state, TileGame::IDLE);
    }

    TempDir tmp;
    // Declared after tmp because it uses its path. Members are destroyed in reverse order, so this
    // one goes before the directory does.
    ScopedCwd cwd{tmp.path()};
    DisplayMode saved_mode{};
};

TEST_F(TileGamePanelTest, TheBoardIsCentredOnTheScreenRowZeroAtTheBottom) {
    struct Case {
        i32 rows, cols, x1, y1, x2, y2;
    };
    // Cells are 44 pixels square. Ten columns are 440 wide, so x1 = (1024 - 440) / 2 = 292 and x2
    // = 732. Vertically the cases share the middle y = 320, which is 64 above the screen's own
    // middle: eight rows are 352 high and run from 144 to 496.
    const Case cases[] = {{10, 10, 292, 100, 732, 540}, {8, 6, 380, 144, 644, 496}, {1, 3, 446, 298, 578, 342}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
        tile_game.reset(true);
        tile_game.rows = c.rows;
        tile_game.cols = c.cols;
        for (i32 r = 0; r < c.rows; ++r)
            for (i32 k = 0; k < c.cols; ++k) tile_game.cells[r][k].init(r, k, '1');
        tile_game_panel.layout_board();
        const i32* e = tile_game.board_extent;
        EXPECT_EQ((std::vector<i32>{e[0], e[1], e[2], e[3]}), (std::vector<i32>{c.x1, c.y1, c.x2, c.y2}));
        const i32* h = tile_game.cell(0, 0)->home_rect;
        // Row zero's bottom edge is the board's bottom edge. On the 10 x 10 board this cell is
        // 292, 496, 336, 540.
        EXPECT_EQ((std::vector<i32>{h[0], h[1], h[2], h[3]}), (std::vector<i32>{c.x1, c.y2 - 44, c.x1 + 44, c.y2}));
        // A point on an edge two cells share belongs to the lower index.
        const TileGameCell* on_edge = tile_game_panel.cell_at(c.x1 + 44, c.y2 - 44);
        ASSERT_NE(on_edge, nullptr);
        // On the 10 x 10 board the point is (336, 496), where columns 0 and 1 meet and rows 0 and
        // 1 meet; both ties go to 0.
        EXPECT_EQ(on_edge->col, 0);
        EXPECT_EQ(on_edge->row, 0);
        EXPECT_EQ(tile_game_panel.cell_at(c.x1 - 1, c.y2 - 1), nullptr);
    }
}

TEST_F(TileGamePanelTest, TheHintBlinksAfterFiveIdleSecondsOnForOneAndAHalfOffForOne) {
    tile_game_panel.start("default", 0, 0, false);
    play_until_idle();
    const u32 idle = sys.game_time_ms;
    // Restarts the idle count at a known time. The ticks below then land at 4900 (off), 5100 (on),
    // 6500 (still on after 1400), 6700 (off after 1600), 7600 (off for 900) and 7800 ms (off for
    // 1100, so on again).
    tile_game_panel.set_idle(idle);
    tick(1, 4900);
    EXPECT_FALSE(tile_game_panel.hint_shown);
    tick(1, 200);
    EXPECT_TRUE(tile_game_panel.hint_shown);
    tick(1, 1400);
    EXPECT_TRUE(tile_game_panel.hint_shown);
    tick(1, 200);
    EXPECT_FALSE(tile_game_panel.hint_shown) << "1.5 s on";
    tick(1, 900);
    EXPECT_FALSE(tile_game_panel.hint_shown) << "at least 1 s off";
    tick(1, 200);
    EXPECT_TRUE(tile_game_panel.hint_shown);
    // The tutorial level shows none.
    tile_game_panel.start("tutorial.txt", 0, 0, false);
    play_until_idle();
    // Twice the five second wait, so a hint would have been due.
    tick(1, 10000);
    EXPECT_FALSE(tile_game_panel.hint_shown);
}

TEST_F(TileGamePanelTest, TheFirstFrozenTileStopsTheClockOncePerCampaign) {
    tile_game_panel.start("harvest.txt", 0, 0, false);
    ASSERT_TRUE(tile_game.first_frozen_found);
    // SetUp emptied the campaign variables, so "frozen" is not set and the help comes up as the
    // board settles.
    play_until_idle();
    EXPECT_TRUE(tile_game_panel.tutorial_box.help_up);
    EXPECT_TRUE(tile_game.paused);
    // Read before the clock moves on, as the difference below must be exactly the stopped time.
    const i32 start = tile_game.start_time;
    tick(30, 1000);
    EXPECT_EQ(tile_game.state, TileGame::IDLE) << "the clock stands while the help is up";
    EXPECT_FALSE(tile_game.lost);
    tile_game_panel.tutorial_box.help_up = 0;
    // Clearing help_up is a plain write, so the timer is resumed separately. That moves start_time
    // forward by the 30000 ms that passed, leaving the elapsed play time as it was.
    tile_game.resume_timer();
    EXPECT_EQ(tile_game.start_time - start, 30 * 1000) << "the stopped time does not count";
    // The next level with a frozen tile brings no help.
    tile_game_panel.start("harvest.txt", 0, 0, false);
    play_until_idle();
    EXPECT_FALSE(tile_game_panel.tutorial_box.help_up);
    EXPECT_FALSE(tile_game.paused);
}

TEST_F(TileGamePanelTest, AWinsResultsCountUpAndAScoreOf1000TakesTwoHundredAndFourTicks) {
    TileGameWinLosePanel& result = tile_game_win_lose_panel;
    EXPECT_FALSE(result.show(TileGameWinLosePanel::WIN)) << "no win without results";
    // Fields left out of the initializer are zero, which is why goal_tiles_matched is expected to
    // be 0 further down.
    result.set_results({.tiles_matched = 90, .optional_items = 2, .final_score = 1000});
    ASSERT_TRUE(result.show(TileGameWinLosePanel::WIN));
    EXPECT_EQ(result.height, TileGameWinLosePanel::kWinHeight);
    EXPECT_EQ(result.left, (1024 - 381) / 2);
    i32 ticks = 0;
    // The limit of 1000 ticks ends the loop if the score stops rising. The expected numbers fit
    // steps of 5 up to 995 (199 x 5) and then steps of 1, giving 199 + 5 = 204.
    while (result.shown.final_score < 1000 && ticks < 1000) {
        result.process();
        ++ticks;
        if (ticks == 199) {
            EXPECT_EQ(result.shown.final_score, 995);
        }
    }
    EXPECT_EQ(ticks, 204);
    EXPECT_EQ(result.shown.tiles_matched, 90);
    EXPECT_EQ(result.shown.optional_items, 2);
    EXPECT_EQ(result.shown.goal_tiles_matched, 0);
    EXPECT_TRUE(result.show(TileGameWinLosePanel::LOSS));
    EXPECT_EQ(result.height, TileGameWinLosePanel::kLossHeight);
    // This 204 is a height in pixels, not the tick count above; the top comes to 282.
    EXPECT_EQ(result.top, (768 - 204) / 2);
}

TEST_F(TileGamePanelTest, RetryingEasierAddsHalfTheLimitPerStepAndLeavingReportsTheShownScore) {
    game.set_tile_game("default", 1, false, false);
    game.start_tile_game(1);
    ASSERT_TRUE(tile_game_panel.visible);
    EXPECT_EQ(tile_game_panel.slot, 1);
    EXPECT_EQ(tile_game.time_limit, 60000);
    struct Step {
        bool easier;
        i32 limit;
    };
    // The step is half of the level's first limit, 30000, not half of the current one: the second
    // easier retry gives 120000, where half of 90000 on top would give 135000. A plain retry keeps
    // what was gained.
    const Step steps[] = {{true, 90000}, {false, 90000}, {true, 120000}};
    for (const Step& s : steps) {
        tile_game_panel.restart(s.easier);
        EXPECT_TRUE(tile_game_panel.visible);
        EXPECT_EQ(tile_game.time_limit, s.limit);
    }
    EXPECT_FALSE(game.is_tile_game_finished(1));
    // The two scores differ on purpose, so the result tells which of them was reported.
    tile_game.score = 500;
    tile_game.shown_score = 320;
    tile_game_panel.leave();
    EXPECT_TRUE(game.is_tile_game_finished(1));
    const i32 result = game.tile_games[1].result;
    EXPECT_EQ(result, 320) << "the shown score, without the time bonus";
    EXPECT_FALSE(tile_game_panel.visible);
    EXPECT_EQ(tile_game.state, TileGame::RESET);
}

// A click of the mouse button at a point, as the panel's input sees it.
void click(WidgetInput& input, i32 x, i32 y, i32 button = 0) {
    // Press and release get a detect pass each, so the panel sees the button go down and come up
    // as separate events.
    input.press(button, x, y);
    tile_game_panel.detect(0);
    input.release(button, x, y);
    tile_game_panel.detect(0);
    input.idle();
}

// Aims at the middle of the cell's home rectangle, away from the edges it shares with its
// neighbours. Button 1 is the right button.
void click_cell(WidgetInput& input, i32 row, i32 col, i32 button = 0) {
    const i32* h = tile_game.cell(row, col)->home_rect;
    click(input, (h[0] + h[2]) / 2, (h[1] + h[3]) / 2, button);
}

TEST_F(TileGamePanelTest, AFrozenNeighbourIsNotSwappedAndToolsActOrWaitForTheirTarget) {
    WidgetInput input;
    // Set again once WidgetInput exists, so that the level is laid out for the size SetUp opened
    // the panels with.
    current_display_mode = display_mode_presets[2];
    // Marks the frozen tile's help as given; otherwise it would come up and stop the clock.
    campaign_var_list.add("frozen");
    tile_game_panel.start("harvest.txt", 0, 0, false);
    ASSERT_NO_FATAL_FAILURE(play_until_idle());
    const i32 fr = tile_game.first_frozen_row, fc = tile_game.first_frozen_col;
    // The left neighbour must be free to be picked, as more than one layer means frozen.
    ASSERT_TRUE(tile_game.cell(fr, fc - 1)->layers <= 1);
    const i32 left_type = tile_game.cell(fr, fc - 1)->type;
    click_cell(input, fr, fc - 1);
    EXPECT_TRUE(tile_game_panel.selected);
    click_cell(input, fr, fc);
    EXPECT_FALSE(tile_game_panel.selected) << "the selection is cleared";
    EXPECT_EQ(tile_game.state, TileGame::IDLE) << "no swap with a frozen tile";
    EXPECT_EQ(tile_game.cell(fr, fc - 1)->type, left_type);

    // Nothing is drawn in this test, so the buttons are marked as drawn by hand before they are
    // clicked.
    for (Button2D& b : tile_game_panel.tool_buttons) b.drawn = 1;
    const auto click_tool = [&](i32 tool) { click(input, tile_game_panel.tool_left(tool) + 27, 50); };
    // The clock acts on its button's click.
    tile_game.tool_charge[TileGame::CLOCK_TOOL] = TileGame::kFullCharge;
    click_tool(TileGame::CLOCK_TOOL);
    EXPECT_EQ(tile_game.tool_charge[TileGame::CLOCK_TOOL], 0);
    EXPECT_EQ(tile_game_panel.armed_tool, TileGamePanel::kNoTool);
    // The row tool waits for its row; a right click puts it away unused.
    tile_game.tool_charge[TileGame::ROW_TOOL] = TileGame::kFullCharge;
    click_tool(TileGame::ROW_TOOL);
    EXPECT_EQ(tile_game_panel.armed_tool, TileGame::ROW_TOOL);
    click_cell(input, 0, 0, 1);
    EXPECT_EQ(tile_game_panel.armed_tool, TileGamePanel::kNoTool);
    // Arming costs nothing: the charge is spent when the row is chosen, so putting the tool away
    // keeps it full.
    EXPECT_EQ(tile_game.tool_charge[TileGame::ROW_TOOL], TileGame::kFullCharge);
    click_tool(TileGame::ROW_TOOL);
    click_cell(input, 0, 2);
    EXPECT_EQ(tile_game_panel.armed_tool, TileGamePanel::kNoTool);
    EXPECT_EQ(tile_game.tool_charge[TileGame::ROW_TOOL], 0);
    // No tick has run since the click, so the row is seen empty before gravity can refill it.
    EXPECT_EQ(tile_game.state, TileGame::GRAVITY);
    for (i32 c = 0; c < tile_game.cols; ++c) EXPECT_TRUE(tile_game.cell(0, c)->is_empty()) << c;
}

TEST_F(TileGamePanelTest, TheTutorialLevelLeadsThroughItsStepsToTheRealLevel) {
    WidgetInput input;
    current_display_mode = display_mode_presets[2];
    game.set_tile_game("market.txt", 2, false, true);
    game.start_tile_game(2);
    ASSERT_TRUE(tile_game.tutorial) << "the tutorial level comes first";
    ASSERT_NO_FATAL_FAILURE(play_until_idle());
    TileGameTutorialBox& box = tile_game_panel.tutorial_box;
    // One tick more after the board settles lets the box settle on its pair.
    tick();
    ASSERT_EQ(box.step, TileGameTutorialBox::SWAP_PAIR);
    TileGameCell* a = box.pair[0];
    TileGameCell* b = box.pair[1];
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a, tile_game.cell(tile_game.hint_cell(0).row, tile_game.hint_cell(0).col));
    // Only the pair can be picked; their swap moves the box on.
    const TileGameCell* other =
        tile_game.cell(0, 0) == a || tile_game.cell(0, 0) == b ? tile_game.cell(0, 5) : tile_game.cell(0, 0);
    click_cell(input, other->row, other->col);
    EXPECT_FALSE(tile_game_panel.selected);
    click_cell(input, a->row, a->col);
    click_cell(input, b->row, b->col);
    EXPECT_TRUE(box.swap_made || box.step == TileGameTutorialBox::WAIT_IDLE);
    // The swap may set off further matches, so the box gets up to 400 ticks to reach the goals.
    for (i32 k = 0; k < 400 && box.step != TileGameTutorialBox::SHOW_GOALS; ++k) {
        // A board left without a move reshuffles once the player clicks it.
        if (tile_game_panel.no_moves_message)
            click(input, (tile_game_panel.board_rect[0] + tile_game_panel.board_rect[2]) / 2,
                  (tile_game_panel.board_rect[1] + tile_game_panel.board_rect[3]) / 2);
        tick();
    }
    ASSERT_EQ(box.step, TileGameTutorialBox::SHOW_GOALS) << "board state " << tile_game.state;
    EXPECT_EQ(box.pair[0], nullptr);
    // Next, through the optional item (when one is still up) and the tools.
    const auto next = [&] {
        // Marked as drawn by hand, as with the tool buttons; the tick that follows lets the box
        // act on the click.
        box.next_button.drawn = 1;
        click(input, box.next_button.draw_rect[0] + 5, box.next_button.draw_rect[1] + 5);
        tick();
    };
    next();
    // The matches may already have taken the optional item, and then the box goes straight to the
    // tools.
    if (tile_game.find_optional_cell()) {
        EXPECT_EQ(box.step, TileGameTutorialBox::SHOW_OPTIONAL);
        next();
    }
    EXPECT_EQ(box.step, TileGameTutorialBox::SHOW_TOOLS);
    EXPECT_EQ(box.y1, tile_game_panel.tool_buttons[0].draw_rect[3] + 30);
    // The last Next ends the tutorial level and starts the slot's own, so the slot stays
    // unfinished and the box is back at its first step.
    next();
    EXPECT_FALSE(tile_game.tutorial) << "the real level of the slot";
    EXPECT_EQ(tile_game.level_number, 2);
    EXPECT_EQ(box.step, TileGameTutorialBox::FIND_PAIR);
    EXPECT_EQ(tile_game_panel.slot, 2);
    EXPECT_FALSE(game.is_tile_game_finished(2));
}

}  // namespace
