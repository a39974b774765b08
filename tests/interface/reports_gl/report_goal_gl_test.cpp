// The goals page for real on the GL backend at 1024 x 768, over a free game
// in Paris with the player's new restaurant: the goal list with a win and a
// bonus goal (texts readable on their strips, the reached mark in yellow,
// the time gauge green up to today's share) and the score page with a
// year of scores (labels black on their strips, the graph's white line in
// its frame). The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL
// device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui2d/bitmap_set.h"
#include "game/business/group.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/recipe_res.h"
#include "interface/reports/recipe_research_report.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/report_management.h"
#include "interface/reports/staff_preview.h"
#include "interface/reports/report_panel.h"
#include "engine/base/misc.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/pixels.h"

// Named: the test sources of this folder are compiled together.
namespace report_goal_gl {

using pixels::blue;
using pixels::bright;
using pixels::green;
using pixels::red;

constexpr i32 kW = 1024, kH = 768;
bool near(u32 a, u32 b, i32 tolerance = 8) { return pixels::near(a, b, tolerance); }
bool dark(u32 c) { return pixels::dark(c, 70); }
bool yellow(u32 c) { return red(c) > 200 && green(c) > 200 && blue(c) < 80; }

// The sample pictures' colours (data/src/pictures/goals.txt).
constexpr u32 kRowDark = 0x2A3A55, kLight = 0xE8DCC0, kGauge = 0x4FA05C, kGraph = 0x141B28;

class ReportGoalGlTest : public FreeGameGlTest {
protected:
    ReportGoalGlTest() {
        width = kW;
        height = kH;
    }
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        report_panel_res.load("REPORT");
        report_goal_res.load("REPOGOAL");
        Frame2D::open(&report_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
        Frame2D::open(&report_goal_panel, -1, -1, 0, 0, 0, 1, 0);
        city_view.selected_occupier = 0;
    }
    void TearDown() override {
        if (!on_gl) return;
        game.free_end_conds();
        Frame2D::close(&report_goal_panel);
        Frame2D::close(&report_panel);
        report_panel_res.free();
        report_goal_res.free();
        FreeGameGlTest::TearDown();
    }
    void open_goals(i16 page) {
        report_panel.section = ReportPanel::GOALS;
        open_report_hub();
        report_goal_panel.page = page;
        report_panel.process();
        report_goal_panel.process();
    }
    std::vector<u32> picture(const char* name) {
        draw_frames();
        std::vector<u32> px = read_back_buffer(kW, kH, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    static u32 at(const std::vector<u32>& px, i32 x, i32 y) { return px[size_t(y) * kW + size_t(x)]; }
    template <class Test>
    static i32 count(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2, Test test) {
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += test(at(px, x, y));
        return n;
    }
    Firm* firm = nullptr;
};

TEST_F(ReportGoalGlTest, TheGoalListReadsOnItsStripsWithTheGaugeAtTodaysShare) {
    if (!on_gl) GTEST_SKIP();
    const i32 restaurants = end_cond_res.find_by_name("Number of Restaurants");
    const i32 revenue = end_cond_res.find_by_name("Monthly Revenue");
    ASSERT_GT(restaurants, 0);
    ASSERT_GT(revenue, 0);
    game.free_end_conds();
    game.add_end_cond(u8(restaurants), GAME_GOAL_LIST_WIN, 1.0f, 0, 0.0f, 0);
    game.add_end_cond(u8(revenue), GAME_GOAL_LIST_BONUS, 90000.0f, 0, 0.0f, 0);
    // A quarter of the way from the start to the deadline.
    game.scenario_number = 0;
    game.deadline_day = game_clock.start_day + 400;
    game_clock.day = game_clock.start_day + 100;
    open_goals(ReportGoal::GOAL_PAGE);
    const std::vector<u32> px = picture("report_goal_list");
    const i32 X = ReportPanel::origin_x(), Y = ReportPanel::origin_y();
    EXPECT_TRUE(near(at(px, X + 300, Y + 140), kRowDark)) << std::hex << at(px, X + 300, Y + 140);
    EXPECT_TRUE(near(at(px, X + 300, Y + 122), kLight)) << std::hex << at(px, X + 300, Y + 122);
    EXPECT_GT(count(px, X + 88, Y + 136, X + 280, Y + 167, bright), 30) << "the win goal's text in white";
    EXPECT_GT(count(px, X + 519, Y + 136, X + 592, Y + 167, yellow), 10) << "one restaurant: reached, in yellow";
    EXPECT_GT(count(px, X + 88, Y + 121, X + 160, Y + 134, dark), 10) << "the heading in black";
    EXPECT_GT(count(px, X + 400, Y + 240, X + 509, Y + 271, bright), 30) << "the revenue projection";
    // The gauge: green up to 463 / 4, dark beyond.
    EXPECT_TRUE(near(at(px, X + 109 + 100, Y + 328), kGauge)) << std::hex << at(px, X + 209, Y + 328);
    EXPECT_FALSE(near(at(px, X + 109 + 130, Y + 328), kGauge)) << std::hex << at(px, X + 239, Y + 328);
}

TEST_F(ReportGoalGlTest, TheScorePageShowsItsRowsAndTheScoreGraph) {
    if (!on_gl) GTEST_SKIP();
    // A year of rising scores, this year shown.
    for (i32 i = 0; i < ReportGoal::kHistoryMonths; ++i) game.reputation_history[i] = float(i * 10);
    game_clock.year = game_clock.start_year + 1;
    game_clock.month = 12;
    open_goals(ReportGoal::SCORE_PAGE);
    const std::vector<u32> px = picture("report_goal_score");
    const i32 X = ReportPanel::origin_x(), Y = ReportPanel::origin_y();
    EXPECT_TRUE(near(at(px, X + 400, Y + 106), kLight)) << std::hex << at(px, X + 400, Y + 106);
    EXPECT_GT(count(px, X + 88, Y + 105, X + 160, Y + 122, dark), 10) << "the rating label in black";
    EXPECT_GT(count(px, X + 392, Y + 326, X + 500, Y + 342, dark), 20) << "the total's label";
    EXPECT_TRUE(near(at(px, X + 90, Y + 300), kGraph)) << std::hex << at(px, X + 90, Y + 300);
    EXPECT_GT(count(px, X + 86, Y + 254, X + 252, Y + 356, bright), 100) << "the graph's white line";
    EXPECT_GT(count(px, X + 100, Y + 225, X + 244, Y + 239, dark), 10) << "this year on the time bar";
    // Each row's figure and the total end inside their strips, parchment still after the last digit.
    for (const i32 y : {107, 131, 155, 179, 203, 348}) {
        EXPECT_GT(count(px, X + 560, Y + y, X + 592, Y + y + 11, dark), 4) << "the figure at " << y;
        EXPECT_GT(count(px, X + 594, Y + y, X + 598, Y + y + 11, [](u32 c) { return near(c, kLight); }), 40)
            << "the strip after the figure at " << y;
    }
}

// The research card after the month, for a top-grade dish: the card's
// paper with the dish's name and its line in black, the plate's picture in
// its frame and the title banner above the card.
TEST_F(ReportGoalGlTest, TheResearchCardAnnouncesADishOnItsPaper) {
    if (!on_gl) GTEST_SKIP();
    cook_cont_winlose_res.load("CCWINLOS");
    recipe_preview_res.load("RECIPREV");
    Frame2D::open(&recipe_research_report, 0, 0, 0, 0, 0, 1, 0);
    const i16 steak = recipe_res.find_recipe("STEAK");
    ASSERT_GT(steak, 0);
    recipe_research_report.add_result(steak, RecipeResearchReport::kTopGrade);
    recipe_research_report.open();
    ASSERT_EQ(recipe_research_report.visible, 1);
    // Past the fade.
    recipe_research_report.shown_time = misc.get_time_ms() - RecipeResearchReport::kFadeMs - 1;
    const std::vector<u32> px = picture("research_card");
    const i32 x1 = recipe_research_report.left, y1 = recipe_research_report.top;
    constexpr u32 kPaper = 0xF3EDDC, kBanner = 0x16202E, kPlate = 0xF2F2F2;
    EXPECT_TRUE(near(at(px, x1 + 200, y1 + 100), kPaper)) << std::hex << at(px, x1 + 200, y1 + 100);
    EXPECT_GT(count(px, x1 + 10, y1 + 85, x1 + 120, y1 + 100, dark), 20) << "the dish's name in black";
    EXPECT_GT(count(px, x1 + 130, y1 + 15, x1 + 293, y1 + 80, dark), 40) << "the grade's line in black";
    EXPECT_TRUE(near(at(px, x1 + 38 + 42, y1 + 25 + 8), kPlate)) << std::hex << at(px, x1 + 80, y1 + 33);
    EXPECT_TRUE(near(at(px, x1 + 10 + 5, y1 - 10 + 3), kBanner)) << std::hex << at(px, x1 + 15, y1 - 7);
    Frame2D::close(&recipe_research_report);
    cook_cont_winlose_res.free();
    recipe_preview_res.free();
}

// The uniforms tab on the new restaurant: four columns, each with its
// staff member standing in the kind's uniform over the preview's backdrop,
// the kind's name in white on its strip and the title in black.
TEST_F(ReportGoalGlTest, TheUniformsTabShowsEachKindInItsUniform) {
    if (!on_gl) GTEST_SKIP();
    report_management_res.load("REPOMANA");
    Frame2D::open(&report_management_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
    report_panel.section = ReportPanel::MANAGEMENT;
    open_report_hub();
    report_panel.choose_section(ReportPanel::MANAGEMENT);
    report_management_panel.select_tab(ReportManagement::UNIFORMS);
    report_panel.scope = ReportPanel::RESTAURANT;
    report_panel.firm_index = 1;
    report_panel.process();
    report_management_panel.process();
    ASSERT_EQ(report_panel.chosen_firm(), firm);
    const std::vector<u32> px = picture("report_uniforms");
    const i32 X = ReportPanel::origin_x(), Y = ReportPanel::origin_y();
    constexpr u32 kBackdrop = 0x8FA9C8;
    i32 worn = 0;
    for (i32 k = 0; k < ReportManagement::kStaffKinds; ++k) {
        const StaffPreview* p = report_management_panel.previews[k];
        ASSERT_NE(p, nullptr);
        if (!p->shows_person()) continue;
        ++worn;
        // Something other than the backdrop stands in the middle of the view.
        const i32 x1 = X + 102 + 125 * k, x2 = X + 197 + 125 * k;
        const i32 person =
            count(px, x1 + 30, Y + 160, x2 - 30, Y + 300, [&](u32 c) { return !near(c, kBackdrop, 12); });
        EXPECT_GT(person, 200) << "column " << k;
        EXPECT_TRUE(near(at(px, x1 + 3, Y + 125), kBackdrop)) << std::hex << at(px, x1 + 3, Y + 125);
        EXPECT_GT(count(px, x1 - 8, Y + 328, x2 + 6, Y + 342, bright), 10) << "the kind's name, column " << k;
    }
    EXPECT_GE(worn, 1);
    EXPECT_GT(count(px, X + 72, Y + 74, X + 250, Y + 90, dark), 20) << "the title";
    Frame2D::close(&report_management_panel);
    report_management_res.free();
}

}  // namespace report_goal_gl
