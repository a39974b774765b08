#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/game/city/city_fixture.h"

namespace {

constexpr i16 kSmallHouseRecord = 1;  // BUILDING record of a 2 x 3 footprint
constexpr i16 kCornerShopRecord = 2;  // 1 x 1

class OccupierTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        city_id = i16(add_test_city(8, 6));
        c = city(city_id);
    }
    i32 add_house(float x, float y) {
        return occupier_array.add_building(city_id, x, y, 0, 0, kSmallHouseRecord, 2, 0);
    }
    // The cells of the occupier grid holding `id`, as x + 10 y.
    std::vector<i32> cells_of(i32 id) const {
        std::vector<i32> out;
        for (i32 y = 0; y < c->height; ++y)
            for (i32 x = 0; x < c->width; ++x)
                if (*c->occupier_cell(x, y) == id) out.push_back(x + 10 * y);
        return out;
    }

    i16 city_id = 0;
    City* c = nullptr;
};

TEST_F(OccupierTest, FootprintCellsFollowThePosition) {
    struct Case {
        float x, y;
        i16 cell_x, cell_y, wide, high;
    };
    // Edges on cell borders cover the footprint exactly; edges inside cells
    // take in the cells they touch.
    const Case cases[] = {{512, 384, 1, 0, 2, 3}, {300, 384, 0, 0, 3, 3}, {512, 500, 1, 0, 2, 4}};
    for (const Case& k : cases) {
        const i32 id = add_house(k.x, k.y);
        const Occupier* o = occupier_array.get_occupier(id);
        EXPECT_EQ(o->cell_x, k.cell_x) << k.x;
        EXPECT_EQ(o->cell_y, k.cell_y) << k.x;
        EXPECT_EQ(o->cells_wide, k.wide) << k.x;
        EXPECT_EQ(o->cells_high, k.high) << k.x;
        occupier_array.remove(id);
    }
}

TEST_F(OccupierTest, BuildingOccupiesItsCellsAndLeavesThemOnRemoval) {
    const i32 id = add_house(512, 384);
    EXPECT_EQ(cells_of(id), (std::vector<i32>{1, 2, 11, 12, 21, 22}));
    ASSERT_EQ(c->list_count(City::BUILDINGS), 1);
    EXPECT_EQ(c->get_building(1), occupier_array.get_occupier(id)->as_building());
    EXPECT_EQ(occupier_array.get_occupier(id)->type, Occupier::BUILDING);
    EXPECT_EQ(occupier_array.get_occupier(id)->as_firm(), nullptr);
    EXPECT_FALSE(c->cells_free(1, 0, 1, 0));
    occupier_array.remove(id);
    EXPECT_TRUE(cells_of(id).empty());
    EXPECT_EQ(c->list_count(City::BUILDINGS), 0);
    EXPECT_EQ(occupier_array.get_occupier(id), nullptr);
}

TEST_F(OccupierTest, FreeingAnOccupierKeepsTheCellsOfAnother) {
    const i32 first = add_house(512, 384);
    // Overlaps the first at column 2: those cells stay the first's.
    testing::internal::CaptureStderr();
    const i32 second = add_house(768, 384);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("2 0 Already occupied?"), std::string::npos);
    EXPECT_EQ(cells_of(second), (std::vector<i32>{3, 13, 23}));
    occupier_array.remove(second);
    EXPECT_EQ(cells_of(first), (std::vector<i32>{1, 2, 11, 12, 21, 22}));
    EXPECT_TRUE(cells_of(second).empty());
}

TEST_F(OccupierTest, FootprintOverTheCityEdgeTouchesOnlyGridCells) {
    // Half off the west and south edges, then off the east edge.
    const i32 west = occupier_array.add_building(city_id, 0, 0, 0, 0, kSmallHouseRecord, 1, 0);
    const i32 east = occupier_array.add_empty_space(city_id, 8 * 256, 5 * 256, 0, 0, 4, 4, 0);
    EXPECT_EQ(cells_of(west), (std::vector<i32>{0}));
    EXPECT_EQ(cells_of(east), (std::vector<i32>{36, 37, 46, 47, 56, 57}));
    occupier_array.remove(west);
    occupier_array.remove(east);
    EXPECT_TRUE(c->cells_free(0, 0, 7, 5));
}

TEST_F(OccupierTest, EmptyPlotKeepsAGivenViewRatingOfZero) {
    const i32 zero = occupier_array.add_empty_space(city_id, 512, 512, 0, 0, 2, 2, 0);
    const i32 rated = occupier_array.add_empty_space(city_id, 1536, 512, 0, 0, 2, 2, 70);
    OccupierEmptySpace* plot = c->get_empty_space(1);
    ASSERT_EQ(plot, occupier_array.get_occupier(zero)->as_empty_space());
    EXPECT_EQ(plot->view_rating, 0);
    EXPECT_EQ(plot->sale_state, Building::NOT_FOR_SALE);
    EXPECT_EQ(c->get_empty_space(2)->view_rating, 70);
    EXPECT_EQ(plot->as_building(), nullptr);
    // 2 x 2 plain cells: (2 x 1.0 x 2 x 100 + 0 x 10) x 1.5.
    EXPECT_FLOAT_EQ(plot->land_price(), 600.0f);
    occupier_array.remove(zero);
    EXPECT_EQ(c->list_count(City::EMPTY_SPACES), 1);
    EXPECT_EQ(c->get_empty_space(1)->id, rated);
}

TEST_F(OccupierTest, RoadOccupierFillsTheRoadGrid) {
    const i32 id = road_occupier_array.add_road(city_id, 512, 512, 0, 0, 3);
    const Occupier* r = road_occupier_array.get_occupier(id);
    EXPECT_EQ(r->type, Occupier::ROAD);
    EXPECT_EQ(r->cells_wide, 4);
    EXPECT_EQ(*c->road_cell(0, 0), id);
    EXPECT_EQ(*c->road_cell(3, 3), id);
    EXPECT_EQ(*c->road_cell(4, 0), 0);
    EXPECT_EQ(*c->occupier_cell(0, 0), 0);
    road_occupier_array.remove(id);
    EXPECT_EQ(*c->road_cell(3, 3), 0);
}

TEST_F(OccupierTest, PlacementMatrixMapsTheFootprintToTheWorld) {
    // Turned a quarter: the footprint's local x runs along the world's y.
    const i32 id = occupier_array.add_building(city_id, 1024, 1024, 10, 1.5707964f, kSmallHouseRecord, 1, 0);
    const DirOccupier* o = occupier_array.get_occupier(id)->as_dir_occupier();
    const D3DVECTOR local_origin{0, 0, 0}, local_far{512, 768, 0};
    D3DVECTOR a, b;
    D3DXVec3TransformCoord(&a, &local_origin, &o->matrix);
    D3DXVec3TransformCoord(&b, &local_far, &o->matrix);
    EXPECT_NEAR(a.x, 1024 + 384, 1e-2);
    EXPECT_NEAR(a.y, 1024 - 256, 1e-2);
    EXPECT_NEAR(a.z, 10, 1e-3);
    EXPECT_NEAR(b.x, 1024 - 384, 1e-2);
    EXPECT_NEAR(b.y, 1024 + 256, 1e-2);
    // The world box of the footprint turns with it.
    const Box3 local{{-256, -384, 0}, {256, 384, 100}};
    Box3 world;
    o->get_world_box(&world, &local);
    EXPECT_NEAR(world.min.x, 1024 - 384, 1e-2);
    EXPECT_NEAR(world.max.y, 1024 + 256, 1e-2);
    EXPECT_NEAR(world.max.z, 110, 1e-3);
}

// A 24-bit land-value picture as wide as the 8 x 6 city; columns count from
// the city's east edge, rows from the picture's bottom.
void write_land_picture(const std::string& path, i32 width, i32 height, const std::vector<u8>& rgb_of_cell_x0) {
    const i32 stride = (width * 3 + 3) & ~3;
    std::vector<u8> file(54 + size_t(stride * height), 0);
    auto put32 = [&file](size_t at, u32 v) {
        for (i32 i = 0; i < 4; ++i) file[at + size_t(i)] = u8(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, u32(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, u32(width));
    put32(22, u32(height));
    file[26] = 1;
    file[28] = 24;
    // Paint city cell column 0 (stored column width - 1) of every row.
    for (i32 row = 0; row < height; ++row) {
        const size_t at = 54 + size_t(row * stride + (width - 1) * 3);
        file[at] = rgb_of_cell_x0[2];
        file[at + 1] = rgb_of_cell_x0[1];
        file[at + 2] = rgb_of_cell_x0[0];
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

TEST_F(OccupierTest, LandValueIsTheMeanFactorOfThePicture) {
    // Column 0 dark green (2.0), column 1 unpainted (1.0).
    write_land_picture(dir.file("CITY/Testville_LV.BMP"), 8, 6, {0, 51, 0});
    const i32 one_column = occupier_array.add_empty_space(city_id, 128, 384, 0, 0, 1, 3, 0);
    const i32 two_columns = occupier_array.add_empty_space(city_id, 512 + 256, 384, 0, 0, 2, 2, 0);
    EXPECT_FLOAT_EQ(occupier_array.get_occupier(one_column)->land_value(), 2.0f);
    EXPECT_FLOAT_EQ(occupier_array.get_occupier(two_columns)->land_value(), 1.0f);
}

TEST_F(OccupierTest, DamagedOrSmallLandPictureCountsAsPlainLand) {
    // Two rows only: cells of higher rows lie outside the picture.
    write_land_picture(dir.file("CITY/Testville_LV.BMP"), 8, 2, {204, 255, 204});
    const i32 id = occupier_array.add_empty_space(city_id, 128, 512, 0, 0, 1, 4, 0);
    // Rows 0 and 1 are 0.8, rows 2 and 3 are off the picture.
    EXPECT_FLOAT_EQ(occupier_array.get_occupier(id)->land_value(), 0.9f);
    std::ofstream(dir.file("CITY/Testville_LV.BMP"), std::ios::binary) << "BM truncated";
    testing::internal::CaptureStderr();
    EXPECT_FLOAT_EQ(occupier_array.get_occupier(id)->land_value(), 1.0f);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Testville_LV.BMP"), std::string::npos);
}

TEST_F(OccupierTest, RemovingACityRemovesItsOccupiers) {
    const i32 other = add_test_city(4, 4);
    const i32 here = add_house(512, 384);
    const i32 there = occupier_array.add_building(i16(other), 512, 384, 0, 0, kCornerShopRecord, 1, 0);
    city_array.remove_city(other);
    EXPECT_EQ(occupier_array.get_occupier(there), nullptr);
    EXPECT_NE(occupier_array.get_occupier(here), nullptr);
}

}  // namespace

// A header claiming the largest sizes (a fuzz finding): the picture is
// refused as damaged before any pixel place is worked out, so the product of
// its row and stride never overflows.
TEST(LandValuePicture, AHeaderOfHugeSizesIsDamagedWithoutOverflow) {
    std::vector<u8> file(60, 0);
    auto put32 = [&](size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) file[at + i] = u8(v >> (8 * i));
    };
    put32(10, 54);
    put32(18, 0x7FFFFFFF);       // width: beyond the widest picture taken
    put32(22, 0x7FFFFFFF);       // height
    file[28] = file[29] = 0xFF;  // 8191 bytes a pixel
    bool damaged = false;
    EXPECT_FLOAT_EQ(picture_land_value(file.data(), u32(file.size()), 100, {0, 0, 3, 3}, &damaged), 1.0f);
    EXPECT_TRUE(damaged);
}
