// The customer's parts on their own: the set-menu share of the bill, the
// satisfaction, the party list's bound, the table and restroom searches,
// the favourite recipe without recipes, names, phases by name, and the
// table searches that meet a seated unit that is no customer.
#include <gtest/gtest.h>

#include <cstring>

#include "game/business/company_recipe.h"
#include "game/business/food_order.h"
#include "tests/game/units/customer_fixture.h"

namespace {

class CustomerPartsTest : public CustomerFixture {
protected:
    // A served order of menu dish d at `price` for the customer, eaten.
    void eaten_dish(UnitCustomer& c, i32 d, float price, i32 status) {
        DishEntry& e = c.dishes[c.dish_count++];
        e = DishEntry{};
        e.item = dish_recipes[d];
        e.kind = 1;
        e.price = price;
        e.score = -1;
        e.status = status;
        FoodOrderSpec spec;
        spec.customer = i16(c.id);
        spec.table = chair(0, 0)->id;
        spec.firm = firm->id;
        spec.price = price;
        spec.dish = menu()->get_dish(menu()->find_dish(dish_recipes[d]));
        FoodOrder o;
        o.clear();
        o.init(spec);
        e.food_order = i16(firm->add_customer_order(o));
        food_order_array.get(e.food_order)->state = status == DishEntry::EATEN ? ORDER_SERVED : ORDER_ORDERED;
    }
};

TEST_F(CustomerPartsTest, ASetMenuIsPaidInTheShareOfWhatWasEaten) {
    UnitCustomer* c = add_party(1)[0];
    c->phase = PHASE_EATEN;
    c->message_flags = 1;  // the lunch set
    c->bill_amount = 30;
    eaten_dish(*c, 0, 12, DishEntry::EATEN);
    eaten_dish(*c, 1, 10, DishEntry::EATEN);
    eaten_dish(*c, 2, 14, DishEntry::DROPPED);
    const float income = firm->get_month_figure(0);
    c->pay_bill();
    EXPECT_NEAR(c->bill_amount, 22.0f / 36.0f * 30.0f, 0.01f);
    EXPECT_NEAR(firm->get_month_figure(0) - income, 18.33f, 0.01f);
    EXPECT_EQ(menu()->get_section(1)->customers[FOOD_MENU_CURRENT], 1);
    EXPECT_EQ(food_order_array.get(c->dishes[0].food_order)->state, ORDER_PAID);
    EXPECT_EQ(food_order_array.get(c->dishes[2].food_order)->state, ORDER_ORDERED) << "the dropped dish is not paid";
}

TEST_F(CustomerPartsTest, SatisfactionWeighsTheFirmAndReachesAHundredOnlyWithARepeatDish) {
    set_tuning("FIRMRATI", "FOOD", "2");
    set_tuning("FIRMRATI", "ENVIR", "1");
    set_tuning("FIRMRATI", "SERVICE", "1");
    ++game_play_res.generation;
    UnitCustomer* c = add_party(1)[0];
    firm->service_rating = 80;
    firm->environment_rating = 60;
    firm->price_rating = 150;
    EXPECT_FLOAT_EQ(c->satisfaction(), (80 * 0.25f + 60 * 0.25f) * 0.5f);
    firm->price_rating = 200;
    EXPECT_FLOAT_EQ(c->satisfaction(), 0) << "a price rating of 200 leaves nothing of the firm part";

    firm->service_rating = 100;
    firm->environment_rating = 100;
    firm->price_rating = 100;
    eaten_dish(*c, 0, 12, DishEntry::EATEN);
    c->dishes[0].score = 100;
    EXPECT_FLOAT_EQ(c->satisfaction(), 99);
    c->repeat_dish = dish_recipes[1];
    EXPECT_FLOAT_EQ(c->satisfaction(), 100);
}

TEST_F(CustomerPartsTest, PartiesOfThreeTakeTablesForFourAndThePartyStaysWithinFour) {
    UnitCustomer* three = add_party(3)[0];
    ItemPlacement p;
    i16 chairs[UnitCustomer::kMaxParty] = {};
    const i32 table = three->find_party_table(&p, chairs);
    ASSERT_NE(table, 0);
    EXPECT_EQ(item_array.get(table)->as_dining_table()->count_chairs(), 4);
    for (i32 i = 0; i < 3; ++i) EXPECT_NE(chairs[i], 0) << i;

    only_tables_for_two();
    EXPECT_EQ(three->find_party_table(&p, chairs), 0) << "no table for two seats three";
    UnitCustomer* two = add_party(2)[0];
    const i32 small = two->find_party_table(&p, chairs);
    ASSERT_NE(small, 0);
    EXPECT_EQ(item_array.get(small)->as_dining_table()->count_chairs(), 2);

    // A damaged group that claims six members still makes a party of four.
    std::vector<UnitCustomer*> four = add_party(4);
    four[0]->get_group()->member_count = 6;
    four[0]->refresh_party();
    EXPECT_EQ(four[0]->party_count, 4);
    // Alone, a customer is its own party.
    UnitCustomer* alone = add_party(1)[0];
    alone->refresh_party();
    ASSERT_EQ(alone->party_count, 1);
    EXPECT_EQ(alone->party[0], i16(alone->id));
}

TEST_F(CustomerPartsTest, TheRestroomTaskFailsWithoutAFreeToiletAndFreesWhatItReserved) {
    // A men's restroom beside the dining room with one toilet and a basin.
    const i16 room = floor()->add_room(2, 12, 13, 17, 20);
    ASSERT_NE(room, 0);
    const i32 toilet = floor()->add_room_item(room, item_res.find_info_by_name("Toilet"), 0, 13, 15);
    ASSERT_NE(toilet, 0);
    ASSERT_EQ(i32(item_array.get(toilet)->type), 127);
    ASSERT_EQ(i32(item_array.get(toilet)->item_class), 20);
    UnitCustomer* c = add_party(1)[0];
    ItemPlacement p;
    EXPECT_EQ(c->find_restroom_item(&p), toilet);

    c->push_task(0);
    c->start_task(UNIT_CUSTOMER_TASK_GO_RESTROOM, 0);
    c->task_process();
    EXPECT_EQ(val(c->task.state), RESTROOM_TO_FLOOR);
    EXPECT_TRUE(item_array.get(toilet)->is_in_use(-1)) << "reserved";
    c->end_all_tasks();
    EXPECT_FALSE(item_array.get(toilet)->is_in_use(-1)) << "the ending freed it";

    // Taken by someone else: the task fails at once and reserves nothing.
    UnitCustomer* other = add_party(1)[0];
    item_array.get(toilet)->assign_user(other->id, -1);
    c->start_task(UNIT_CUSTOMER_TASK_GO_RESTROOM, 0);
    c->task_process();
    EXPECT_EQ(val(c->task.id), 0) << "ended with failure";
    EXPECT_EQ(item_array.get(toilet)->find_user_slot(c->id), -1);
    // A woman looks in the women's room, which the firm does not have.
    UnitCustomer* woman = add_party(1, 50, GENDER_FEMALE)[0];
    EXPECT_EQ(woman->find_restroom_item(&p), 0);
}

TEST_F(CustomerPartsTest, NamesPhasesAndTheFavouriteWithoutRecipes) {
    // The city lies in the country of the first names of the table.
    ASSERT_NE(unit_name_res.get(1), nullptr);
    city_array.get_city(city_id)->record()->country = unit_name_res.get(1)->country;
    UnitCustomer* c = add_party(1)[0];
    EXPECT_NE(c->first_name, 0);
    EXPECT_NE(c->last_name, 0);
    EXPECT_EQ(customer_phase_from_name("EATEN"), PHASE_EATEN);
    EXPECT_EQ(customer_phase_from_name("leaving"), PHASE_LEAVING) << "scripts name phases in any case";
    EXPECT_EQ(customer_phase_from_name("STARTING"), customer_phase_from_name("BREAKFAST"));
    EXPECT_NE(c->get_favourite_recipe(), 0);

    const i32 recipes = recipe_res.count;
    recipe_res.count = 0;
    c->set_favourite_recipe(0);
    EXPECT_EQ(c->choose_favourite_recipe(), 0) << "no draw from 1..0";
    recipe_res.count = recipes;

    // Without a name candidate for its country the ids stay 0.
    UnitCustomer* lost = add_customer(999);
    EXPECT_EQ(lost->first_name, 0);
    EXPECT_EQ(lost->last_name, 0);
    EXPECT_EQ(lost->get_spending_level(), 0);
}

TEST_F(CustomerPartsTest, LeavingWithoutADoorAreaStillRemovesTheCustomerAndBooksItsSatisfaction) {
    firm->service_rating = 80;
    firm->environment_rating = 60;
    UnitCustomer* c = add_party(1)[0];
    ASSERT_GT(c->satisfaction(), 0);
    firm->lobby_door_id = 0;
    const u8 samples = firm->satisfaction_samples;
    c->start_task(UNIT_CUSTOMER_TASK_LEAVE, 0);
    run(20);
    EXPECT_EQ(customers_inside(), 0);
    EXPECT_EQ(i32(firm->satisfaction_samples), samples + 1);
}

TEST_F(CustomerPartsTest, TableSearchesPassOverASeatedUnitThatIsNoCustomer) {
    std::vector<UnitCustomer*> party = add_party(2);
    ItemDiningChair* own = chair(0, 0);
    ItemDiningChair* next = chair(0, 1);
    ASSERT_TRUE(own->is_neighbour(*next));
    party[0]->target_items[UnitCustomer::kSeatItem] = own->id;
    own->customer = i16(party[0]->id);
    // A player unit sits at the neighbouring place.
    const i16 stranger = floor()->add_unit(UNIT_PLAYER, 3, 3, nullptr, 0, 0, 0);
    next->customer = stranger;
    EXPECT_EQ(party[0]->find_talk_partner(false), 0);
    EXPECT_FALSE(party[0]->can_celebrate(false));

    // The other member of the party, waiting to order, is a partner.
    next->customer = i16(party[1]->id);
    party[1]->target_items[UnitCustomer::kSeatItem] = next->id;
    party[1]->start_task(UNIT_CUSTOMER_TASK_HAVE_MEAL, 0);
    party[1]->task.state = MEAL_WAIT_ORDER;
    party[1]->order.id = ORDER_SIT_IDLE;
    EXPECT_EQ(party[0]->find_talk_partner(true), i16(party[1]->id));
    EXPECT_EQ(party[1]->partner, i16(party[0]->id));
}

}  // namespace
