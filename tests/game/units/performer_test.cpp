// Performers on a stage of the furnished restaurant: a hired group's show
// brings its members out onto their spots, where each plays its clip (which
// starts the stage prop's own animation) over and over, and the show's end
// takes them off the floor again. The clock is virtual and the firm's show
// step runs each tick before the units'.
#include <gtest/gtest.h>

#include <string>

#include "game/interior/item_stage.h"
#include "game/res/anim_sequence.h"
#include "game/res/model_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/script_res.h"
#include "tests/game/units/customer_fixture.h"
#include "tools/datagen/script_archive_writer.h"

namespace {

constexpr float kShowStart = 1200, kShowEnd = 1380;

}  // namespace

class PerformerTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        for (const char* name : {"ChefMarc", "ChefRosa", "BodyMan", "BodyWoman"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".AM1", "m");
        for (const char* name : {"HeadMan", "HeadWoman"})
            dir.write(std::string("MODEL/INTERIOR/UNIT/") + name + ".SMO", "m");
        model_res.init();
        datagen::sample_script_archives(sample_source_dir(), dir.path());
        script_res.open();
        cust_anim_res.init();
        script_res.close();
        perform_group_res.load();
        firm_constants.earliest_open = 10 * 60;
        firm_constants.latest_close = 24 * 60;
        trio = perform_group_res.get_group(perform_group_res.find_group("JAZZTRIO"));
        ASSERT_NE(trio, nullptr);
        Item* item = item_array.get(floor()->add_item(item_res.find_info_by_name("SmallStage"), 0, 8, 8, false, true));
        stage = item ? item->as_stage() : nullptr;
        ASSERT_NE(stage, nullptr);
        group = perform_group_array.get(firm->add_perform_group(trio->index));
        ASSERT_NE(group, nullptr);
        group->set_schedule(kShowStart, kShowEnd);
        stage->assign_perform_group(group->id);
        ASSERT_EQ(group->stage, stage->id);
    }
    void TearDown() override {
        perform_group_array.clear();
        unit_array.clear();
        perform_group_res.deinit();
        cust_anim_res.deinit();
        model_res.deinit();
        CustomerFixture::TearDown();
    }

    // The firm's show step, then every unit's step.
    void show_tick() {
        firm->process_perform_groups();
        tick();
    }

    UnitPerform* performer(i32 n) const {
        Unit* u = group->get_performer(n);
        return u ? u->as_perform() : nullptr;
    }

    const PerfGroup* trio = nullptr;
    ItemStage* stage = nullptr;
    PerformGroup* group = nullptr;
};

TEST_F(PerformerTest, AShowBringsItsPerformersOnPlaysAndTakesThemOff) {
    game_clock.minute = kShowStart - 1;
    show_tick();
    EXPECT_EQ(group->performers.count, 0) << "no one before the show";

    game_clock.minute = kShowStart;
    firm->process_perform_groups();
    ASSERT_EQ(group->performers.count, trio->performers.count);
    EXPECT_EQ(group->flags, PerformGroup::FLAG_SHOW_TIME | PerformGroup::FLAG_PERFORMERS);
    // The rows are walked from the last, each member on its own spot.
    for (i32 n = 1; n <= group->performers.count; ++n) {
        UnitPerform* p = performer(n);
        ASSERT_NE(p, nullptr) << n;
        const PerfGroupUnit* member = PerfGRes::get_group_unit(*trio, trio->performers.count + 1 - n);
        EXPECT_EQ(p->member_record, member->index) << n;
        EXPECT_EQ(p->performer_id, group->id) << n;
        EXPECT_EQ(i32{p->look.body_model}, member->body_model) << n;
        EXPECT_EQ(i32{p->look.model_class}, model_res.body(member->body_model)->model_class) << n;
        i32 x = 0, y = 0, z = 0, dir = 0;
        stage->get_performer_spot(member->index, &x, &y, &z, &dir);
        EXPECT_EQ(p->cell_x(), x) << n;
        EXPECT_EQ(p->cell_y(), y) << n;
        EXPECT_EQ(p->floor_id, stage->floor) << n;
        EXPECT_NE(id_list_find(floor()->units, p->id), 0) << n;
    }
    const i16 first = i16(performer(1)->id), second = i16(performer(2)->id);

    // On their spots they play their clip, whose first block sets the
    // microphone stand swaying; when it has played through it starts again.
    const i16 sequence = cust_anim_res.find("JazzPlay");
    ASSERT_NE(sequence, 0);
    bool stopped_once = false, replayed = false;
    for (i32 t = 0; t < 120 && !replayed; ++t) {
        show_tick();
        const UnitPerform* p = performer(1);
        ASSERT_NE(p, nullptr);
        if (p->action.id == ACTION_CLIP_STOP) stopped_once = true;
        if (stopped_once && p->action.id == ACTION_CLIP) replayed = true;
    }
    EXPECT_TRUE(stopped_once);
    EXPECT_TRUE(replayed) << "the clip plays again once it has ended";
    for (i32 n = 1; n <= 2; ++n) {
        const UnitPerform* p = performer(n);
        EXPECT_EQ(i32{p->task.id}, UnitPerform::TASK_PERFORM) << n;
        EXPECT_EQ(i32{p->task.state}, UnitPerform::PERFORM_PLAY) << n;
        EXPECT_EQ(p->clip_sequence, sequence) << n;
        EXPECT_EQ(p->target_items[UnitPerform::kStageItem], stage->id) << n;
    }
    ASSERT_EQ(stage->props.count, 1);
    const Item* mic = item_array.get(id_list_at(stage->props, 1));
    ASSERT_NE(mic, nullptr);
    EXPECT_STREQ(mic->anim_name, "sway");

    // The show ends: both leave the floor and the unit array, the show's
    // microphone goes.
    game_clock.minute = kShowEnd + 1;
    show_tick();
    EXPECT_EQ(group->performers.count, 0);
    EXPECT_EQ(group->flags, 0);
    EXPECT_EQ(unit_array.get(first), nullptr);
    EXPECT_EQ(unit_array.get(second), nullptr);
    EXPECT_EQ(id_list_find(floor()->units, first), 0);
    EXPECT_EQ(stage->props.count, 0) << "the trio's microphone stands there only in the show";
}

TEST_F(PerformerTest, OnlyAFailedWalkToTheSpotEndsThePerformance) {
    game_clock.minute = kShowStart;
    firm->process_perform_groups();
    UnitPerform* p = performer(1);
    ASSERT_NE(p, nullptr);
    p->start_task(UnitPerform::TASK_PERFORM, 0);
    // {state, task parameter, result, next state}
    const struct {
        i32 state;
        i16 param, result;
        i32 next;
    } cases[] = {
        {UnitPerform::PERFORM_START, 0, 1, UnitPerform::PERFORM_TO_SPOT},
        {UnitPerform::PERFORM_TO_SPOT, UnitPerform::WAIT_GO_FLOOR, 1, UnitPerform::PERFORM_TO_SPOT},
        {UnitPerform::PERFORM_TO_SPOT, UnitPerform::WAIT_WALK, 1, UnitPerform::PERFORM_PLAY},
        {UnitPerform::PERFORM_TO_SPOT, UnitPerform::WAIT_WALK, 0, UnitPerform::PERFORM_WALK_OFF},
        {UnitPerform::PERFORM_PLAY, 0, 1, UnitPerform::PERFORM_PLAY},
        {UnitPerform::PERFORM_PLAY, 0, 0, UnitPerform::PERFORM_PLAY},
        {UnitPerform::PERFORM_WALK_OFF, 0, 1, UnitPerform::PERFORM_DONE},
        {UnitPerform::PERFORM_WALK_OFF, 0, 0, UnitPerform::PERFORM_DONE},
    };
    for (const auto& c : cases) {
        p->task.state = c.state;
        p->task.param = c.param;
        p->task_advance(c.result);
        EXPECT_EQ(i32{p->task.state}, c.next) << c.state << " param " << c.param << " result " << c.result;
    }
    // Done, the performer lets go of the stage and its task ends; its idle
    // step starts the performance again.
    p->target_items[UnitPerform::kStageItem] = stage->id;
    p->task.state = UnitPerform::PERFORM_DONE;
    p->task_process();
    EXPECT_EQ(i32{p->task.id}, 0);
    EXPECT_EQ(p->target_items[UnitPerform::kStageItem], 0);
    p->start_default_task();
    EXPECT_EQ(i32{p->task.id}, UnitPerform::TASK_PERFORM);
    EXPECT_EQ(i32{p->task.state}, UnitPerform::PERFORM_START);
}

TEST_F(PerformerTest, ADismissedGroupTakesItsPerformersWithIt) {
    game_clock.minute = kShowStart;
    firm->process_perform_groups();
    ASSERT_EQ(group->performers.count, 2);
    const i16 first = i16(performer(1)->id);
    const i32 units_before = floor()->units.count;
    firm->remove_perform_group(1);
    EXPECT_EQ(unit_array.get(first), nullptr);
    EXPECT_EQ(floor()->units.count, units_before - 2);
    EXPECT_EQ(stage->group, 0);
}
