// Road pieces, the road network and its record: lane points becoming nodes
// and links, pieces linking at coinciding points, junctions made from lane
// groups, the network growing without losing its pieces, and the record read
// back to the same network while damaged records are refused whole.
#include "game/roads/road_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/nav/path_nodes.h"
#include "game/city/city_map.h"
#include "game/roads/road_intersect.h"
#include "game/res/road_lane_res.h"
#include "game/roads/traffic_light.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/road_lane_writer.h"

namespace {

using datagen::RoadLaneText;

// A one-cell straight: cars both ways, pavements both ways.
const RoadLaneText kStraight = {
    "",
    {{"CAR", -10, 2, 0}, {"CAR", 10, 2, 0}, {"CAR", 10, -2, 0}, {"CAR", -10, -2, 0}, {"WALKER", -10, 6, 0}},
    false,
    {},
    {{false, {}, {{1, 2, 0}, {3, 4, 2.5f}}}},
};
// Two signalled sets (a car light and a pedestrian light) and a free turn.
const RoadLaneText kCross = {
    "",
    {{"CAR", -10, 2, 0}, {"CAR", 10, 2, 0}, {"CAR", 2, -10, 0}, {"CAR", 2, 10, 0}},
    true,
    {{"CAR", -8, 4, 0, 0}, {"WALKER", 4, -8, 0, 90}},
    {{false, {1}, {{1, 2, 0}}}, {false, {2}, {{3, 4, 0}}}, {true, {}, {{2, 3, 0}}}},
};
const RoadLaneText kFreeFree = {
    "", {{"CAR", 0, 0, 0}, {"CAR", 5, 0, 0}}, false, {}, {{true, {}, {{1, 2, 0}}}, {true, {}, {{2, 1, 0}}}}};
const RoadLaneText kOneFree = {
    "", {{"CAR", 0, 0, 0}, {"CAR", 5, 0, 0}}, false, {}, {{false, {}, {{1, 2, 0}}}, {true, {}, {{2, 1, 0}}}}};
// Pieces whose points meet only when the pieces stand 1024 apart.
const RoadLaneText kReachA = {"", {{"CAR", 513, 0, 0}}, false, {}, {}};
const RoadLaneText kReachB = {"", {{"CAR", -511, 0, 0}, {"CAR", -512, 0, 0}}, false, {}, {}};
const RoadLaneText kDouble = {"", {{"CAR", 0, 0, 0}, {"CAR", 0, 0, 0}}, false, {}, {}};

class RoadNetworkTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("RESOURCE/ROADLANE.RES", datagen::res_lx_image({{"STRAIGHT.TXT", datagen::road_lane_text(kStraight)},
                                                                  {"CROSS.TXT", datagen::road_lane_text(kCross)},
                                                                  {"FREEFREE.TXT", datagen::road_lane_text(kFreeFree)},
                                                                  {"ONEFREE.TXT", datagen::road_lane_text(kOneFree)},
                                                                  {"REACH_A.TXT", datagen::road_lane_text(kReachA)},
                                                                  {"REACH_B.TXT", datagen::road_lane_text(kReachB)},
                                                                  {"DOUBLE.TXT", datagen::road_lane_text(kDouble)}}));
        road_res_2.init();
        RoadIntersectList::init(junction_array);
        sector.path_graph = mem_new<PathNodes>();
        sector.path_graph->init();
        net.graph = sector.path_graph;
    }
    void TearDown() override {
        net.free();
        junctions.free();
        traffic_light_array.clear();
        road_res_2.deinit();
    }

    i32 model(const char* name) { return road_res_2.find(name); }

    // A piece built as the content loader builds it, in the test's sector.
    Road2* place(const char* lane, float x, float y, float z = 0, float heading = 0) {
        Road2* piece = net.get_road(net.add(0));
        piece->set_position(x, y, z);
        piece->set_angle_x(heading);
        piece->set_lane_model(u32(model(lane)));
        piece->alloc_point_links();
        piece->create_traffic_lights();
        piece->sector = &sector;
        piece->build_path_nodes(&junctions);
        return piece;
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
    CityMapSector sector;
    DynArrayB junction_array;
    RoadIntersectList junctions{junction_array};
    RoadNetwork net;
};

TEST_F(RoadNetworkTest, LanePointsBecomeNodesAndLinks) {
    Road2* piece = place("STRAIGHT", 100, 50);
    PathNodes& g = *sector.path_graph;
    ASSERT_EQ(g.node_count(), 5);
    ASSERT_EQ(g.link_count(), 2);
    const PathNode* first = g.get_node(piece->node_ids[0]);
    EXPECT_FLOAT_EQ(first->position.x, 90);
    EXPECT_FLOAT_EQ(first->position.y, 52);
    EXPECT_EQ(first->road_ids[0], 1);
    EXPECT_EQ(first->spawn(), kSpawnCar);  // one lane group keeps its spawn keys
    EXPECT_EQ(g.get_node(piece->node_ids[4])->spawn(), kSpawnWalker);
    const PathLink* back = g.get_link(2);
    EXPECT_EQ(back->node_a->id, piece->node_ids[2]);
    EXPECT_FLOAT_EQ(back->width, 2.5f);
    EXPECT_EQ(back->pass_state, kPassOpen);
    EXPECT_EQ(piece->junction_id, 0u);

    // A quarter turn puts the piece's +x along world +y.
    Road2* turned = place("STRAIGHT", 0, 0, 0, 1.5707964f);
    const D3DVECTOR p = turned->world_point(1);
    EXPECT_NEAR(std::fabs(p.y), 10, 1e-3f);
    EXPECT_NEAR(std::fabs(p.x), 2, 1e-3f);
}

TEST_F(RoadNetworkTest, LaneGroupsMakeJunctions) {
    struct Case {
        const char* lane;
        i32 junctions, sets;
        u8 first_pass, second_pass;
    } cases[] = {
        {"FREEFREE", 0, 0, kPassOpen, kPassOpen},
        {"ONEFREE", 1, 1, kPassClosed, kPassOpen},
        {"CROSS", 1, 2, kPassClosed, kPassClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        junctions.clear();
        sector.path_graph->reset();
        Road2* piece = place(c.lane, 0, 0);
        ASSERT_EQ(junctions.count(), c.junctions);
        EXPECT_EQ(piece->junction_id, u32(c.junctions));
        EXPECT_EQ(sector.path_graph->get_link(1)->pass_state, c.first_pass);
        EXPECT_EQ(sector.path_graph->get_link(2)->pass_state, c.second_pass);
        // Nodes of a many-group piece carry no spawn key.
        EXPECT_EQ(sector.path_graph->get_node(1)->spawn(), kSpawnNone);
        if (!c.junctions) continue;
        const RoadIntersect* j = junctions.get(1);
        EXPECT_EQ(j->set_count, c.sets);
        EXPECT_EQ(j->key, 1);
        EXPECT_EQ(sector.path_graph->get_link(1)->junction_key, 1);
        EXPECT_EQ(sector.path_graph->get_link(1)->junction_sets, u8(c.sets));
    }
    // The cross's sets name their groups and the lights made for their entries.
    const RoadIntersect* j = junctions.get(1);
    const Road2* cross = net.get_road(net.road_count);
    ASSERT_EQ(cross->light_count, 2);
    EXPECT_EQ(j->sets[0].set_number, 1);
    EXPECT_EQ(j->sets[1].set_number, 2);
    ASSERT_EQ(j->sets[1].light_count, 1);
    EXPECT_EQ(j->sets[1].light_ids[0], cross->light_ids[1]);
    const TrafficLight2* walker_light = traffic_light_array.get(cross->light_ids[1]);
    EXPECT_EQ(walker_light->light_type, TRAFFIC_LIGHT_WALKER);
    EXPECT_EQ(walker_light->model_number, 2);
    EXPECT_FLOAT_EQ(walker_light->position.x, 4);
    EXPECT_NEAR(walker_light->angle_x, 1.5707963f, 1e-6f);
    EXPECT_EQ(j->link_count, 2);  // the free turn is no junction link
}

TEST_F(RoadNetworkTest, PiecesLinkAtCoincidingPoints) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        float dx, dy, dz;
        i32 links;
    } cases[] = {
        {"points 0.005 apart link", "STRAIGHT", "STRAIGHT", 20.005f, 0.005f, 3, 2},
        {"points 0.02 apart do not", "STRAIGHT", "STRAIGHT", 20.02f, 0, 0, 0},
        {"pieces 1024 apart are tested", "REACH_A", "REACH_B", 1024, 0, 0, 1},
        {"pieces 1025 apart are not", "REACH_A", "REACH_B", 1025, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net.free();
        net.graph = sector.path_graph;
        place(c.first, 0, 0);
        place(c.second, c.dx, c.dy, c.dz);
        EXPECT_EQ(net.link_pieces(), c.links);
        const Road2* first = net.get_road(1);
        EXPECT_EQ(first->neighbour_count, c.links);
        EXPECT_EQ(net.get_road(2)->neighbour_count, 0);  // the lower id records the link
        if (c.links == 0) continue;
        const RoadPointLink& link = first->neighbours[0];
        EXPECT_EQ(link.road_id, 2);
        EXPECT_EQ(first->point_links[link.own_point], 1);
    }
    // The straights meet end to end: point 2 (x = 10) on the second's point 1.
    net.free();
    net.graph = sector.path_graph;
    place("STRAIGHT", 0, 0);
    place("STRAIGHT", 20, 0);
    net.link_pieces();
    EXPECT_EQ(net.get_road(1)->neighbour_at_point(1), nullptr);  // no city to look pieces up in
    EXPECT_EQ(net.get_road(1)->neighbours[0].own_point, 1);
    EXPECT_EQ(net.get_road(1)->neighbours[0].other_point, 0);
    // The shared end node is lane point 1 here and lane point 0 there.
    const i32 shared = net.get_road(1)->node_ids[1];
    EXPECT_EQ(net.get_road(2)->node_ids[0], shared);
    EXPECT_EQ(net.get_road(1)->point_of_node(shared), 1);
    EXPECT_EQ(net.get_road(2)->point_of_node(shared), 0);
    EXPECT_EQ(net.get_road(1)->point_of_node(9999), -1);
}

TEST_F(RoadNetworkTest, GrowingKeepsEveryPiece) {
    for (i32 i = 0; i < 16; ++i) place("CROSS", float(i) * 100, 0)->add_car(i + 1);
    ASSERT_EQ(net.road_capacity, 16);
    std::vector<i32> nodes(net.get_road(1)->node_ids, net.get_road(1)->node_ids + 4);
    const i32 light = net.get_road(1)->light_ids[1];
    place("CROSS", 1600, 0);  // the 17th
    EXPECT_EQ(net.road_capacity, 32);
    const Road2* first = net.get_road(1);
    EXPECT_EQ(std::vector<i32>(first->node_ids, first->node_ids + 4), nodes);
    EXPECT_EQ(first->light_ids[1], light);
    ASSERT_EQ(first->cars.count, 1);
    EXPECT_EQ(first->cars.ids[0], 1);
    EXPECT_EQ(first->lane_record(), road_res_2.get(model("CROSS")));
    EXPECT_EQ(net.get_road(17)->road_id, 17u);
    EXPECT_EQ(net.get_road(18), nullptr);
    EXPECT_EQ(net.get_road(0), nullptr);
}

TEST_F(RoadNetworkTest, CarAndWalkerLists) {
    Road2* piece = place("STRAIGHT", 0, 0);
    EXPECT_EQ(piece->add_car(7), 1);
    EXPECT_EQ(piece->add_car(7), 7);  // listed once; the id answers
    EXPECT_EQ(piece->cars.count, 1);
    piece->cars.release();
    for (i32 id : {3, 7, 9}) piece->add_car(id);
    piece->remove_car(7);
    ASSERT_EQ(piece->cars.count, 2);
    EXPECT_EQ(piece->cars.ids[1], 9);
    for (i32 id = 1; id <= 17; ++id) piece->add_walker(id);
    EXPECT_EQ(piece->walkers.count, 17);
    EXPECT_EQ(piece->walkers.capacity, 32);
}

// A piece a crowd fills grows its list in a few steps (each one a new block),
// not one step per 16 more walkers, and keeps every id in order.
TEST_F(RoadNetworkTest, WalkerListReachesItsHighWaterInFewSteps) {
    Road2* piece = place("STRAIGHT", 0, 0);
    constexpr i32 kCrowd = 1000;
    i32 growths = 0;
    for (i32 id = 1; id <= kCrowd; ++id) {
        const i32 before = piece->walkers.capacity;
        piece->add_walker(id);
        if (piece->walkers.capacity != before) ++growths;
    }
    ASSERT_EQ(piece->walkers.count, kCrowd);
    EXPECT_LE(growths, 7);  // 16 doubled to 1024
    for (i32 i = 0; i < kCrowd; ++i) ASSERT_EQ(piece->walkers.ids[i], i + 1);
}

TEST_F(RoadNetworkTest, AccessesAndSpawnCandidates) {
    net.set_access(5, 10, 11);
    net.set_access(5, 12, 13);  // replaces, no second entry
    net.set_access(6, 1, 2);
    EXPECT_EQ(net.access_count, 2);
    EXPECT_EQ(net.find_access(5)->second_node, 13);
    net.remove_access(5);
    EXPECT_EQ(net.find_access(5), nullptr);

    place("STRAIGHT", 0, 0)->drawn = 1;
    place("STRAIGHT", 100, 0);
    place("CROSS", 200, 0);  // junctions never spawn cars
    net.update_spawn_candidates({100, 0, 0});
    EXPECT_EQ(net.visible_road_count, 1);
    ASSERT_EQ(net.spawn_road_count, 1);
    EXPECT_EQ(net.spawn_roads[0], net.get_road(2));
    EXPECT_EQ(net.spawn_weights[0], 0.0f);  // on the camera target
}

TEST_F(RoadNetworkTest, MissingLaneModelIsFatal) {
    Road2* piece = place("STRAIGHT", 0, 0);
    piece->set_lane_model(piece->lane_model);  // the current number is not looked up again
    EXPECT_EXIT(piece->set_lane_model(99), testing::ExitedWithCode(254), "Road init error");
    // Two points of one piece on one point of another.
    Road2* single = place("FREEFREE", 0, 0);
    Road2* twice = place("DOUBLE", 0, 0);
    EXPECT_EXIT(road_link_lane_points(*single, *twice), testing::ExitedWithCode(254),
                "Road : more than one point concide");
}

// A network of two straights and a cross, linked, with a car, a walker and
// a junction caught clearing; and a second empty network to read it into.
class RoadRecordTest : public RoadNetworkTest {
protected:
    void SetUp() override {
        RoadNetworkTest::SetUp();
        place("STRAIGHT", 0, 0, 0, 0.25f);
        place("STRAIGHT", 20, 0);
        place("CROSS", 40, 0)->add_walker(4);
        net.get_road(2)->add_car(9);
        net.link_pieces();
        RoadIntersect* j = junctions.get(1);
        j->phase = 1;
        j->phase_start = 4321;
        j->phase_state = RoadIntersect::PHASE_CLEARING;
        RoadIntersectList::init(read_array);
        read_sector.path_graph = mem_new<PathNodes>();
        read_sector.path_graph->init();
        read_net.graph = read_sector.path_graph;
    }
    void TearDown() override {
        read_net.free();
        read_junctions.free();
        RoadNetworkTest::TearDown();
    }

    std::string record(const DynArrayB* list = nullptr) {
        File f;
        f.create(dir.file("net.ctr").c_str(), true, false);
        EXPECT_TRUE(net.write(f, list ? list : &junction_array));
        f.close();
        return TempDir::read(dir.file("net.ctr"));
    }
    bool load(const std::string& bytes) {
        FileMem mem;
        mem.open_mem(bytes.data(), i32(bytes.size()), false, false);
        return read_net.load(mem, &read_array);
    }
    // A refused record leaves nothing behind.
    void expect_nothing_kept(i32 lights_before) {
        EXPECT_EQ(read_net.road_count, 0);
        EXPECT_EQ(read_net.roads, nullptr);
        EXPECT_EQ(read_sector.path_graph->node_count(), 0);
        EXPECT_EQ(read_junctions.count(), 0);
        EXPECT_EQ(traffic_light_array.size(), lights_before);
    }

    CityMapSector read_sector;
    DynArrayB read_array;
    RoadIntersectList read_junctions{read_array};
    RoadNetwork read_net;
};

TEST_F(RoadRecordTest, ReadsBackTheSameNetwork) {
    const i32 lights_before = traffic_light_array.size();
    ASSERT_TRUE(load(record()));
    ASSERT_EQ(read_net.road_count, 3);
    EXPECT_EQ(read_net.road_capacity, 16);
    for (i32 n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Road2& a = *net.get_road(n);
        const Road2& b = *read_net.get_road(n);
        EXPECT_EQ(b.road_id, u32(n));
        EXPECT_EQ(b.lane_model, a.lane_model);
        EXPECT_FLOAT_EQ(b.position.x, a.position.x);
        EXPECT_FLOAT_EQ(b.angle_x, a.angle_x);
        EXPECT_EQ(b.junction_id, a.junction_id);
        const i32 points = a.lane_record()->point_count;
        EXPECT_EQ(std::vector<i32>(b.node_ids, b.node_ids + points), std::vector<i32>(a.node_ids, a.node_ids + points));
        ASSERT_EQ(b.neighbour_count, a.neighbour_count);
        for (i32 k = 0; k < a.neighbour_count; ++k) {
            EXPECT_EQ(b.neighbours[k].road_id, a.neighbours[k].road_id);
            EXPECT_EQ(b.neighbours[k].other_point, a.neighbours[k].other_point);
            EXPECT_EQ(b.point_links[b.neighbours[k].own_point], a.point_links[a.neighbours[k].own_point]);
        }
    }
    EXPECT_EQ(read_net.get_road(2)->cars.ids[0], 9);
    EXPECT_EQ(read_net.get_road(3)->walkers.ids[0], 4);
    const PathNodes& g = *read_sector.path_graph;
    EXPECT_EQ(g.node_count(), sector.path_graph->node_count());
    ASSERT_EQ(g.link_count(), sector.path_graph->link_count());
    for (i32 n = 1; n <= g.link_count(); ++n)
        EXPECT_EQ(g.get_link(n)->pass_state, sector.path_graph->get_link(n)->pass_state);
    // The junction comes back with its state and lights made anew.
    ASSERT_EQ(read_junctions.count(), 1);
    const RoadIntersect* j = read_junctions.get(1);
    EXPECT_EQ(j->phase, 1);
    EXPECT_EQ(j->phase_start, 4321u);
    EXPECT_EQ(j->phase_state, RoadIntersect::PHASE_CLEARING);
    EXPECT_EQ(traffic_light_array.size(), lights_before + 2);
    const Road2& cross = *read_net.get_road(3);
    EXPECT_NE(cross.light_ids[0], net.get_road(3)->light_ids[0]);
    ASSERT_EQ(j->set_count, 2);
    EXPECT_EQ(j->sets[1].light_ids[0], cross.light_ids[1]);
}

TEST_F(RoadRecordTest, DamagedRecordsAreRefusedWhole) {
    const std::string good = record();
    const i32 lights_before = traffic_light_array.size();
    // Every cut of the record.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        ASSERT_FALSE(load(good.substr(0, cut))) << cut;
        expect_nothing_kept(lights_before);
    }
    auto patched = [&good](size_t at, i32 value) {
        std::string bytes = good;
        for (i32 i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(u32(value) >> (8 * i));
        return bytes;
    };
    constexpr size_t kCapacityAt = 28, kCountAt = 32;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"more pieces than room", patched(kCountAt, 17)},
        {"a negative count", patched(kCountAt, -1)},
        {"room beyond the bound", patched(kCapacityAt, RoadNetwork::kMaxCapacity + 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(c.bytes));
        expect_nothing_kept(lights_before);
    }
    // Records made wrong at their source.
    struct Spoil {
        const char* name;
        void (*spoil)(RoadNetwork&, RoadIntersectList&);
    } spoils[] = {
        {"a neighbour that is no piece",
         [](RoadNetwork& n, RoadIntersectList&) { n.get_road(2)->neighbours[0].road_id = 9; }},
        {"a neighbour point the piece lacks",
         [](RoadNetwork& n, RoadIntersectList&) { n.get_road(2)->neighbours[0].other_point = 5; }},
        {"a junction state naming no junction", [](RoadNetwork&, RoadIntersectList& l) { l.get(1)->id = 3; }},
        {"a phase outside the sets", [](RoadNetwork&, RoadIntersectList& l) { l.get(1)->phase = 2; }},
        {"a lane model gone", [](RoadNetwork& n, RoadIntersectList&) { n.get_road(1)->lane_model = 77; }},
    };
    for (const Spoil& s : spoils) {
        SCOPED_TRACE(s.name);
        TearDown();
        SetUp();
        s.spoil(net, junctions);
        const std::string bytes = record();
        EXPECT_FALSE(load(bytes));
        expect_nothing_kept(traffic_light_array.size());
    }
}

TEST_F(RoadRecordTest, PieceOfNoCityReadsBackWithoutAName) {
    net.get_road(1)->city_id = u32(-2);  // no city: no name follows the id
    ASSERT_TRUE(load(record()));
    EXPECT_EQ(read_net.get_road(1)->city_id, 0u);
    File f;
    f.create(dir.file("again.ctr").c_str(), true, false);
    ASSERT_TRUE(read_net.write(f, &read_array));
    f.close();
    const std::string again = TempDir::read(dir.file("again.ctr"));
    read_net.free();
    read_junctions.clear();
    read_sector.path_graph->reset();
    read_net.graph = read_sector.path_graph;
    EXPECT_TRUE(load(again));
}

TEST_F(RoadRecordTest, CacheFileIsReplacedWhole) {
    const std::string path = "MAP\\TOWN\\Sector.ctr";
    dir.write("MAP/TOWN/Sector.ctr", "old");
    ASSERT_TRUE(net.save_file(path.c_str()));
    // Without a city the record carries no junction states.
    DynArrayB none;
    RoadIntersectList::init(none);
    EXPECT_EQ(TempDir::read(dir.file("MAP/TOWN/Sector.ctr")), record(&none));
    EXPECT_TRUE(TempDir::read(dir.file("MAP/TOWN/Sector.ctr.TMP")).empty());
    // A folder that takes no file leaves the caller without a cache, not stopped.
    EXPECT_FALSE(net.save_file("NOWHERE\\Sector.ctr"));
}

}  // namespace

// A walker list growing past its room on one piece grows on every piece of
// the network: the crowd walking on to the others then finds room there,
// and the cars' lists are left as they were.
TEST_F(RoadNetworkTest, AListThatGrowsGrowsOnEveryPiece) {
    Road2* pieces[] = {place("STRAIGHT", 0, 0), place("STRAIGHT", 100, 0), place("CROSS", 200, 0)};
    const i32 room = RoadIdList::kGrowStep;
    for (i32 id = 1; id <= room + 1; ++id) pieces[0]->add_walker(id);
    for (Road2* piece : pieces) {
        EXPECT_EQ(piece->walkers.capacity, 2 * room);
        EXPECT_EQ(piece->cars.capacity, room);
    }
    HeapAllocations heap;
    for (Road2* piece : {pieces[1], pieces[2]})
        for (i32 id = 1; id <= 2 * room; ++id) piece->add_walker(id);
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(pieces[2]->walkers.count, 2 * room);
    EXPECT_EQ(pieces[2]->walkers.ids[2 * room - 1], 2 * room);
    // Listed ids are not added again and make no room.
    pieces[1]->add_walker(1);
    EXPECT_EQ(pieces[1]->walkers.capacity, 2 * room);
    pieces[1]->add_walker(2 * room + 1);
    for (Road2* piece : pieces) EXPECT_EQ(piece->walkers.capacity, 4 * room);
}
