// Junction phases: a set stays open seven seconds, the others change over for
// three, and the next set opens only once no car or walker is left on a link
// of a closed set; lights follow each change and free turns stay open. The
// junction-state record reads back and refuses states naming no junction.
#include "game/roads/road_intersect.h"

#include <gtest/gtest.h>

#include "engine/base/file.h"
#include "engine/base/mem_file.h"
#include "engine/nav/path_nodes.h"
#include "game/roads/traffic_light.h"
#include "tests/support/temp_dir.h"

namespace {

class JunctionTest : public testing::Test {
protected:
    void SetUp() override {
        graph.init();
        PathNode* n[4];
        for (i32 i = 0; i < 4; ++i) n[i] = graph.add_lane_point({float(i) * 50, 0, 0}, kSpawnCar, 1);
        // Set 1 is a chain of two links, set 2 one link, and a free turn.
        const struct {
            i32 a, b;
            i8 group;
        } links[] = {{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {3, 0, kLightGroupFree}};
        for (const auto& l : links) {
            PathLink* link = graph.get_link(graph.add_link(n[l.a], n[l.b]));
            link->light_group = l.group;
            link->junction_key = 1;
            link->junction_sets = 2;
        }
        RoadIntersectList::init(array);
        list.rebuild(&graph);
        junction = list.get(1);
        car_light = traffic_light_array.add(0, 1, 1, TRAFFIC_LIGHT_CAR);
        walker_light = traffic_light_array.add(0, 1, 2, TRAFFIC_LIGHT_WALKER);
        const i32 numbers[] = {1, 2}, lights[] = {car_light, walker_light};
        for (i32 k = 0; k < 2; ++k) {
            junction->set_set_number(k, numbers[k]);
            junction->set_light_count(k, 1);
            junction->set_light(k, 0, lights[k]);
        }
    }
    void TearDown() override {
        list.free();
        traffic_light_array.clear();
    }

    // Set 1 open since `start`, its light green.
    void open_first(u32 start) {
        link(1)->pass_state = link(2)->pass_state = kPassOpen;
        junction->phase_start = start;
        traffic_light_update(traffic_light_array.get(car_light), RoadIntersect::LIGHT_GREEN);
    }
    PathLink* link(i32 n) { return graph.get_link(n); }
    u8 state_of(i32 light) { return traffic_light_array.get(light)->state; }

    PathNodes graph;
    DynArrayB array;
    RoadIntersectList list{array};
    RoadIntersect* junction = nullptr;
    i32 car_light = 0, walker_light = 0;
};

TEST_F(JunctionTest, RebuildGroupsLinksByKeyAndClosesSignalledOnes) {
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(junction->key, 1);
    EXPECT_EQ(junction->set_count, 2);
    EXPECT_EQ(junction->link_count, 4);
    EXPECT_EQ(link(1)->pass_state, kPassClosed);
    EXPECT_EQ(link(3)->pass_state, kPassClosed);
    EXPECT_EQ(link(4)->pass_state, kPassOpen);
    EXPECT_EQ(list.find_by_key(1), 1);
    EXPECT_EQ(list.find_by_key(2), 0);
}

TEST_F(JunctionTest, PhasesRunThroughTheSets) {
    // Each step: the time, whether a car stands on set 1's first link, then
    // the pass states of the four links, the two lights and the phase.
    struct Step {
        u32 now;
        u8 occupied;
        u8 pass[4];
        u8 car, walker;
        i32 phase;
        u8 phase_state;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"clear junction",
         {{6999, 0, {1, 1, 0, 1}, 2, 0, 0, 0},
          {7000, 0, {255, 255, 0, 1}, 1, 0, 1, 1},
          {9999, 0, {255, 255, 0, 1}, 1, 0, 1, 1},
          {10000, 0, {0, 0, 1, 1}, 0, 2, 1, 0},
          {16999, 0, {0, 0, 1, 1}, 0, 2, 1, 0},
          {17000, 0, {0, 0, 255, 1}, 0, 1, 0, 1}}},
        {"a car holds set 2 red",
         {{7000, 0, {255, 255, 0, 1}, 1, 0, 1, 1},
          {10000, 1, {255, 255, 0, 1}, 1, 0, 1, 2},
          {10016, 1, {255, 255, 0, 1}, 1, 0, 1, 2},
          {10032, 0, {0, 0, 1, 1}, 0, 2, 1, 0},
          {17031, 0, {0, 0, 1, 1}, 0, 2, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open_first(0);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.now);
            link(1)->occupants = s.occupied;
            junction->update(s.now);
            for (i32 i = 0; i < 4; ++i) EXPECT_EQ(link(i + 1)->pass_state, s.pass[i]) << "link " << i + 1;
            EXPECT_EQ(state_of(car_light), s.car);
            EXPECT_EQ(state_of(walker_light), s.walker);
            EXPECT_EQ(junction->phase, s.phase);
            EXPECT_EQ(junction->phase_state, s.phase_state);
        }
    }
}

TEST_F(JunctionTest, OneSetOpensAgainAfterEachChangeOver) {
    junction->set_set_count(1);
    junction->set_set_number(0, 1);
    open_first(0);
    junction->update(7000);
    EXPECT_EQ(junction->phase, 0);
    junction->update(10000);
    EXPECT_EQ(junction->phase_state, RoadIntersect::PHASE_OPEN);
    EXPECT_EQ(link(1)->pass_state, kPassOpen);
    // Set 2's links have no set of their own and close with the change.
    EXPECT_EQ(link(3)->pass_state, kPassClosed);
}

TEST_F(JunctionTest, StatesRecordRoundTripAndDamage) {
    TempDir dir;
    auto write = [&](const char* name) {
        File f;
        f.create((dir.path() + "/" + name).c_str(), true, false);
        EXPECT_TRUE(list.write_states(f));
        f.close();
        return TempDir::read(dir.path() + "/" + name);
    };
    auto read = [&](const std::string& bytes) {
        FileMem mem;
        mem.open_mem(bytes.data(), i32(bytes.size()), false, false);
        return list.read_states(mem);
    };
    junction->phase = 1;
    junction->phase_start = 123456;
    junction->phase_state = RoadIntersect::PHASE_CLEARING;
    const std::string good = write("good");
    EXPECT_EQ(good.size(), 4u + RoadIntersectList::kStateBytes);
    list.rebuild(&graph);
    junction = list.get(1);
    ASSERT_TRUE(read(good));
    EXPECT_EQ(junction->phase, 1);
    EXPECT_EQ(junction->phase_start, 123456u);
    EXPECT_EQ(junction->phase_state, RoadIntersect::PHASE_CLEARING);

    struct Bad {
        const char* name;
        i32 id, phase;
        u8 state;
    } bad[] = {{"names no junction", 2, 0, 0}, {"phase outside its sets", 1, 2, 0}, {"no such phase state", 1, 0, 3}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        junction->id = b.id;
        junction->phase = b.phase;
        junction->phase_state = b.state;
        const std::string bytes = write("bad");
        junction->id = 1;
        EXPECT_FALSE(read(bytes));
    }
    EXPECT_FALSE(read(good.substr(0, good.size() - 1)));
    // A junction whose links named no sets keeps phase 0, which reads back.
    junction->set_set_count(0);
    junction->phase = 0;
    junction->phase_state = 0;
    EXPECT_TRUE(read(write("no sets")));
    list.clear();
    EXPECT_EQ(write("empty").size(), 4u);
}

}  // namespace
