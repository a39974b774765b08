/*
 * Saves occupiers of a test city to a file, loads them into fresh objects and compares the fields.
 * The expected sizes are summed part by part, so a field added to or dropped from the format shows
 * up even when the round trip still works. save() and load() share one file name, so each save
 * replaces the last and a load reads whatever was saved most recently.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/file.h"
#include "tests/game/city/city_fixture.h"

namespace {

class OccupierSaveTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        city_id = i16(add_test_city(8, 8));
    }
    // Saves the occupier, answering the file's size.
    u32 save(Occupier* o, bool record_header = false) {
        File file;
        file.create("OCC.SAV", true, record_header);
        EXPECT_EQ(o->save(file), 1);
        // The write position is the size, and it has to be taken before the file is closed.
        const u32 size = file.tell();
        file.close();
        return size;
    }
    // Hands back the result of the load, 1 or 0, without checking it, because the test of cut
    // files expects a failure.
    i32 load(Occupier* o) {
        File file;
        file.open("OCC.SAV", true, false);
        const i32 ok = o->load(file);
        file.close();
        return ok;
    }

    i16 city_id = 0;
};

TEST_F(OccupierSaveTest, BuildingComesBackFieldForField) {
    Building* b =
        occupier_array.get_occupier(occupier_array.add_building(city_id, 512, 384, 4, 0.5f, 1, 3, 0))->as_building();
    b->street = 7;
    b->land_cost = 12.5f;
    b->add_upgrade_item(21);
    b->add_upgrade_item(22);
    // A made-up actor number that must not survive the save: the copy's slot is expected to be 0.
    b->upgrade_actors[0] = 99;
    // Object 32 + occupier 13 + matrix 64 + block 32 + upgrade list (32 + 2 x 2) + 4 looks x 2.
    EXPECT_EQ(save(b), 32u + 13 + 64 + 32 + 36 + 8);

    Building copy;
    ASSERT_EQ(load(&copy), 1);
    EXPECT_EQ(copy.id, b->id);
    EXPECT_EQ(copy.type, Occupier::BUILDING);
    // The footprint's cells are restored from the file, since the copy was never placed in a city.
    EXPECT_EQ(copy.cells_high, 3);
    EXPECT_FLOAT_EQ(copy.position.z, 4);
    EXPECT_FLOAT_EQ(copy.angle_x, 0.5f);
    EXPECT_EQ(std::memcmp(&copy.matrix, &b->matrix, sizeof copy.matrix), 0);
    EXPECT_EQ(copy.building_record, 1);
    EXPECT_EQ(copy.street, 7);
    EXPECT_EQ(copy.storeys, 3);
    EXPECT_EQ(copy.view_rating, Building::kDefaultViewRating);
    EXPECT_FLOAT_EQ(copy.land_cost, 12.5f);
    ASSERT_EQ(copy.storey_look_count, 4);
    EXPECT_EQ(copy.storey_looks[3], b->storey_looks[3]);
    // Upgrade items count from 1, so 2 is the second one added.
    EXPECT_EQ(copy.get_upgrade_item(2), 22);
    // Actor slots come back empty, one per upgrade record.
    ASSERT_NE(copy.upgrade_actors, nullptr);
    EXPECT_EQ(copy.upgrade_actors[0], 0);
}

TEST_F(OccupierSaveTest, PlotsAndRoadsComeBack) {
    OccupierEmptySpace* plot =
        occupier_array.get_occupier(occupier_array.add_empty_space(city_id, 512, 512, 0, 0, 2, 2, 65))
            ->as_empty_space();
    plot->street = 3;
    plot->sale_state = Building::FOR_SALE;
    EXPECT_EQ(save(plot), 32u + 13 + 64 + 12);
    OccupierEmptySpace plot_copy;
    ASSERT_EQ(load(&plot_copy), 1);
    EXPECT_EQ(plot_copy.plot_width, 2);
    EXPECT_EQ(plot_copy.street, 3);
    EXPECT_EQ(plot_copy.sale_state, Building::FOR_SALE);
    EXPECT_EQ(plot_copy.view_rating, 65);
    EXPECT_FLOAT_EQ(plot_copy.land, plot->land);
    // In a saved game the placement and the plot's own bytes are one block.
    EXPECT_EQ(save(plot, true), 2 + 32u + 2 + 13 + 2 + 76);
    File saved;
    saved.open("OCC.SAV", true, false);
    // Skips two parts with their length words, 2 + 32 and 2 + 13 bytes, to stand on the third
    // length word. Its 76 is the matrix of 64 plus the plot's 12.
    saved.seek(2 + 32 + 2 + 13);
    EXPECT_EQ(saved.read_word(), 76);
    saved.close();

    Occupier* road = road_occupier_array.get_occupier(road_occupier_array.add_road(city_id, 1024, 1024, 0, 0, 5));
    EXPECT_EQ(save(road), 32u + 13 + 64 + 8);
    Road2Occupier road_copy;
    ASSERT_EQ(load(&road_copy), 1);
    EXPECT_EQ(road_copy.road_number, 5);
    EXPECT_EQ(road_copy.road_city_id, city_id);
}

TEST_F(OccupierSaveTest, CutShortSaveFailsTheLoad) {
    Building* b =
        occupier_array.get_occupier(occupier_array.add_building(city_id, 512, 384, 0, 0, 1, 2, 0))->as_building();
    const u32 size = save(b);
    // Cut inside each part: the object block, the matrix, the block, the looks.
    for (u32 cut : {20u, 80u, 130u, size - 1}) {
        std::filesystem::resize_file(dir.file("OCC.SAV"), cut);
        Building copy;
        EXPECT_EQ(load(&copy), 0) << cut;
        // Writes the whole file again before the next cut. resize_file can also lengthen a file
        // with zeros, so going from 20 to 80 bytes would otherwise test padding and not a cut.
        save(b);
    }
}

}  // namespace
