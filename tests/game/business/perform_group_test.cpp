// Stages and hired performance groups in the fixture's restaurant, on the
// sample PERFG tables: show hours kept inside the restaurants' longest
// hours, the hourly fee, a stage that does not suit a group, the show's
// props on the stage, and the cap the hired groups put on the performance
// rating.
#include <gtest/gtest.h>

#include "game/business/firm_constants.h"
#include "game/interior/item_stage.h"
#include "game/res/perform_group_res.h"
#include "tests/game/business/restaurant_fixture.h"

class PerformGroupTest : public RestaurantFixture {
protected:
    void load_tables() override {
        RestaurantFixture::load_tables();
        perform_group_res.load();
    }
    void SetUp() override {
        RestaurantFixture::SetUp();
        firm_constants.earliest_open = 10 * 60;
        firm_constants.latest_close = 24 * 60;
        jazz = perform_group_res.find_group("JAZZTRIO");
        ASSERT_NE(jazz, 0);
    }
    void TearDown() override {
        perform_group_array.clear();
        RestaurantFixture::TearDown();
        perform_group_res.deinit();
    }
    // A stage of the item named `name` at (x, y) of the dining room.
    ItemStage* add_stage(const char* name, i32 x, i32 y) {
        Item* item = item_array.get(floor()->add_item(item_res.find_info_by_name(name), 0, x, y, false, true));
        return item ? item->as_stage() : nullptr;
    }

    i32 jazz = 0;
};

TEST_F(PerformGroupTest, ShowHoursStayInsideTheLongestOpeningHours) {
    const struct {
        float start, end, want_start, want_end;
    } cases[] = {
        {1380, 60, 1380, 1440},    // ends before it starts: then an hour long
        {480, 600, 600, 720},      // before the earliest opening: moved later
        {1380, 1500, 1320, 1440},  // past the latest close: moved earlier
        {700, 720, 700, 760},      // shorter than an hour
        {1200, 1320, 1200, 1320},
    };
    PerformGroup g;
    for (const auto& c : cases) {
        g.set_schedule(c.start, c.end);
        EXPECT_EQ(g.show_start, c.want_start) << c.start << "-" << c.end;
        EXPECT_EQ(g.show_end, c.want_end) << c.start << "-" << c.end;
    }
    // -1 keeps what was set, and clamps it again.
    g.show_start = 300;
    g.set_schedule(-1, -1);
    EXPECT_EQ(g.show_start, 600);
}

TEST_F(PerformGroupTest, ALatestClosingAfterMidnightLetsShowsRunLate) {
    // Open from 06:00 at the earliest until 02:00 the next day at the latest.
    firm_constants.earliest_open = 6 * 60;
    firm_constants.latest_close = 2 * 60;
    const struct {
        float start, end, want_start, want_end;
    } cases[] = {
        {1200, 1320, 1200, 1320},  // an evening show is kept, not pushed to 06:00
        {1380, 1500, 1380, 1500},  // 23:00 to 01:00
        {1500, 1620, 1440, 1560},  // past 02:00: moved earlier
        {240, 300, 360, 420},      // before 06:00: moved later
    };
    PerformGroup g;
    for (const auto& c : cases) {
        g.set_schedule(c.start, c.end);
        EXPECT_EQ(g.show_start, c.want_start) << c.start << "-" << c.end;
        EXPECT_EQ(g.show_end, c.want_end) << c.start << "-" << c.end;
    }
    // A show from 23:00 to 01:00 runs at 00:30 and not at 01:30.
    g.set_schedule(1380, 1500);
    game_clock.minute = 30;
    EXPECT_TRUE(g.is_show_time());
    game_clock.minute = 90;
    EXPECT_FALSE(g.is_show_time());
    game_clock.minute = 1390;
    EXPECT_TRUE(g.is_show_time());
}

TEST_F(PerformGroupTest, TheFeeIsChargedOnceAnHourOfTheShow) {
    PerformGroup* g = perform_group_array.get(firm->add_perform_group(jazz));
    ASSERT_NE(g, nullptr);
    const float fee = perform_group_res.get_group(jazz)->fee * 30;
    game_clock.day = 100;
    game_clock.minute = 1200;
    g->charge();
    EXPECT_EQ(g->accrued_fee, 0.0f) << "outside the show nothing is charged";
    g->flags = PerformGroup::FLAG_SHOW_TIME;
    g->charge();
    EXPECT_FLOAT_EQ(g->accrued_fee, fee);
    game_clock.minute = 1259;
    g->charge();
    EXPECT_FLOAT_EQ(g->accrued_fee, fee) << "59 minutes later, the same day";
    game_clock.day = 101;
    game_clock.minute = 1210;
    g->charge();
    EXPECT_FLOAT_EQ(g->accrued_fee, 2 * fee) << "the next day at once";
    // The day close books it and clears it.
    firm->pay_performance_group(g->id);
    EXPECT_EQ(g->accrued_fee, 0.0f);
}

TEST_F(PerformGroupTest, AStageOfAnotherTypeTakesNoGroup) {
    const i16 stage_type = item_res.find_type_by_name("Stage");
    ASSERT_NE(stage_type, 0);
    item_res.add_info(ITEM_CLASS_STAGE, stage_type, "TestStage", 3, 2, "");
    ItemStage* other = add_stage("TestStage", 8, 10);
    ASSERT_NE(other, nullptr);
    const i32 group_id = firm->add_perform_group(jazz);
    other->assign_perform_group(group_id);
    EXPECT_EQ(other->group, 0);
    EXPECT_EQ(perform_group_array.get(group_id)->stage, 0);
    EXPECT_EQ(firm->get_perform_group_id(1), group_id) << "the group stays hired";

    ItemStage* small = add_stage("SmallStage", 12, 10);
    ASSERT_NE(small, nullptr);
    small->assign_perform_group(group_id);
    EXPECT_EQ(small->group, group_id);
    EXPECT_EQ(perform_group_array.get(group_id)->stage, small->id);
}

TEST_F(PerformGroupTest, TheShowPutsItsPropsOnTheStageAndTheRatingIsCapped) {
    ItemStage* stage = add_stage("SmallStage", 8, 8);
    ASSERT_NE(stage, nullptr);
    const i32 group_id = firm->add_perform_group(jazz);
    PerformGroup* g = perform_group_array.get(group_id);
    g->set_schedule(1200, 1380);
    game_clock.minute = 1000;
    stage->assign_perform_group(group_id);
    // The trio's microphone stands on the stage only during the show.
    EXPECT_EQ(stage->props.count, 0);
    game_clock.minute = 1250;
    firm->open_state = FIRM_OPEN;
    firm->process_perform_groups();
    ASSERT_EQ(stage->props.count, 1);
    const Item* mic = item_array.get(id_list_at(stage->props, 1));
    ASSERT_NE(mic, nullptr);
    ASSERT_NE(const_cast<Item*>(mic)->as_perform(), nullptr);
    EXPECT_EQ(const_cast<Item*>(mic)->as_perform()->stage_id, stage->id);
    i32 cx = 0, cy = 0;
    stage->get_centre(&cx, &cy);
    EXPECT_EQ(mic->x1, cx);
    EXPECT_EQ(mic->y1, cy);
    EXPECT_GT(g->accrued_fee, 0.0f);
    // One group of rating 70 caps the performance rating at 70.
    EXPECT_FLOAT_EQ(firm->performance_cap(), perform_group_res.get_group(jazz)->rating);
    firm->performance_rating = 100;
    firm->cap_performance_rating();
    EXPECT_EQ(firm->performance_rating, u8(perform_group_res.get_group(jazz)->rating));
    // Dismissed, the group leaves the stage bare and the cap falls to 0.
    firm->remove_perform_group(1);
    EXPECT_EQ(stage->group, 0);
    EXPECT_EQ(firm->performance_rating, 0);
}

TEST_F(PerformGroupTest, TheStageCentreTurnsWithTheStage) {
    // A 3 x 2 stage with its corner at (8, 8): its centre by direction.
    const struct { i32 dir, cx, cy; } cases[] = {{0, 9, 9}, {2, 9, 9}, {4, 10, 9}, {6, 9, 10}};
    for (const auto& c : cases) {
        ItemStage* stage = add_stage("SmallStage", 8, 8);
        ASSERT_NE(stage, nullptr);
        stage->direction = u8(c.dir);
        i32 x = 0, y = 0;
        stage->get_centre(&x, &y);
        EXPECT_EQ(x, c.cx) << c.dir;
        EXPECT_EQ(y, c.cy) << c.dir;
        floor()->remove_item_by_id(stage->id, false, true);
    }
}
