// The furnished restaurant finds the pavement node its customers come and go by: the
// walker point nearest its lobby door among the road pieces within reach,
// which the city's road network then lists as the firm's access. Pieces of
// a one-cell straight (cars both ways, one pavement point) are laid beside
// the firm as the content loader lays them.
#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/roads/road2.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/road_network.h"
#include "game/roads/traffic_light.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/road_lane_writer.h"

namespace {

const datagen::RoadLaneText kStraight = {
    "",
    {{"CAR", -10, 2, 0}, {"CAR", 10, 2, 0}, {"CAR", 10, -2, 0}, {"CAR", -10, -2, 0}, {"WALKER", -10, 6, 0}},
    false,
    {},
    {{false, {}, {{1, 2, 0}, {3, 4, 2.5f}}}},
};
constexpr i32 kWalkerPoint = 4;

class FirmDoorNodeTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        dir.write("RESOURCE/ROADLANE.RES",
                  datagen::res_lx_image({{"STRAIGHT.TXT", datagen::road_lane_text(kStraight)}}));
        road_res_2.init();
        RoadIntersectList::init(junction_array);
        sector.path_graph = mem_new<PathNodes>();
        sector.path_graph->init();
        network = city_array.get_city(city_id)->road_network;
        ASSERT_NE(network, nullptr);
        network->graph = sector.path_graph;
    }
    void TearDown() override {
        network->free();
        network->graph = nullptr;
        junctions.free();
        traffic_light_array.clear();
        road_res_2.deinit();
        RestaurantFixture::TearDown();
    }

    Road2* lay(float x, float y) {
        Road2* piece = network->get_road(network->add(0));
        piece->set_position(x, y, 0);
        piece->set_lane_model(u32(road_res_2.find("STRAIGHT")));
        piece->alloc_point_links();
        piece->create_traffic_lights();
        piece->sector = &sector;
        piece->build_path_nodes(&junctions);
        return piece;
    }

    CityMapSector sector;
    DynArrayB junction_array;
    RoadIntersectList junctions{junction_array};
    RoadNetwork* network = nullptr;
};

TEST_F(FirmDoorNodeTest, TheNearestPavementPointWithinReachBecomesTheFirmsAccess) {
    Firm* f = firm;
    EXPECT_EQ(val(f->door_path_node), 0) << "no road when it was built";
    D3DVECTOR door;
    ASSERT_TRUE(f->door_centre(&door));

    // A piece out of reach gives no node.
    lay(door.x + 2000, door.y);
    f->find_door_path_node();
    EXPECT_EQ(val(f->door_path_node), 0);
    EXPECT_EQ(network->find_access(f->id), nullptr);

    // Of two within reach, the nearer pavement point.
    lay(door.x, door.y + 400);
    const Road2* near = lay(door.x + 50, door.y - 120);
    f->find_door_path_node();
    const i32 expected = near->node_ids[kWalkerPoint];
    EXPECT_EQ(i32(val(f->door_path_node)), expected);
    EXPECT_EQ(i32(val(f->door_path_node_2)), expected);
    const RoadAccess* access = network->find_access(f->id);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->first_node, expected);
}

// A restaurant that stood before the city's roads were laid finds its node
// when the city links its firms to the roads.
TEST_F(FirmDoorNodeTest, AFirmBuiltBeforeItsRoadsFindsItsNodeOnceTheyAreLinked) {
    ASSERT_EQ(val(firm->door_path_node), 0);
    D3DVECTOR door;
    ASSERT_TRUE(firm->door_centre(&door));
    const Road2* piece = lay(door.x + 50, door.y - 120);
    City* c = city_array.get_city(city_id);
    ASSERT_NE(c->list_count(City::FIRMS), 0);
    c->link_firms_to_roads();
    EXPECT_EQ(i32(val(firm->door_path_node)), piece->node_ids[kWalkerPoint]);
    EXPECT_NE(network->find_access(firm->id), nullptr);
}

}  // namespace
