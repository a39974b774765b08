// The lessons on what the first campaign never offers, in the second
// campaign's scenarios that offer it: each scenario's script starts its first
// lesson at once and its second at eleven, once the first was given, and sets
// the campaign variables the lessons read. The scenarios are begun as the
// title menu begins a campaign, at the scenario named.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui2d/font.h"
#include "game/flow/game.h"
#include "game/res/campaign_vars.h"
#include "game/state/game_clock.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/frontend/main_menu.h"
#include "interface/reports/report_management.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/campaign_scenario.h"
#include "tests/support/city_panel_layers.h"

namespace {

constexpr i32 kSecondCampaign = 2;
constexpr i32 kLessonMinutesPerHour = 60;

class CampaignLessonsTest : public TitleGameTest {
protected:
    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        init_fonts(font_specs, kFontCount);
    }
    void TearDown() override {
        if (tutorial.running()) tutorial.quit_lesson();
        for (const FontSpec& spec : font_specs) spec.font->free();
        TitleGameTest::TearDown();
    }
    void draw_panels(i32 pass) override { draw_city_panel_layers(pass); }
    void script_frame() {
        game.script_step();
        frame();
    }
};

TEST_F(CampaignLessonsTest, TheSecondCampaignGivesEachLessonWhereWhatItTeachesIsOffered) {
    const struct {
        const char* title;
        i32 first, second;     // the second at eleven; 0 none
        const char* variable;  // what a lesson reads, there while it runs
        bool read_by_second;
        i32 start_minute;  // a scenario may begin at any hour, eleven too
        bool (*offered)();
    } cases[] = {
        {"The Back Office", 9, 10, "Tut10Supplier", true, 9 * kLessonMinutesPerHour,
         [] { return report_management_panel.research_tab_offered() && game.full_report_list(); }},
        {"A Stage by the River", 7, 0, "Tut7Performer", false, 9 * kLessonMinutesPerHour,
         [] { return game.performances_available(); }},
        {"A Master's Kitchen", 12, 11, "Tut11ChefRecno", true, 11 * kLessonMinutesPerHour + 15,
         [] { return game.stage_6_features_available(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        main_menu.hide();
        ASSERT_TRUE(begin_campaign_at(kSecondCampaign, c.title));
        EXPECT_EQ(game.game_type, kSecondCampaign);
        EXPECT_TRUE(c.offered());
        game_clock.minute = float(c.start_minute);
        script_frame();
        EXPECT_EQ(tutorial.lesson, c.first);
        if (!c.read_by_second) {
            EXPECT_NE(campaign_var_list.get_value(c.variable, 0), nullptr) << c.variable;
        }
        // Given once: the next frames before eleven start nothing.
        tutorial.quit_lesson();
        game_clock.minute = float(10 * kLessonMinutesPerHour + 30);
        script_frame();
        EXPECT_EQ(tutorial.lesson, 0);
        game_clock.minute = float(11 * kLessonMinutesPerHour);
        script_frame();
        EXPECT_EQ(tutorial.lesson, c.second);
        if (c.read_by_second) {
            EXPECT_NE(campaign_var_list.get_value(c.variable, 0), nullptr) << c.variable;
        }
        if (tutorial.running()) tutorial.quit_lesson();
    }
}

// The kitchen's lesson 11 links Marco to Hugo, the story's master chef whom
// the script hires as the main character.
TEST_F(CampaignLessonsTest, TheKitchensLessonChefIsAChefTheMasterMayLink) {
    main_menu.hide();
    ASSERT_TRUE(begin_campaign_at(kSecondCampaign, "A Master's Kitchen"));
    script_frame();
    const char* recno = campaign_var_list.get_value("Tut11ChefRecno", 0);
    ASSERT_NE(recno, nullptr);
    Unit* unit = unit_array.get(std::atoi(recno));
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->as_chef(), nullptr);
    const UnitChef* master = UnitChef::find_master();
    ASSERT_NE(master, nullptr);
    EXPECT_NE(master, unit->as_chef());
    EXPECT_EQ(master->can_link(unit->id), 1);
}

}  // namespace
