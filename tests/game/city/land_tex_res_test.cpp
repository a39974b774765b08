// The land-texture table: rows by name, and by name and the four values a
// city map's palette keeps, exactly or nearest.
#include "game/city/land_tex_res.h"

#include <gtest/gtest.h>

#include "tests/game/res/set_fixture.h"
#include "tools/datagen/table_schemas.h"

namespace {

// The table is a global object, so each test empties it before the base fixture is torn down;
// otherwise its rows would last into the next test.
class LandTexResTest : public SetFixture {
protected:
    void TearDown() override {
        land_tex_res.free();
        SetFixture::TearDown();
    }
};

TEST_F(LandTexResTest, FindBestTakesTheExactOrNearestRowOfTheName) {
    open_set({{"LAND_T",
               datagen::kLandTexColumns,
               {{"GRASS", "7", "8", "1", "1", "1", "1", "12", "34"},
                {"GRASS", "0", "0", "5", "5", "5", "5", "0", "0"},
                {"PAVING", "0", "0", "3", "3", "3", "3", "0", "0"}}}});
    land_tex_res.init();
    ASSERT_EQ(land_tex_res.count, 3);
    const LandTexInfo* first = land_tex_res.get(1);
    EXPECT_STREQ(first->name, "GRASS");
    // Row numbers count from 1, which leaves 0 free to mean that no row was found.
    EXPECT_EQ(first->number, 1);
    const i16 values[8] = {7, 8, 1, 1, 1, 1, 12, 34};
    for (i32 i = 0; i < 8; ++i) EXPECT_EQ(first->values[i], values[i]) << i;

    // `value` is passed for all four compared values, which are values[2] to values[5] of a row.
    // Value 2 is 4 * 1 = 4 from the first row and 4 * 3 = 12 from the second; value 3 is 8 from
    // both.
    struct Case {
        const char* name;
        i32 value;
        bool exact_only;
        i32 want;
    };
    const Case cases[] = {
        {"grass", 2, false, 1}, {"grass", 4, false, 2}, {"grass", 3, false, 1},  // a tie: the first
        {"grass", 3, true, 0},  {"GRASS", 5, true, 2},  {"SAND", 1, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(land_tex_res.find_best(c.name, c.value, c.value, c.value, c.value, c.exact_only), c.want)
            << c.name << " " << c.value << " " << c.exact_only;
    // The distance sums over the four values.
    EXPECT_EQ(land_tex_res.find_best("GRASS", 1, 1, 1, 9, false), 1);
    // In absolute differences the first row is 0 + 4 + 4 + 8 = 16 away and the second 4 + 0 + 0 +
    // 4 = 8.
    EXPECT_EQ(land_tex_res.find_best("GRASS", 1, 5, 5, 9, false), 2);
    EXPECT_EQ(land_tex_res.find("paving"), 3);
    EXPECT_EQ(land_tex_res.find("SAND"), 0);
}

TEST_F(LandTexResTest, TheCountIsKeptInAByte) {
    // 257 rows leave 257 - 256 = 1 in a byte, so lookups see the first row alone and miss the
    // last.
    std::vector<datagen::DbfRow> rows(257, datagen::DbfRow{"GRASS", "0", "0", "1", "1", "1", "1", "0", "0"});
    rows.back()[0] = "LAST";
    open_set({{"LAND_T", datagen::kLandTexColumns, rows}});
    land_tex_res.init();
    EXPECT_EQ(land_tex_res.count, 1);
    EXPECT_EQ(land_tex_res.find("LAST"), 0);
}

}  // namespace
