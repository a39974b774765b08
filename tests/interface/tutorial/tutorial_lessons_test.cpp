// Lessons 4 to 12 over the one-restaurant game: the handlers' decisions at
// the steps where a wrong answer strands the player or lets the wrong input
// through, the lessons' set-up and clean-up, and every lesson walked from
// its first step to Complete through the window's own buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/res/staff_res.h"
#include "interface/hud/control_bar.h"
#include "interface/interior/performance_panels.h"
#include "interface/tutorial/tutorial_panel.h"
#include "tests/interface/tutorial/lesson_walk.h"
#include "tests/support/one_restaurant.h"

namespace {

constexpr i32 kPictures = 1;
// The item types lesson 8 asks for at its step 4.
constexpr i16 kKitchenTypes[] = {12, 155, 151, 180, 149};

class TutorialLessonsTest : public LessonWalk<OneRestaurantTest> {
protected:
    // The lesson started as "run_tutorial" starts it, then moved on to `step`.
    void start_at(i32 lesson, i32 step) {
        ASSERT_TRUE(tutorial.start(lesson));
        tutorial_panel.show();
        ASSERT_GT(tutorial.step_count, step) << "lesson " << lesson;
        tutorial.step_index = i8(step);
        if (step == tutorial.step_count - 1) tutorial.mark_finished();
        OneRestaurantTest::show_inside(rome);
    }

    // The restaurant's loose items take the given item types, one each.
    void give_item_types(const i16* types, i32 count) {
        i32 given = 0;
        for (i32 f = 1; f <= rome->floor_count() && given < count; ++f) {
            Floor* floor = rome->get_floor(f);
            for (i32 i = 1; floor && i <= floor->count_items(0, 0) && given < count; ++i)
                if (Item* item = floor->get_item(i)) item->type = types[given++];
        }
        ASSERT_EQ(given, count) << "the restaurant holds too few items";
    }

    bool next_offered() const { return tutorial_panel.next_button.visible != 0; }

    // A chef of the restaurant, made the staff record of that name.
    UnitChef* chef_named(const char* first, const char* last) {
        const i32 staff =
            staff_res.find_by_name(i16(unit_name_res.find_name(first)), i16(unit_name_res.find_name(last)));
        if (!staff) return nullptr;
        for (i32 i = 1; i <= rome->unit_count(); ++i)
            if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef()) {
                u->as_chef()->staff_id = i16(staff);
                return u->as_chef();
            }
        return nullptr;
    }
};

// ---- the handlers at the steps that matter -------------------------------------------------------------------

TEST_F(TutorialLessonsTest, LessonSixStepSeventeenAdvancesOnceASpicyDishIsOnTheMenu) {
    ASSERT_NO_FATAL_FAILURE(start_at(6, 17));
    tick();
    EXPECT_EQ(tutorial.current_step(), 17) << "no such dish yet";
    const i16 spicy = i16(recipe_array.add(recipe_res.find_recipe("SPICYMAR"), true, 0));
    ASSERT_GT(spicy, 0);
    ASSERT_EQ(rome->get_food_menu()->add_item(1, spicy, true), 1);
    tick();
    EXPECT_EQ(tutorial.current_step(), 18) << "the dish counts however it came onto the menu";
}

TEST_F(TutorialLessonsTest, LessonEightStepFourWantsAllFiveKitchenTypes) {
    ASSERT_NO_FATAL_FAILURE(start_at(8, 4));
    ASSERT_NO_FATAL_FAILURE(give_item_types(kKitchenTypes, 4));
    tutorial_panel.lesson8_disp_before(kPictures);
    EXPECT_FALSE(next_offered()) << "four of the five types";
    ASSERT_NO_FATAL_FAILURE(give_item_types(kKitchenTypes, 5));
    tutorial_panel.lesson8_disp_before(kPictures);
    EXPECT_TRUE(next_offered());
}

// Lessons 7 and 11 fill their step texts as the lesson goes on.
TEST_F(TutorialLessonsTest, LessonSevenWritesTheShowHoursIntoItsStep) {
    campaign_var_list.set("Tut7StartTime", CAMPAIGN_VAR_INT, "1230");
    campaign_var_list.set("Tut7EndTime", CAMPAIGN_VAR_INT, "1410");
    ASSERT_NO_FATAL_FAILURE(start_at(7, 7));
    TutorialStep* next = tutorial.steps + 8;
    std::strcpy(next->text, "From %d:%02d for %d hours, %n%x.");
    tutorial_panel.lesson7_process();
    EXPECT_EQ(tutorial.current_step(), 7) << "the detail panel is not open";
    perf_detail_panel.visible = 1;
    tutorial_panel.lesson7_process();
    perf_detail_panel.visible = 0;
    ASSERT_EQ(tutorial.current_step(), 8);
    EXPECT_STREQ(tutorial.current_step_record()->text, "From 20:30 for 3 hours, %n%x.");
}

// ---- set-up and clean-up -----------------------------------------------------------------------------------------

TEST_F(TutorialLessonsTest, LessonFourEndsAtSpeedOne) {
    ASSERT_TRUE(tutorial.start(4));
    EXPECT_EQ(sys.running, 0) << "a lesson starts paused";
    tutorial.quit_lesson();
    EXPECT_EQ(tutorial.lesson, 0);
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_EQ(sys.running, 1);
    i16 multiplier = 0;
    bool remember = false;
    ASSERT_TRUE(ControlBar::speed_of_level(1, &multiplier, &remember));
    EXPECT_EQ(sys.speed, multiplier);
}

TEST_F(TutorialLessonsTest, LessonSixLendsItsChefCapersAndTakesThemBack) {
    UnitChef* chef = chef_named(Tutorial::kLesson6ChefFirst, Tutorial::kLesson6ChefLast);
    ASSERT_NE(chef, nullptr) << "the sample set's chef of the lesson";
    const i16 caper = i16(ingred_res.find_ingredient(Tutorial::kLesson6Ingredient));
    ASSERT_GT(caper, 0);
    game_config.first_campaign = 1;
    ASSERT_TRUE(tutorial.start(6));
    const i32 entry = chef->find_inventory(1, caper);
    ASSERT_GT(entry, 0) << "the chef carries capers for the lesson";
    EXPECT_TRUE(chef->holds_inventory(entry, 100.0f));
    EXPECT_FALSE(chef->holds_inventory(entry, 100.5f));
    tutorial.quit_lesson();
    EXPECT_EQ(chef->find_inventory(1, caper), 0) << "quitting takes the capers back";
    EXPECT_EQ(chef->inventory.count, 0);
    EXPECT_EQ(game_config.first_campaign, 0) << "the campaign prompt is not asked again";
}

TEST_F(TutorialLessonsTest, LessonElevenWithoutItsChefEndsWithAMessage) {
    campaign_var_list.remove_by_name("Tut11ChefRecno");
    testing::internal::CaptureStderr();
    tutorial.start(11);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tutorial.lesson, 0) << "nothing to show without the chef";
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_NE(said.find("Lesson 11"), std::string::npos) << said;
}

// The controls a player clicks, by help code, at steps that open panels;
// `advances`: the step is done by those clicks alone.
struct ScriptRow {
    i32 lesson, step;
    const char* helps[3];
    bool advances;
};
const ScriptRow kScript[] = {
    {4, 9, {"BRecipe"}, true},
    {6, 17, {"BRecipe"}, false},
    {6, 26, {"BCust"}, true},
    {7, 0, {"BReport", "RepoList"}, true},
    {7, 1, {"RePfGLst"}, false},
    {7, 9, {"BReport", "RepoRepo"}, false},
    {8, 1, {"BRecipe"}, false},
    {9, 0, {"BReport", "RepoMana", "ReRcrsh"}, false},
    {10, 0, {"BReport", "RepoList", "ReFSpLst"}, true},
    {11, 0, {"BChef"}, true},
    {12, 0, {"BChef"}, false},
};

// ---- every lesson from its first step to Complete ------------------------------------------------------------------

// A player's walk: the window's Next and Complete and the controls that open
// the lesson's panels clicked by their help codes, then clicks where the
// arrows point; a step still waiting for the world (a room built, a dish
// cooked) is moved on for the player. Every handler runs at every step on
// the panels and the restaurant as those clicks left them.
TEST_F(TutorialLessonsTest, EveryLessonReachesComplete) {
    campaign_var_list.set("Tut7Performer", CAMPAIGN_VAR_TEXT, "JAZZ");
    campaign_var_list.set("Tut7StartTime", CAMPAIGN_VAR_INT, "1200");
    campaign_var_list.set("Tut7EndTime", CAMPAIGN_VAR_INT, "1320");
    campaign_var_list.set("Tut10Supplier", CAMPAIGN_VAR_TEXT, "Furniture Plus");
    char chef_record[8];
    for (i32 i = 1; i <= rome->unit_count(); ++i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef()) {
            std::snprintf(chef_record, sizeof chef_record, "%d", u->id);
            campaign_var_list.set("Tut11ChefRecno", CAMPAIGN_VAR_INT, chef_record);
            break;
        }
    for (i32 lesson = 4; lesson <= 12; ++lesson) {
        SCOPED_TRACE(testing::Message() << "lesson " << lesson);
        // What the last lesson left open is closed, as a new game would.
        city_view.close_panels(true, true, true);
        ASSERT_TRUE(tutorial.start(lesson));
        tutorial_panel.show();
        OneRestaurantTest::show_inside(rome);
        const i32 steps = tutorial.step_count;
        ASSERT_GT(steps, 1);
        for (i32 guard = 0; guard < 4 * steps && tutorial.running(); ++guard) {
            tick();
            if (tutorial.finished && click_help("HELPCOMP")) break;
            const i32 before = tutorial.current_step();
            if (tutorial_panel.next_button.visible) click_help("HELPNEXT");
            for (const ScriptRow& row : kScript) {
                if (row.lesson != lesson || row.step != before || tutorial.current_step() != before) continue;
                for (const char* help : row.helps)
                    if (help && click_help(help)) tick();
                if (row.advances) {
                    EXPECT_NE(tutorial.current_step(), before) << "step " << before;
                }
            }
            // Up to three clicks where the arrows point (a panel's button,
            // then the page it opens, then the entry on it).
            for (i32 k = 0; k < 3 && tutorial.current_step() == before && follow_arrows(); ++k) tick();
            if (tutorial.current_step() == before) tutorial.next_step();
        }
        EXPECT_FALSE(tutorial.running()) << "Complete ends the lesson";
        EXPECT_EQ(tutorial.finished, 1);
        EXPECT_FALSE(tutorial_panel.visible);
    }
}

}  // namespace
