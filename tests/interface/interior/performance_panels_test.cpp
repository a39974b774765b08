// The stage's panels over the one-restaurant game, a small stage placed in
// the Rome restaurant and the company knowing both sample groups: the
// choice lists only the groups that suit the stage and play nowhere, its
// no-group row lets the present group go; a new group keeps the old show
// times; the schedule's text and its one-hour steps.
#include <gtest/gtest.h>

#include <cstring>

#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/res/item_res.h"
#include "game/res/perform_group_res.h"
#include "interface/interior/performance_panels.h"
#include "tests/support/one_restaurant.h"

namespace {

class PerformancePanelsTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        Floor* floor = city_view.shown_floor();
        i32 x = 0, y = 0;
        ASSERT_TRUE(floor->find_free_cell(floor->width / 2, floor->height / 2, &x, &y, 0, 60, true));
        const i32 id = floor->add_item(item_res.find_info_by_name("SmallStage"), 0, x, y, false, true);
        stage = item_array.get(id) ? item_array.get(id)->as_stage() : nullptr;
        ASSERT_NE(stage, nullptr);
        trio = perform_group_res.find_group("JAZZTRIO");
        singer = perform_group_res.find_group("CHANSON");
        ASSERT_GT(trio * singer, 0);
        company = group_array.player();
        company->add_perform_group_type(i16(trio));
        company->add_perform_group_type(i16(singer));
    }
    void TearDown() override {
        if (performance_panel.visible) performance_panel.close();
        if (perf_detail_panel.visible) perf_detail_panel.close();
        OneRestaurantTest::TearDown();
    }
    // The group of that PERFG row engaged on the stage.
    PerformGroup* engage(i32 row) {
        const i16 id = rome->add_perform_group(row);
        stage->assign_perform_group(id);
        return perform_group_array.get(id);
    }
    i32 choose(i32 row) {
        for (i32 n = 1; n <= performance_panel.rows.count; ++n)
            if (performance_panel.row(n)->group_row == row) return performance_panel.selected = i16(n);
        return 0;
    }

    ItemStage* stage = nullptr;
    i32 trio = 0, singer = 0;
    GroupBase* company = nullptr;
};

TEST_F(PerformancePanelsTest, OnlyFreeGroupsAreOfferedAndTheNoGroupRowLetsThePresentOneGo) {
    PerformGroup* playing = engage(trio);
    ASSERT_NE(playing, nullptr);
    ASSERT_EQ(stage->get_perform_group(), playing);
    performance_panel.open(i16(stage->id));
    ASSERT_TRUE(performance_panel.visible);
    ASSERT_EQ(performance_panel.rows.count, 2) << "no group, and the singer: the trio plays already";
    EXPECT_EQ(performance_panel.row(1)->group_row, 0);
    EXPECT_EQ(performance_panel.row(2)->group_row, singer);
    // A click on the singer's row chooses it.
    frame();
    const Button2D& second = *performance_panel.row(2)->button;
    click((second.draw_rect[0] + second.draw_rect[2]) / 2 * current_display_mode.width / 640,
          (second.draw_rect[1] + second.draw_rect[3]) / 2 * current_display_mode.height / 480);
    EXPECT_EQ(performance_panel.selected, 2);

    // With the singer playing elsewhere too, only the no-group row is left.
    company->perform_group_types.clear(false);
    company->add_perform_group_type(i16(trio));
    performance_panel.build_rows();
    ASSERT_EQ(performance_panel.rows.count, 1);
    const i32 groups_before = rome->perform_groups.count;
    performance_panel.selected = 1;
    performance_panel.confirm();
    EXPECT_EQ(stage->get_perform_group(), nullptr);
    EXPECT_EQ(rome->perform_groups.count, groups_before - 1) << "the restaurant let the trio go";

    // OK without a chosen row only closes.
    performance_panel.build_rows();
    performance_panel.confirm();
    EXPECT_EQ(stage->get_perform_group(), nullptr);
}

TEST_F(PerformancePanelsTest, ANewGroupKeepsTheOldShowTimes) {
    PerformGroup* playing = engage(trio);
    playing->set_schedule(19 * 60, 22 * 60);
    const float start = playing->show_start, end = playing->show_end;
    performance_panel.open(i16(stage->id));
    ASSERT_GT(choose(singer), 0);
    performance_panel.confirm();
    PerformGroup* now = stage->get_perform_group();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->group_type, singer);
    EXPECT_FLOAT_EQ(now->show_start, start);
    EXPECT_FLOAT_EQ(now->show_end, end);
    // Choosing the group that plays changes nothing.
    performance_panel.open(i16(stage->id));
    ASSERT_EQ(choose(singer), 0) << "the singer plays here: not offered again";
}

TEST_F(PerformancePanelsTest, TheScheduleReadsInHoursAndStepsByOne) {
    char text[48];
    PerfDetailPanel::format_start(1230.0f, text, sizeof text);
    EXPECT_STREQ(text, "20:30");
    PerfDetailPanel::format_length(150.0f, text, sizeof text);
    EXPECT_EQ(std::strncmp(text, "2 ", 2), 0) << text;

    panels().open_item_panel(4, stage->id);
    ASSERT_TRUE(perf_detail_panel.visible);
    EXPECT_EQ(perf_detail_panel.bottom - perf_detail_panel.top + 1, PerfDetailPanel::kWithoutGroupHeight);
    perf_detail_panel.move_start(60);  // no group: nothing to move
    perf_detail_panel.close();

    PerformGroup* playing = engage(singer);
    playing->set_schedule(19 * 60, 20 * 60);
    panels().open_item_panel(4, stage->id);
    EXPECT_EQ(perf_detail_panel.bottom - perf_detail_panel.top + 1, PerfDetailPanel::kWithGroupHeight);
    EXPECT_GE(perf_detail_panel.preview.count, 1) << "the stage turns in the preview";
    perf_detail_panel.change_length(-60);
    EXPECT_FLOAT_EQ(playing->show_end - playing->show_start, 60.0f) << "never shorter than an hour";
    const float start = playing->show_start;
    perf_detail_panel.move_start(-60);
    EXPECT_FLOAT_EQ(playing->show_start, start - 60.0f);
    EXPECT_FLOAT_EQ(playing->show_end - playing->show_start, 60.0f);
    frame();
    // The group button hands the stage to the choice.
    click((perf_detail_panel.group_button.draw_rect[0] + perf_detail_panel.group_button.draw_rect[2]) / 2 *
              current_display_mode.width / 640,
          (perf_detail_panel.group_button.draw_rect[1] + perf_detail_panel.group_button.draw_rect[3]) / 2 *
              current_display_mode.height / 480);
    EXPECT_FALSE(perf_detail_panel.visible);
    EXPECT_TRUE(performance_panel.visible);
    EXPECT_EQ(performance_panel.stage_id, stage->id);
}

}  // namespace
