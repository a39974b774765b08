// Customers forming opinions of the restaurant of the customer fixture, by
// rules compiled here so that each test decides what holds: one opinion per
// rule, replaced only by a more serious one, each adding its seriousness to
// the firm's complaint level; none for a special customer or an unknown
// rule; the texts that name the dish; and what a customer leaving and the
// day's end do to them.
#include <string>

#include "game/business/firm_constants.h"
#include "game/business/food_order.h"
#include "game/state/opinion_array.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/units/customer_tasks.h"
#include "tests/game/units/customer_fixture.h"

namespace {

// Rules 1..33 of one condition each that never holds, but for rule 10 (by
// the customer's quality expectation: 3 from 10, 6 from 50), rule 9 (naming
// the current dish while the customer has one on order) and rule 33 (the
// judged member of staff's skill below 30), and rule 52 (no wash basin),
// which always holds.
constexpr int kNoBasinRule = OPINION_NO_WASH_BASIN;
std::string rule_text() {
    std::string text;
    for (int id = 1; id <= kNoBasinRule; ++id) {
        text += "[ID]" + std::to_string(id) + "\r\n[CLASS]FOOD_QUALITY\r\n[TYPE]FOOD_QUALITY\r\n";
        if (id == 10) {
            text += "[STR]Not quite.\r\n[SERIOUS]3\r\n[COND]CUSTOMER_QUALITY_EXPECTATION >= 10\r\n";
            text += "[STR]Not at all.\r\n[SERIOUS]6\r\n[COND]CUSTOMER_QUALITY_EXPECTATION >= 50\r\n";
        } else if (id == OPINION_STAFF_SKILL) {
            text += "[STR]Slow service.\r\n[SERIOUS]5\r\n[COND]STAFF_SKILL < 30\r\n";
        } else if (id == kNoBasinRule) {
            text += "[STR]No basin.\r\n[SERIOUS]2\r\n[COND]CUSTOMER_QUALITY_EXPECTATION >= 0\r\n";
        } else if (id == 9) {
            text += "[STR]The %1s   was cold.\r\n[SERIOUS]4\r\n[COND]CUSTOMER_CURRENT_FOOD_IS_RECIPE == 1\r\n";
        } else {
            text += "[STR]Never.\r\n[SERIOUS]2\r\n[COND]0\r\n";
        }
    }
    return text;
}

class CustomerOpinionTest : public CustomerFixture {
protected:
    void SetUp() override {
        CustomerFixture::SetUp();
        const std::string text = rule_text();
        testing::internal::CaptureStderr();
        int result = opinion_res.parse_text(text.c_str(), i32(text.size()));
        if (result == 0) result = opinion_res.check();
        const std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, 0) << messages;
        firm->complaint_level = 0;
    }

    void TearDown() override {
        opinion_array.deinit();
        opinion_res.deinit();
        CustomerFixture::TearDown();
    }

    UnitCustomer* guest(u8 expectation) {
        UnitCustomer* c = add_party(1)[0];
        c->get_visitor()->food_expectation = expectation;
        return c;
    }

    float points() const { return firm_optional_keys().seriousness_points; }
};

TEST_F(CustomerOpinionTest, OneOpinionPerRuleReplacedOnlyByAMoreSeriousOne) {
    UnitCustomer* c = guest(20);
    const u16 first = opinion_array.add_customer_opinion(10, *c);
    ASSERT_NE(first, 0);
    EXPECT_EQ(opinion_array.get(first)->seriousness(), 3);
    EXPECT_STREQ(opinion_array.get(first)->get_text(), "Not quite.");
    EXPECT_FLOAT_EQ(firm->complaint_level, 3 * points());

    // The same seriousness again is dropped, the level unchanged.
    EXPECT_EQ(opinion_array.add_customer_opinion(10, *c), 0);
    EXPECT_EQ(opinion_array.live_count(), 1);
    EXPECT_FLOAT_EQ(firm->complaint_level, 3 * points());

    // A more serious one replaces it and adds its full seriousness.
    c->get_visitor()->food_expectation = 60;
    const u16 second = opinion_array.add_customer_opinion(10, *c);
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(opinion_array.get(first), nullptr);
    EXPECT_EQ(opinion_array.live_count(), 1);
    EXPECT_EQ(opinion_array.get(second)->seriousness(), 6);
    EXPECT_FLOAT_EQ(firm->complaint_level, 9 * points());
    ASSERT_EQ(c->opinions.count, 1);
    EXPECT_EQ(c->get_opinion(1), opinion_array.get(second));
    ASSERT_EQ(firm->opinions.count, 1);
    EXPECT_EQ(firm->get_opinion_id(1), i16(second));

    // Holding the most serious form, the rule is not even evaluated again.
    c->get_visitor()->food_expectation = 20;
    EXPECT_EQ(opinion_array.add_customer_opinion(10, *c), 0);
    EXPECT_EQ(opinion_array.get(second)->seriousness(), 6);
    EXPECT_EQ(c->complaint_weight(), 6);
}

TEST_F(CustomerOpinionTest, NoOpinionWithoutAHoldingConditionForASpecialCustomerOrAnUnknownRule) {
    UnitCustomer* c = guest(5);
    EXPECT_EQ(opinion_array.add_customer_opinion(10, *c), 0);
    EXPECT_EQ(opinion_array.add_customer_opinion(3, *c), 0);
    EXPECT_EQ(opinion_array.add_customer_opinion(0, *c), 0);
    EXPECT_EQ(opinion_array.add_customer_opinion(kNoBasinRule + 1, *c), 0);
    EXPECT_EQ(opinion_array.add_customer_opinion(-1, *c), 0);

    UnitCustomer* special = guest(90);
    special->get_visitor()->scripted = 1;
    EXPECT_EQ(opinion_array.add_customer_opinion(10, *special), 0);

    EXPECT_EQ(opinion_array.live_count(), 0);
    EXPECT_EQ(c->opinions.count, 0);
    EXPECT_EQ(firm->opinions.count, 0);
    EXPECT_FLOAT_EQ(firm->complaint_level, 0);
}

TEST_F(CustomerOpinionTest, ACustomerJudgesTheStaffWhoServeIt) {
    UnitCustomer* c = guest(5);
    const i16 captain_id = floor()->add_unit(UNIT_CAPTAIN, 6, 6, nullptr, 0, 0, 0);
    UnitStaff* captain = unit_array.get(captain_id) ? unit_array.get(captain_id)->as_staff() : nullptr;
    ASSERT_NE(captain, nullptr);
    captain->skill = 80;
    opinion_array.judge_staff(captain_id, i16(c->id));
    EXPECT_EQ(opinion_array.live_count(), 0) << "a skilled captain";
    captain->skill = 10;
    opinion_array.judge_staff(captain_id, i16(c->id));
    ASSERT_EQ(c->opinions.count, 1);
    EXPECT_STREQ(c->get_opinion(1)->get_text(), "Slow service.");
    EXPECT_EQ(opinion_array.judged_staff, captain_id);
    // A customer that is gone, or a unit that is no customer, judges nobody.
    opinion_array.judge_staff(captain_id, 999);
    opinion_array.judge_staff(i16(c->id), captain_id);
    EXPECT_EQ(opinion_array.live_count(), 1);
}

TEST_F(CustomerOpinionTest, TheDishRuleNamesTheDishOnOrderWithItsSpacesCollapsed) {
    UnitCustomer* c = guest(0);
    EXPECT_EQ(opinion_array.add_customer_opinion(9, *c), 0);
    c->dishes[0] = DishEntry{dish_recipes[1], 4, 12.0f, 0, DishEntry::ORDERED, -1};
    c->dish_count = 1;
    const u16 index = opinion_array.add_customer_opinion(9, *c);
    ASSERT_NE(index, 0);
    const std::string expected = std::string("The ") + recipe_array.get(dish_recipes[1])->name + " was cold.";
    EXPECT_EQ(opinion_array.get(index)->get_text(), expected);
}

TEST_F(CustomerOpinionTest, OpinionsOutliveTheCustomerUntilTheDayEnds) {
    UnitCustomer* c = guest(60);
    const u16 index = opinion_array.add_customer_opinion(10, *c);
    ASSERT_NE(index, 0);
    const i16 unit = i16(c->id);
    floor()->remove_unit(id_list_find(floor()->units, unit));
    EXPECT_EQ(unit_array.get(unit), nullptr);
    ASSERT_NE(opinion_array.get(index), nullptr);
    EXPECT_EQ(opinion_array.get(index)->unit_id, 0);
    EXPECT_EQ(firm->opinions.count, 1);

    firm->next_day(1);
    EXPECT_EQ(opinion_array.live_count(), 0);
    EXPECT_EQ(firm->opinions.count, 0);
    EXPECT_FLOAT_EQ(firm->complaint_level, 0);
}

TEST_F(CustomerOpinionTest, VariablesReadTheCustomerItsFloorAndItsRestaurant) {
    UnitCustomer* c = guest(20);
    c->dishes[0] = DishEntry{dish_recipes[0], 4, 12.0f, 0, DishEntry::EATEN, 70};
    c->dishes[1] = DishEntry{dish_recipes[1], 4, 5.0f, 0, DishEntry::DROPPED, -1};
    c->dishes[2] = DishEntry{1, DishEntry::kColdBeverage, 3.0f, 0, DishEntry::ORDERED, -1};
    c->dish_count = 3;
    c->seated_stamp = game_clock.minute - 30;
    c->budgets[2] = 10;
    CustomerOpinionVariables vars(*c);
    auto v = [&](const char* name) { return vars.value(OpinionRes::variable_of_name(name)); };

    EXPECT_EQ(v("CUSTOMER_QUALITY_EXPECTATION"), 20);
    EXPECT_EQ(v("FOOD_MENU_VARIETY_MODIFIER"), -1);
    EXPECT_EQ(v("CUSTOMER_IS_MALE"), 1);
    EXPECT_EQ(v("CUSTOMER_IS_FEMALE"), 0);
    EXPECT_EQ(v("CUSTOMER_IS_LOCAL"), 1);
    EXPECT_EQ(v("CUSTOMER_SELECTED_FOOD_COUNT"), 3);
    EXPECT_EQ(v("CUSTOMER_TOTAL_MEAL_COST"), 15);
    // The current dish is the beverage on order, of quality 100.
    EXPECT_EQ(v("CUSTOMER_CURRENT_FOOD_IS_RECIPE"), 0);
    EXPECT_EQ(v("CUSTOMER_CURRENT_FOOD_QUALITY"), 100);
    EXPECT_EQ(v("CUSTOMER_CURRENT_FOOD_COST"), 3);
    EXPECT_EQ(v("CUSTOMER_AVERAGE_FOOD_QUALITY"), 85);
    EXPECT_FLOAT_EQ(v("CUSTOMER_WAIT_FOR_ORDER_EXCESS_TIME"), 20);
    EXPECT_EQ(v("STAFF_SKILL"), 0);

    EXPECT_GT(v("FIRM_CHAIR_COUNT"), 0);
    EXPECT_EQ(v("FIRM_CHAIR_COUNT"), v("FIRM_SEAT_COUNT"));
    EXPECT_EQ(v("FIRM_TABLE_COUNT"), kTables);
    EXPECT_EQ(v("FIRM_RATING"), v("CUR_FIRM_RATING"));
    EXPECT_EQ(v("FIRM_RATING"), firm->overall_rating);
    EXPECT_EQ(v("FIRM_FOOD_RECIPE_COUNT"), kDishes);
    EXPECT_EQ(v("CUR_FLOOR_ITEM_COUNT"), floor()->all_items.count);
    EXPECT_EQ(v("CUR_FIRM_ITEM_COUNT"), floor()->all_items.count);
    EXPECT_EQ(v("CUR_FLOOR_SIZE"), floor()->floor_cell_count);
    EXPECT_EQ(v("FIRM_IS_DIVISION_RESTAURANT"), 1);
    EXPECT_EQ(v("FIRM_IS_DIVISION_COFFEE"), 0);
    EXPECT_EQ(v("TOTAL_BEVERAGE_RECIPE_COUNT"), beverage_res.count);
}

}  // namespace

namespace {

// At the wash basin step of the restroom visit, a customer complains that
// there is no basin only when its room has none; a basin someone else uses
// ends the step without a word.
TEST_F(CustomerOpinionTest, NoBasinIsAComplaintOnlyWhenTheRoomHasNone) {
    struct Case {
        const char* what;
        bool basin;
        size_t complaints;
    };
    const Case cases[] = {{"a basin in use", true, 0}, {"no basin at all", false, 1}};
    i16 x1 = 12;
    for (const Case& k : cases) {
        const i16 room = floor()->add_room(2, x1, 13, i16(x1 + 3), 20);
        ASSERT_NE(room, 0) << k.what;
        x1 = i16(x1 + 4);
        UnitCustomer* c = guest(20);
        if (k.basin) {
            const i32 basin = floor()->add_room_item(room, item_res.find_info_by_name("Washbasin"), 0,
                                                     room_array.get(room)->x1 + 1, 15);
            ASSERT_NE(basin, 0) << k.what;
            item_array.get(basin)->assign_user(guest(20)->id, -1);
        }
        c->room_id = room;
        c->push_task(0);
        c->start_task(UNIT_CUSTOMER_TASK_GO_RESTROOM, 0);
        c->task.state = RESTROOM_BASIN;
        c->target_items[UnitCustomer::kTaskItem] = 0;
        c->task_process();
        i32 complaints = 0;
        for (i32 i = 1; i <= c->opinions.count; ++i) complaints += c->get_opinion(i)->opinion_id == kNoBasinRule;
        EXPECT_EQ(size_t(complaints), k.complaints) << k.what;
    }
}

}  // namespace
