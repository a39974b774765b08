// The customer's parts on their own: the set-menu share of the bill, the
// satisfaction, the party list's bound, the table and restroom searches,
// the favourite recipe without recipes, names, phases by name, an order id
// used again for another guest, the table searches that meet a seated unit
// that is no customer, and a scripted guest's texts and tree kept for the
// next guest with that script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/business/company_recipe.h"
#include "game/business/food_order.h"
#include "game/business/group_base.h"
#include "game/cityview/city_view.h"
#include "game/interior/item_use.h"
#include "game/state/event_registry.h"
#include "game/state/game_record.h"
#include "game/state/random_customer.h"
#include "game/res/dialog_text_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/script_res.h"
#include "game/script/script_statement.h"
#include "game/state/event_script.h"
#include "game/res/staff_res.h"
#include "game/tutorial/tutorial.h"
#include "tests/game/units/customer_fixture.h"
#include "tests/support/heap_allocations.h"
#include "tools/datagen/script_archive_writer.h"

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
    // A guest of a party of one whose visitor was given the script, after
    // its first script step (which compiles it).
    UnitCustomer* scripted_guest(const char* file) {
        UnitCustomer* c = add_party(1)[0];
        c->get_visitor()->set_script_file(file);
        c->run_script();
        EXPECT_NE(c->script, nullptr);
        return c;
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

// Order ids are used again once an order has gone: a guest whose second
// course the kitchen cancelled still keeps the old id in its dish list, and
// when the id names the next guest's order, the first guest's later steps
// must neither eat that order nor move its course. The guest drops the dish
// and, with nothing left to order, asks for the bill for what it ate.
TEST_F(CustomerPartsTest, AGuestDoesNotTakeAnotherGuestsOrderUnderItsCancelledOrdersId) {
    constexpr i32 kSteps = 6;
    UnitCustomer* a = add_party(1)[0];
    UnitCustomer* b = add_party(1)[0];
    a->phase = b->phase = PHASE_WAITING;
    eaten_dish(*a, 0, 12, DishEntry::EATEN);
    eaten_dish(*a, 1, 10, DishEntry::CHOSEN);
    food_order_array.get(a->dishes[1].food_order)->state = ORDER_CANCELLED;
    firm->sweep_orders();
    eaten_dish(*b, 2, 14, DishEntry::CHOSEN);
    const i16 reused = b->dishes[0].food_order;
    ASSERT_EQ(reused, a->dishes[1].food_order) << "the cancelled order's id went to the other guest";

    a->start_task(UNIT_CUSTOMER_TASK_HAVE_MEAL, 0);
    a->task.state = a->task.prev_state = MEAL_ORDER;
    for (i32 i = 0; i < kSteps && (a->task.state == MEAL_ORDER || a->task.state == MEAL_WAIT_FOOD); ++i) {
        customer_task::have_meal_process(*a);
        EXPECT_NE(a->get_current_food_order(), food_order_array.get(reused));
    }
    EXPECT_EQ(val(a->task.state), MEAL_WAIT_BILL);
    EXPECT_EQ(val(a->phase), PHASE_EATEN);
    EXPECT_EQ(val(a->dishes[1].status), DishEntry::DROPPED);
    const FoodOrder* other = food_order_array.get(reused);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->customer, i16(b->id));
    EXPECT_EQ(val(other->state), ORDER_ORDERED);
    EXPECT_EQ(i32(other->course), 1) << "only the guest's own orders move up a course";
    EXPECT_EQ(b->get_dish_food_order(1), other);
}

// When the next course can no longer be had (the kitchen cancelled it and
// the order went), a guest who has eaten waits for
// its bill and pays for what it ate; one who has eaten nothing leaves.
TEST_F(CustomerPartsTest, AGuestWhoseLaterCourseIsDroppedPaysForWhatItAte) {
    struct Case {
        const char* what;
        bool ate_first;
        i32 state;
    };
    for (const Case& k : {Case{"ate the first course", true, MEAL_WAIT_BILL}, Case{"ate nothing", false, MEAL_READY}}) {
        SCOPED_TRACE(k.what);
        UnitCustomer* c = add_party(1)[0];
        c->phase = PHASE_WAITING;
        if (k.ate_first) eaten_dish(*c, 0, 12, DishEntry::EATEN);
        eaten_dish(*c, 1, 10, DishEntry::CHOSEN);
        DishEntry& later = c->dishes[c->dish_count - 1];
        food_order_array.get(later.food_order)->state = ORDER_CANCELLED;
        firm->sweep_orders();
        c->start_task(UNIT_CUSTOMER_TASK_HAVE_MEAL, 0);
        c->task.state = c->task.prev_state = MEAL_ORDER;
        for (i32 i = 0; i < 6 && (c->task.state == MEAL_ORDER || c->task.state == MEAL_WAIT_FOOD); ++i)
            customer_task::have_meal_process(*c);
        EXPECT_EQ(val(c->task.state), k.state);
        EXPECT_EQ(val(later.status), DishEntry::DROPPED);
        if (!k.ate_first) continue;
        // The captain takes the bill: the eaten course is booked.
        const float income = firm->get_month_figure(0);
        c->task.param = MEAL_PARAM_STAFF_DONE;
        customer_task::have_meal_advance(*c, 1);
        ASSERT_EQ(val(c->task.state), MEAL_PAY);
        customer_task::have_meal_process(*c);
        EXPECT_NEAR(firm->get_month_figure(0) - income, 12.0f, 0.01f);
        EXPECT_EQ(val(c->task.state), MEAL_READY);
    }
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

TEST_F(CustomerPartsTest, AnAcceptedRepeatDishCountsInTheFirmAndItsCompany) {
    UnitCustomer* c = add_party(1)[0];
    c->phase = PHASE_EATING;
    firm->count_seated_customers(4);
    ASSERT_EQ(c->try_add_repeat_dish(dish_recipes[0], 0, 0), 0) << "a price of 0 is always worth it";
    EXPECT_EQ(c->dish_count, 1);
    EXPECT_EQ(firm->visit_counts.repeat_orders, 1);
    EXPECT_FLOAT_EQ(firm->visit_counts.repeat_ratio, 1.0f / 4.0f);
    EXPECT_EQ(firm->get_group()->repeat_orders, 1);
    // A customer in phase "STARTING" keeps the repeat dish without a new
    // entry, and the firm counts nothing.
    UnitCustomer* d = add_party(1)[0];
    d->phase = PHASE_STARTING;
    ASSERT_EQ(d->try_add_repeat_dish(dish_recipes[1], 0, 0), 0);
    EXPECT_EQ(d->dish_count, 0);
    EXPECT_EQ(d->repeat_dish, dish_recipes[1]);
    EXPECT_EQ(firm->visit_counts.repeat_orders, 1);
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

// A washbasin hangs on a restroom wall facing the room: on each of the
// room's four walls the floor accepts it, and the guest who washes stands
// before it on open floor of the restroom, facing the basin.
TEST_F(CustomerPartsTest, AWashbasinOnEachRestroomWallHasItsUserBeforeItInTheRoom) {
    const i16 room = floor()->add_room(2, 12, 13, 17, 20);
    ASSERT_NE(room, 0);
    const i32 info = item_res.find_info_by_name("Washbasin");
    ASSERT_NE(info, 0);
    struct Case {
        const char* wall;
        i16 x, y;
        i32 direction;
    };
    const Case cases[] = {{"bottom", 13, 20, 0}, {"top", 14, 13, 4}, {"left", 12, 16, 2}, {"right", 17, 15, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        ASSERT_TRUE(floor()->can_place_wall_item(info, c.direction, c.x, c.y));
        Item* basin = item_array.get(floor()->add_room_item(room, info, c.direction, c.x, c.y));
        ASSERT_NE(basin, nullptr);
        ItemPlacement placed;
        basin->get_placement(&placed);
        i32 x = 0, y = 0, facing = 0;
        ASSERT_TRUE(placed.find_use_position(1, &x, &y, &facing, 0, 0, 0));
        EXPECT_TRUE(floor()->is_area_open(x, y, x + 1, y + 1, true)) << x << "," << y;
        for (i32 cx : {x, x + 1})
            for (i32 cy : {y, y + 1}) EXPECT_EQ(floor()->get_room_at(cx, cy), room) << cx << "," << cy;
        EXPECT_EQ(facing % 8, (c.direction + 4) % 8) << "the guest faces the basin";
    }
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

// A story guest's script may hand it goods from the tick: the entry and the
// guest's list of goods were made at the arrival, the list with the room
// its first entry would have grown it to (its saved form does not change),
// and a list a guest leaves behind serves the next one.
TEST_F(CustomerPartsTest, GoodsHandedToAGuestAfterItsArrivalAllocateNothing) {
    std::vector<UnitCustomer*> party = add_party(2);
    {
        HeapAllocations heap;
        EXPECT_GT(party[0]->add_inventory(InventoryEntry::KIND_INGREDIENT, 3, 1.0f, 2, 4.0f), 0);
        EXPECT_GT(party[1]->add_inventory(0, 5, 2.0f, 1, 9.0f), 0);
        EXPECT_EQ(heap.made(), 0u);
    }
    for (UnitCustomer* c : party) {
        EXPECT_EQ(c->inventory.count, 1);
        EXPECT_EQ(c->inventory.capacity, Unit::kInventoryGrow);
    }
    // A guest without goods keeps an empty list, as one made before would.
    UnitCustomer* plain = add_party(1)[0];
    EXPECT_EQ(plain->inventory.capacity, 0);

    const i32 kept = Unit::kept_inventory_lists();
    const i16 gone = i16(party[0]->id);
    party[0]->remove_all_inventory();
    unit_array.del_unit(gone);
    EXPECT_EQ(Unit::kept_inventory_lists(), kept + 1) << "the list of the guest that went is kept";
    HeapAllocations heap;
    EXPECT_GT(plain->add_inventory(0, 6, 1.0f, 1, 2.0f), 0);
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(Unit::kept_inventory_lists(), kept);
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

TEST_F(CustomerPartsTest, AScriptedVisitorsScriptRunsWithItsTextsAndGoesWithTheCustomer) {
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    dir.write("RESOURCE/SSCRIPT.RES",
              datagen::script_archive_image({{"TELL_RECIPE_2.TXT", "\"visit\" { INT said\n said = 7 }"}}));
    dir.write("SCRIPT/EXTRACTED/TELL_RECIPE_2_extracted.res", "001\r\nHello.\r\nHello.\r\n~\r\n");
    script_res.open();
    event_registry.init();

    UnitCustomer* c = add_party(1)[0];
    c->run_script();
    EXPECT_EQ(c->script, nullptr) << "a visitor without a script file runs none";
    c->get_visitor()->set_script_file("TELL_RECIPE_2.TXT");
    c->run_script();
    ASSERT_NE(c->script, nullptr);
    EXPECT_NE(c->script_texts, nullptr) << "the dialogue texts beside it were opened";
    i32 said = 0;
    c->script->find_variable("said")->value_bits(&said);
    EXPECT_EQ(said, 7) << "it ran for the customer";
    ScriptStatementCompile* first = c->script;
    c->run_script();
    EXPECT_EQ(c->script, first) << "compiled once";

    // A new script file raises the visitor's script-changed flag, so the
    // next tick compiles that one; a script the archives lack is an empty
    // one, without texts.
    c->get_visitor()->set_script_file("OTHER.TXT");
    c->run_script();
    ASSERT_NE(c->script, nullptr);
    EXPECT_EQ(c->script->find_variable("said"), nullptr) << "the old script went";
    EXPECT_EQ(c->script_texts, nullptr);

    event_registry.add(i16(c->id), EVENT_TYPE_UNIT);
    c->free_script();
    EXPECT_EQ(c->script, nullptr);
    EXPECT_EQ(event_registry.find(i16(c->id), EVENT_TYPE_UNIT), 0) << "the registry forgets the customer";
    event_registry.deinit();
    script_res.close();
}

// A guest with the script of one before it takes the dialogue texts that
// one left, without reading or even looking for the file again; texts of a
// script whose holder still has them are not shared; opening the archives
// again looks at the files anew.
TEST_F(CustomerPartsTest, AGuestWithTheScriptOfOneBeforeTakesTheTextsItLeft) {
    const std::string script = "\"visit\" { INT said\n said = 7 }";
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    dir.write("RESOURCE/SSCRIPT.RES",
              datagen::script_archive_image({{"TELL_RECIPE_2.TXT", script}, {"PLAIN.TXT", script}}));
    const std::string texts_file =
        dir.write("SCRIPT/EXTRACTED/TELL_RECIPE_2_extracted.res", "001\r\nHello.\r\nHello.\r\n~\r\n");
    script_res.open();
    event_registry.init();

    UnitCustomer* a = scripted_guest("TELL_RECIPE_2.TXT");
    const DialogTextRes* texts = a->script_texts;
    ASSERT_NE(texts, nullptr);
    const i32 hello = texts->find_code("Hello.");
    EXPECT_GT(hello, 0);
    UnitCustomer* b = scripted_guest("TELL_RECIPE_2.TXT");
    ASSERT_NE(b->script_texts, nullptr);
    EXPECT_NE(b->script_texts, texts) << "texts in use are not shared";
    b->free_script();
    a->free_script();

    ASSERT_EQ(std::remove(texts_file.c_str()), 0);
    UnitCustomer* c = scripted_guest("TELL_RECIPE_2.TXT");
    ASSERT_NE(c->script_texts, nullptr) << "kept, not looked for again";
    EXPECT_EQ(c->script_texts->find_code("Hello."), hello);
    EXPECT_EQ(c->script_texts->record_count(), 1);
    c->free_script();

    // Once kept, texts cost a scripted guest nothing: compiling and freeing
    // the script allocates as much as the same script without texts.
    const auto allocations_of = [](const char* name) {
        ScriptStatementCompile* root = nullptr;
        DialogTextRes* texts = nullptr;
        HeapAllocations heap;
        compile_event_script(name, &root, &texts);
        free_event_script(&root, &texts);
        return heap.made();
    };
    allocations_of("PLAIN.TXT");
    EXPECT_EQ(allocations_of("TELL_RECIPE_2.TXT"), allocations_of("PLAIN.TXT"));

    script_res.open();
    UnitCustomer* d = scripted_guest("TELL_RECIPE_2.TXT");
    EXPECT_EQ(d->script_texts, nullptr) << "the archives opened again: the gone file was noticed";
    d->free_script();
    event_registry.deinit();
    script_res.close();
}

// The first compile after the archives opened looks for the texts file of
// every script they hold and makes each a root with its tree's first block:
// a script first compiled later looks nothing up on disk (a texts file made
// since is not seen until the archives open again) and takes nothing from
// the heap; a name in other letter case names the same texts and root.
TEST_F(CustomerPartsTest, EveryScriptsTextsAreLookedForWhenTheArchivesAreFirstUsed) {
    const std::string script = "\"visit\" { INT said\n said = 7 }";
    for (const char* archive : ScriptRes::kFileNames)
        dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
    dir.write("RESOURCE/SSCRIPT.RES", datagen::script_archive_image({{"FIRST.TXT", script}, {"SECOND.TXT", script}}));
    script_res.open();
    ScriptStatementCompile* root = nullptr;
    DialogTextRes* texts = nullptr;
    ASSERT_TRUE(compile_event_script("FIRST.TXT", &root, &texts));
    free_event_script(&root, &texts);

    dir.write("SCRIPT/EXTRACTED/SECOND_extracted.res", "001\r\nHello.\r\nHello.\r\n~\r\n");
    {
        HeapAllocations heap;
        ASSERT_TRUE(compile_event_script("SECOND.TXT", &root, &texts));
        EXPECT_EQ(heap.made(), 0u) << "the root and its tree's first block were made ahead";
    }
    EXPECT_EQ(texts, nullptr) << "answered before the file was made";
    free_event_script(&root, &texts);

    script_res.open();
    ASSERT_TRUE(compile_event_script("SECOND.TXT", &root, &texts));
    const DialogTextRes* found = texts;
    const ScriptStatementCompile* kept_root = root;
    ASSERT_NE(found, nullptr);
    free_event_script(&root, &texts);
    ASSERT_TRUE(compile_event_script("second.txt", &root, &texts));
    EXPECT_EQ(texts, found) << "the same file's texts, kept";
    EXPECT_EQ(root, kept_root);
    free_event_script(&root, &texts);
    script_res.close();
}

// A guest with the script of one before it is compiled into the tree that
// one left, as a new tree (the one before had run); two guests of one script
// at once never share a tree; a script that does not compile shows its
// message at every compile; opening the archives again compiles the script
// from its new text.
TEST_F(CustomerPartsTest, AGuestWithTheScriptOfOneBeforeIsCompiledIntoTheTreeItLeft) {
    const auto write_scripts = [&](const char* visit) {
        for (const char* archive : ScriptRes::kFileNames)
            dir.write(std::string("RESOURCE/") + archive, datagen::script_archive_image({}));
        dir.write("RESOURCE/SSCRIPT.RES", datagen::script_archive_image(
                                              {{"TELL_RECIPE_2.TXT", visit}, {"BROKEN.TXT", "\"broken\" { said = }"}}));
        script_res.open();
    };
    write_scripts("\"visit\" { INT said\n said = ( said + 7 ) }");
    event_registry.init();
    const auto said = [](const UnitCustomer* c) {
        i32 n = -1;
        if (const ScriptStatementVariable* v = c->script ? c->script->find_variable("said") : nullptr)
            v->value_bits(&n);
        return n;
    };

    UnitCustomer* a = scripted_guest("TELL_RECIPE_2.TXT");
    UnitCustomer* b = scripted_guest("TELL_RECIPE_2.TXT");
    ASSERT_NE(a->script, b->script);
    const ScriptStatementCompile* trees[] = {a->script, b->script};
    a->run_script();
    EXPECT_EQ(said(a), 14);
    a->free_script();
    b->free_script();
    UnitCustomer* c = scripted_guest("TELL_RECIPE_2.TXT");
    EXPECT_TRUE(c->script == trees[0] || c->script == trees[1]) << "a tree left behind";
    EXPECT_EQ(said(c), 7) << "compiled anew, not run on from where the guest before left it";
    c->free_script();

    testing::internal::CaptureStderr();
    UnitCustomer* d = scripted_guest("BROKEN.TXT");
    const ScriptStatementCompile* broken = d->script;
    EXPECT_EQ(d->script->child_count(), 0);
    d->free_script();
    UnitCustomer* e = scripted_guest("BROKEN.TXT");
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(e->script, broken);
    EXPECT_EQ(e->script->child_count(), 0);
    const std::string report = e->script->status.c_str();
    ASSERT_NE(report.find("Line number"), std::string::npos) << report;
    const size_t first = boxes.find("Line number");
    ASSERT_NE(first, std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Line number", first + 1), std::string::npos) << "shown at each compile: " << boxes;
    e->free_script();

    write_scripts("\"visit\" { INT said\n said = ( said + 9 ) }");
    UnitCustomer* f = scripted_guest("TELL_RECIPE_2.TXT");
    EXPECT_EQ(said(f), 9) << "the new text";
    f->free_script();
    event_registry.deinit();
    script_res.close();
}

TEST_F(CustomerPartsTest, VisitorsBoundForTheFirmDrawEncountersThatFitIt) {
    set_tuning("GVISITOR", "script", "100");
    set_tuning("GVISITOR", "script/f", "1");
    const UnitNameRecord* first = unit_name_res.get(1);
    const UnitNameRecord* last = unit_name_res.get(2);
    ASSERT_TRUE(first && last);
    constexpr i16 kWholeBody = 3;
    StaffInfo* person = staff_res.get(staff_res.append());
    person->first_name = 1;
    person->last_name = 2;
    person->gender = 'F';
    person->body_model = kWholeBody;
    const std::string chef_name = std::string(first->code) + "," + last->code;
    auto offer = [](const std::string& encounter) {
        random_customer_system.clear();
        const std::string text = "[TOTAL_DIALOG_SCRIPT]\n<TELL_RECIPE>3\n<CHEF_JOIN>1\n" + encounter + "\n";
        random_customer_system.parse(text.c_str(), i32(text.size()), 0);
        random_customer_system.draw_month(1);
    };
    auto bound_visitor = [&](bool in_group) {
        Visitor* v = in_group ? add_party(2)[0]->get_visitor() : visitor_array.get(visitor_array.add(city_id));
        v->target_firm_id = i16(firm->id);
        return v;
    };
    struct Case {
        const char* what;
        std::string encounter;
        bool in_group;
        const char* script;  // null: the encounter is given back
    };
    const Case cases[] = {
        {"a chef who wants to join, alone", "[CHEF_JOIN]\n<ChefName>" + chef_name, false, "CHEF_JOIN_1.TXT"},
        {"a chef in a group", "[CHEF_JOIN]\n<ChefName>" + chef_name, true, nullptr},
        {"a recipe of another cuisine", "[TELL_RECIPE]\n<Script>2\n<RecipeClass>IT", false, nullptr},
        {"a recipe drawn for the firm", "[TELL_RECIPE]\n<Script>2\n<RecipeClass>FR", false, "TELL_RECIPE_2.TXT"},
    };
    for (const Case& c : cases) {
        offer(c.encounter);
        Visitor* v = bound_visitor(c.in_group);
        v->assign_encounter();
        Encounter* e = random_customer_system.get(1);
        if (!c.script) {
            EXPECT_EQ(i32{v->encounter_id}, 0) << c.what;
            EXPECT_EQ(e->state, ENCOUNTER_FREE) << c.what << ": given back";
            EXPECT_FALSE(v->has_script()) << c.what;
            continue;
        }
        EXPECT_EQ(i32{v->encounter_id}, 1) << c.what;
        EXPECT_STREQ(v->script_file, c.script) << c.what;
        if (e->kind == ENCOUNTER_CHEF_JOIN) {
            EXPECT_EQ(std::string(v->name), std::string(first->display_name) + " " + last->display_name);
            EXPECT_EQ(i32{v->appearance.unique_model}, kWholeBody) << "the person's own look";
            EXPECT_EQ(i32{v->appearance.head_model}, 0);
            EXPECT_EQ(i32{v->appearance.model_class}, 6) << "a woman's model class";
        } else {
            const RecipeInfo* drawn = recipe_res.get_recipe(e->recipe);
            ASSERT_NE(drawn, nullptr) << "a free recipe was drawn";
            EXPECT_NE(drawn->find_cuisine_class(firm->cuisine_class), 0);
            EXPECT_EQ(recipe_array.find_recipe(e->recipe), 0) << "not one of the book's recipes";
        }
        v->encounter_id = 0;
    }

    // One customer inside with an encounter is as many as the firm takes.
    offer("[CHEF_JOIN]\n<ChefName>" + chef_name);
    Visitor* carrier = bound_visitor(false);
    carrier->assign_encounter();
    ASSERT_EQ(i32{carrier->encounter_id}, 1);
    const UnitCustomer* inside = add_customer(i32(carrier->id));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(i32{inside->look.unique_model}, kWholeBody) << "the customer wears its visitor's look";
    random_customer_system.release_encounter(1);
    Visitor* next = bound_visitor(false);
    next->assign_encounter();
    EXPECT_EQ(i32{next->encounter_id}, 0);
    random_customer_system.clear();
    staff_res.free();
}

// A running lesson keeps its guests plain: no visitor draws an encounter
// while it runs. Once it is over the record still holds the lesson reached,
// and encounters come again.
TEST_F(CustomerPartsTest, VisitorsDrawNoEncounterOnlyWhileALessonRuns) {
    set_tuning("GVISITOR", "script", "100");
    set_tuning("GVISITOR", "script/f", "1");
    const std::string text = "[TOTAL_DIALOG_SCRIPT]\n<TELL_RECIPE>3\n[TELL_RECIPE]\n<Script>2\n<RecipeClass>FR\n";
    const struct {
        const char* what;
        i16 lesson_reached;
        i8 lesson_running;
        bool encounter;
    } cases[] = {
        {"no lesson", 0, 0, true},
        {"a lesson reached and finished", 4, 0, true},
        {"a lesson running", 4, 4, false},
        {"a lesson running before any was reached", 0, 2, false},
    };
    for (const auto& c : cases) {
        random_customer_system.clear();
        random_customer_system.parse(text.c_str(), i32(text.size()), 0);
        random_customer_system.draw_month(1);
        game_record.tutorial_lesson = c.lesson_reached;
        tutorial.lesson = c.lesson_running;
        Visitor* v = visitor_array.get(visitor_array.add(city_id));
        v->target_firm_id = i16(firm->id);
        v->assign_encounter();
        EXPECT_EQ(v->encounter_id != 0, c.encounter) << c.what;
        EXPECT_EQ(random_customer_system.get(1)->state != ENCOUNTER_FREE, c.encounter) << c.what;
    }
    game_record.tutorial_lesson = 0;
    tutorial.lesson = 0;
    random_customer_system.clear();
}

TEST_F(CustomerPartsTest, NameLabelsShowOnlyForUnitsTheCurrentViewShows) {
    UnitCustomer* c = add_party(1)[0];
    const i16 own_floor = c->floor_id;
    struct Case {
        i8 mode;
        bool firm_shown;
        i16 floor;
        bool firm_unit;
        bool shown;
    };
    const Case cases[] = {
        {GAME_MODE_CITY, true, own_floor, true, true},
        {GAME_MODE_CITY, false, own_floor, true, false},
        {GAME_MODE_CITY, true, i16(own_floor + 1), true, false},
        {GAME_MODE_PLACE, true, own_floor, true, false},
        // A unit of no firm shows in the place view's two modes only.
        {GAME_MODE_PLACE, false, 0, false, true},
        {5, false, 0, false, true},
        {GAME_MODE_CITY, false, 0, false, false},
    };
    for (const Case& k : cases) {
        sys.game_mode = k.mode;
        city_view.selected_occupier = k.firm_shown ? i16(firm->id) : 0;
        city_view.floor_id = k.floor;
        c->floor_id = k.firm_unit ? own_floor : 0;
        EXPECT_EQ(c->name_label_shown(), k.shown) << int(k.mode) << " " << k.firm_shown << " " << k.floor;
    }
    c->floor_id = own_floor;
    city_view.selected_occupier = 0;
    city_view.floor_id = 0;
}

}  // namespace

namespace {

TEST_F(CustomerPartsTest, ABackSeatIsTakenFromBehindAndLeftFacingTheOtherWay) {
    ItemDiningChair* seat = chair(0, 0);
    ASSERT_NE(seat, nullptr);
    const i16 id = floor()->add_unit(UNIT_PLAYER, 3, 3, nullptr, 0, 0, 0);
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    unit->target_items[Unit::kUseItem] = seat->id;
    ASSERT_EQ(unit->issue_order(UnitOrder::set(ORDER_SIT_BACK, seat->id, seat->x1, seat->y1, 0)), ORDER_TAKEN);
    for (i32 i = 0; i < 400 && unit->order.id != ORDER_SIT_IDLE; ++i) tick();
    ASSERT_EQ(+unit->order.id, ORDER_SIT_IDLE);
    EXPECT_TRUE(unit->flags & Unit::FLAG_SEATED);
    EXPECT_FALSE(unit->flags & Unit::FLAG_STANDING);
    EXPECT_EQ(unit->seat_kind, Unit::SEAT_BACK);
    const i32 seated_facing = unit->facing.get_direction();

    ASSERT_NE(unit->stand_up(), ORDER_REFUSED);
    EXPECT_EQ(+unit->order.id, ORDER_STAND_UP_BACK);
    for (i32 i = 0; i < 400 && unit->order.id == ORDER_STAND_UP_BACK; ++i) tick();
    EXPECT_EQ(+unit->order.id, ORDER_STOP);
    EXPECT_FALSE(unit->flags & Unit::FLAG_SEATED);
    EXPECT_TRUE(unit->flags & Unit::FLAG_STANDING);
    EXPECT_EQ(unit->seat_kind, Unit::SEAT_NONE);
    EXPECT_EQ(unit->facing.get_direction(), (seated_facing + 4) % 8) << "a half turn on the way out";
}

TEST_F(CustomerPartsTest, AGuestBlockedOnItsWayToAChairSitsOnceTheWayClearsOrGivesUp) {
    // The guest walks west to its place behind the table's first chair (the
    // chair's front place, from where it sits down); two cells before it,
    // someone steps into that place and stays, or leaves again while the
    // guest waits. Four frames a second leave it the fewest tries to step
    // aside.
    sys.frame_rate = 4;
    for (const bool leaves : {true, false}) {
        ItemDiningChair* seat = chair(0, 0);
        UnitCustomer* guest = add_party(1)[0];
        guest->set_cell(floor()->id, 9, 5);
        guest->start_task(DEBUG_CUSTOMER_TASK_HAVE_MEAL, 0);
        ItemPlacement p;
        p.clear();
        seat->get_placement(&p);
        ASSERT_EQ(guest->sit_on_seat(p, 0), ORDER_TAKEN);
        ASSERT_EQ(+guest->order.id, ORDER_SIT_FRONT) << "the chair's front place is open";
        Unit* in_the_way = nullptr;
        bool waited = false;
        for (i32 i = 0; i < 600 && guest->order.id == ORDER_SIT_FRONT; ++i) {
            tick();
            if (!in_the_way && guest->footprint_x == 7 * 16)
                in_the_way = unit_array.get(floor()->add_unit(UNIT_PLAYER, 5, 5, nullptr, 0, 0, 0));
            if (guest->action.id == ACTION_STOP) {
                waited = true;
                if (leaves && in_the_way) in_the_way->set_cell(floor()->id, 12, 11);
            }
        }
        EXPECT_TRUE(waited) << leaves;
        if (leaves) {
            EXPECT_EQ(+guest->order.id, ORDER_SIT_IDLE) << "seated";
            EXPECT_EQ(guest->seat_kind, Unit::SEAT_FRONT);
        } else {
            EXPECT_EQ(+guest->order.id, ORDER_STOP) << "the order failed";
            EXPECT_EQ(guest->seat_kind, Unit::SEAT_NONE);
            EXPECT_EQ(guest->destination_count, 0);
        }
        ASSERT_NE(in_the_way, nullptr);
        guest->flags |= Unit::FLAG_REMOVED;
        in_the_way->flags |= Unit::FLAG_REMOVED;
        tick();
    }
}

TEST_F(CustomerPartsTest, OnlyAWomansWalkTakesTheWomansWalkPose) {
    // The visitor's record is read only for a walk: the pose must still
    // follow the visitor's gender for every walk and leave the rest alone.
    struct Case {
        u8 gender;
        bool has_visitor;
        i16 anim, drawn;
    };
    const Case cases[] = {{GENDER_FEMALE, true, 11, 12}, {GENDER_FEMALE, true, 20, 12}, {GENDER_FEMALE, true, 18, 18},
                          {GENDER_FEMALE, true, 0, 0},   {GENDER_MALE, true, 11, 11},   {GENDER_MALE, true, 20, 20},
                          {GENDER_FEMALE, false, 11, 11}};
    for (const Case& c : cases) {
        UnitCustomer* guest = add_party(1, 50, c.gender)[0];
        ASSERT_NE(guest, nullptr);
        if (!c.has_visitor) guest->visitor_index = 0;
        guest->anim_id = c.anim;
        guest->choose_pose();
        EXPECT_EQ(guest->anim_id, c.drawn) << int(c.gender) << " " << c.has_visitor << " " << c.anim;
        // The walk is drawn for one frame; the action's own comes back at the next step.
        EXPECT_EQ(guest->held_anim_id, c.drawn != c.anim ? c.anim : -1) << int(c.gender) << " " << c.anim;
    }
}

}  // namespace
