/*
 * Builds small cities through the shared fixture and checks what a new city holds, how cities and
 * their table records are looked up by name, and how the customer pools, recipe statistics,
 * occupier grid and city boxes respond to changes. The tests work on the global arrays, mostly
 * taking a city's id from add_test_city and turning it into a pointer with city(). List positions
 * start at 1, and a lookup that finds nothing gives 0 or null. Fatal paths run as death tests, so
 * the process exit they expect happens in a child process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/res/recipe_res.h"
#include "tests/game/city/city_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

using CityTest = CityFixture;

// A city of w x h cells has (w + 1) x (h + 1) terrain points, since heights sit on cell corners,
// but only w x h occupier cells. For 3 x 2 that is 12 points with the last at offset 11, and 6
// occupier cells with the last at offset 5.
TEST_F(CityTest, SizedCityHasItsGridsRecordAndPlanes) {
    const i32 id = add_test_city(3, 2);
    ASSERT_EQ(id, 1);
    City* c = city(id);
    EXPECT_EQ(c->id, 1);
    EXPECT_EQ(c->population, 100000);
    EXPECT_EQ(c->rent_index, 80);
    EXPECT_EQ(recipe_stats_limit, 3);
    // 3 x 2 cells: the last terrain point is (3, 2), the 12th.
    EXPECT_EQ(c->cell(3, 2) - c->cell(0, 0), 11);
    EXPECT_EQ(c->cell(3, 2)->height, 0.0f);
    EXPECT_EQ(c->cell(3, 2)->texture[0], 1);
    EXPECT_EQ(c->cell(3, 2)->texture[2], 0);
    EXPECT_EQ(*c->occupier_cell(2, 1), 0);
    EXPECT_EQ(c->occupier_cell(2, 1) - c->occupier_cell(0, 0), 5);
    // The four bound planes stand 256 units beyond the city's edges, facing
    // out: the camera is inside while it is behind all four.
    ASSERT_EQ(c->list_count(City::CAMERA_PLANES), 4);
    EXPECT_EQ(c->get_camera_bound_plane(5), nullptr);
    // The city spans 768 x 512 units, so the inside point is its centre. Plane 2 is the one on the
    // low x side, at x = -256: -300 lies in front of it and -256 exactly on it.
    const D3DVECTOR inside{384, 256, 0}, outside{-300, 256, 0};
    for (i32 n = 1; n <= 4; ++n) EXPECT_LT(plane_dot_coord(c->get_camera_bound_plane(n), &inside), 0) << n;
    EXPECT_GT(plane_dot_coord(c->get_camera_bound_plane(2), &outside), 0);
    const D3DVECTOR on_edge{-256, 0, 0};
    EXPECT_NEAR(std::fabs(plane_dot_coord(c->get_camera_bound_plane(2), &on_edge)), 0, 1e-3);
}

TEST_F(CityTest, CitiesAreFoundByRecordNameAndRemovedByID) {
    const i32 first = add_test_city(2, 2);
    // The third argument is the record number: record 2 is Paris, which is the name the new city
    // is then found by.
    const i32 second = city_array.add_city(2, 2, 2, nullptr);
    EXPECT_EQ(city_array.find_by_name("Paris"), second);
    // Here the name must match in case, unlike in the prefix search of the city table.
    EXPECT_EQ(city_array.find_by_name("paris"), 0);
    EXPECT_EQ(city_array.find_by_name("Testville"), first);
    city_array.remove_city(first);
    EXPECT_EQ(city_array.get_city(first), nullptr);
    EXPECT_EQ(city_array.find_by_name("Testville"), 0);
    // Removing a city leaves the ids of the others as they were.
    EXPECT_EQ(city_array.find_by_name("Paris"), second);
}

TEST_F(CityTest, CityByNameTakesTheRecordWhoseNameIsAPrefix) {
    // "Testville" is not a prefix of "PARIS.MAP", "Paris" is (case ignored);
    // the empty third record would answer only when it came first.
    EXPECT_EQ(city_res.find_by_prefix("PARIS.MAP"), 2);
    // The plain find compares the whole name with its case and gives 0 for no match, while the
    // prefix search ignores case.
    EXPECT_EQ(city_res.find("paris"), 0);
    EXPECT_EQ(city_res.find("Paris"), 2);
    // No named record is a prefix of "Lyon", so the search falls through to record 3, whose empty
    // name is a prefix of anything.
    EXPECT_EQ(city_res.find_by_prefix("Lyon"), 3);
    const i32 id = city_array.add_city_by_name("PARIS.MAP", CityArray::Missing::fatal);
    ASSERT_NE(id, 0);
    EXPECT_EQ(city(id)->city_record, 2);
}

TEST_F(CityTest, UnknownCityNameEndsTheTitleCityAndSkipsAScenarioCity) {
    // The city table is loaded again from a set with no rows, so that no record, not even one with
    // an empty name, can answer.
    city_res.deinit();
    open_set({{"CITY", datagen::kCityColumns, {}}});
    city_res.init();
    EXPECT_EXIT(city_array.add_city_by_name("Atlantis", CityArray::Missing::fatal), testing::ExitedWithCode(254),
                "no city Atlantis");
    EXPECT_EQ(city_array.add_city_by_name("Atlantis", CityArray::Missing::skip), 0);
    // The fatal call ran in the child process and the skipped one added nothing, so this process
    // still has no city.
    EXPECT_EQ(city_array.count(), 0);
}

TEST_F(CityTest, MissingSceneFolderIsFatalNamingTheCity) {
    // Record 3 names the folder NOWHERE, which has no scene.
    EXPECT_EXIT(city_array.add_city(2, 2, 3, nullptr), testing::ExitedWithCode(254), "New terrain not found in");
}

TEST_F(CityTest, CustomerPoolsFollowTheirKinds) {
    City* c = city(add_test_city(2, 2));
    // base = 100000 * 25 / 100; pool 0 = base * 20 / 100; pools 1, 2 = base *
    // 30 * 40 (30) / 10000; t = base * 30 * 20, pools 3, 4 = t / 30000.
    EXPECT_EQ(c->get_base_customers(), 25000);
    // With the numbers filled in: 25000 * 20 / 100 = 5000, 25000 * 30 * 40 / 10000 = 3000, 25000 *
    // 30 * 30 / 10000 = 2250, and 15000000 / 30000 = 500. Number 7 stands for pools 3 to 5
    // together, hence 3 * 500 = 1500.
    EXPECT_EQ(c->get_customer_pool(0), 5000);
    EXPECT_EQ(c->get_customer_pool(1), 3000);
    EXPECT_EQ(c->get_customer_pool(2), 2250);
    EXPECT_EQ(c->get_customer_pool(3), 500);
    EXPECT_EQ(c->get_customer_pool(5), 500);
    EXPECT_EQ(c->get_customer_pool(7), 1500);

    struct Case {
        i32 start[3];
        void (*op)(City*);
        i32 want[3];
    };
    // Taking 10 through number 7 from 4, 3, 10 empties pool 3, then pool 4, and takes the
    // remaining 3 from pool 5; taking 20 stops at zero. A positive amount is split in three with
    // the remainder going to pool 5: 10 gives 3, 3, 4 and 2 gives 0, 0, 2. A single pool also
    // stops at zero, and number 6 changes nothing.
    const Case cases[] = {
        {{4, 3, 10}, [](City* x) { x->add_customer_pool(7, -10); }, {0, 0, 7}},
        {{4, 3, 10}, [](City* x) { x->add_customer_pool(7, -20); }, {0, 0, 0}},
        {{0, 0, 0}, [](City* x) { x->set_customer_pool(7, 10); }, {3, 3, 4}},
        {{0, 0, 0}, [](City* x) { x->add_customer_pool(7, 2); }, {0, 0, 2}},
        {{1, 2, 3}, [](City* x) { x->add_customer_pool(4, -5); }, {1, 0, 3}},
        {{1, 2, 3}, [](City* x) { x->set_customer_pool(6, 50); }, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        // Pools 3 to 5 are set afresh for each case, so no case depends on the one before.
        for (i32 i = 0; i < 3; ++i) c->set_customer_pool(3 + i, k.start[i]);
        k.op(c);
        for (i32 i = 0; i < 3; ++i)
            EXPECT_EQ(c->get_customer_pool(3 + i), k.want[i]) << &k - cases << " pool " << 3 + i;
    }
    EXPECT_EQ(c->get_customer_pool(6), 0);
    EXPECT_EQ(c->get_customer_pool(8), 0);
}

TEST_F(CityTest, ANewCityKeepsOneStatisticsEntryPerRecipeHighestFirst) {
    // Only the table's recipe count matters here; it is put back before the
    // table is freed.
    struct Recipes {
        Recipes() { recipe_res.count = 3; }
        ~Recipes() { recipe_res.count = 0; }
    } recipes;
    // The city must be made after the recipe count is set, because its entries are created along
    // with it.
    City* c = city(add_test_city(2, 2));
    ASSERT_EQ(c->list_count(City::RECIPE_STATS), 3);
    for (i32 n = 1; n <= 3; ++n) EXPECT_EQ(c->get_entry(n)->key, 4 - n);
}

TEST_F(CityTest, RecipeStatsAverageUpToTheLimit) {
    City* c = city(add_test_city(2, 2));
    c->add_recipe_stats(7);
    c->add_recipe_stats(9);
    c->add_recipe_stats(7);  // already there
    ASSERT_EQ(c->list_count(City::RECIPE_STATS), 2);
    EXPECT_EQ(c->find_entry(9), 2);
    EXPECT_EQ(c->find_entry(8), 0);
    EXPECT_EQ(c->get_entry(3), nullptr);
    RecipeStats* s = c->get_entry(c->find_entry(7));
    EXPECT_EQ(s->add_score(60), 60);
    EXPECT_EQ(s->add_score(30), 45);
    // The average runs 60, (60 + 30) / 2 = 45, then (45 * 2 + 90) / 3 = 60. With the count held at
    // 3, the next score gives (60 * 2 + 0) / 3 = 40.
    EXPECT_EQ(s->add_score(90), 60);
    // The limit (3) is reached: the count stays and the newest weighs 1/3.
    EXPECT_EQ(s->add_score(0), 40);
    EXPECT_EQ(s->score_samples, 3);
    EXPECT_EQ(s->best_score, 90);
    EXPECT_FLOAT_EQ(s->add_ratio(50, 100), 0.5f);
    EXPECT_FLOAT_EQ(s->add_ratio(10, 10), 0.75f);
    EXPECT_FLOAT_EQ(s->best_ratio, 1.0f);
    // The argument is a list position, not a recipe key: position 1 holds key 7, and key 9 then
    // moves up into its place.
    c->remove_recipe_stats(1);
    EXPECT_EQ(c->find_entry(7), 0);
    EXPECT_EQ(c->find_entry(9), 1);
}

TEST_F(CityTest, CellsFreeNeedsEveryCellInTheGrid) {
    City* c = city(add_test_city(4, 3));
    // Both corners are inclusive, so 0, 0, 3, 2 covers the whole 4 x 3 grid and an x of 4 or a y
    // of 3 is already outside.
    EXPECT_TRUE(c->cells_free(0, 0, 3, 2));
    EXPECT_TRUE(c->cells_free(2, 2, 1, 1));  // empty rectangle
    EXPECT_FALSE(c->cells_free(-1, 0, 1, 1));
    EXPECT_FALSE(c->cells_free(0, 0, 4, 0));
    EXPECT_FALSE(c->cells_free(0, 2, 0, 3));
    *c->occupier_cell(3, 2) = 9;
    EXPECT_FALSE(c->cells_free(2, 1, 3, 2));
    EXPECT_TRUE(c->cells_free(0, 0, 2, 2));
}

TEST_F(CityTest, CityBoxesBelongToTheirCity) {
    const i32 id = add_test_city(4, 4);
    City* c = city(id);
    const i32 a = city_box_array.add(id, Box3{{0, 0, 0}, {100, 100, 100}});
    const i32 b = city_box_array.add(id, Box3{{50, 50, 0}, {200, 200, 100}});
    const D3DVECTOR both{75, 75, 10}, first_only{10, 10, 10}, none{500, 10, 10};
    EXPECT_EQ(c->find_city_box(&both)->id, b);  // the last box containing it
    EXPECT_EQ(c->find_city_box(&first_only)->id, a);
    EXPECT_EQ(c->find_city_box(&none), nullptr);
    // The mark is set directly on the box, then cleared through the city, which reaches the box by
    // its own list.
    city_box_array.get_box(a)->mark = 1;
    c->clear_city_box_marks();
    EXPECT_EQ(city_box_array.get_box(a)->mark, 0);
    city_box_array.remove(b);
    EXPECT_EQ(c->list_count(City::CITY_BOXES), 1);
    // With the later box gone, the same point falls back to the earlier one that also contains it.
    EXPECT_EQ(c->find_city_box(&both)->id, a);
    EXPECT_EQ(c->get_city_box(1)->id, a);
}

}  // namespace
