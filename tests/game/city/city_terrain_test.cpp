#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/city/city_fixture.h"

namespace {

class TerrainTest : public CityFixture {
protected:
    void SetUp() override {
        CityFixture::SetUp();
        c = city(add_test_city(3, 3));
    }
    void set_heights(float (&h)[4][4]) {
        for (i32 y = 0; y < 4; ++y)
            for (i32 x = 0; x < 4; ++x) c->cell(x, y)->height = h[y][x];
    }
    City* c = nullptr;
};

TEST_F(TerrainTest, HeightsOverACellRectangle) {
    float h[4][4] = {{0, 10, 20, 30}, {0, 10, 20, 30}, {0, 10, 20, 30}, {5, 5, 5, 5}};
    set_heights(h);
    EXPECT_FLOAT_EQ(c->min_height(1, 0, 1, 1), 10);
    EXPECT_FLOAT_EQ(c->max_height(1, 0, 1, 1), 20);
    EXPECT_FLOAT_EQ(c->average_height(0, 0, 0, 0), 5);
    EXPECT_TRUE(c->height_span_within(1, 0, 1, 1, 10));
    EXPECT_FALSE(c->height_span_within(0, 0, 2, 1, 29));
    // A slope along x with level rows is a ramp in x, not in y; the last row
    // breaks the ramp once it is taken in.
    EXPECT_TRUE(c->is_ramp_x(0, 0, 2, 1));
    EXPECT_FALSE(c->is_ramp_y(0, 0, 2, 1));
    EXPECT_FALSE(c->is_ramp_x(0, 0, 2, 2));
    const i8 ok = 0, refused = -1;
    EXPECT_TRUE(c->can_place(1, 0, 1, 1, &ok, 10));
    EXPECT_FALSE(c->can_place(1, 0, 1, 1, &refused, 10));
    EXPECT_FALSE(c->can_place(1, 0, 1, 1, &ok, 5));
    c->cell(1, 0)->height = -1;
    EXPECT_FALSE(c->can_place(1, 0, 1, 1, &ok, 50));
}

TEST_F(TerrainTest, GroundHeightFollowsTheCellTriangles) {
    float flat[4][4] = {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}};
    set_heights(flat);
    float z = 0;
    for (float x : {260.0f, 300.0f, 500.0f}) {
        c->get_ground_height(x, 300, &z);
        EXPECT_FLOAT_EQ(z, 7) << x;
    }
    // One raised corner (1, 1) of cell (0, 0): the lower triangle (through
    // P00) holds the diagonal, the upper one rises to the corner.
    float bump[4][4] = {{0, 0, 0, 0}, {0, 256, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    set_heights(bump);
    c->get_ground_height(128, 128, &z);
    EXPECT_NEAR(z, 0, 1e-3);
    c->get_ground_height(200, 200, &z);
    EXPECT_NEAR(z, 144, 1e-2);  // 256 x (200 + 200 - 256) / 256
    D3DXPLANE plane;
    c->get_ground_plane(&plane, 200, 200);
    EXPECT_GT(plane.c, 0);  // upward
    // A point off the city reads its nearest edge cell.
    c->get_ground_height(-50, 5000, &z);
    EXPECT_TRUE(std::isfinite(z));
}

TEST_F(TerrainTest, TiltAndNormals) {
    float first = 0, second = 0;
    ground_tilt(D3DXPLANE{0, 0, 1, 0}, 0.3f, &first, &second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    ground_tilt(D3DXPLANE{1, 0, 0, 0}, 0, &first, &second);
    EXPECT_FLOAT_EQ(first, 1.5707964f);
    ground_tilt(D3DXPLANE{0.6f, 0, 0.8f, 0}, 0, &first, &second);
    EXPECT_NEAR(first, 0, 1e-6);
    EXPECT_NEAR(second, std::atan2(0.6f, 0.8f), 1e-6);

    float slope[4][4] = {{0, 256, 512, 768}, {0, 256, 512, 768}, {0, 256, 512, 768}, {0, 256, 512, 768}};
    set_heights(slope);
    D3DVECTOR n;
    // Inside and at a corner, a 45-degree slope rising in x.
    for (i32 p : {1, 0, 3}) {
        c->get_vertex_normal(&n, p, p, false);
        EXPECT_NEAR(n.x, -0.70710677f, 1e-5) << p;
        EXPECT_NEAR(n.y, 0, 1e-5) << p;
        EXPECT_NEAR(n.z, 0.70710677f, 1e-5) << p;
    }
}

}  // namespace
