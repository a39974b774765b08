// The contest's cooking stage, score board and result panel over the one
// restaurant game, with the sample contest in a hall of its own that the
// place view shows: clicks go through the place view's panel input as a
// frame draws them; the panels' timings run on the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "game/business/company_recipe.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "interface/contest/contest_layout.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/staff/chef_assignment_panel.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/menus/recipe_menu.h"
#include "platform/clock.h"
#include "tests/interface/contest/contest_hall_test.h"

namespace {

CookContCSPanel& stage() { return cook_cont_cs_panel; }

class ContestPanelsTest : public ContestHallTest {
protected:
    // Company recipes 1..n as the round's eligible dishes.
    void eligible(std::initializer_list<i16> ids) {
        stage().recipe_ids.clear(false);
        for (i16 id : ids) stage().recipe_ids.append(&id);
    }
    static i16 dummy_ingredient() { return 7; }
};

// ---- the cooking stage ------------------------------------------------------------------------------------

TEST_F(ContestPanelsTest, TheArrowsStepThroughTheEligibleDishesRoundAndEmptyTheIngredients) {
    panels().show_cooking_stage();
    ASSERT_TRUE(panels().cooking_stage_shown());
    ASSERT_GE(recipe_array.size(), 3);
    // One eligible dish: no arrows.
    eligible({1});
    draw();
    EXPECT_FALSE(stage().prev_recipe_button.visible);
    EXPECT_FALSE(stage().next_recipe_button.visible);
    // Three: left from the first shows the last, right from the last the first.
    eligible({1, 2, 3});
    stage().recipe_cursor = 1;
    const i16 chosen = dummy_ingredient();
    contest->chosen_ingredients.append(&chosen);
    draw();
    ASSERT_TRUE(stage().prev_recipe_button.visible);
    EXPECT_TRUE(click(stage().prev_recipe_button));
    EXPECT_EQ(stage().recipe_cursor, 3);
    EXPECT_EQ(contest->chosen_recipe, 3);
    EXPECT_EQ(contest->chosen_ingredients.count, 0) << "another dish empties the ingredients";
    EXPECT_TRUE(click(stage().next_recipe_button));
    EXPECT_EQ(stage().recipe_cursor, 1);
    EXPECT_EQ(contest->chosen_recipe, 1);
    // Another chef (the second chef button) empties them too.
    contest->chosen_ingredients.append(&chosen);
    draw();
    Button2D* second = *static_cast<Button2D**>(stage().chef_buttons.get(2));
    EXPECT_TRUE(click(*second));
    EXPECT_EQ(contest->chosen_chef, 2);
    EXPECT_EQ(contest->chosen_ingredients.count, 0) << "another chef empties the ingredients";
}

// The round asks for one of its listed ingredients: a dish that uses none
// starts nothing; one that uses it starts the cooking and moves the run on.
TEST_F(ContestPanelsTest, GoStartsTheCookingOnlyWithEnoughOfTheRoundsIngredients) {
    const Recipe* with = recipe_array.get(1);
    ASSERT_NE(with, nullptr);
    i16 used = 0;
    for (i32 i = 1; i <= with->ingredient_count() && !used; ++i)
        if (const IngredientEntry* e = with->get_ingredient(i); e && e->in_use) used = e->ingredient;
    ASSERT_NE(used, 0);
    i16 without = 0;
    for (i32 r = 2; r <= recipe_array.size() && !without; ++r)
        if (const Recipe* other = recipe_array.get(r); other && !other->find_ingredient(used)) without = i16(r);
    ASSERT_NE(without, 0) << "a dish without it";
    ContestRound& round = *def->get_round(1);
    round.recipe = 0;
    round.ingredients[0] = used;
    round.ingredient_count = 1;
    round.min_ingredients = 1;
    panels().show_cooking_stage();
    const i16 step = contest->run_step;
    for (const auto& [dish, starts] : {std::pair{without, false}, std::pair{i16(1), true}}) {
        SCOPED_TRACE(dish);
        contest->chosen_recipe = dish;
        stage().process();
        draw();
        ASSERT_TRUE(stage().go_button.visible);
        EXPECT_TRUE(click(stage().go_button)) << "the click is the stage's either way";
        EXPECT_EQ(contest->run_step, starts ? step + 1 : step);
        EXPECT_EQ(contest->phase, starts ? CookContest::PHASE_COOKING : CookContest::PHASE_CHOOSING);
    }
}

// The ingredients tab toggles the chef panel on the chosen chef's goods for
// the round's dish; while it is open GO and quit wait, and the round's end
// closes it with the stage.
TEST_F(ContestPanelsTest, TheIngredientsTabOpensTheChefPanelOnTheDish) {
    panels().show_cooking_stage();
    // Its hover help says what the tab is for, not the stage's other labels.
    EXPECT_STREQ(stage().ingredients_tab.help_title, "Ingredients");
    EXPECT_STREQ(stage().ingredients_tab.help_text, "See the ingredients your chef uses for this dish.");
    contest->chosen_recipe = 0;
    stage().toggle_ingredients();
    EXPECT_FALSE(chef_assignment_panel.visible) << "no dish, no ingredients";
    contest->chosen_recipe = 1;
    stage().toggle_ingredients();
    ASSERT_TRUE(chef_assignment_panel.visible);
    EXPECT_TRUE(chef_assignment_panel.contest_mode);
    EXPECT_EQ(chef_assignment_panel.contest_chosen, &contest->chosen_ingredients);
    stage().process();
    EXPECT_TRUE(stage().ingredients_tab.down);
    const i16 step = contest->run_step;
    click(stage().go_button);
    EXPECT_EQ(contest->run_step, step) << "GO waits for the chef panel";
    stage().toggle_ingredients();
    EXPECT_FALSE(chef_assignment_panel.visible) << "the tab again closes it";
    stage().toggle_ingredients();
    ASSERT_TRUE(chef_assignment_panel.visible);
    panels().hide_cooking_stage();
    EXPECT_FALSE(chef_assignment_panel.visible) << "the round's end closes it with the stage";
}

// The quit box owns every click and keeps the game paused until Cancel;
// quit does nothing while the recipe list or the chef panel is open.
TEST_F(ContestPanelsTest, TheQuitBoxTakesEveryClickWhileTheGameStaysPaused) {
    panels().show_cooking_stage();
    eligible({1, 2});
    for (bool* open : {&stage().recipe_list_open, &stage().chef_panel_open}) {
        *open = true;
        click(stage().quit_button);
        EXPECT_EQ(stage().dialog_mode, CookContCSPanel::DIALOG_NONE);
        *open = false;
    }
    draw();
    click(stage().quit_button);
    ASSERT_EQ(stage().dialog_mode, CookContCSPanel::DIALOG_QUIT);
    EXPECT_EQ(sys.speed, 0) << "paused";
    EXPECT_TRUE(stage().ok_button.visible);
    EXPECT_TRUE(stage().cancel_button.visible);
    const i16 recipe = contest->chosen_recipe;
    EXPECT_TRUE(click(stage().next_recipe_button)) << "the arrow under the box";
    EXPECT_TRUE(click_at(5, 5)) << "a corner of the screen";
    EXPECT_EQ(contest->chosen_recipe, recipe);
    EXPECT_EQ(sys.speed, 0);
    EXPECT_TRUE(click(stage().cancel_button));
    EXPECT_EQ(stage().dialog_mode, CookContCSPanel::DIALOG_NONE);
    EXPECT_NE(sys.speed, 0) << "resumed";
    EXPECT_TRUE(stage().visible);
}

// Mode 1 (quit) shows both buttons on a box 150 high; mode 2 (the bonus
// game's notice) OK alone on a box 230 high.
TEST_F(ContestPanelsTest, TheMessageBoxModesPlaceTheirButtons) {
    panels().show_cooking_stage();
    const i32 x0 = (current_display_mode.width - 320) / 2;
    struct Case {
        i32 mode, height;
        bool cancel;
        i32 ok_x, ok_y;
    };
    for (const Case& c : {Case{1, 150, true, 245, 105}, Case{2, 230, false, 275, 185}}) {
        SCOPED_TRACE(c.mode);
        stage().open_dialog(c.mode);
        const i32 y0 = (current_display_mode.height - c.height) / 2;
        EXPECT_EQ(CookContCSPanel::dialog_height(c.mode), c.height);
        EXPECT_TRUE(stage().ok_button.visible);
        EXPECT_EQ(stage().cancel_button.visible != 0, c.cancel);
        EXPECT_EQ(stage().ok_button.draw_rect[0], x0 + c.ok_x);
        EXPECT_EQ(stage().ok_button.draw_rect[1], y0 + c.ok_y);
    }
}

// The dish turns in the preview: a dish served on a plate is two models, a
// soup one; showing the same dish again replaces its models; 0 empties it.
TEST_F(ContestPanelsTest, TheDishPreviewShowsTheDishAndItsPlate) {
    panels().show_cooking_stage();
    const auto company_recipe = [](const char* code) {
        const i16 definition = i16(recipe_res.find_recipe(code));
        i32 id = recipe_array.find_recipe(definition);
        return i16(id ? id : recipe_array.add(definition, true, 0));
    };
    const i16 fish = company_recipe("FISHLEM"), soup = company_recipe("ONIONSP");
    ASSERT_TRUE(recipe_array.get(fish) && recipe_array.get(soup));
    for (const auto& [dish, models] :
         {std::pair{fish, 2}, std::pair{fish, 2}, std::pair{soup, 1}, std::pair{i16(0), 0}}) {
        stage().show_dish(dish);
        EXPECT_EQ(stage().preview.count, models) << "recipe " << dish;
        EXPECT_EQ(stage().plate_actor != nullptr, models == 2) << "recipe " << dish;
    }
    stage().show_dish(recipe_array.size() + 1);
    EXPECT_EQ(stage().preview.count, 0) << "an id past the recipes shows nothing";
    // A competitor's dish is a recipe of the table, whether or not the company has it.
    stage().show_definition(recipe_res.find_recipe("FISHLEM"));
    EXPECT_EQ(stage().preview.count, 2);
    stage().show_definition(recipe_res.count + 1);
    EXPECT_EQ(stage().preview.count, 0);
}

// The chef's recipe list: headers only over courses that have a recipe
// meeting the round; a row past the end answers null.
TEST_F(ContestPanelsTest, TheSkillListHoldsTheChefsRecipesUnderTheirCourses) {
    UnitChef* chef = contest->team_member(1);
    ASSERT_NE(chef, nullptr);
    ContestRound& round = *def->get_round(1);
    round.recipe = 0;
    round.cuisine_class = round.cuisine_type = 0;
    for (i32 r = 1; r <= 3; ++r)
        if (const Recipe* recipe = recipe_array.get(r)) chef->add_recipe(recipe->definition, 40.0f);
    panels().show_cooking_stage();
    const i32 rows = stage().skill_row_count();
    ASSERT_GE(rows, 2);
    i32 recipes = 0;
    for (i32 i = 1; i <= rows; ++i) {
        const ContestSkillRow* row = stage().skill_row(i);
        ASSERT_NE(row, nullptr);
        recipes += row->kind == ContestSkillRow::RECIPE;
        if (row->kind == ContestSkillRow::HEADER) {
            const ContestSkillRow* next = stage().skill_row(i + 1);
            EXPECT_TRUE(next && next->kind == ContestSkillRow::RECIPE) << "no empty course header at row " << i;
        }
    }
    EXPECT_EQ(recipes, chef->recipe_count());
    EXPECT_EQ(stage().skill_row(rows + 1), nullptr);
    EXPECT_EQ(stage().skill_row(0), nullptr);
    draw();  // walks the list without asking past it
    EXPECT_FALSE(stage().skill_slider.visible) << "ten rows or fewer";
}

// What the pages draw by: the dish score the page shows is the round's
// (bonus, bonus games times EFFECT, the campaign final's cap), the bars'
// lengths and the progress held at 95 % while cooking.
TEST(ContestLayoutTest, PageRatingsBarsAndProgress) {
    struct Score {
        i32 base, bonus, points;
        float effect;
        bool capped;
        i32 shown;
    };
    for (const Score& s : {Score{80, 0, 3, 2.5f, false, 87}, Score{97, 0, 0, 1.5f, true, 92},
                           Score{97, 3, 0, 1.5f, true, 95}, Score{99, 5, 4, 1.0f, false, 100}})
        EXPECT_EQ(CookContest::dish_score(s.base, s.bonus, s.points, s.effect, s.capped), s.shown) << s.base;
    EXPECT_EQ(contest_layout::bar_length(100.0f, 54), 54) << "a competitor's bar";
    EXPECT_EQ(contest_layout::bar_length(100.0f, 53), 53) << "the player's bar";
    EXPECT_EQ(contest_layout::bar_length(50.0f, 54), 27);
    struct Progress {
        float accumulated;
        bool judging, all_done;
        float share;
    };
    // Two competing teams and 1,000 ms a method: 3,000 ms is everything.
    for (const Progress& p :
         {Progress{1500, false, false, 0.5f}, Progress{2990, false, false, 0.95f}, Progress{2000, true, false, 1.0f},
          Progress{2990, true, false, 0.95f}, Progress{100, false, true, 1.0f}})
        EXPECT_FLOAT_EQ(contest_layout::cook_progress(p.accumulated, 2, 1000, p.judging, p.all_done), p.share)
            << p.accumulated << (p.judging ? " judging" : "");
}

// ---- the score board --------------------------------------------------------------------------------------

TEST_F(ContestPanelsTest, TheBoardRanksEqualTotalsAlikeExceptInACampaignFinal) {
    contest_hall::set_scores(*contest, 1, {90, 90, 80});
    for (i32 r = 0; r < 3; ++r) {
        EXPECT_EQ(contest_layout::shown_rank(contest->score_table, r, false), r == 2 ? 2 : 0) << "row " << r;
        EXPECT_EQ(contest_layout::shown_rank(contest->score_table, r, true), r) << "row " << r << " of a final";
    }
    EXPECT_EQ(contest_layout::round_rank(contest->score_table, 2, 1), 2);
    EXPECT_EQ(contest_layout::round_rank(contest->score_table, 1, 2), 0) << "a round not played yet: all 0";
}

// One row every 1,500 ms, its sound as it begins: the fourth row's at
// 4,500 ms, none once the step has passed the last row.
TEST_F(ContestPanelsTest, TheRevealPlaysARowsSoundAsItsStepBegins) {
    // Four rows: a third computer team.
    contest->score_table.release();
    contest->score_table.create(3, def->round_count);
    contest_hall::set_scores(*contest, 1, {70, 90, 60, 80});
    panels().show_score_board();
    CookContScoreBroad& board = cook_cont_score_broad;
    plat::advance_virtual_clock(CookContScoreBroad::kSlideMs);
    board.process();
    ASSERT_EQ(board.reveal_on, 1);
    CookContScoreBroad::last_reveal_step = -1;
    struct Step {
        u32 at;
        i16 last;
    };
    for (const Step& s : {Step{0, 0}, Step{1499, 0}, Step{1500, 1}, Step{4499, 2}, Step{4500, 3}, Step{6000, 4}}) {
        plat::set_virtual_time(board.reveal_start + s.at);
        board.draw_round_reveal(4);
        EXPECT_EQ(CookContScoreBroad::last_reveal_step, s.last) << s.at << " ms";
    }
    EXPECT_EQ(contest_layout::reveal_alpha(750, 0), 127);
    EXPECT_EQ(contest_layout::reveal_alpha(750, 1), 0);
    EXPECT_EQ(contest_layout::reveal_alpha(1600, 0), 255);
}

// Its button: the next round's choosing step, or after the last round the
// finale; the board hides and its input answers nothing either way.
TEST_F(ContestPanelsTest, TheBoardsButtonStartsTheNextRoundOrTheFinale) {
    contest_hall::set_scores(*contest, 1, {90, 80, 70});
    for (i32 round : {1, 2}) {
        SCOPED_TRACE(round);
        contest->round = u8(round);
        contest->run_step = 21;
        panels().show_score_board();
        cook_cont_score_broad.show_time -= CookContScoreBroad::kSlideMs;
        draw();
        const Button2D& next = cook_cont_score_broad.next_button;
        EXPECT_FALSE(click(next)) << "the board's input answers nothing";
        EXPECT_FALSE(panels().score_board_shown());
        EXPECT_EQ(contest->round, 2);
        EXPECT_EQ(contest->run_step, round == 1 ? 13 : 22);
    }
}

// ---- the result ---------------------------------------------------------------------------------------------

// A win whose prize is cash alone and raises no chef's rank: screens 0, 1,
// 2, 3 and 7; the introduction gives way after 2,000 ms, a click sooner.
TEST_F(ContestPanelsTest, ACashOnlyWinShowsTheMoneyAfterTheAward) {
    ContestPrize& first = def->prizes[0];
    first.recipe_count = first.ingredient_count = first.popularity_count = 0;
    first.skill.level = 0;
    first.reputation = first.morale = 0;
    contest_hall::set_scores(*contest, 1, {90, 80, 70});
    CookContWinLosePanel& result = cook_cont_win_lose_panel;
    panels().show_contest_result();
    ASSERT_TRUE(result.player_won());
    EXPECT_EQ(result.rank_improved[0] + result.rank_improved[1], 0);
    EXPECT_EQ(result.screen, CookContWinLosePanel::SCREEN_INTRO);
    plat::advance_virtual_clock(1999);
    result.process();
    EXPECT_EQ(result.screen, CookContWinLosePanel::SCREEN_INTRO);
    plat::advance_virtual_clock(1);
    result.process();
    EXPECT_EQ(result.screen, CookContWinLosePanel::SCREEN_PLACE) << "2,000 ms later";
    for (i16 expected : {2, 3, 7}) {
        const i16 before = result.screen;
        result.next_screen();
        EXPECT_EQ(result.screen, expected);
        EXPECT_EQ(result.previous_screen, before) << "it fades out under the next";
    }
    // A click in the introduction moves on at once.
    result.screen = result.previous_screen = CookContWinLosePanel::SCREEN_INTRO;
    draw();
    EXPECT_TRUE(click_at(10, 10));
    EXPECT_EQ(result.screen, CookContWinLosePanel::SCREEN_PLACE);
}

// Second place sees the failure screen alone, and the prize of its place
// is paid all the same; a click ends the contest.
TEST_F(ContestPanelsTest, SecondPlaceSeesOnlyTheFailureScreen) {
    contest_hall::set_scores(*contest, 1, {80, 90, 70});
    contest->score_table.sort(false);
    GroupBase* company = group_array.get(1);
    const float cash = company->get_cash();
    CookContWinLosePanel& result = cook_cont_win_lose_panel;
    panels().show_contest_result();
    EXPECT_FALSE(result.player_won());
    EXPECT_EQ(result.screen, CookContWinLosePanel::SCREEN_FAILURE);
    EXPECT_FLOAT_EQ(company->get_cash(), cash + def->prizes[1].cash) << "second place's prize";
    ASSERT_EQ(result.player_prize(), &def->prizes[1]);
    draw();
    EXPECT_TRUE(click_at(10, 10));
    EXPECT_EQ(result.screen, CookContWinLosePanel::SCREEN_END);
    EXPECT_STREQ(hall->script_name, "SPRING_LOST.txt") << "the contest ended with its losing continuation";
    EXPECT_FALSE(result.visible) << "leaving the hall closes it";
}

// What the result screens draw by.
TEST(ContestLayoutTest, ResultScreensRowsOrdinalsMoneyAndSkillBar) {
    for (const auto& [rank, suffix] : {std::pair{1, "st"},
                                       {2, "nd"},
                                       {3, "rd"},
                                       {4, "th"},
                                       {11, "th"},
                                       {12, "th"},
                                       {13, "th"},
                                       {22, "nd"},
                                       {101, "st"},
                                       {111, "th"}})
        EXPECT_STREQ(contest_layout::ordinal_suffix(rank), suffix) << rank;
    char text[32];
    EXPECT_STREQ(contest_layout::money_text(2500.0f, text, sizeof text), "$2,500");
    EXPECT_STREQ(contest_layout::money_text(500.0f, text, sizeof text), "$500.00");
    // "$2,500" advances 38, 30, 24, 29, 29, 29; the point has no picture.
    i32 x = 0;
    for (const char* c = "$2,500."; *c; ++c) x += contest_layout::character_advance(*c);
    EXPECT_EQ(x, 38 + 30 + 24 + 29 * 3);
    EXPECT_EQ(contest_layout::skill_bar_end(95, 10), 210);
    const i32 y0 = 300;
    EXPECT_EQ(contest_layout::first_row_top(1, y0), y0 + 20);
    EXPECT_EQ(contest_layout::first_row_top(2, y0), y0 - 51);
    const i32 three = contest_layout::first_row_top(3, y0);
    EXPECT_EQ(three, y0 - 122);
    EXPECT_EQ(three + contest_layout::kRowStep, y0 + 20);
    EXPECT_EQ(three + 2 * contest_layout::kRowStep, y0 + 162);
}

// ---- the recipe panel's contest list ----------------------------------------------------------------------

class ContestRecipeListTest : public ContestPanelsTest {
protected:
    void SetUp() override {
        ContestPanelsTest::SetUp();
        if (HasFatalFailure()) return;
        place_view.view_mode = PlaceView::MODE_CONTEST;
        panels().show_cooking_stage();
        ASSERT_TRUE(panels().cooking_stage_shown());
    }
    void TearDown() override {
        place_view.view_mode = PlaceView::MODE_PLAY;
        ContestPanelsTest::TearDown();
    }
    static RecipeMenuInterface& list() { return recipe_menu_interface; }
    // The company recipes listed, in tab and entry order.
    static std::vector<i16> listed() {
        std::vector<i16> out;
        for (i32 t = 0; t < RecipeMenuInterface::kCuisineTypes; ++t)
            for (i32 n = 1; n <= list().entry_count(t); ++n) out.push_back(list().get_entry(t, n)->recipe);
        return out;
    }
    // Whether a company recipe meets the round's requirement.
    bool meets(i16 id) const {
        const ContestRound* round = def->get_round(contest->round);
        const RecipeInfo* info = recipe_array.get(id)->get_definition();
        if (round->recipe && info->id != round->recipe) return false;
        if (round->cuisine_type && !info->find_cuisine_type(round->cuisine_type)) return false;
        if (round->cuisine_class && !info->find_cuisine_class(round->cuisine_class)) return false;
        i32 matches = 0;
        for (i32 k = 0; k < round->ingredient_count; ++k)
            matches += recipe_array.get(id)->find_ingredient(round->ingredients[k]) != 0;
        return matches >= round->min_ingredients;
    }
};

TEST_F(ContestRecipeListTest, TheRecipeTabListsTheRoundsDishesAndAConfirmedPickBecomesTheContestsDish) {
    // Copies of every company recipe: the round's list has two entries or more.
    for (i32 r = recipe_array.size(); r >= 1; --r) recipe_array.add(recipe_array.get(r)->definition, true, 0);
    ASSERT_TRUE(click(stage().recipe_tab));
    ASSERT_TRUE(list().open_flag);
    EXPECT_TRUE(stage().recipe_list_open);
    const std::vector<i16> shown = listed();
    ASSERT_GE(shown.size(), 2u) << "the sample company has dishes for round 1";
    i32 eligible = 0;
    for (i32 r = 1; r <= recipe_array.size(); ++r) eligible += meets(i16(r));
    EXPECT_EQ(i32(shown.size()), eligible) << "every recipe that meets the round, and only those";
    for (i16 id : shown) EXPECT_TRUE(meets(id)) << recipe_array.get(id)->name;
    EXPECT_TRUE(list().contest_previous_button.visible);
    EXPECT_FALSE(list().duplicate_button.visible);
    draw();
    EXPECT_STREQ(list().contest_confirm_button.help_key, "ccD");
    EXPECT_STREQ(list().contest_next_button.help_key, "ccScRigh");

    // A pick other than the chosen dish empties the chosen ingredients.
    const i16 pick = shown.back();
    ASSERT_NE(contest->chosen_recipe, pick);
    const i16 chosen = dummy_ingredient();
    contest->chosen_ingredients.append(&chosen);
    list().select_recipe(pick);
    ASSERT_TRUE(click(list().contest_confirm_button));
    EXPECT_EQ(contest->chosen_recipe, pick);
    EXPECT_EQ(contest->chosen_ingredients.count, 0);
    EXPECT_FALSE(list().open_flag);
    EXPECT_FALSE(stage().recipe_list_open);
    i32 position = 0;
    for (i32 n = 1; n <= stage().recipe_ids.count; ++n)
        if (stage().recipe_id(n) == pick) position = n;
    EXPECT_EQ(stage().recipe_cursor, position) << "the stage's arrows go on from the pick";
    // Reopened on the pick; confirming it again keeps the ingredients.
    ASSERT_TRUE(click(stage().recipe_tab));
    ASSERT_TRUE(list().open_flag);
    EXPECT_EQ(list().selected_id, pick);
    contest->chosen_ingredients.append(&chosen);
    ASSERT_TRUE(click(list().contest_confirm_button));
    EXPECT_EQ(contest->chosen_recipe, pick);
    EXPECT_EQ(contest->chosen_ingredients.count, 1) << "the same dish keeps its ingredients";
    // The tab closes an open list again.
    ASSERT_TRUE(click(stage().recipe_tab));
    ASSERT_TRUE(click(stage().recipe_tab));
    EXPECT_FALSE(list().open_flag);
}

// Previous and next run across the tabs with entries and wrap round; with
// one such tab they wrap within it.
TEST_F(ContestRecipeListTest, PreviousAndNextRunAcrossTheTabsAndWrap) {
    for (i32 r = recipe_array.size(); r >= 1; --r) recipe_array.add(recipe_array.get(r)->definition, true, 0);
    ASSERT_TRUE(click(stage().recipe_tab));
    list().open_with_filter({});
    std::vector<i32> full;
    for (i32 t = 0; t < RecipeRes::available_cuisine_types(); ++t)
        if (list().entry_count(t) > 0) full.push_back(t);
    ASSERT_GE(full.size(), 2u);
    const i32 first = full.front(), last = full.back();
    list().select_recipe(list().get_entry(last, list().entry_count(last))->recipe);
    list().contest_step(1);
    EXPECT_EQ(list().current_tab, first);
    EXPECT_EQ(list().entry_index, 1);
    EXPECT_EQ(list().selected_id, list().get_entry(first, 1)->recipe);
    EXPECT_TRUE(list().tabs[first].tab.down);
    EXPECT_FALSE(list().tabs[last].tab.down);
    list().contest_step(-1);
    EXPECT_EQ(list().current_tab, last);
    EXPECT_EQ(list().entry_index, list().entry_count(last));
    // From the first entry of the second full tab, previous goes to the first tab's last entry.
    list().select_recipe(list().get_entry(full[1], 1)->recipe);
    list().contest_step(-1);
    EXPECT_EQ(list().current_tab, first);
    EXPECT_EQ(list().entry_index, list().entry_count(first));
    // One full tab: the steps wrap within it.
    RecipeMenuInterface::Filter one;
    one.cuisine_type = i16(first + 1);
    list().open_with_filter(one);
    ASSERT_GE(list().entry_count(first), 2);
    list().select_recipe(list().get_entry(first, list().entry_count(first))->recipe);
    list().contest_step(1);
    EXPECT_EQ(list().current_tab, first);
    EXPECT_EQ(list().entry_index, 1);
    list().contest_step(-1);
    EXPECT_EQ(list().entry_index, list().entry_count(first));
}

// At the choosing phase the tabs work through the cookbook's input; once
// the cooking has begun the list shows the chosen dish alone, its qualities
// fixed and its optional lines without use buttons, and closes by its close
// button.
TEST_F(ContestRecipeListTest, DuringTheCookingTheChosenDishIsOnlyShown) {
    for (i32 r = recipe_array.size(); r >= 1; --r) recipe_array.add(recipe_array.get(r)->definition, true, 0);
    ASSERT_TRUE(click(stage().recipe_tab));
    list().open_with_filter({});
    std::vector<i32> full;
    for (i32 t = 0; t < RecipeRes::available_cuisine_types(); ++t)
        if (list().entry_count(t) > 0) full.push_back(t);
    ASSERT_GE(full.size(), 2u);
    list().select_recipe(list().get_entry(full[0], 1)->recipe);
    draw();
    ASSERT_TRUE(list().tabs[full[1]].tab.visible) << "the tabs of one group";
    EXPECT_TRUE(click(list().tabs[full[1]].tab));
    EXPECT_EQ(list().current_tab, full[1]) << "choosing: a tab works";
    ASSERT_TRUE(click(stage().recipe_tab));
    ASSERT_FALSE(list().open_flag);

    contest->chosen_recipe = i16(recipe_array.size());
    contest->phase = CookContest::PHASE_COOKING;
    // Past the choosing phase the stage answers no click as taken.
    click(stage().recipe_tab);
    ASSERT_TRUE(list().open_flag);
    const std::vector<i16> shown = listed();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], contest->chosen_recipe);
    draw();
    EXPECT_STREQ(list().contest_confirm_button.help_key, "ccView");
    EXPECT_FALSE(list().contest_next_button.visible);
    const Recipe* r = recipe_array.get(contest->chosen_recipe);
    for (i32 i = 1; i <= r->ingredient_count(); ++i) EXPECT_FALSE(list().can_change_quality(r->get_ingredient(i)->id));
    for (i32 n = 1; n <= list().optional_rows.count; ++n) {
        EXPECT_FALSE(list().get_row(list().optional_rows, n)->use.visible);
        EXPECT_FALSE(list().get_row(list().optional_rows, n)->unuse.visible);
    }
    click(list().close_button);
    EXPECT_FALSE(list().open_flag);
    EXPECT_EQ(contest->chosen_recipe, r->id) << "the dish stays";
}

}  // namespace
