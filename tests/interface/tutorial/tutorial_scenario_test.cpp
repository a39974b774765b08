// The first campaign's tutorial scenario in Lyon, started from the title
// game as the campaign starts a scenario: its script staffs the two
// restaurants, sets what the later lessons read and starts lesson 1; each
// further lesson comes at its hour of the game day. Lessons 1 to 3 are
// walked from their first step to Complete by a player's clicks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_clock.h"
#include "game/flow/panel_hooks.h"
#include "game/res/campaign_vars.h"
#include "game/res/scenario_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/tutorial/tutorial.h"
#include "interface/frontend/main_menu.h"
#include "interface/tutorial/tutorial_panel.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/interface/tutorial/lesson_walk.h"

namespace {

constexpr i32 kTutorialCampaign = 1;
constexpr i32 kTutorialScenario = 3;
constexpr i32 kMinutesPerHour = 60;
// Lesson 1's step that goes back inside by a double click on the building.
constexpr i32 kLesson1DoubleClick = 10;

class TutorialCampaignGame : public TitleGameTest {
protected:
    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        init_fonts(font_specs, kFontCount);
        ASSERT_NO_FATAL_FAILURE(start_tutorial_scenario());
    }

    void TearDown() override {
        for (const FontSpec& spec : font_specs) spec.font->free();
        TitleGameTest::TearDown();
    }

    void draw_panels(i32 pass) override {
        PanelHooks& shown = panels();
        shown.draw(PanelHooks::CITY_PANELS, pass);
        shown.draw(PanelHooks::CITY_OVER, pass);
        shown.draw(PanelHooks::CITY_LISTS, pass);
        shown.draw(PanelHooks::CITY_POPUPS, pass);
        shown.draw(PanelHooks::CITY_TOP, pass);
    }

private:
    // The campaign's start on a fresh world, at the tutorial's scenario.
    void start_tutorial_scenario() {
        // The title menu goes, as the campaign book's choice takes it away.
        main_menu.hide();
        game.game_type = kTutorialCampaign;
        game.clear_world();
        game.init_world();
        game.world_ready = 1;
        game.create_companies();
        game.scenario_number = kTutorialScenario;
        const ScenarioInfo* s = campaign_res.current_scenario();
        ASSERT_NE(s, nullptr);
        ASSERT_STREQ(s->title, "Cooking School");
        ASSERT_TRUE(game.start_campaign());
        game.create_residents();
    }
};

class TutorialScenarioTest : public LessonWalk<TutorialCampaignGame> {
protected:
    // The game's script run once, as a city-view frame runs it.
    void script_frame() {
        game.script_step();
        frame();
    }
};

i32 staff_of(Firm* firm) { return firm ? firm->unit_count() : 0; }

TEST_F(TutorialScenarioTest, TheScriptStaffsTheRestaurantsAndStartsLessonOne) {
    Firm* treize = find_firm_by_name(Tutorial::kTutorialRestaurant);
    Firm* cosa = find_firm_by_name(Tutorial::kLesson6Restaurant);
    ASSERT_NE(treize, nullptr) << "the name's a grave is the code page's 0xE0 in the map, table and scenario";
    ASSERT_NE(cosa, nullptr);
    EXPECT_EQ(city_view.current_firm(), treize) << "the first view";
    EXPECT_EQ(tutorial.lesson, 0);

    script_frame();
    EXPECT_EQ(tutorial.lesson, 1);
    EXPECT_EQ(game.tutorial_lesson, 1);
    EXPECT_TRUE(tutorial_panel.visible);
    EXPECT_EQ(staff_of(treize), 2);
    EXPECT_EQ(staff_of(cosa), 2);
    // Lesson 11's chef is the bistro's, by its unit record.
    const char* recno = campaign_var_list.get_value("Tut11ChefRecno", 0);
    ASSERT_NE(recno, nullptr);
    Unit* chef = unit_array.get(std::atoi(recno));
    ASSERT_NE(chef, nullptr);
    EXPECT_NE(chef->as_chef(), nullptr);
    EXPECT_EQ(chef->get_firm(), treize);
    for (const char* name : {"Tut7Performer", "Tut7StartTime", "Tut7EndTime", "Tut10Supplier"})
        EXPECT_NE(campaign_var_list.get_value(name, 0), nullptr) << name;

    // A second frame neither staffs again nor restarts the lesson.
    tutorial.next_step();
    script_frame();
    EXPECT_EQ(tutorial.current_step(), 1);
    EXPECT_EQ(staff_of(treize), 2);

    // Lesson 2 waits for its hour of the day after lesson 1.
    tutorial.quit_lesson();
    game_clock.minute = float(8 * kMinutesPerHour + 30);
    script_frame();
    EXPECT_EQ(tutorial.lesson, 0);
    game_clock.minute = float(9 * kMinutesPerHour);
    script_frame();
    EXPECT_EQ(tutorial.lesson, 2);
}

// Per lesson, the steps the walk moves on for the player, because neither
// the window's buttons nor a click where the arrows point finished them:
// lesson 1 the double click back inside (the walk takes the player in as
// it does) and the interior panel's category, picture and fireplace
// choices; lesson 2 choosing a recipe and adding it, adding a drink, the
// title style and the second Add; lesson 3 the hire and page buttons,
// hiring the four kinds, placing the reception desk, selecting the porter
// (none was hired), the speed step and the goals page. Every other step is
// finished by the player's clicks alone.
struct LessonRow {
    i32 lesson;
    std::vector<i32> moved_on;
};
const LessonRow kLessons[] = {
    {1, {10, 13, 15, 18}},
    {2, {5, 6, 11, 13, 15}},
    {3, {1, 2, 3, 4, 9, 12, 21}},
};

// A player's walk: Next and Complete clicked by their help codes, then up
// to three clicks where the arrows point; a step still waiting after that
// is moved on for the player and noted.
TEST_F(TutorialScenarioTest, LessonsOneToThreeReachComplete) {
    for (const LessonRow& row : kLessons) {
        SCOPED_TRACE(testing::Message() << "lesson " << row.lesson);
        city_view.close_panels(true, true, true);
        if (tutorial.running()) tutorial.quit_lesson();
        // The script starts lesson 1 on its first frame and each later one
        // at its hour, on the lesson before.
        if (row.lesson > 1) {
            char before[4];
            std::snprintf(before, sizeof before, "%d", row.lesson - 1);
            campaign_var_list.set("tut_lesson", CAMPAIGN_VAR_INT, before);
            game_clock.minute = float((7 + row.lesson) * kMinutesPerHour);
        }
        script_frame();
        ASSERT_EQ(tutorial.lesson, row.lesson);
        const i32 steps = tutorial.step_count;
        ASSERT_GT(steps, 1);
        std::vector<i32> moved_on;
        for (i32 guard = 0; guard < 4 * steps && tutorial.running(); ++guard) {
            tick();
            if (tutorial.finished && click_help("HELPCOMP")) break;
            const i32 step = tutorial.current_step();
            if (tutorial_panel.next_button.visible) click_help("HELPNEXT");
            for (i32 k = 0; k < 3 && tutorial.current_step() == step && follow_arrows(); ++k) tick();
            if (tutorial.current_step() == step) {
                // A double click on the restaurant's building takes the
                // player inside; the walk cannot aim at a building.
                if (row.lesson == 1 && step == kLesson1DoubleClick) {
                    Firm* firm = find_firm_by_name(Tutorial::kTutorialRestaurant);
                    ASSERT_NE(firm, nullptr);
                    city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
                }
                moved_on.push_back(step);
                tutorial.next_step();
            }
        }
        EXPECT_FALSE(tutorial.running()) << "Complete ends the lesson";
        EXPECT_EQ(tutorial.finished, 1);
        EXPECT_FALSE(tutorial_panel.visible);
        EXPECT_EQ(moved_on, row.moved_on);
    }
}

}  // namespace
