// The place-name table: names and texts as shown, the three values the place
// view hands on, and the byte-exact lookup by name.
#include "game/res/place_names.h"

#include <gtest/gtest.h>

#include "engine/base/game_set.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Builds a one-table set in a temporary directory, opens it through game_set, loads the place
// names from it and checks the rows and the lookups. The set is open before the table is
// initialized, and the table is freed before the set is closed.
TEST(PlaceNamesTest, RowsKeepTheirValuesAndAreFoundByExactName) {
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game",
                       {{"PLACNAME",
                         datagen::parse_dbf_columns(datagen::kPlaceNameColumns),
                         {{"Intro", "The opening scene", "", "10", "12", "3"},
                          {"Market", "The covered market", "a note", "200", "7", "0"}}}});
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    place_name_res.init();
    ASSERT_EQ(place_name_res.count, 2);
    // Rows count from 1 in the order they were written, so get(2) is Market, and its number field
    // holds the same 2.
    const PlaceNameInfo* market = place_name_res.get(2);
    EXPECT_EQ(market->number, 2);
    EXPECT_STREQ(market->text, "The covered market");
    EXPECT_EQ(market->value_1, 200);
    EXPECT_EQ(market->value_2, 7);
    EXPECT_EQ(place_name_res.get(1)->value_3, 3);
    // find_name gives the row number, which leaves 0 free to mean not found.
    EXPECT_EQ(place_name_res.find_name("Intro"), 1);
    EXPECT_EQ(place_name_res.find_name("Market"), 2);
    EXPECT_EQ(place_name_res.find_name("intro"), 0);  // case counts
    EXPECT_EQ(place_name_res.find_name("Nowhere"), 0);
    place_name_res.free();
    game_set.deinit();
}

}  // namespace
