// The PLACE table and place buildings: the table's fields and its lookup by
// name, a damaged table, the place a building owns, and the exterior's
// night brightness through the day.
#include "game/interior/place_building.h"

#include <gtest/gtest.h>

#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "game/interior/place.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// Each test writes its own game set to a temporary folder and reads it back through the global
// game_set and place_res. The folder is declared before the working directory switch, because cwd
// is built from dir.path() and members are set up in order of declaration. TearDown drops the
// place table before the set it was loaded from.
class PlaceTableTest : public ::testing::Test {
protected:
    // Builds a set whose single table is PLACE and opens it by its code. The set must be open
    // before place_res.load(), which takes its records from it. Passing other columns gives a
    // table whose records lack fields.
    void load(const std::vector<std::vector<std::string>>& rows, const char* columns = datagen::kPlaceColumns) {
        datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"PLACE", datagen::parse_dbf_columns(columns), rows}});
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        place_res.load();
    }
    void TearDown() override {
        place_res.deinit();
        game_set.deinit();
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(PlaceTableTest, RecordsKeepTheirFieldsAndTheLastOfANameIsFound) {
    // Record numbers start at 1, so the valid range here is 1 to 4 and both 0 and 5 give null.
    // MARKET and Market are the same name to the lookup, and record 3 hides record 1.
    load({{"MARKET", "4", "3", "Y"}, {"INTRO", "2", "2", "y"}, {"Market", "12", "1", " "}, {"QUAY", "1", "5", "N"}});
    ASSERT_EQ(place_res.count, 4);
    const PlaceInfo* market = place_res.get(1);
    EXPECT_STREQ(market->name, "MARKET");
    EXPECT_EQ(market->width, 4);
    EXPECT_EQ(market->height, 3);
    EXPECT_EQ(market->record_number, 1);
    EXPECT_EQ(market->has_exterior, 1);
    // Only "Y" gives an exterior.
    EXPECT_EQ(place_res.get(2)->has_exterior, 0);
    EXPECT_EQ(place_res.get(3)->has_exterior, 0);
    EXPECT_EQ(place_res.get(3)->width, 12);
    EXPECT_EQ(place_res.find("market"), 3);
    EXPECT_EQ(place_res.find("Intro"), 2);
    EXPECT_EQ(place_res.find("ARENA"), 0);
    EXPECT_EQ(place_res.find(nullptr), 0);
    EXPECT_EQ(place_res.get(0), nullptr);
    EXPECT_EQ(place_res.get(5), nullptr);
}

TEST_F(PlaceTableTest, RecordsTooShortForTheirFieldsAreTheTablesError) {
    // The load runs in the death test's child process, so the exit with code 254 does not end the
    // test program. These columns leave out the fourth field, the one holding the exterior's Y or
    // N.
    EXPECT_EXIT(load({{"MARKET", "4", "3"}}, "NAME:C:32,WIDTH:N:2,HEIGHT:N:2"), testing::ExitedWithCode(254),
                "Table PLACE is damaged");
}

TEST_F(PlaceTableTest, ABuildingOwnsOnePlaceAtATime) {
    load({{"MARKET", "4", "3", "Y"}, {"INTRO", "2", "2", "N"}});
    PlaceBuilding building;
    // The id is set before the place is made, since the new place takes it as its owner.
    building.id = 5;
    building.place_type = 1;
    EXPECT_EQ(building.footprint_width(), 4);
    EXPECT_EQ(building.footprint_height(), 3);
    EXPECT_TRUE(building.occupies_cells());
    EXPECT_EQ(building.get_place(), nullptr);
    Place* place = building.create_place(Place::kMapPlaceSize, Place::kMapPlaceSize);
    EXPECT_EQ(building.get_place(), place);
    EXPECT_EQ(place->owner, 5);
    EXPECT_EQ(place->width, 50);
    place->set_script_name("Intro.txt");
    building.remove_place();
    EXPECT_EQ(building.place, 0);
    EXPECT_EQ(building.get_place(), nullptr);
    // A new place is a new, empty one.
    Place* again = building.create_place(Place::kEnteredPlaceSize, Place::kEnteredPlaceSize);
    EXPECT_EQ(again->script_name[0], 0);
    EXPECT_EQ(again->width, 150);
    // Record 2 has N for its exterior, so the same building stops occupying cells as soon as its
    // type changes.
    building.place_type = 2;
    EXPECT_FALSE(building.occupies_cells());
    // The id is kept because the pointer is no use after deinit(); looking the id up shows that
    // the place has left floor_array.
    const u16 again_id = again->id;
    building.deinit();
    EXPECT_EQ(floor_array.get(again_id), nullptr);
    floor_array.deinit();
}

TEST(PlaceNightTest, TheExteriorGlowsFromDuskToDawn) {
    const struct {
        float minute;
        u8 level;
    } cases[] = {
        {0, 255}, {180, 127}, {360, 0}, {360.5f, 0}, {720, 0}, {1079, 0}, {1080, 0}, {1260, 127}, {1440, 255},
    };
    // Brightness falls from 255 to 0 over the first 360 minutes and climbs back over the last 360.
    // At 180 and at 1260 it is half of 255, 127.5, cut to 127.
    for (const auto& c : cases) EXPECT_EQ(place_night_level(c.minute), c.level) << c.minute;
}

}  // namespace
