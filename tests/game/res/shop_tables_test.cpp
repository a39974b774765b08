// Suppliers, beverages, awards, shadow shapes and tableware.
#include <gtest/gtest.h>

#include "game/state/game_clock.h"
#include "game/res/award_res.h"
#include "game/res/beverage_res.h"
#include "game/res/shadow_res.h"
#include "game/res/supplier_res.h"
#include "game/res/tableware_res.h"
#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Each test loads only the resource it checks, from one set that SetUp writes and opens
// beforehand. The rows are given out of code order, with blank fields, mixed case and a code that
// no supplier has, so that sorting, defaults and dropped rows show in the results.
class ShopTablesTest : public SetFixture {
protected:
    void SetUp() override {
        open_set(
            {{"SUPPLIER",
              datagen::kSupplierColumns,
              {{"ZZSUPER", "Best Foods", "", "T"}, {"MARKET", "Market Hall", "", ""}, {"FARM", "Green Farm", "", "x"}}},
             {"SUPPINGR",
              datagen::kSupplyColumns,
              {{"FARM", "ONION", "1.5", "60", "First onions"},
               {"FARM", "ONION", "1.2", "50", ""},
               {"ZZSUPER", "ONION", "3", "100", "Finest onions"},
               {"NOBODY", "ONION", "1", "1", "Lost"}}},
             {"BEVERAGE",
              datagen::kBeverageColumns,
              {{"WWINE", "White Wine", "", "FR", "2.5", "3", "Y", "GRAPE", "", "", "bottle", "", "", "", ""},
               {"BEER", "Beer", "", "", "1", "2", "", "", "", "", "Glass", "POUR", "2", "SIP", "3"},
               {"COLA", "Cola", "", "", "1", "2", "", "", "", "", "CUP", "", "", "", ""}}},
             {"AWARD", datagen::kAwardColumns, {{"BEST_SOUP", "Best Soup in Town"}, {"GOLD", "Golden Spoon"}}},
             {"SHADOW",
              datagen::kShadowColumns,
              {{"WIDE_R", "", "0", "0", "64", "32", "1", "4", "2"},
               {"LONG_R", "", "0", "32", "64", "48", "", "3", "1"},
               {"ROUND_C", "", "64", "0", "128", "64", "", "1", "1"},
               {"BLOB", "", "", "", "", "", "", "1", "1"}}},
             {"TABLWARE",
              datagen::kTablewareColumns,
              {{"Plate", "", "FR", "1", "2", "S", "Y", "", "", ""},
               {"Fork", "SilverFork", "FR", "0", "2", "E", "n", "y", "Knife", "SteelKnife"}}}});
    }
    // Runs whole after every test, so each release also meets tables that the test never loaded.
    // The resources go first and the base's TearDown last, because that closes the set they were
    // read from.
    void TearDown() override {
        supplier_res.deinit();
        beverage_res.free();
        award_array.clear();
        award_res.free();
        shadow_res.deinit();
        tableware_res.deinit();
        SetFixture::TearDown();
    }
};

TEST_F(ShopTablesTest, SuppliersInCodeOrderWithTheirOffers) {
    // The table lists ZZSUPER, MARKET, FARM. Sorted by code they become FARM 1, MARKET 2 and
    // ZZSUPER 3.
    supplier_res.init();
    ASSERT_EQ(supplier_res.count, 3);
    EXPECT_EQ(supplier_res.find("FARM"), 1);  // numbers follow the codes, not the table
    EXPECT_EQ(supplier_res.find("ZZSUPER"), 3);
    // The code must match in case too, and a miss is -1, not 0 as in the award and shadow tables.
    EXPECT_EQ(supplier_res.find("farm"), -1);
    EXPECT_EQ(supplier_res.find("BAKERY"), -1);
    // "T" sets the flag, while FARM's "x" is filled in and still counts as 0.
    EXPECT_EQ(supplier_res.get(3)->flag, 1);
    EXPECT_EQ(supplier_res.get(1)->flag, 0);

    const SupplierInfo* farm = supplier_res.get(1);
    // Four supply rows are written, two of them FARM's. The row of NOBODY has no supplier to go
    // to.
    ASSERT_EQ(farm->offer_count, 2);
    EXPECT_EQ(farm->offers[0].quality, 50);  // read from the last row up
    EXPECT_EQ(farm->offers[1].number, 2);
    EXPECT_FLOAT_EQ(farm->offers[1].price_factor, 1.5f);
    // An offer holds its supplier's number after sorting, so FARM's offers name 1 although FARM is
    // the third row.
    EXPECT_EQ(farm->offers[1].supplier, 1);
    // Of two offers of one ingredient, the one higher in the table.
    EXPECT_EQ(farm->find_ingredient(farm->offers[1].ingredient), 2);
    EXPECT_EQ(supplier_res.get(2)->offer_count, 0);

    // The ingredient's number is taken from a loaded offer, so the test does not depend on which
    // number ONION has.
    const i16 onion = supplier_res.get(3)->offers[0].ingredient;
    // ZZSUPER's onions have quality 100: asking with 100 gives their text, asking with 99.5 gives
    // null. FARM's onions of 60 and 50 do not stand in, and FARM's flag is 0.
    EXPECT_STREQ(supplier_res.find_super_supply(onion, 100), "Finest onions");
    EXPECT_EQ(supplier_res.find_super_supply(onion, 99.5f), nullptr);
}

TEST_F(ShopTablesTest, BeveragesInCodeOrder) {
    // WWINE, BEER, COLA in the table become BEER 1, COLA 2 and WWINE 3.
    beverage_res.init();
    ASSERT_EQ(beverage_res.count, 3);
    EXPECT_EQ(beverage_res.find("BEER"), 1);
    EXPECT_EQ(beverage_res.find("WWINE"), 3);
    EXPECT_EQ(beverage_res.find("REDWINE"), -1);
    const BeverageInfo* wine = beverage_res.get(3);
    EXPECT_EQ(wine->number, 3);
    EXPECT_EQ(wine->container, CONTAINER_BOTTLE);  // "bottle" in any case
    // The product of two columns: 2.5 x 3 = 7.5.
    EXPECT_FLOAT_EQ(wine->standard_price, 7.5f);
    EXPECT_EQ(wine->flag, 1);
    // The wine's step columns are blank, yet it gets one step made of defaults, so a beverage
    // without steps of its own still has a way to be served.
    EXPECT_EQ(wine->step_count, 1);
    EXPECT_EQ(wine->steps[0].method, BeverRes::kDefaultMethod);  // blank method
    EXPECT_EQ(wine->steps[0].value, 20);
    EXPECT_EQ(wine->steps[0].minutes, 5);
    EXPECT_EQ(wine->eating_method, BeverRes::kDefaultEating);
    EXPECT_EQ(wine->eating_value, 2);
    // BEER's "Glass" matches no container name, which gives CONTAINER_NONE and not an error.
    EXPECT_EQ(beverage_res.get(1)->container, CONTAINER_NONE);
    EXPECT_EQ(beverage_res.get(2)->container, CONTAINER_CUP);
    // A place poured water names beverage -1; no number outside the table
    // finds one.
    for (i32 n : {-1, 0, 4}) EXPECT_EQ(beverage_res.get(n), nullptr) << n;
}

TEST_F(ShopTablesTest, AwardsWon) {
    award_res.init();
    EXPECT_EQ(award_res.find("GOLD"), 2);
    // The clock is shared by the whole program, so its day is put back as soon as the award has
    // taken its date.
    const i32 day = game_clock.day;
    game_clock.day = 731000;
    // Returns the place of the new entry, counted from 1. The same award may be won again and then
    // gets an entry of its own.
    EXPECT_EQ(award_array.add_by_code("GOLD"), 1);
    EXPECT_EQ(award_array.get(1)->day, 731000);  // won on the game's date
    game_clock.day = day;
    EXPECT_EQ(award_array.add_by_code("GOLD"), 2);
    // A code missing from the table still adds an entry, but with award 0. A later find of that
    // code therefore gives 0 and not 3.
    EXPECT_EQ(award_array.add_by_code("SILVER"), 3);
    EXPECT_EQ(award_array.get(3)->award, 0);
    EXPECT_EQ(award_array.find("GOLD"), 2);  // the latest
    EXPECT_EQ(award_array.find("SILVER"), 0);
    // The entries behind the removed one move down: the second GOLD is now at place 1 but still
    // carries index 2. Place and index are not interchangeable after a removal.
    award_array.remove(1);
    EXPECT_EQ(award_array.size(), 2);
    EXPECT_EQ(award_array.get(1)->index, 2);  // keeps the index it was given
    award_array.clear();
    // Clearing starts the places again at 1.
    EXPECT_EQ(award_array.add(1), 1);
}

TEST_F(ShopTablesTest, ShadowShapes) {
    shadow_res.init();
    // The two codes ending in _R load as rectangles, ROUND_C as a circle and BLOB as neither.
    EXPECT_EQ(shadow_res.get(1)->kind, SHADOW_RECT);
    EXPECT_EQ(shadow_res.get(3)->kind, SHADOW_CIRCLE);
    EXPECT_EQ(shadow_res.get(4)->kind, SHADOW_OTHER);
    // Unlike supplier codes, shadow codes are found in any case.
    EXPECT_EQ(shadow_res.find("round_c"), 3);
    EXPECT_EQ(shadow_res.find_by_shape(2, 1, SHADOW_RECT), 1);  // 4 by 2 before 3 by 1
    // No rectangle is 5 to 1, so the nearest one is taken: 3 to 1 is closer than 4 to 2.
    EXPECT_EQ(shadow_res.find_by_shape(5, 1, SHADOW_RECT), 2);
    EXPECT_EQ(shadow_res.find_by_shape(1, 1, SHADOW_CIRCLE), 3);
    EXPECT_EQ(shadow_res.find_by_shape(1, 1, 9), 0);
    float uv[4];
    // LONG_R covers (0, 32) to (64, 48). On a texture of 128 by 64 that is 0 / 128, 32 / 64, 64 /
    // 128 and 48 / 64.
    shadow_res.get(2)->uv_rect(128, 64, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_FLOAT_EQ(uv[2], 0.5f);
    EXPECT_FLOAT_EQ(uv[3], 0.75f);
    // A texture size of 0 cannot be divided by; the right and lower edges then become 1.
    shadow_res.get(2)->uv_rect(0, 0, uv);
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
    EXPECT_FLOAT_EQ(uv[3], 1.0f);
}

TEST_F(ShopTablesTest, TablewareGroupedByCuisineClass) {
    tableware_res.init();
    // Both rows name FR, so they share one kind.
    ASSERT_EQ(tableware_res.kind_count(), 1);
    const TablewareKind* kind = tableware_res.get_kind(1);
    ASSERT_EQ(kind->items.count, 2);
    const TablewareItem* fork = kind->item(1);  // the later row is added first
    EXPECT_STREQ(fork->item_name, "SilverFork");
    // The letters become numbers: "E" is 2 and the plate's "S" is 4.
    EXPECT_EQ(fork->direction, 2);
    EXPECT_EQ(fork->permanent, 0);
    // A small "y" counts as set here, which TableReader's flag_field does not accept.
    EXPECT_EQ(fork->second_flag, 1);
    const TablewareItem* plate = kind->item(2);
    EXPECT_EQ(plate->direction, 4);
    EXPECT_EQ(plate->permanent, 1);
    EXPECT_EQ(plate->x, 1);
    EXPECT_EQ(kind->item(3), nullptr);
    EXPECT_EQ(tableware_res.find(5), nullptr);
    EXPECT_EQ(tableware_res.find_item(0, 5), nullptr);
    EXPECT_EQ(tableware_res.item_count(), 2);
}

}  // namespace
