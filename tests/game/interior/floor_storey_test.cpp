// A storey of a building: its grid size from the building's BUILDING record
// and its place in the world raised 160 units a storey.
#include <gtest/gtest.h>

#include <vector>

#include "game/interior/floor.h"
#include "tests/game/city/city_fixture.h"

namespace {

constexpr i16 kSmallHouse = 1;  // 12 x 16 floor cells

class FloorStoreyTest : public CityFixture {
protected:
    void TearDown() override {
        floor_array.deinit();
        CityFixture::TearDown();
    }
};

TEST_F(FloorStoreyTest, AStoreyTakesItsGridFromTheBuildingAndStandsAtItsHeight) {
    const i16 city_id = i16(add_test_city(8, 8));
    const i16 id = i16(occupier_array.add_building(city_id, 512, 384, 0, 0, kSmallHouse, 3, 0));
    const Building* building = occupier_array.get_occupier(id)->as_building();
    ASSERT_NE(building, nullptr);
    std::vector<u8> frame(12 * 16, 0);
    frame[5] = 2;
    Floor floor;
    const char* why = nullptr;
    ASSERT_TRUE(floor.init(id, 2, frame.data(), i32(frame.size()), Floor::LAYOUT_FRAME, &why)) << why;
    EXPECT_EQ(floor.width, 12);
    EXPECT_EQ(floor.height, 16);
    EXPECT_EQ(floor.level, 2);
    EXPECT_EQ(floor.building_id, id);
    EXPECT_EQ(floor.floor_cell_count, 12 * 16 - 1);
    EXPECT_EQ(floor.item_cursor, 1);
    EXPECT_FLOAT_EQ(floor.transform._43, building->matrix._43 + Floor::kStoreyHeight);
    EXPECT_FLOAT_EQ(floor.transform._41, building->matrix._41);
    // Without texture tables the first texture stands in.
    EXPECT_EQ(floor.floor_texture, 1);
    EXPECT_EQ(floor.wall_texture, 1);

    const Box3 local{{-8, -8, 0}, {8, 8, 10}};
    Box3 world;
    floor.box_to_world(&world, &local);
    EXPECT_FLOAT_EQ(world.min.z, building->position.z + Floor::kStoreyHeight);
    EXPECT_FLOAT_EQ(world.max.z, building->position.z + 10 + Floor::kStoreyHeight);
    // About the middle of the grid, whose cells start at the transform's origin.
    EXPECT_FLOAT_EQ(world.min.x, floor.transform._41 + 12 * 8 - 8);
    EXPECT_FLOAT_EQ(world.max.y, floor.transform._42 + 16 * 8 + 8);

    // The record's grid is larger than this layout.
    EXPECT_FALSE(floor.init(id, 1, frame.data(), 12 * 15, Floor::LAYOUT_FRAME, &why));
    EXPECT_EQ(floor.width, 12);  // the storey built before stays
}

}  // namespace
