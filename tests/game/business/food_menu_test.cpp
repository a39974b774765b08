// The restaurant's food menu: prices after the discount and their limits,
// the dish ranks, the two set menus with their prices and limits, removals,
// copying a menu, the monthly roll, and what bad ids look up as.
#include <gtest/gtest.h>

#include "game/state/pop_rank.h"
#include "tests/game/business/restaurant_fixture.h"

namespace {

// Each test starts from the fixture's menu of three dishes, changes it through the menu's own
// methods or by writing a field, and then reads the result from the dish, set or firm it should
// have reached. The two small helpers turn a fixture index or a beverage code into what the menu
// works with. The later tests look past the menu at what the firm derives from it: ratings,
// attraction, opinion queries and the copy given to a franchise member. Steps within a test build
// on one another, so their order matters.
class FoodMenuTest : public RestaurantFixture {
protected:
    // The menu is searched on each call, so the result stays right after a removal. A recipe that
    // is not listed gives 0 from find_dish() and so a null dish, which a test must not
    // dereference.
    FoodMenuDish* dish(i32 d) const { return menu()->get_dish(menu()->find_dish(dish_recipes[d])); }
    static i16 beverage(const char* code) { return i16(beverage_res.find(code)); }
    // The dishes of the fixture: soup, main course, starter.
    enum { SOUP = 0, MAIN = 1, STARTER = 2 };
    // A recipe definition that does not list the cuisine class.
    static i16 first_recipe_without_class(i16 cuisine_class) {
        // Recipe ids run from 1 to count inclusive, which leaves 0 free to mean that no such
        // recipe was found.
        for (i32 r = 1; r <= recipe_res.count; ++r)
            if (!recipe_res.get_recipe(r)->find_cuisine_class(cuisine_class)) return i16(r);
        return 0;
    }
};

TEST_F(FoodMenuTest, PricesAreDiscountedAndCutDownToCents) {
    struct Case {
        float price;
        i16 discount;
        float shown;
    };
    // 12.345 tells cutting from rounding, since rounding would give 12.35. 9.99 has no exact float
    // value and must still not drop to 9.98. 7.50 less 80% leaves a fifth, 1.50.
    const Case cases[] = {{10.00f, 20, 8.00f}, {12.345f, 0, 12.34f}, {9.99f, 0, 9.99f}, {7.50f, 80, 1.50f}};
    for (const Case& c : cases) {
        // The price is written straight to the field, so the case tests discounted_price() alone
        // and not the limits that set_price() applies.
        dish(SOUP)->price = c.price;
        menu()->discount = c.discount;
        EXPECT_FLOAT_EQ(dish(SOUP)->discounted_price(), c.shown) << c.price << " less " << c.discount << "%";
    }
}

TEST_F(FoodMenuTest, PricesStayWithinTheirLimits) {
    // Onion soup: standard price 26.00, so at most 130.00.
    FoodMenuDish* soup = dish(SOUP);
    // The upper limit is five times the standard price, 5 x 26.00 = 130.00. A price beyond a limit
    // is moved to the limit, not refused.
    soup->set_price(200.0f);
    EXPECT_FLOAT_EQ(soup->price, 130.0f);
    soup->set_price(-3.0f);
    EXPECT_FLOAT_EQ(soup->price, 0.0f);
    soup->set_price(9.0f);
    EXPECT_FLOAT_EQ(soup->price, 9.0f);
    // The recipe is already listed, so set_dish() changes the existing entry: the soup pointer
    // taken above shows the new price. The lower limit holds on this path as well as in
    // set_price().
    menu()->set_dish(dish_recipes[SOUP], -5.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    EXPECT_FLOAT_EQ(soup->price, 0.0f) << "a negative price becomes 0";

    // House red: cost 3.00 at factor 3.5, a standard price of 10.50.
    menu()->set_beverage(beverage("REDWINE"), 1.0f);
    FoodMenuBeverage* wine = menu()->get_beverage(menu()->find_beverage(beverage("REDWINE")));
    ASSERT_NE(wine, nullptr);
    const float standard = wine->get_info()->standard_price;
    // A beverage has a lower limit above zero, unlike a dish: 0.2 x 10.50 = 2.10. Its upper limit
    // is three times the standard price, 31.50, where a dish may go to five times.
    wine->set_price(0.1f);
    EXPECT_FLOAT_EQ(wine->price, 0.2f * standard);
    wine->set_price(100.0f);
    EXPECT_FLOAT_EQ(wine->price, 3.0f * standard);
}

TEST_F(FoodMenuTest, DishesRankByWhatTheyServedAndEqualTotalsShareARank) {
    // A rank is one more than the number of dishes that served more. Two dishes at 5 share rank 1,
    // and the one at 2 has two dishes ahead of it, so it gets 3 and rank 2 stays empty.
    const i32 totals[kDishes] = {5, 5, 2};
    for (i32 d = 0; d < kDishes; ++d) dish(d)->total_served = totals[d];
    menu()->rank_dishes();
    EXPECT_EQ(i32(dish(SOUP)->rank), 1);
    EXPECT_EQ(i32(dish(MAIN)->rank), 1);
    EXPECT_EQ(i32(dish(STARTER)->rank), 3);
    // Removing a dish ranks the others again.
    dish(STARTER)->total_served = 9;
    // No rank_dishes() call follows, so remove_dish() itself has to renew the ranks. The starter
    // now leads with 9 and the main course follows with 5.
    menu()->remove_dish(menu()->find_dish(dish_recipes[SOUP]), true);
    EXPECT_EQ(menu()->dish_count(), kDishes - 1);
    EXPECT_EQ(i32(dish(STARTER)->rank), 1);
    EXPECT_EQ(i32(dish(MAIN)->rank), 2);
}

TEST_F(FoodMenuTest, SetMenusTakeDishesAndBeveragesWithinTheirLimits) {
    FoodMenu* m = menu();
    const float soup_price = dish(SOUP)->price;
    // The first argument is the set, 1 or 2. The last one says whether the id is a company recipe
    // or a beverage. The answer is 1 when the item went in and 0 when it was refused.
    ASSERT_EQ(m->add_item(1, dish_recipes[SOUP], true), 1);
    ASSERT_EQ(m->add_item(2, dish_recipes[SOUP], true), 1);
    // A set's stored price grows by the price of each item added: the soup alone first, then soup
    // plus beer.
    EXPECT_FLOAT_EQ(m->set1.price, soup_price);
    // A beverage not yet on the menu joins it at its standard price.
    ASSERT_EQ(m->add_item(1, beverage("BEER"), false), 1);
    FoodMenuBeverage* beer = m->get_beverage(m->find_beverage(beverage("BEER")));
    ASSERT_NE(beer, nullptr);
    EXPECT_FLOAT_EQ(beer->price, beer->get_info()->standard_price);
    EXPECT_FLOAT_EQ(m->set1.price, soup_price + beer->price);
    // items_price() adds up the items afresh. It agrees with the stored price here because nothing
    // has set the price of this set by hand.
    EXPECT_FLOAT_EQ(m->set1.items_price(), m->set1.price);
    // Entries stay sorted by kind: the soup's type before the beverage's.
    ASSERT_EQ(m->set1.item_count(), 2);
    EXPECT_TRUE(m->set1.get_item(1)->is_dish());
    EXPECT_FALSE(m->set1.get_item(2)->is_dish());
    EXPECT_EQ(m->add_item(3, dish_recipes[SOUP], true), 0) << "no third set";

    // A kind at its limit per set takes no more.
    CuisineType* soup_type = recipe_res.get_cuisine_type(m->set1.get_item(1)->kind);
    ASSERT_NE(soup_type, nullptr);
    // The set already holds one soup, so a limit of 1 leaves no room for another dish of that
    // kind.
    soup_type->max_per_section = 1;
    // This is another company recipe made from the onion soup definition. Its id is new, so the
    // refusal cannot come from the same recipe being in the set twice.
    const i16 second_soup = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    EXPECT_EQ(m->add_item(1, second_soup, true), 0);
    EXPECT_EQ(m->set1.item_count(), 2);

    // Outside cuisine group 1 a firm's sets take no beverage.
    firm->cuisine_class = u8(recipe_res.find_cuisine_class("CF"));
    // A refused beverage leaves no trace: unlike the beer above, the wine does not join the menu,
    // which the next line checks.
    EXPECT_EQ(m->add_item(2, beverage("REDWINE"), false), 0);
    EXPECT_EQ(m->find_beverage(beverage("REDWINE")), 0);

    // Removing the dish takes it out of both sets at its current price.
    dish(SOUP)->price = soup_price + 1.0f;
    // Writing the dish's price leaves the stored set prices alone, so both are read here, just
    // before the removal. The extra 1.00 tells the dish's current price apart from the one the
    // sets were built with.
    const float set1_before = m->set1.price, set2_before = m->set2.price;
    m->remove_dish(m->find_dish(dish_recipes[SOUP]), false);
    EXPECT_FLOAT_EQ(m->set1.price, set1_before - (soup_price + 1.0f));
    EXPECT_FLOAT_EQ(m->set2.price, set2_before - (soup_price + 1.0f));
    EXPECT_EQ(m->set1.item_count(), 1);
    EXPECT_EQ(m->set2.item_count(), 0);
    // With the soup gone the beer has moved up to position 1, so get_item(1) supplies its kind.
    // The answer is 1 when an item was taken out.
    EXPECT_EQ(m->remove_item(1, beverage("BEER"), m->set1.get_item(1)->kind, true), 1);
    EXPECT_EQ(m->remove_item(1, beverage("BEER"), 17, true), 0) << "already gone";
}

TEST_F(FoodMenuTest, TheMonthlyRollMovesEveryHistoryOneMonthBack) {
    FoodMenu* m = menu();
    // The main course is the only dish in set 1, which lets the last check predict the set's mean
    // rating from one number.
    ASSERT_EQ(m->add_item(1, dish_recipes[MAIN], true), 1);
    m->set_beverage(beverage("BEER"), 4.0f);
    FoodMenuDish* main = dish(MAIN);
    // FOOD_MENU_CURRENT is the slot of the running month, and the month before sits one index
    // lower. A different number goes into each history, so that a mix-up between them would show.
    main->served[FOOD_MENU_CURRENT] = 7;
    main->food_rating[FOOD_MENU_CURRENT] = 66;
    main->mean_price[FOOD_MENU_CURRENT] = 15.5f;
    m->get_beverage(1)->served[FOOD_MENU_CURRENT] = 3;
    m->set1.customers[FOOD_MENU_CURRENT] = 4;
    m->set1.mean_bill[FOOD_MENU_CURRENT] = 20.0f;
    // The roll is called on the array of menus and has to reach the dishes, the beverages and the
    // sets inside this one.
    food_menu_array.next_month();
    EXPECT_EQ(main->served[FOOD_MENU_CURRENT - 1], 7);
    EXPECT_EQ(main->food_rating[FOOD_MENU_CURRENT - 1], 66);
    EXPECT_FLOAT_EQ(main->mean_price[FOOD_MENU_CURRENT - 1], 15.5f);
    EXPECT_EQ(main->served[FOOD_MENU_CURRENT], 0);
    // A dish's rating starts the new month at 0, while a franchise's ratings carry over, as
    // franchise_test.cpp checks.
    EXPECT_EQ(main->food_rating[FOOD_MENU_CURRENT], 0);
    EXPECT_EQ(m->get_beverage(1)->served[FOOD_MENU_CURRENT - 1], 3);
    EXPECT_EQ(m->set1.customers[FOOD_MENU_CURRENT - 1], 4);
    EXPECT_EQ(m->set1.customers[FOOD_MENU_CURRENT], 0);
    EXPECT_FLOAT_EQ(m->set1.mean_bill[FOOD_MENU_CURRENT], 0.0f);
    // The set's rating is the mean of its dishes' ratings this month.
    main->food_rating[FOOD_MENU_CURRENT] = 80;
    // The roll cleared the rating, so it is set again first. One dish at 80 gives a mean of 80;
    // the beer is on the menu but not in the set.
    EXPECT_EQ(m->set1.mean_dish_rating(), 80);
}

TEST_F(FoodMenuTest, AMenuCopiesAnotherButItsDiscount) {
    FoodMenu* m = menu();
    m->discount = 15;
    m->background = 1;
    m->style_a = 3;
    ASSERT_EQ(m->add_item(2, dish_recipes[MAIN], true), 1);
    m->set2.price = 30.0f;
    m->set_beverage(beverage("REDWINE"), 9.0f);
    const i32 other_id = food_menu_array.add(firm->id, firm->firm_type);
    FoodMenu* other = food_menu_array.get(other_id);
    ASSERT_NE(other, nullptr);
    // The target starts with a soup at 1.00, so the copy has to replace that entry. Merging would
    // leave the old price or list the soup twice, and the checks on count and price would fail.
    other->set_dish(dish_recipes[SOUP], 1.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    other->copy_from(m->id);
    EXPECT_EQ(other->discount, 0);
    EXPECT_EQ(other->style_a, 3);
    EXPECT_EQ(other->dish_count(), kDishes);
    for (i32 d = 0; d < kDishes; ++d) {
        const FoodMenuDish* copy = other->get_dish(other->find_dish(dish_recipes[d]));
        ASSERT_NE(copy, nullptr);
        EXPECT_FLOAT_EQ(copy->price, dish(d)->price);
    }
    EXPECT_EQ(other->beverage_count(), 1);
    EXPECT_EQ(other->set2.item_count(), 1);
    // The price of 30.00 was set by hand and is copied as it stands, not worked out again from the
    // items.
    EXPECT_FLOAT_EQ(other->set2.price, 30.0f);
    EXPECT_FALSE(other->is_empty());
    food_menu_array.del(other_id);
    EXPECT_EQ(food_menu_array.get(other_id), nullptr);
}

TEST_F(FoodMenuTest, PricesAndExclusiveDishesRateTheFirm) {
    // Every dish at a multiple of its recipe's standard price, less the
    // menu's discount, PRICERAT 100: the rating is that multiple in percent,
    // at most 200.
    struct Case {
        float factor;
        i16 discount;
        i32 rating;
    };
    // At twice the standard price, a 50% discount brings the dish back to 100. Three times would
    // be 300 and stops at 200, so it rates the same as twice.
    const Case cases[] = {{1.0f, 0, 100}, {2.0f, 0, 200}, {3.0f, 0, 200}, {2.0f, 50, 100}, {0.5f, 0, 50}};
    for (const Case& c : cases) {
        // Writing the discount field does not rate the firm anew; the set_dish() calls that follow
        // do. The discount therefore has to be in place before them.
        menu()->discount = c.discount;
        for (i32 d = 0; d < kDishes; ++d) {
            const RecipeInfo* def = recipe_array.get(dish_recipes[d])->get_definition();
            menu()->set_dish(dish_recipes[d], def->standard_price * c.factor, FoodMenuDish::ORIGIN_PANEL, "", 0);
        }
        EXPECT_NEAR(val(firm->price_rating), c.rating, 1) << c.factor << " times, less " << c.discount << "%";
        // The history slot of the current month keeps the rating as a u8, so the firm's value is
        // narrowed the same way before the two are compared. The top rating of 200 fits.
        EXPECT_EQ(i32(val(firm->history.price_rating[FINANCE_CURRENT])), i32(u8(val(firm->price_rating))));
    }
    // A dish whose company recipe is gone does not count.
    menu()->discount = 0;
    recipe_array.del(dish_recipes[SOUP]);
    // The last case left each dish at half its standard price. Setting the main course back to
    // full price also rates the firm again. The mean is (100 + 50) / 2 = 75; with the soup still
    // counted it would be about 67.
    menu()->set_dish(dish_recipes[MAIN], recipe_array.get(dish_recipes[MAIN])->get_definition()->standard_price,
                     FoodMenuDish::ORIGIN_PANEL, "", 0);
    EXPECT_NEAR(val(firm->price_rating), (100 + 50) / 2, 1) << "the main at its standard price, the starter at half";

    // Exclusive recipes: REEXCLUS 5 per class-1 dish, GREXCLUS 10 per class-2.
    recipe_array.get(dish_recipes[MAIN])->exclusivity_level = 1;
    recipe_array.get(dish_recipes[STARTER])->exclusivity_level = 2;
    // Writing exclusivity_level changes no rating by itself, so a set_dish() call is needed to
    // have the firm add up again: 5 for the main course and 10 for the starter.
    menu()->set_dish(dish_recipes[MAIN], 10.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    EXPECT_EQ(i32(val(firm->exclusivity_rating)), 15);
    // Removing a dish also renews the rating, and the starter's 10 goes with it.
    menu()->remove_dish(menu()->find_dish(dish_recipes[STARTER]), true);
    EXPECT_EQ(i32(val(firm->exclusivity_rating)), 5);
    EXPECT_EQ(menu()->dish_count(), 2) << "the soup stays listed though its recipe is gone";
}

TEST_F(FoodMenuTest, SetMenusInBothSetsAndRankedRecipesDrawCustomers) {
    // CASETBON 5 once both sets hold something.
    firm->update_customer_attraction();
    // The attraction without set menus is the baseline, so the test holds whatever else
    // contributes to it.
    const i32 plain = val(firm->attraction);
    ASSERT_EQ(menu()->add_item(1, dish_recipes[SOUP], true), 1);
    firm->update_customer_attraction();
    EXPECT_EQ(i32(val(firm->attraction)), plain) << "one set is not enough";
    ASSERT_EQ(menu()->add_item(2, dish_recipes[MAIN], true), 1);
    firm->update_customer_attraction();
    EXPECT_EQ(i32(val(firm->attraction)), plain + 5);

    // Recipes ranked 1..10 on the menu add 11 - rank, times 10TRECIP 0.5.
    const i16 elsewhere = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    EXPECT_EQ(firm->popularity_bonus(), 0) << "nothing ranked";
    pop_rank.add_recipe(elsewhere);
    pop_rank.add_recipe(dish_recipes[MAIN]);
    pop_rank.add_recipe(dish_recipes[STARTER]);
    // With recipes_unsorted at 0, the order in which the recipes were added stands as the ranking.
    pop_rank.recipes_unsorted = 0;
    // Rank 2 gives 9 and rank 3 gives 8. Half of 17 is 8.5, which is cut to 8.
    EXPECT_EQ(firm->popularity_bonus(), i32((9 + 8) * 0.5f)) << "ranks 2 and 3";
    // The ranking is shared state, and leaving it filled could give later tests a bonus.
    pop_rank.free();
}

TEST_F(FoodMenuTest, TheOpinionRulesMenuQueries) {
    // Three French dishes at a French restaurant (type 1).
    EXPECT_EQ(firm->count_off_cuisine_dishes(), 0);
    EXPECT_TRUE(firm->all_dishes_in_cuisine());
    const i16 foreign = i16(recipe_array.add(first_recipe_without_class(firm->cuisine_class), true, 0));
    ASSERT_NE(foreign, 0);
    menu()->set_dish(foreign, 5.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    EXPECT_EQ(firm->count_off_cuisine_dishes(), 1);
    // The foreign dish goes again, so that the average below covers just the fixture's three
    // dishes.
    menu()->remove_dish(menu()->find_dish(foreign), true);

    float sum = 0.0f;
    for (i32 d = 0; d < kDishes; ++d) sum += dish(d)->discounted_price();
    // The average is taken over the discounted prices, with each dish counting once however often
    // it was served.
    EXPECT_FLOAT_EQ(firm->average_dish_price(), sum / kDishes);

    EXPECT_FALSE(firm->offers_alcohol_range()) << "no wine yet";
    menu()->set_beverage(beverage("WWINE"), 8.0f);
    EXPECT_TRUE(firm->offers_alcohol_range());
    // From here just the firm type changes. The menu keeps its white wine, so each different
    // answer comes from the type's own rule.
    firm->firm_type = 0;
    EXPECT_FALSE(firm->offers_alcohol_range()) << "a steak house asks for beer";
    firm->firm_type = 3;
    EXPECT_TRUE(firm->offers_alcohol_range()) << "always";
    firm->firm_type = 5;
    EXPECT_FALSE(firm->offers_alcohol_range()) << "never";

    // The firm type's menu rule, by its key.
    struct Case {
        u8 type;
        const char* section;
        const char* key;
        const char* value;
        bool met;
    };
    // The same menu meets NSEAFOOD 3 and fails 4, so the value is a minimum that may be just
    // reached. The last row shows that type 5 is not met even with a minimum of 0.
    const Case cases[] = {
        {3, "SSEAFOOD", "NSEAFOOD", "3", true}, {3, "SSEAFOOD", "NSEAFOOD", "4", false},
        {4, "SITALIAN", "NPASTA", "3", true},   {0, "SSTEAK", "NSTEAK", "1", false},
        {1, "SFRENCH", "FDRATING", "0", true},  {1, "SFRENCH", "NQUALIFY", "4", false},
        {5, "SSTEAK", "NSTEAK", "0", false},
    };
    // The French rule reads NQUALIFY as well as FDRATING, so this value lets the FDRATING row
    // pass. Tuning values stay set from row to row: when NQUALIFY goes to 4, FDRATING is still 0
    // and cannot be the cause.
    set_tuning("SFRENCH", "NQUALIFY", "3");
    for (const Case& c : cases) {
        firm->firm_type = c.type;
        set_tuning(c.section, c.key, c.value);
        // The type is a u8, which a stream would print as a character, hence the cast.
        EXPECT_EQ(firm->meets_firm_type_menu(), c.met) << "type " << i32(c.type) << " " << c.key << " " << c.value;
    }

    // Each course of the cuisine needs its minimum of dishes.
    const i16 soup_type =
        recipe_array.get(dish_recipes[SOUP])->get_definition()->cuisine_type_for_class(firm->cuisine_class);
    // With each minimum at 0 no course can fail, so the soup's type alone decides the checks
    // below. The menu has one soup, enough for a minimum of 1 but not of 2.
    for (i32 t = 1; t <= recipe_res.type_count; ++t) recipe_res.get_cuisine_type(t)->min_dishes = 0;
    EXPECT_TRUE(firm->meets_course_minimums());
    recipe_res.get_cuisine_type(soup_type)->min_dishes = 1;
    EXPECT_TRUE(firm->meets_course_minimums());
    recipe_res.get_cuisine_type(soup_type)->min_dishes = 2;
    EXPECT_FALSE(firm->meets_course_minimums());
}

TEST_F(FoodMenuTest, AFranchiseMemberStartsWithTheFranchisesMenuAndFollowsItsRemovals) {
    const i16 franchise = franchise_array.add(firm->id, kPlayer);
    ASSERT_EQ(firm->get_franchise(), franchise_array.get(franchise));
    // The set is filled before the second firm exists, so finding it in the new member's menu
    // shows that sets are copied along with dishes.
    ASSERT_EQ(menu()->add_item(1, dish_recipes[MAIN], true), 1);
    FirmSettings s;
    s.group_id = kPlayer;
    s.firm_type = firm->firm_type;
    s.cuisine_class = firm->cuisine_class;
    s.name = "Chez Test Two";
    // Naming the franchise in the settings makes the firm a member as it is created; no later
    // set_franchise() call is needed.
    s.franchise_id = franchise;
    const i32 id = occupier_array.add_firm(city_id, 3072, 3072, 0, 0, kHallRecord, s);
    Firm* second = occupier_array.get_firm(id);
    ASSERT_NE(second, nullptr);
    FoodMenu* copy = second->get_food_menu();
    ASSERT_NE(copy, nullptr);
    // The member gets a menu of its own with the same contents. Sharing one object would make the
    // local removal below show up in both.
    ASSERT_NE(copy, menu());
    EXPECT_EQ(copy->dish_count(), kDishes);
    EXPECT_EQ(copy->set1.item_count(), 1);
    EXPECT_GT(val(second->price_rating), 0) << "the copied dishes rate the new member";

    // A removal made for the whole franchise reaches the member; a local one does not.
    menu()->remove_dish(menu()->find_dish(dish_recipes[SOUP]), false);
    EXPECT_EQ(copy->find_dish(dish_recipes[SOUP]), 0);
    // The last argument true keeps the removal local. The member has lost just the soup by the
    // end.
    menu()->remove_dish(menu()->find_dish(dish_recipes[STARTER]), true);
    EXPECT_NE(copy->find_dish(dish_recipes[STARTER]), 0);
    EXPECT_EQ(copy->dish_count(), kDishes - 1);
}

TEST_F(FoodMenuTest, BadIdsLookUpAsNothingAndTheStockListStopsAtAHundred) {
    FoodMenu* m = menu();
    EXPECT_EQ(m->get_dish(0), nullptr);
    EXPECT_EQ(m->get_dish(kDishes + 1), nullptr);
    // The fixture's menu has no beverage yet, so even id 1 finds nothing.
    EXPECT_EQ(m->get_beverage(1), nullptr);
    EXPECT_EQ(m->find_dish(999), 0);
    EXPECT_EQ(m->get_section(0), nullptr);
    EXPECT_EQ(m->add_item(1, 999, true), 0) << "no such company recipe";
    EXPECT_EQ(m->add_item(1, 999, false), 0) << "no such beverage";
    // Valid ids run from 1 to size(), so the first value past the end is size() + 1.
    for (i32 id : {0, -1, food_menu_array.size() + 1}) EXPECT_EQ(food_menu_array.get(id), nullptr) << id;
    for (i32 id : {0, -1, recipe_array.size() + 1}) EXPECT_EQ(recipe_array.get(id), nullptr) << id;
    for (i32 id : {0, -1, 1}) EXPECT_EQ(food_order_array.get(id), nullptr) << id;

    FoodMenuDish* soup = dish(SOUP);
    // Five entries more than the list holds are offered, and the surplus is dropped. Entry i
    // carries the value i, so the last one kept must equal kMaxStock.
    for (i32 i = 1; i <= FoodMenuDish::kMaxStock + 5; ++i) soup->add_stock_entry(i16(i));
    EXPECT_EQ(soup->stock.count, FoodMenuDish::kMaxStock);
    EXPECT_EQ(soup->get_stock_entry(FoodMenuDish::kMaxStock), FoodMenuDish::kMaxStock);
    EXPECT_EQ(soup->get_stock_entry(FoodMenuDish::kMaxStock + 1), 0);
    // Without a cook nothing goes back; the cook's release empties it.
    soup->release_stock(0);
    EXPECT_EQ(soup->stock.count, FoodMenuDish::kMaxStock);
    // The release names the cook stored here, so it clears both the list and the cook.
    soup->cook = 12;
    soup->release_stock(12);
    EXPECT_EQ(soup->stock.count, 0);
    EXPECT_EQ(soup->cook, 0);
}

}  // namespace
