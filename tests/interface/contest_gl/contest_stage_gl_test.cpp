// The contest's cooking stage, score board and result screens for real on
// the GL backend at 1024 x 768, inside the Paris contest hall of a free
// game: the stage with the plated dish turning in its box and the chef's
// page, its quit box, the board halfway through its reveal, and the result
// screens of the place, the award and the money. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/business/company_recipe.h"
#include "game/city/city.h"
#include "game/interior/place_building.h"
#include "game/contest/cook_contest.h"
#include "game/state/panel_hooks.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/menus/recipe_menu.h"
#include "platform/clock.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"
#include "tests/support/contest_hall.h"

namespace {

// The sample pictures' colours (data/src/pictures/contest_rounds.txt).
constexpr u32 kDark = 0x16202E, kCream = 0xF3EDDC, kGreen = 0x4CAF50, kGold = 0xD9A441, kLight = 0x3B6EA5,
              kMoney = 0x2E7D32, kPlate = 0xF0F0EB;

class ContestStageGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        plat::use_virtual_clock(true);
        cook_cont_cs_res.load("CCCOOKS");
        cook_cont_score_res.load("CCSCORE");
        cook_cont_winlose_res.load("CCWINLOS");
        recipe_preview_res.load("RECIPREV");
        ingredient_preview_res.load("INGRPREV");
        for (Frame2D* panel : panels_shown()) Frame2D::open(panel, 0, 0, W, H, 0, 1, 0);
        City* city = city_view.current_city();
        for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1 && !hall; --n)
            if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "HALL"))
                hall = b->get_place();
        ASSERT_NE(hall, nullptr) << "Paris has its contest hall";
        CookContest& c = *hall->contest;
        ASSERT_TRUE(c.set_definition("SPRING.TXT"));
        def = c.get_definition();
        ASSERT_NE(def, nullptr);
        for (i32 m = 0; m < 2; ++m) {
            const i16 chef = i16(unit_array.add_unit(UNIT_CHEF));
            c.team_list.append(&chef);
        }
        c.phase = CookContest::PHASE_CHOOSING;
        c.round = 1;
        c.run_step = 14;
        c.score_table.create(def->team_count, def->round_count);
        place_view.enter_floor(i16(hall->id));
        sys.set_game_mode(GAME_MODE_PLACE, true);
        place_view.set_mode(PlaceView::MODE_CONTEST);
        contest = &c;
    }
    void TearDown() override {
        if (!on_gl) return;
        panels().close_contest_panels();
        place_view.set_mode(PlaceView::MODE_PLAY);
        for (Frame2D* panel : panels_shown()) Frame2D::close(panel);
        cook_cont_cs_res.free();
        cook_cont_score_res.free();
        cook_cont_winlose_res.free();
        recipe_preview_res.free();
        ingredient_preview_res.free();
        plat::use_virtual_clock(false);
        FreeGameGlTest::TearDown();
    }
    static std::vector<Frame2D*> panels_shown() {
        return {&cook_cont_cs_panel, &cook_cont_score_broad, &cook_cont_win_lose_panel};
    }
    // The place view's frames with its panels, read back without alpha.
    std::vector<u32> place_picture(const char* name) {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_PLACE);
            game_hooks.render_scene_step(GAME_MODE_PLACE);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_PLACE);
        std::vector<u32> px = read_back_buffer(W, H, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    static i16 company_recipe(const char* code) {
        const i16 definition = i16(recipe_res.find_recipe(code));
        const i32 id = recipe_array.find_recipe(definition);
        return i16(id ? id : recipe_array.add(definition, true, 0));
    }

    Place* hall = nullptr;
    ContestDef* def = nullptr;
    CookContest* contest = nullptr;
};

TEST_F(ContestStageGlTest, TheStageShowsTheDishOnItsPlateAndTheChefsPage) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    contest->chosen_recipe = company_recipe("FISHLEM");
    panels().show_cooking_stage();
    ASSERT_TRUE(panels().cooking_stage_shown());
    ASSERT_NE(cook_cont_cs_panel.plate_actor, nullptr);
    cook_cont_cs_panel.process();
    const std::vector<u32> px = place_picture("contest_cooking_stage");
    // The round's frame at the top left, dark with its gold edge.
    EXPECT_TRUE(near(at(px, 40, 15), kDark)) << std::hex << at(px, 40, 15);
    // The plate, nearly white, turns in the box's sky-blue upper part.
    EXPECT_GT(count(px, 10, 65, 150, 155, [](u32 c) { return near(c, kPlate, 12); }), 200) << "the plate";
    // The dish's name in black on the box's cream lower part.
    EXPECT_GT(count(px, 10, 157, 150, 185, [](u32 c) { return near(c, kCream); }), 1500);
    EXPECT_GT(count(px, 10, 157, 150, 185, dark), 40) << "the dish's name";
    // GO in green at the bottom, and the chef's cuisine table in blue rows at the right.
    EXPECT_GT(count(px, (W - 103) / 2, H - 60, (W - 103) / 2 + 105, H - 20, [](u32 c) { return near(c, kGreen); }),
              800);
    EXPECT_GT(count(px, W - 150, 126, W - 11, 200, [](u32 c) { return near(c, kLight) || near(c, 0x3B4F6B); }),
              140 * 30);
    // The chef's dish skill and ratings: the detail box under the dish, stars in gold.
    EXPECT_GT(count(px, 8, 192, 151, 269, [](u32 c) { return near(c, kDark); }), 3000);
}

TEST_F(ContestStageGlTest, TheQuitBoxAsksOnCreamWithItsTwoButtons) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    panels().show_cooking_stage();
    cook_cont_cs_panel.open_dialog(CookContCSPanel::DIALOG_QUIT);
    const std::vector<u32> px = place_picture("contest_cooking_stage_quit_box");
    const i32 x0 = (W - 320) / 2, y0 = (H - 150) / 2;
    EXPECT_GT(count(px, x0 + 20, y0 + 20, x0 + 300, y0 + 90, [](u32 c) { return near(c, kCream); }), 280 * 70 / 2);
    EXPECT_GT(count(px, x0 + 15, y0 + 20, x0 + 300, y0 + 90, dark), 100) << "its question in black";
    EXPECT_GT(count(px, x0 + 245, y0 + 105, x0 + 272, y0 + 128, [](u32 c) { return near(c, kGreen); }), 200) << "OK";
    EXPECT_GT(count(px, x0 + 275, y0 + 105, x0 + 302, y0 + 128, [](u32 c) { return near(c, 0xC0392B); }), 200)
        << "Cancel";
}

// Halfway through the reveal: the first row's round score and total are
// drawn opaque in the rank colours, the board dark, the other teams' rows
// lighter than the player's.
TEST_F(ContestStageGlTest, TheScoreBoardMidRevealShowsTheFirstRowsScores) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    contest_hall::set_scores(*contest, 1, {90, 80, 70});
    contest->phase = CookContest::PHASE_JUDGING;
    panels().show_score_board();
    CookContScoreBroad& board = cook_cont_score_broad;
    plat::advance_virtual_clock(CookContScoreBroad::kSlideMs);
    board.process();
    plat::advance_virtual_clock(2250);
    const std::vector<u32> px = place_picture("contest_score_board");
    const i32 x0 = (W - 640) / 2, top = (H - 224) / 2;
    EXPECT_TRUE(near(at(px, x0 + 100, top + 20), kDark)) << std::hex << at(px, x0 + 100, top + 20);
    // The player's row first (dark boxes), the computer teams' light.
    EXPECT_TRUE(near(at(px, x0 + 14, top + 42), 0x0B1018)) << std::hex << at(px, x0 + 14, top + 42);
    EXPECT_TRUE(near(at(px, x0 + 14, top + 78), kLight)) << std::hex << at(px, x0 + 14, top + 78);
    // Row 0's round score (90, the best: yellow) fully revealed; row 2's not yet.
    const auto yellow = [](u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) < 90; };
    EXPECT_GT(count(px, x0 + 192, top + 40, x0 + 253, top + 69, yellow), 30) << "row 0's score";
    EXPECT_EQ(count(px, x0 + 192, top + 112, x0 + 253, top + 141, yellow), 0) << "row 2 waits its turn";
    // The names in white.
    EXPECT_GT(count(px, x0 + 13, top + 80, x0 + 178, top + 104, bright), 20);
}

TEST_F(ContestStageGlTest, TheResultScreensShowThePlaceTheAwardAndTheMoney) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    contest_hall::set_scores(*contest, 1, {90, 80, 70});
    contest_hall::set_scores(*contest, 2, {90, 80, 70});
    panels().show_contest_result();
    CookContWinLosePanel& result = cook_cont_win_lose_panel;
    ASSERT_TRUE(result.player_won());
    const auto gold = [](u32 c) { return near(c, kGold, 30); };
    const i32 x0 = (W - 304) / 2, y0 = (H - 112) / 2;
    // A quarter into its 2,000 ms fade, "1ST" is still a dim gold.
    result.screen = result.previous_screen = CookContWinLosePanel::SCREEN_PLACE;
    result.screen_start = misc.get_time_ms();
    plat::advance_virtual_clock(500);
    const std::vector<u32> fading = place_picture("contest_result_place_fading");
    const i32 x1 = (W - 112) / 2, y1 = (H - 136) / 2 + 24;
    EXPECT_EQ(count(fading, x1, y1, x1 + 111, y1 + 79, gold), 0) << "not yet at full colour";
    EXPECT_GT(count(fading, x1, y1, x1 + 111, y1 + 79, [](u32 c) { return red(c) > 30 && blue(c) < red(c); }), 300)
        << "but on its way";
    struct Screen {
        i16 code;
        const char* picture;
    };
    for (const Screen& s :
         {Screen{1, "contest_result_place"}, Screen{3, "contest_result_award"}, Screen{7, "contest_result_money"}}) {
        SCOPED_TRACE(s.picture);
        result.screen = result.previous_screen = s.code;
        result.screen_start = misc.get_time_ms();
        plat::advance_virtual_clock(2500);
        const std::vector<u32> px = place_picture(s.picture);
        EXPECT_GT(count(px, (W - 536) / 2, 0, (W + 536) / 2, 100, gold), 300) << "the congratulation's title";
        if (s.code == 1) {
            EXPECT_GT(count(px, (W - 112) / 2, (H - 136) / 2 + 24, (W + 112) / 2, (H - 136) / 2 + 104, gold), 500)
                << "\"1ST\"";
        }
        if (s.code == 3) {
            EXPECT_GT(count(px, x0 + 20, y0 + 60, x0 + 290, y0 + 125, [](u32 c) { return near(c, kCream); }), 3000);
            EXPECT_GT(count(px, x0 + 20, y0 + 45, x0 + 60, y0 + 85, [](u32 c) { return near(c, 0xFFD54F, 20); }), 600)
                << "the medal";
        }
        if (s.code == 7) {
            EXPECT_GT(count(px, x0 + 10, y0 + 40, x0 + 220, y0 + 89, [](u32 c) { return near(c, kMoney); }), 3000);
            EXPECT_GT(count(px, x0 + 10, y0 + 40, x0 + 220, y0 + 89, bright), 200) << "$8,000 in white";
        }
    }
}

// The prize's recipe and ingredient screens show their previews from the
// recipe panel's picture sets: the omelette's plate and the lemon.
TEST_F(ContestStageGlTest, ThePrizeScreensShowTheRecipeAndTheIngredient) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    contest_hall::set_scores(*contest, 1, {90, 80, 70});
    contest_hall::set_scores(*contest, 2, {90, 80, 70});
    panels().show_contest_result();
    CookContWinLosePanel& result = cook_cont_win_lose_panel;
    ASSERT_TRUE(result.player_won());
    const i32 x0 = (W - 304) / 2, y0 = (H - 112) / 2;
    result.screen = result.previous_screen = CookContWinLosePanel::SCREEN_RECIPE;
    result.screen_start = misc.get_time_ms();
    plat::advance_virtual_clock(2500);
    const std::vector<u32> recipe = place_picture("contest_result_recipe");
    // The omelette's picture: a navy frame round a plate with its yellow filling.
    EXPECT_TRUE(near(at(recipe, x0 + 39, y0 + 46), 0x2A3A55)) << std::hex << at(recipe, x0 + 39, y0 + 46);
    EXPECT_GT(count(recipe, x0 + 48, y0 + 55, x0 + 75, y0 + 74, [](u32 c) { return near(c, 0xE0D060); }), 300)
        << "the omelette";
    result.screen = result.previous_screen = CookContWinLosePanel::SCREEN_INGREDIENTS;
    result.screen_start = misc.get_time_ms();
    plat::advance_virtual_clock(2500);
    const std::vector<u32> ingredient = place_picture("contest_result_ingredients");
    // The lemon's picture in its gold frame on the ingredient's card.
    EXPECT_GT(count(ingredient, x0 + 12, y0 + 50, x0 + 43, y0 + 81, [](u32 c) { return near(c, kGold); }), 80)
        << "the lemon's frame";
    EXPECT_GT(count(ingredient, x0 + 18, y0 + 56, x0 + 37, y0 + 75, [](u32 c) { return near(c, 0xF0F0E0, 6); }), 150)
        << "the lemon";
}

// The stage's recipe tab opens the recipe panel on the round's dish, the
// onion soup: the panel over the hall with the soup turning in its box and
// the confirm and contest arrows where the cookbook has its menu buttons.
TEST_F(ContestStageGlTest, TheRecipeTabListsTheRoundsSoup) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    recipe_menu_res.load("RECIPGEN");
    const i16 soup = company_recipe("ONIONSP");
    panels().show_cooking_stage();
    RecipeMenuInterface& list = recipe_menu_interface;
    list.open_for_contest(*contest);
    cook_cont_cs_panel.recipe_list_open = true;
    ASSERT_TRUE(list.open_flag);
    EXPECT_EQ(list.selected_id, soup);
    const std::vector<u32> px = place_picture("contest_recipe_list");
    const i32 x = list.left, y = list.top;
    EXPECT_GT(count(px, x + 104, y + 44, x + 244, y + 84, dark), 30) << "the soup's name";
    for (i32 bx : {124, 160, 196})
        EXPECT_TRUE(near(at(px, x + bx + 8, y + 368), 0x2A3A55))
            << std::hex << at(px, x + bx + 8, y + 368) << " at " << bx;
    EXPECT_TRUE(near(at(px, x + 232 + 8, y + 368), 0xF3EAD2)) << "no mode button";
    const i32 dish = count(px, x + 20, y + 210, x + 260, y + 340, [](u32 c) { return !near(c, kNavy, 24); });
    EXPECT_GT(dish, 200) << "the soup turns in its box";
    list.hide();
    recipe_menu_res.free();
}

}  // namespace
