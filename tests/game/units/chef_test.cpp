// Chefs in the test restaurant: cuisine skills and learning, apprentices,
// and the COOK and PREPARE_FOOD tasks taking a food order from the firm's
// list to a cooked dish at the kitchen's stove.
#include <gtest/gtest.h>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "game/interior/item_use.h"
#include "game/state/messages.h"
#include "game/state/mysterious_item.h"
#include "game/res/unit_constants.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/units/unit_customer.h"
#include "platform/clock.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/tick_clocks.h"

namespace {

// Item type looked for both in the item table, by stove_info, and in a chef's memory, through
// remembered_slot, so both must mean the same type.
constexpr i16 kChefStoveType = 20;
// Real milliseconds per tick. SetUp puts the same value in sys.elapsed_ms, so the step a unit is
// told of and the step the clocks make agree; change one only with the other.
constexpr u32 kChefTickMs = 250;

// Each test starts with an open firm, its menu and one waiting guest, but no chef and no stove. A
// test adds these with add_chef and add_stove, places orders with order_dish and then either calls
// a chef's methods directly or drives its whole task with tick. Leaving out the stove is itself a
// case, so the fixture does not place one.
class ChefTest : public RestaurantFixture {
protected:
    // The base fixture goes first because the firm, floor and menu used here come from it. Clocks,
    // speed and tables are set before the guest, the first unit, is added.
    void SetUp() override {
        RestaurantFixture::SetUp();
        plat::use_virtual_clock(true);
        sys.elapsed_ms = kChefTickMs;
        sys.speed = 1;
        sys.game_mode = 3;
        load_unit_constants();
        load_staff_tuning();
        message_res.init();
        message_array.clear();
        // A fixed seed makes random draws repeat from run to run, so a failure can be reproduced.
        misc.set_random_seed(5);
        firm->open_state = FIRM_OPEN;
        // The guest the orders are for, waiting for its food: an order whose
        // customer is gone is cancelled.
        guest = floor()->add_unit(UNIT_CUSTOMER, 8, 16, nullptr, 0, 0, 0);
        // A fatal failure in SetUp keeps the test body from running, so the line below never looks
        // up a guest that was not added.
        ASSERT_NE(guest, 0);
        unit_array.get(guest)->as_customer()->phase = PHASE_WAITING;
    }
    // Units and messages go before the message table and the base fixture's restaurant are torn
    // down. The clock switch and the sys fields are global and would carry over into the next test
    // if they were left set.
    void TearDown() override {
        unit_array.clear();
        message_array.clear();
        message_res.free();
        plat::use_virtual_clock(false);
        sys.elapsed_ms = 0;
        sys.speed = 0;
        sys.game_mode = 0;
        RestaurantFixture::TearDown();
    }
    // A chef in the kitchen, on the firm's staff list.
    UnitChef* add_chef(i16 x, i16 y) {
        // The unit is reached through its id, and its floor, cell and type are set by init before
        // it is attached to the floor and entered with the firm.
        const i16 id = unit_array.add_unit(UNIT_CHEF);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(UNIT_CHEF, i16(floor()->id), x, y, look, 0, 0, 0);
        floor()->attach_unit(id, false);
        firm->add_unit_id(id, true);
        // Comes last, since the room follows from the floor and cell given above. Teaching between
        // chefs depends on room_id being the kitchen.
        unit->update_room();
        return unit->as_chef();
    }
    // Infos are numbered from 1, which leaves 0 free to mean that no item of the type exists. The
    // first match is taken.
    static i32 stove_info() {
        for (i32 i = 1; i <= item_res.info_count; ++i)
            if (item_res.get_info(i)->type == kChefStoveType) return i;
        return 0;
    }
    // A stove at column x as the player places one: its back to the
    // kitchen's bottom wall, its front to the room, where the floor's own
    // check accepts it.
    i32 add_stove(i16 x) {
        // Returns 0 both when there is no stove type and when the floor refuses the place;
        // otherwise the id of the new item.
        const i32 info = stove_info();
        if (!info || !floor()->can_place_item(info, kBackToBottomWall, x, kStoveRow)) return 0;
        return floor()->add_item(info, kBackToBottomWall, x, kStoveRow, false, true);
    }
    static constexpr i32 kBackToBottomWall = 0;
    // One row inside the kitchen's bottom edge.
    static constexpr i16 kStoveRow = kKitchenRoom[3] - 1;
    // A waiting order of dish d (0-based) of the menu; its id.
    i32 order_dish(i32 d, u8 course = 1) {
        // The spec names the guest, table and firm the order belongs to. Course defaults to 1;
        // passing 0 makes an order that chefs take earlier.
        FoodOrderSpec spec;
        spec.customer = guest;
        spec.time_ordered = game_clock.minute;
        spec.table = table(0)->id;
        spec.firm = firm->id;
        spec.course = course;
        // find_dish turns a recipe id into a position on the menu and get_dish turns that position
        // into the dish, so the recipe must still be on the menu when this is called.
        spec.dish = menu()->get_dish(menu()->find_dish(dish_recipes[d]));
        FoodOrder order{};
        order.init(spec);
        // The local order ends with this function. Tests follow the firm's order, fetched from
        // food_order_array by the id returned here.
        return firm->add_customer_order(order);
    }
    i16 guest = 0;
    // A dish has two numbers that are easily mixed up. Chefs' recipe skills go by this definition,
    // while orders, menu lookups and gain_skill_from_dish take the recipe id in dish_recipes.
    i16 definition(i32 d) const { return recipe_array.get(dish_recipes[d])->definition; }
    // Both clocks move before the unit is processed, so it acts on the new time. The game minute
    // is stepped by hand at half a minute a tick: 2000 ticks are 1000 game minutes.
    static void tick(Unit* unit) {
        advance_tick_clocks(kChefTickMs);
        game_clock.minute += 0.5f;
        unit->process();
    }
    // Counts by message kind over the firm's 1-based list, passing over ids whose record no longer
    // exists. Tests compare counts, so a message sent twice fails as well as one not sent.
    i32 firm_messages(i16 kind) const {
        i32 n = 0;
        for (i32 i = 1; i <= firm->message_count(); ++i)
            if (const MessageRecord* r = message_array.get(firm->get_message_id(i)); r && r->kind == kind) ++n;
        return n;
    }
};

// Every chef hired or loaded keeps room for what it may learn: the shared
// pool holds spares for all the chefs' unknown recipes and grows with their
// number, not with a slab as large as all before it per chef.
TEST_F(ChefTest, ManyChefsReserveTheirLearningInAPoolOfTheirSize) {
    constexpr i32 kChefs = 48;
    i32 recipes = 0;
    // Ids can have gaps, so only recipes that exist are counted.
    for (i32 id = 1; id <= recipe_array.size(); ++id) recipes += recipe_array.get(id) != nullptr;
    ASSERT_GT(recipes, 0);
    for (i32 n = 0; n < kChefs; ++n) {
        UnitChef* chef = add_chef(4, 16);
        ASSERT_NE(chef, nullptr);
        ASSERT_EQ(chef->recipe_count(), 0) << "a chef without a staff record knows nothing";
        chef->reserve_learning();
    }
    // With 10 recipes this would be 48 * 10 = 480: at least 480 spares must be ready, and the
    // slabs may hold at most 960 blocks. The upper bound is what catches a pool that grows by its
    // whole size for each chef.
    const i32 unknown = kChefs * recipes;
    EXPECT_GE(unit_array.chef_recipes.spare_count(), unknown) << "every chef may learn without allocating";
    EXPECT_LE(unit_array.chef_recipes.slab_blocks(), 2 * unknown);
    // A chef loaded again (as a load reserves) asks for nothing more.
    const i32 made = unit_array.chef_recipes.slab_blocks();
    // The unit added last has the highest id, so this is the last chef of the loop, whose room is
    // already reserved.
    unit_array.get(unit_array.size())->as_chef()->reserve_learning();
    EXPECT_EQ(unit_array.chef_recipes.slab_blocks(), made);
}

TEST_F(ChefTest, CuisineSkillIsTheMeanOfTheBestRecipesAndNeverFalls) {
    UnitChef* chef = add_chef(4, 16);
    // The three French dishes as one cuisine type for this test.
    const i16 type = recipe_res.get_recipe(definition(1))->default_cuisine_type();
    // All three dishes get the second one's type, so that one call of update_cuisine_skill takes
    // in all of them: 90 + 60 + 30 = 180.
    for (i32 d = 0; d < kDishes; ++d) recipe_res.get_recipe(definition(d))->types[0] = type;
    const i16 french = recipe_res.get_recipe(definition(0))->first_cuisine_class();
    const float skills[kDishes] = {90, 60, 30};
    for (i32 d = 0; d < kDishes; ++d) EXPECT_GT(chef->add_recipe(definition(d), skills[d]), 0);
    // The refused call offers skill 10, and the next line shows that it does not overwrite the 90
    // already there.
    EXPECT_EQ(chef->add_recipe(definition(0), 10), 0) << "a known recipe is not added again";
    EXPECT_FLOAT_EQ(chef->get_recipe(chef->find_recipe(definition(0)))->skill, 90);
    // The divisor is one more than the number of recipes, so the result is 45 and not the plain
    // mean of 60.
    EXPECT_FLOAT_EQ(chef->update_cuisine_skill(french, type), 45) << "180 / (3 + 1)";
    while (chef->recipe_count()) chef->remove_recipe(1);
    // With no recipe left there is nothing to average, so the 45 can only come from the value the
    // chef stored at the earlier call.
    EXPECT_FLOAT_EQ(chef->update_cuisine_skill(french, type), 45) << "the best value reached stays";

    // Sorted by the recipes' names.
    for (i32 d = 0; d < kDishes; ++d) chef->add_recipe(definition(d), 50);
    // Each neighbouring pair must be strictly ascending, so an equal name fails too. Because of
    // this order a recipe's position is not the order of adding, and tests with several recipes
    // look it up with find_recipe.
    for (i32 i = 2; i <= chef->recipe_count(); ++i)
        EXPECT_LT(std::strcmp(recipe_res.get_recipe(chef->get_recipe(i - 1)->recipe)->name,
                              recipe_res.get_recipe(chef->get_recipe(i)->recipe)->name),
                  0);
}

TEST_F(ChefTest, ADishTeachesItsCookAndTheBestChefInTheRoomTeachesMore) {
    UnitChef* cook = add_chef(4, 16);
    UnitChef* master = add_chef(6, 16);
    // A teacher is sought in the cook's own room, so both chefs must really stand in the kitchen
    // for the figures below to hold.
    ASSERT_EQ(cook->room_id, kitchen_id);
    ASSERT_EQ(master->room_id, kitchen_id);
    cook->add_recipe(definition(0), 40);
    master->add_recipe(definition(0), 80);
    cook->gain_skill_from_dish(dish_recipes[0], false);
    // The dish's own 2 points are added first, giving 42. The gap to the master is then 80 - 42 =
    // 38, and a quarter of it, 9.5, is added: 51.5.
    EXPECT_FLOAT_EQ(cook->get_recipe(cook->find_recipe(definition(0)))->skill, 51.5f) << "40 + 2, then + 38 / 4";
    master->gain_skill_from_dish(dish_recipes[0], false);
    EXPECT_FLOAT_EQ(master->get_recipe(1)->skill, 82) << "nobody better to learn from";
    cook->gain_skill_from_dish(dish_recipes[1], false);
    // Neither chef knew this dish, so the cook starts from 0 and gains only the 2 points, with
    // nothing from the master.
    EXPECT_FLOAT_EQ(cook->get_recipe(cook->find_recipe(definition(1)))->skill, 2) << "an unknown dish is learnt";
}

TEST_F(ChefTest, ACookedDishUsesTheStockTheMenuReservedForItsCook) {
    UnitChef* cook = add_chef(4, 16);
    UnitChef* other = add_chef(6, 16);
    FoodMenuDish* dish = menu()->get_dish(menu()->find_dish(dish_recipes[0]));
    const RecipeInfo* def = recipe_res.get_recipe(definition(0));
    const RecipeIngredient* row = def->get_ingredient(1);
    // Recipes measure an ingredient in usage units and stock is kept in purchase units. The
    // quantities below are multiples of this converted amount, so one cooked dish shows as exactly
    // one step.
    const float used = ingred_res.get(row->ingredient)->usage_to_purchase(row->amount);
    // Entries of the dish's first ingredient: held by the cook, held by
    // another chef, and one the cook holds too little of.
    auto entry = [&](UnitChef* owner, float quantity) {
        // A usable entry is tied in three ways: it names its owner, it is in the owner's inventory
        // and it is on the dish's stock list.
        const i16 id = i16(inventory_array.add(1, row->ingredient, quantity, 50, 1.0f, i16(owner->id)));
        owner->inventory.append(&id);
        dish->add_stock_entry(id);
        return id;
    };
    // The second entry names the cook as owner and is put on the dish's list, but is never
    // appended to the cook's inventory. It shows that the inventory decides what may be used.
    const i16 held = entry(cook, 10 * used),
              elsewhere = i16(inventory_array.add(1, row->ingredient, 10 * used, 50, 1.0f, i16(cook->id)));
    dish->add_stock_entry(elsewhere);
    const i16 short_entry = entry(cook, used / 2);
    const i16 others = entry(other, 10 * used);

    // While the dish is the other chef's, cooking it draws on that chef's entry even though the
    // first cook does the work. This is the one call that takes others from 10 to 9 amounts, as
    // the last check expects.
    dish->cook = i16(other->id);
    cook->gain_skill_from_dish(dish_recipes[0], false);
    EXPECT_FLOAT_EQ(inventory_array.get(held)->quantity, 10 * used) << "the dish is another chef's to cook";
    dish->cook = i16(cook->id);
    cook->gain_skill_from_dish(dish_recipes[0], true);
    EXPECT_FLOAT_EQ(inventory_array.get(held)->quantity, 10 * used) << "a contest uses its own stock";
    cook->gain_skill_from_dish(dish_recipes[0], false);
    // Three calls were made, yet only this one takes from the cook's entry: the first was charged
    // to the other chef and the second was a contest.
    EXPECT_FLOAT_EQ(inventory_array.get(held)->quantity, 9 * used) << "the recipe's amount, in purchase units";
    EXPECT_FLOAT_EQ(inventory_array.get(elsewhere)->quantity, 10 * used) << "not in its holder's inventory";
    EXPECT_FLOAT_EQ(inventory_array.get(short_entry)->quantity, used / 2) << "too little is left alone";
    EXPECT_FLOAT_EQ(inventory_array.get(others)->quantity, 9 * used) << "its holder's own entry";
}

TEST_F(ChefTest, TheDaysSettlementServesAKitchenOrderItsChefStillCooks) {
    UnitChef* chef = add_chef(4, 16);
    chef->add_recipe(definition(0), 40);
    // A copy, so setting its state, chef and price leaves the guest's own order as it was.
    FoodOrder cooked = *food_order_array.get(order_dish(0));
    cooked.state = ORDER_COOKED;
    cooked.chef = i16(chef->id);
    cooked.price = menu()->get_dish(menu()->find_dish(dish_recipes[0]))->discounted_price();
    const float price = cooked.price;
    // A free dish would make the sales check below pass with nothing booked.
    ASSERT_GT(price, 0.0f);
    firm->add_kitchen_order(cooked);
    // Settles two days at once: the price is booked twice and the chef gains 2 points for each
    // day, 40 + 2 * 2 = 44.
    firm->settle_kitchen_orders(2);
    EXPECT_FLOAT_EQ(firm->get_month_figure(FINANCE_SALES), 2 * price) << "booked once a day";
    EXPECT_FLOAT_EQ(chef->get_recipe(chef->find_recipe(definition(0)))->skill, 44) << "FOODCONS 2 a day";

    // Gone from the menu with no other dish of its kind served yet: nothing
    // is served in its place.
    menu()->remove_dish(menu()->find_dish(dish_recipes[0]), true);
    firm->settle_kitchen_orders(1);
    // The figure still stands at the two days booked before, so the third day added nothing.
    EXPECT_FLOAT_EQ(firm->get_month_figure(FINANCE_SALES), 2 * price);
}

// The two refusals differ: can_take_apprentice gives 0 for a chef who is unsuitable and -1 when
// the master's three places are taken. add_apprentice returns the 1-based place it filled, or 0.
TEST_F(ChefTest, AMasterTakesThreeApprenticesAndLosesFameForOneReleased) {
    UnitChef* master = add_chef(4, 16);
    master->master = 1;
    master->fame = 50;
    master->add_recipe(definition(0), 70);
    UnitChef* pupils[4] = {add_chef(6, 16), add_chef(8, 16), add_chef(4, 18), add_chef(6, 18)};
    EXPECT_EQ(pupils[0]->can_take_apprentice(pupils[1]->id), 0) << "no master";
    EXPECT_EQ(master->can_take_apprentice(master->id), 0) << "a master is not ordinary";
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(master->add_apprentice(pupils[i]->id), i + 1);
    EXPECT_EQ(master->can_take_apprentice(pupils[3]->id), -1);
    EXPECT_EQ(master->add_apprentice(pupils[3]->id), 0);
    EXPECT_FLOAT_EQ(pupils[0]->get_recipe(1)->skill, 0) << "the master's recipes, unpractised";

    // Lifts the skill from 0 to 5. Any practice is what separates a recipe the pupil keeps on
    // release from one that is taken back.
    pupils[1]->raise_recipe_skill(definition(0), 5);
    EXPECT_TRUE(master->remove_linked_chef(pupils[1]->id));
    // A release costs 10 fame, 50 - 10 = 40, and sends one message of kind 26.
    EXPECT_EQ(master->fame, 40);
    EXPECT_EQ(firm_messages(26), 1);
    EXPECT_EQ(master->apprentice_count, 2);
    // The array counts from 0: with the pupil at index 1 gone, the one at index 2 moves down.
    EXPECT_EQ(master->apprentices[1], pupils[2]->id) << "the list closes the gap";
    EXPECT_EQ(pupils[1]->recipe_count(), 1) << "a practised recipe is kept";
    EXPECT_TRUE(master->remove_linked_chef(pupils[0]->id));
    EXPECT_EQ(pupils[0]->recipe_count(), 0) << "an unpractised one is forgotten";
    // Less than the 10 a release costs, so the next check shows fame stopping at 0 and not going
    // to -6.
    master->fame = 4;
    EXPECT_TRUE(master->remove_linked_chef(pupils[2]->id));
    EXPECT_EQ(master->fame, 0);
    EXPECT_EQ(firm_messages(26), 3);
}

TEST_F(ChefTest, AChefClaimsCooksAndFinishesAnOrderAtTheStove) {
    const i32 stove = add_stove(6);
    ASSERT_NE(stove, 0);
    UnitChef* chef = add_chef(4, 16);
    UnitChef* other = add_chef(8, 16);
    chef->add_recipe(definition(0), 60);
    // The guest ordered the dish after a beverage of the same id.
    UnitCustomer* customer = unit_array.get(guest)->as_customer();
    // Both entries carry the same recipe id and differ in kind, with the beverage first. A search
    // by id alone would score the wrong entry. A score of -1 means not scored yet.
    customer->dishes[0] = DishEntry{dish_recipes[0], DishEntry::kColdBeverage, 2.0f, 0, DishEntry::ORDERED, -1};
    customer->dishes[1] = DishEntry{dish_recipes[0], 1, 5.0f, 0, DishEntry::ORDERED, -1};
    customer->dish_count = 2;
    const i32 id = order_dish(0);
    ASSERT_NE(id, 0);
    FoodOrder* order = food_order_array.get(id);

    // One tick is enough to claim: the order changes state and names its chef, and the chef
    // remembers the order's id.
    tick(chef);
    EXPECT_EQ(order->state, ORDER_COOKING) << "claimed";
    EXPECT_EQ(order->chef, chef->id);
    EXPECT_EQ(chef->current_order, id);
    tick(other);
    EXPECT_EQ(order->chef, chef->id) << "a second chef skips a claimed order";
    EXPECT_EQ(other->current_order, 0);

    // The limit makes a stuck cook fail at the next check instead of hanging the test.
    for (i32 i = 0; i < 2000 && order->state == ORDER_COOKING; ++i) tick(chef);
    EXPECT_EQ(order->state, ORDER_COOKED);
    // The checks on pick-up room, guest and chef are made one tick after the order turns cooked,
    // not in the same tick.
    tick(chef);
    EXPECT_EQ(order->pick_up_room, kitchen_id);
    EXPECT_GT(order->time_cooked, 600);
    EXPECT_FLOAT_EQ(customer->food_ready_stamp, order->time_cooked) << "the guest learns its food is ready";
    EXPECT_EQ(customer->dishes[1].score, order->food_rating) << "the dish is scored with its food rating";
    EXPECT_EQ(customer->dishes[0].score, -1) << "a beverage entry is not";
    const CookingSteps steps = UnitChef::get_cooking_steps(order);
    // Steps in the list count from 0 and steps in the order from 1.
    for (i32 s = 0; s < steps.count; ++s) EXPECT_EQ(order->get_step(s + 1), steps.steps[s].method) << s;
    // The other chef in the kitchen knows no recipe, so only the dish's own 2 points are added to
    // 60.
    EXPECT_FLOAT_EQ(chef->get_recipe(chef->find_recipe(definition(0)))->skill, 62) << "FOODCONS 2";
    // Remembering a stove and holding it are separate: the chef keeps the stove's id for next
    // time, while its target and the item's use are released for others.
    EXPECT_EQ(chef->remembered_items[remembered_slot(kChefStoveType)], stove);
    EXPECT_EQ(chef->target_items[Unit::kWorkItem], 0) << "the stove is given up when the dish is done";
    EXPECT_FALSE(item_array.get(stove)->is_in_use(-1));
    EXPECT_EQ(chef->current_order, 0);
}

// A stove stands with its back to a wall: against each of the kitchen's
// four walls the floor accepts it facing the room and refuses it facing
// the wall, and the cook's place in front of it lies on open kitchen floor,
// facing the stove.
TEST_F(ChefTest, AStoveAgainstEachKitchenWallIsPlacedFacingTheRoomWithTheCooksPlaceBeforeIt) {
    struct Case {
        const char* wall;
        i16 x, y;
        i32 direction;
    };
    // Directions run from 0 to 7, so walls are two apart and adding 4 modulo 8 turns a stove
    // round: 6 becomes 10 % 8 = 2. Every cell lies one inside the kitchen's edge.
    const Case cases[] = {
        {"bottom", 6, kKitchenRoom[3] - 1, 0},
        {"top", 6, kKitchenRoom[1] + 1, 4},
        {"left", kKitchenRoom[0] + 1, 17, 2},
        {"right", kKitchenRoom[2] - 1, 17, 6},
    };
    const i32 info = stove_info();
    ASSERT_NE(info, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        // Both directions are asked before the stove is placed, while its cell is still free.
        // Stoves stay for the later cases, which is why each case has a place of its own.
        EXPECT_FALSE(floor()->can_place_item(info, (c.direction + 4) % 8, c.x, c.y)) << "its back to the room";
        ASSERT_TRUE(floor()->can_place_item(info, c.direction, c.x, c.y));
        Item* stove = item_array.get(floor()->add_item(info, c.direction, c.x, c.y, false, true));
        ASSERT_NE(stove, nullptr);
        i32 x = 0, y = 0, facing = 0;
        ItemPlacement placed;
        stove->get_placement(&placed);
        ASSERT_TRUE(placed.find_use_position(1, &x, &y, &facing, ORDER_COOK_FRY, 0, 0));
        // The cook's place is two cells by two, from x, y to x + 1, y + 1. Open cells could still
        // belong to another room, so the loop below checks the room of all four.
        EXPECT_TRUE(floor()->is_area_open(x, y, x + 1, y + 1, true)) << x << "," << y;
        for (i32 cx : {x, x + 1})
            for (i32 cy : {y, y + 1}) EXPECT_EQ(floor()->get_room_at(cx, cy), kitchen_id) << cx << "," << cy;
        EXPECT_EQ(facing % 8, (c.direction + 4) % 8) << "the cook faces the stove";
    }
}

TEST_F(ChefTest, AStrictlyBetterIdleChefIsLeftTheOrder) {
    UnitChef* chef = add_chef(4, 16);
    UnitChef* better = add_chef(8, 16);
    add_stove(6);
    chef->add_recipe(definition(0), 40);
    better->add_recipe(definition(0), 40);
    const i32 id = order_dish(0);
    // find_next_food_order only picks and does not claim, so both chefs can be asked about the
    // same order in turn.
    EXPECT_EQ(chef->find_next_food_order(), food_order_array.get(id)) << "equal skill does not leave it";
    better->get_recipe(1)->skill = 90;
    // Null here does not mean that no order waits, only that this chef should leave it to the idle
    // chef with skill 90 against its 40.
    EXPECT_EQ(chef->find_next_food_order(), nullptr);
    EXPECT_EQ(better->find_next_food_order(), food_order_array.get(id));
    // An order of an earlier course comes first.
    const i32 starter = order_dish(0, 0);
    // The starter was ordered last but has course 0, so the course outweighs the order of arrival.
    EXPECT_EQ(better->find_next_food_order(), food_order_array.get(starter));
}

TEST_F(ChefTest, ADishBelowTheRatingThresholdIsReportedAndStillCooked) {
    add_stove(6);
    UnitChef* chef = add_chef(4, 16);
    // The two thresholds lie far to either side, so the same dish is first above and then below
    // the limit. Messages from the first pass remain, hence the difference from before.
    for (i32 threshold : {-1000, 1000}) {
        message_res.get(11)->value_a = threshold;
        const i32 before = firm_messages(11);
        FoodOrder* order = food_order_array.get(order_dish(0));
        for (i32 i = 0; i < 20 && order->state == ORDER_ORDERED; ++i) tick(chef);
        ASSERT_EQ(order->state, ORDER_COOKING);
        // Compared while the dish is still cooking, because finishing it raises the chef's skill
        // and could change what the rating gives.
        EXPECT_EQ(order->food_rating, recipe_array.get(dish_recipes[0])->food_rating(chef->id, 0, true));
        EXPECT_EQ(firm_messages(11) - before, threshold > 0 ? 1 : 0) << threshold;
        for (i32 i = 0; i < 2000 && order->state == ORDER_COOKING; ++i) tick(chef);
        EXPECT_EQ(order->state, ORDER_COOKED) << threshold;
    }
}

TEST_F(ChefTest, IdleChefsScanTheOrdersWithoutAllocating) {
    UnitChef* busy = add_chef(8, 18);
    UnitChef* idle[3] = {add_chef(4, 16), add_chef(6, 16), add_chef(8, 16)};
    for (UnitChef* c : idle) c->add_recipe(definition(0), 50);
    // Every order is already claimed by the busy chef, so the idle ones go through the whole list
    // and find nothing to take.
    for (i32 i = 0; i < 6; ++i) {
        FoodOrder* order = food_order_array.get(order_dish(i % kDishes));
        order->state = ORDER_COOKING;
        order->chef = i16(busy->id);
    }
    // One pass before counting lets each chef make the allocations of its first run; the counter
    // below then sees only the steady state.
    for (UnitChef* c : idle) c->process();
    HeapAllocations heap;
    for (i32 t = 0; t < 50; ++t)
        for (UnitChef* c : idle) {
            advance_tick_clocks(kChefTickMs);
            c->process();
        }
    EXPECT_EQ(heap.made(), 0u);
    // Shows that the chefs were still looking for orders during the count, without which zero
    // allocations would prove little.
    for (UnitChef* c : idle) EXPECT_EQ(c->task.state, UnitChef::COOK_LOOK);
}

TEST_F(ChefTest, WithoutAStoveTheOrderIsCancelledAndThePlayerTold) {
    UnitChef* chef = add_chef(4, 16);
    const i32 id = order_dish(0);
    // 200 ticks are 100 game minutes. The chef knows no recipe either, but that does not stop a
    // chef from taking an order; the lack of a stove does.
    for (i32 i = 0; i < 200; ++i) tick(chef);
    EXPECT_EQ(food_order_array.get(id)->state, ORDER_CANCELLED);
    EXPECT_EQ(firm_messages(10), 1);
    EXPECT_EQ(chef->current_order, 0);
}

TEST_F(ChefTest, AStepOfAMethodNoChefKnowsIsCookedAsOneStep) {
    add_stove(6);
    UnitChef* chef = add_chef(4, 16);
    RecipeInfo* r = recipe_res.get_recipe(definition(0));
    // The step is changed in the recipe table itself, so it is copied first and put back at the
    // end.
    const CookingStep kept = r->steps[0];
    r->steps[0].method = 50;
    FoodOrder* order = food_order_array.get(order_dish(0));
    for (i32 i = 0; i < 2000 && order->state != ORDER_COOKED; ++i) tick(chef);
    EXPECT_EQ(order->state, ORDER_COOKED) << "not left waiting for ever";
    // The order records the step's own method number even though no chef has an action for it.
    EXPECT_EQ(order->get_step(1), 50);
    r->steps[0] = kept;
}

TEST_F(ChefTest, TheUpkeepPaysAndMovesMoraleButNotASpecialChefs) {
    UnitChef* chef = add_chef(4, 16);
    chef->salary = 3300;
    chef->morale = 50;
    chef->target_morale = 80;
    chef->skill = 50;
    // Starts the upkeep's count at the present minute, so the 30 and 31 added below make 61.
    chef->upkeep_stamp = game_clock.minute;
    game_clock.minute += 30;
    chef->upkeep();
    EXPECT_FLOAT_EQ(chef->owed_wage, 0) << "not before USPRMOIN minutes";
    game_clock.minute += 31;
    chef->upkeep();
    // The 61 minutes are booked as 60: morale moves towards its target by 0.02 * 60 = 1.2, and the
    // wage owed is 3300 / 11 = 300.
    EXPECT_FLOAT_EQ(chef->morale, 51.2f) << "MORALEIN 0.02 for 60 minutes";
    EXPECT_FLOAT_EQ(chef->owed_wage, 3300.0f * 60 / 60 / 11);
    EXPECT_FLOAT_EQ(chef->skill, 50) << "bounded morale 51.2 is below SKIMORCO";

    chef->master = 1;
    game_clock.minute += 61;
    chef->upkeep();
    EXPECT_FLOAT_EQ(chef->morale, 51.2f) << "a special chef's morale stays";
    EXPECT_FLOAT_EQ(chef->owed_wage, 2 * 3300.0f / 11) << "and its wage accrues";

    // This chef is the firm's only paid staff here, so the firm's sum must equal its owed wage.
    EXPECT_FLOAT_EQ(firm->sum_accrued_pay(), chef->owed_wage);
    chef->master = 0;
    firm->pay_staff(chef->id);
    EXPECT_FLOAT_EQ(chef->owed_wage, 0);
}

TEST_F(ChefTest, MysteriousItemsOnStaff) {
    mysterious_item_res.init();
    mysterious_item_array.clear();
    // Gives the item's place in the array, or 0 when none is held. The place is looked up afresh
    // for each use, since a used-up item leaves the array.
    auto held = [](const char* code) {
        const i32 row = mysterious_item_res.find_by_name(code);
        for (i32 i = 1; i <= mysterious_item_array.size(); ++i)
            if (mysterious_item_array.get(i)->item == row) return i;
        return 0;
    };
    // Tried before any staff is added, as the next check needs a firm with nobody to use it on.
    mysterious_item_array.add_by_name("TEABOX", 1);
    EXPECT_EQ(mysterious_item_array.use(held("TEABOX"), firm, 0), MYSTERIOUS_NOBODY) << "a firm without staff";
    EXPECT_NE(held("TEABOX"), 0) << "kept";

    const i16 captain_id = unit_array.add_unit(UNIT_CAPTAIN);
    Unit* captain = unit_array.get(captain_id);
    UnitAppearance look{};
    captain->init(UNIT_CAPTAIN, i16(floor()->id), 6, 6, look, 0, 0, 0);
    floor()->attach_unit(captain_id, false);
    captain->as_staff()->skill = 90;
    UnitChef* chef = add_chef(4, 16);
    chef->add_recipe(definition(0), 50);

    // Two are held, so a refused use, count still 2, can be told from a successful one, count 1.
    mysterious_item_array.add_by_name("GOLDLADLE", 2);
    EXPECT_FALSE(captain->can_use_mysterious_item(i16(mysterious_item_res.find_by_name("GOLDLADLE"))));
    EXPECT_EQ(mysterious_item_array.use(held("GOLDLADLE"), firm, captain_id), MYSTERIOUS_WRONG_STAFF);
    EXPECT_EQ(mysterious_item_array.get(held("GOLDLADLE"))->count, 2);
    EXPECT_EQ(mysterious_item_array.use(held("GOLDLADLE"), firm, chef->id), MYSTERIOUS_USED);
    EXPECT_EQ(mysterious_item_array.get(held("GOLDLADLE"))->count, 1);
    // The unary plus passes the skill as a plain value, so the macro binds no reference to the
    // field itself.
    EXPECT_GT(+chef->get_recipe(1)->skill, 50.0f) << "the French class bonus";

    mysterious_item_array.add_by_name("SERVBOOK", 1);
    EXPECT_EQ(mysterious_item_array.use(held("SERVBOOK"), firm, captain_id), MYSTERIOUS_USED);
    EXPECT_FLOAT_EQ(captain->as_staff()->skill, 100) << "90 + 20, at most 100";
    EXPECT_EQ(held("SERVBOOK"), 0) << "the last one is used up";

    // Both start from a known 50. The tea box is used with unit 0, no one in particular, and lifts
    // the whole staff by 15.
    chef->morale = captain->as_staff()->morale = 50;
    EXPECT_EQ(mysterious_item_array.use(held("TEABOX"), firm, 0), MYSTERIOUS_USED);
    EXPECT_FLOAT_EQ(chef->morale, 65);
    EXPECT_FLOAT_EQ(captain->as_staff()->morale, 65);
    mysterious_item_array.clear();
    mysterious_item_res.deinit();
}

}  // namespace
