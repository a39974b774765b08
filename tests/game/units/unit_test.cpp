// The unit array and factory, the task stack and dispatch, the order and
// task names, and the job table reader.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/units/unit.h"
#include "game/units/unit_names.h"
#include "game/res/unit_res.h"
#include "tests/game/res/set_fixture.h"
#include "tests/game/units/unit_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

using UnitArrayTest = UnitTest;

// Each unit type is built once and asked every as_ cast; the letters of the casts that answer form
// one string, so a cast that wrongly answers fails the test just as a missing one does. The
// letters in answers must follow the order of the checks below: type 5 gives "sa", never "as".
TEST_F(UnitArrayTest, EachTypeMakesItsClass) {
    struct Case {
        i16 type;
        const char*
            answers;  // c customer, s staff, h chef, v server, p porter, a captain, r recept, y player, f perform
    };
    const Case cases[] = {{1, "c"},   {2, "sh"}, {5, "sa"}, {7, "sv"}, {9, "sp"},
                          {11, "sr"}, {12, "y"}, {13, "y"}, {14, "f"}};
    for (const Case& c : cases) {
        // A refused type would give id 0, and get(0) is null, so the assertion below catches a
        // failed add too.
        Unit* u = unit_array.get(unit_array.add_unit(c.type));
        ASSERT_NE(u, nullptr) << c.type;
        std::string got;
        if (u->as_customer()) got += 'c';
        if (u->as_staff()) got += 's';
        if (u->as_chef()) got += 'h';
        if (u->as_server()) got += 'v';
        if (u->as_porter()) got += 'p';
        if (u->as_captain()) got += 'a';
        if (u->as_recept()) got += 'r';
        if (u->as_player()) got += 'y';
        if (u->as_perform()) got += 'f';
        EXPECT_EQ(got, c.answers) << "type " << c.type;
        EXPECT_EQ(u->unit_type, c.type);
        EXPECT_EQ(unit_array.get(u->id), u);
        // The task steps bind i32 references to these fields of the packed task record.
        const auto* task = reinterpret_cast<const char*>(&u->task);
        // A reference to a misaligned i32 is undefined behaviour. The address depends on where the
        // class puts task as well as on the offset inside the record, so the check is repeated for
        // each type.
        for (size_t field : {offsetof(UnitTask, state), offsetof(UnitTask, prev_state), offsetof(UnitTask, start_time)})
            EXPECT_EQ(reinterpret_cast<uintptr_t>(task + field) % alignof(i32), 0u)
                << "type " << c.type << " field at " << field;
    }
    // Types with a job record but no class, and types outside the table.
    for (i16 type : {3, 4, 6, 8, 10, 0, 15, -1}) EXPECT_EQ(unit_array.add_unit(type), 0) << type;
    // These are the ids just outside 1 to size(), one on each side.
    EXPECT_EQ(unit_array.get(0), nullptr);
    EXPECT_EQ(unit_array.get(unit_array.size() + 1), nullptr);
}

// The delay is counted in days of game_clock. An id freed on day d is still held back on day d +
// kReuseDelay - 1 and is handed out again on day d + kReuseDelay, in preference to another id.
TEST_F(UnitArrayTest, FreedIdsWaitForTheReuseDelay) {
    const i16 first = unit_array.add_unit(UNIT_CUSTOMER);
    unit_array.del_unit(first);
    EXPECT_EQ(unit_array.get(first), nullptr);
    const i16 second = unit_array.add_unit(UNIT_CUSTOMER);
    EXPECT_NE(second, first) << "an id freed within the delay must not name a new unit";
    game_clock.day += UnitArray::kReuseDelay - 1;
    EXPECT_NE(unit_array.add_unit(UNIT_CHEF), first);
    game_clock.day += 1;
    EXPECT_EQ(unit_array.add_unit(UNIT_CHEF), first);
}

TEST_F(UnitArrayTest, FloorsAddAndRemoveTheirUnits) {
    Floor* floor = plain_floor(10, 10);
    const i16 id = floor->add_unit(UNIT_CHEF, 3, 4, nullptr, 0, 0, 0);
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->init_state, Unit::kInitialised);
    EXPECT_EQ(floor->get_unit(1), unit);
    // The footprint is two cells by two, so a unit placed at (3, 4) also holds (4, 5), its far
    // corner.
    EXPECT_EQ(floor->cell(4, 5)->type, Floor::BLOCKED_UNIT);
    // A refusal must not leave an entry in the floor's list either, which is why the count is
    // checked next.
    EXPECT_EQ(floor->add_unit(3, 6, 6, nullptr, 0, 0, 0), 0) << "a type without a class";
    EXPECT_EQ(floor->units.count, 1);

    const i16 info = define({2, 30, 'G', ITEM_FLAG_USABLE, 1, 1, 0, 2});
    Item tmpl;
    tmpl.setup(info, 0, 7, 7);
    Item* chair = item_array.get(item_array.add(tmpl));
    chair->assign_user(id, 1);
    floor->remove_unit(1);
    EXPECT_EQ(unit_array.get(id), nullptr);
    EXPECT_EQ(floor->units.count, 0);
    EXPECT_EQ(floor->cell(4, 5)->type, Floor::OPEN);
    // The id names no unit by now, and -1 means that no slot of the chair still holds it.
    chair->clear_stale_users();
    EXPECT_EQ(chair->find_user_slot(id), -1) << "a gone unit gives its slot back";
}

// A unit class with three tasks whose handlers write what they see.
std::vector<std::string> calls;

// The task id is read when the handler runs, so an entry also proves which task was current at
// that moment.
void note(Unit& u, const char* what) { calls.push_back(std::string(what) + std::to_string(u.task.id)); }

// The three entries are alike on purpose: only the id added by note tells them apart. The advance
// handler gets nonzero for success and 0 for failure.
const TaskHandlers kRecorded[3] = {
    {[](Unit& u) { note(u, "start"); }, nullptr, [](Unit& u, i16 a) { note(u, a ? "done" : "failed"); },
     [](Unit& u) { note(u, "end"); }, nullptr, nullptr},
    {[](Unit& u) { note(u, "start"); }, nullptr, [](Unit& u, i16 a) { note(u, a ? "done" : "failed"); },
     [](Unit& u) { note(u, "end"); }, nullptr, nullptr},
    {[](Unit& u) { note(u, "start"); }, nullptr, [](Unit& u, i16 a) { note(u, a ? "done" : "failed"); },
     [](Unit& u) { note(u, "end"); }, nullptr, nullptr},
};

class RecordingUnit : public UnitPlayer {
public:
    // The table starts at id 21 and has three entries, so this class takes tasks 21, 22 and 23.
    TaskTable task_table() const override { return TaskTable{21, 3, kRecorded}; }
};

class UnitTaskTest : public UnitTest {
protected:
    // calls outlives each test, so it is emptied here; otherwise entries of an earlier test would
    // show up in the comparisons.
    void SetUp() override {
        UnitTest::SetUp();
        calls.clear();
        floor = plain_floor(12, 12);
        unit = place_as<RecordingUnit>(floor, 3, 3);
    }
    Floor* floor = nullptr;
    RecordingUnit* unit = nullptr;
};

TEST_F(UnitTaskTest, StartTaskEndsTheCurrentThenTheSavedFromTheMostRecent) {
    // A push leaves the unit without a current task, and a start in that state keeps the saved
    // ones. So 21 and 22 end up saved with 23 current. The start after calls.clear() finds 23
    // current, and therefore ends it and both saved tasks first.
    unit->start_task(21, 0);
    unit->push_task(1);
    unit->start_task(22, 0);
    unit->push_task(2);
    unit->start_task(23, 0);
    ASSERT_EQ(unit->saved_task_count, 2);
    calls.clear();
    ASSERT_EQ(unit->start_task(21, 5), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"end23", "end22", "end21", "start21"}));
    EXPECT_EQ(unit->saved_task_count, 0);
    // Unary plus yields a copy, so the reference parameter of the check binds to that copy and not
    // to a field of the packed record.
    EXPECT_EQ(+unit->task.param, 5);
}

TEST_F(UnitTaskTest, AFourthPushIsIgnored) {
    for (i32 t : {21, 22, 23}) {
        // The id is set directly so that start_task, with its handlers and its ending of saved
        // tasks, stays out of this test.
        unit->task.id = t;
        unit->push_task(u8(t));
        EXPECT_EQ(+unit->task.id, 0);
    }
    ASSERT_EQ(unit->saved_task_count, 3);
    unit->task.id = 22;
    unit->push_task(9);
    EXPECT_EQ(unit->saved_task_count, 3);
    EXPECT_EQ(+unit->task.id, 22) << "the current task stays current";
    // The reason is still that of the third push, u8(23); the ignored push did not store its 9.
    EXPECT_EQ(unit->push_reason, 23);
    unit->pop_task();
    EXPECT_EQ(+unit->task.id, 23) << "the stack keeps its most recent task on top";
}

TEST_F(UnitTaskTest, TasksOutsideTheClassRangeAreRefused) {
    // 20 and 24 are the neighbours of the accepted range, and 26 is a named task that belongs
    // outside this class.
    for (i32 t : {0, 1, 20, 24, 26, 27, -1, 1000}) EXPECT_EQ(unit->start_task(t, 0), 0) << t;
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(+unit->task.id, 0);
}

TEST_F(UnitTaskTest, ResumeHandsBackToTheSavedTaskOrGoesIdle) {
    unit->start_task(21, 0);
    unit->push_task(0);
    unit->task.id = 22;
    calls.clear();
    // Task 22 moves to last_task and 21 becomes current before the advance handler runs, hence
    // "done21". Neither an end for 22 nor a second start for 21 is recorded.
    unit->resume_task(1);
    EXPECT_EQ(+unit->task.id, 21);
    EXPECT_EQ(+unit->last_task.id, 22);
    EXPECT_EQ(calls, std::vector<std::string>{"done21"});
    unit->resume_task(0);
    EXPECT_EQ(+unit->task.id, 0) << "no saved task: the unit is idle";
}

TEST_F(UnitTaskTest, AnOrderThatFinishesAdvancesItsTask) {
    unit->start_task(21, 0);
    calls.clear();
    // The target (3, 3) is the cell where SetUp placed the unit.
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, 3, 3, 0)), ORDER_TAKEN);
    run(unit, 20, [&] { return !calls.empty(); });
    EXPECT_EQ(calls, std::vector<std::string>{"done21"}) << "a move to the own cell is done on the first idle clip";
}

TEST(UnitNames, OrdersAndTasksByName) {
    struct Case {
        const char* name;
        i32 order;
    };
    // Case is ignored but the whole name must match, so a trailing space fails. Two names may
    // share an id, as the two tea orders do with 101. Failure is -1 because 0 is the id of a real
    // order.
    const Case orders[] = {{"order_stop", 0},
                           {"Order_Stop", 0},
                           {"ORDER_STOP ", -1},
                           {"ORDER_COOK_MAKE_TEA", 101},
                           {"order_cook_make_iced_tea", 101},
                           {"ORDER_TEMP", 123},
                           {"ORDER_CUSTOM", 122},
                           {"ORDER_STAND_TALK", 61},
                           {"", -1},
                           {nullptr, -1}};
    for (const Case& c : orders) EXPECT_EQ(order_name_to_id(c.name), c.order) << (c.name ? c.name : "null");
    EXPECT_EQ(task_name_to_id("UNIT_TASK_UNSET"), 0);
    EXPECT_EQ(task_name_to_id("unit_perform_task_go_floor"), 26);
    // The start of a longer name is not a match.
    EXPECT_EQ(task_name_to_id("UNIT_TASK"), -1);
    EXPECT_STREQ(task_name(9), "UNIT_CHEF_TASK_COOK");
    EXPECT_EQ(task_name(27), nullptr);
}

class UnitResTest : public SetFixture {
protected:
    void TearDown() override {
        // unit_res is a global, so jobs loaded by one test would otherwise still be there in the
        // next.
        unit_res.free();
        SetFixture::TearDown();
    }
};

TEST_F(UnitResTest, JobsByCodeAndName) {
    // Jobs are numbered from 1 in row order, which makes CHEF job 2 and leaves 0 free to mean no
    // such job. The last three columns fill staff_limit[0] to staff_limit[2].
    open_set({{"UNIT",
               datagen::kUnitColumns,
               {{"CUSTOMER", "Customer", "", "0", "0", "0"},
                {"CHEF", "Chef", "Cooks", "4", "6", "8"},
                {"APPRENT", "Apprentice", "", "", "3", "12"}}}});
    unit_res.load();
    ASSERT_EQ(unit_res.count, 3);
    EXPECT_EQ(unit_res.find_job("chef"), 2);
    EXPECT_EQ(unit_res.find_job("CHEF"), 2);
    EXPECT_EQ(unit_res.find_job("WAITER"), 0);
    EXPECT_STREQ(unit_res.get_job_name(3), "Apprentice");
    EXPECT_EQ(unit_res.get_job_name(4), nullptr);
    EXPECT_EQ(unit_res.get_job_name(0), nullptr);
    const UnitJob* chef = unit_res.job(2);
    EXPECT_EQ(chef->staff_limit[0], 4);
    EXPECT_EQ(chef->staff_limit[2], 8);
    EXPECT_EQ(unit_res.job(3)->staff_limit[0], 0) << "a blank limit reads as 0";
}

TEST_F(UnitResTest, DamagedTablesNameTableAndRecord) {
    // The statement runs in a child process, so its exit does not end the test program. The
    // message counts records and limits from 1: "x6" is in the second row and the second limit
    // column, staff_limit[1].
    EXPECT_EXIT(
        {
            // Text columns where the limits belong, as a damaged table may have.
            open_set({{"UNIT",
                       "CODE:C:8,NAME:C:20,NOTE:C:40,LIMIT_A:C:3,LIMIT_B:C:3,LIMIT_C:C:3",
                       {{"CHEF", "Chef", "", "4", "6", "8"}, {"WAITER", "Server", "", "4", "x6", "8"}}}});
            unit_res.load();
        },
        testing::ExitedWithCode(254), "UNIT, record 2 \\(WAITER\\): staff limit 2");
    // With the limit columns gone altogether there is no single record to blame, so the message
    // names just the table.
    EXPECT_EXIT(
        {
            open_set({{"UNIT", "CODE:C:8,NAME:C:20", {{"CHEF", "Chef"}}}});
            unit_res.load();
        },
        testing::ExitedWithCode(254), "Table UNIT is damaged");
}

// Labels over a crowd: a box meeting none keeps its place; one that would
// cover another ends just above it, past any it would meet there.
TEST(UnitLabelBoxesTest, ABoxMovesUpJustClearOfTheBoxesItWouldCover) {
    using Box = Unit::LabelBoxes::Box;
    // Corners are inclusive, so these boxes are 18 high. place returns the shift in y, negative
    // for up, and keeps the box at its shifted place, so the order of the cases matters.
    Unit::LabelBoxes boxes;
    EXPECT_EQ(boxes.place(Box{100, 100, 149, 117}), 0) << "the first keeps its place";
    EXPECT_EQ(boxes.place(Box{200, 100, 249, 117}), 0) << "one beside it too";
    const struct {
        Box box;
        i32 lift;
    } kCases[] = {
        {{100, 100, 149, 117}, -18},  // on the first: just above it
        {{120, 100, 169, 117}, -36},  // on both: above the one above
        {{110, 110, 159, 127}, -64},  // half a line lower: above all three
        {{300, 100, 349, 117}, 0},    // clear of all
    };
    // The third case starts at y 110 to 127. Clearing the first box puts it at 82 to 99, where it
    // meets the first lifted box; then at 64 to 81, where it meets the second; and it comes to
    // rest at 46 to 63, a lift of 46 - 110 = -64.
    for (const auto& c : kCases) EXPECT_EQ(boxes.place(c.box), c.lift) << c.box.x1 << ", " << c.box.y1;
    EXPECT_EQ(boxes.count, 6);
}

}  // namespace
