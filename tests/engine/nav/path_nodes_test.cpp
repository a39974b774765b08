/*
 * Checks the path graph as a container: lookup by id, one-way links, lane points shared between
 * roads, link occupancy, route order, release of memory and switching of node sets. A graph has to
 * be initialised before it can make nodes, and ids then count up from 1 in the order of the calls,
 * which is where the literal ids in the expectations come from. Several tests change one graph
 * step by step, so their later checks depend on what earlier lines left behind.
 */
#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"
#include "tests/engine/nav/path_graph_fixtures.h"

namespace {

using path_test::add_link;
using path_test::add_node;

TEST(PathGraph, IdsOutsideTheListsLookUpAsNothing) {
    PathNodes empty;
    EXPECT_EQ(empty.node_count(), 0);
    EXPECT_EQ(empty.link_count(), 0);
    EXPECT_EQ(empty.add_node(), 0) << "a graph never initialised makes nothing";
    EXPECT_EQ(empty.get_node(1), nullptr);

    PathNodes g;
    g.init();
    PathNode* first = add_node(g, 0, 0);
    add_link(g, first, add_node(g, 10, 0));
    struct Case {
        i32 id;
        bool found;
    };
    // The graph holds two nodes, so 0 and 3 are the nearest ids on either side of the valid range.
    for (const Case c : {Case{0, false}, Case{-1, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        EXPECT_EQ(g.get_node(c.id) != nullptr, c.found) << c.id;
        if (c.found) {
            EXPECT_EQ(g.get_node(c.id)->id, c.id);
        }
    }
    EXPECT_NE(g.get_link(1), nullptr);
    EXPECT_EQ(g.get_link(2), nullptr);
    // The -1 values show that a failed lookup leaves the outputs alone, so callers have to test
    // the returned id before using them.
    float x = -1, y = -1, z = -1;
    EXPECT_EQ(g.get_node_position(3, &x, &y, &z), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(g.get_node_position(2, &x, &y, &z), 2);
    EXPECT_EQ(x, 10);
}

TEST(PathGraph, AddLinkMeasuresAndConnectsBothEnds) {
    PathNodes g;
    g.init();
    PathNode* a = add_node(g, 0, 0, 0, 2);
    PathNode* b = add_node(g, 3, 4, 12, 5);
    PathLink* l = add_link(g, a, b);
    // Length is measured in space, sqrt(9 + 16 + 144) = 13, but direction is the ground part
    // alone: 3 / 5 and 4 / 5. The side vector is that direction turned a quarter to the left.
    EXPECT_FLOAT_EQ(l->length, 13);
    EXPECT_FLOAT_EQ(l->width, 2) << "the narrower end";
    EXPECT_FLOAT_EQ(l->direction.x, 0.6f);
    EXPECT_FLOAT_EQ(l->direction.y, 0.8f);
    EXPECT_EQ(l->direction.z, 0);
    EXPECT_FLOAT_EQ(l->side.x, -0.8f);
    EXPECT_FLOAT_EQ(l->side.y, 0.6f);
    EXPECT_EQ(l->pass_state, kPassOpen);
    EXPECT_EQ(l->occupants, 0);

    ASSERT_EQ(a->link_count, 1);
    ASSERT_EQ(b->link_count, 1);
    // Both ends list each other as neighbours even though the link runs one way. A neighbour is
    // therefore no proof of a way there; find_link_to is what tells the direction.
    EXPECT_EQ(a->neighbours[0], b);
    EXPECT_EQ(b->neighbours[0], a);
    EXPECT_EQ(a->find_link_to(b), l);
    EXPECT_EQ(b->find_link_to(a), nullptr) << "links run one way";
    EXPECT_EQ(g.find_link(2, 1), 1);
    EXPECT_EQ(g.find_link(1, 1), 0);

    // A link straight up has no ground direction rather than NaNs.
    PathLink* up = add_link(g, a, add_node(g, 0, 0, 50));
    EXPECT_EQ(up->direction.x, 0);
    EXPECT_EQ(up->direction.y, 0);
    EXPECT_FLOAT_EQ(up->length, 50);

    // Adjacency grows eight at a time.
    for (i32 i = 0; i < 9; i++) add_link(g, a, add_node(g, float(i), 1));
    // One link to b, one straight up and nine from the loop make 11, which needs a second step of
    // eight.
    EXPECT_EQ(a->link_count, 11);
    EXPECT_EQ(a->link_capacity, 16);
}

TEST(PathGraph, LanePointsOfRoadPiecesShareNodesWithin3Units) {
    PathNodes g;
    EXPECT_EQ(g.add_lane_point({0, 0, 0}, kSpawnCar, 1), nullptr);
    g.init();
    PathNode* first = g.add_lane_point({0, 0, 0}, kSpawnCar, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->spawn(), kSpawnCar);
    EXPECT_EQ(first->radius, 0);
    EXPECT_EQ(first->node_type, 0);
    struct Case {
        D3DVECTOR point;
        i32 id;
    };
    const Case cases[] = {
        {{2.9f, 0, 40}, 1},  // any height
        {{0, 3.1f, 0}, 2},
        {{0, 1.5f, 0}, 2},  // within 3 of both: the higher id
        {{3.5f, -1, 0}, 3},
    };
    // The cases build on each other, since a point with no node in reach adds one. {0, 1.5, 0} is
    // 1.5 from node 1 and 1.6 from node 2, and the higher id wins although node 1 is nearer. {3.5,
    // -1, 0} is about 3.64 from node 1, so it becomes node 3.
    for (const Case& c : cases) EXPECT_EQ(g.add_lane_point(c.point, kSpawnWalker, 2)->id, c.id) << c.point.y;
    EXPECT_EQ(first->road_ids[0], 1);
    EXPECT_EQ(first->road_ids[1], 2);
    g.add_lane_point({0, 0, 0}, kSpawnCar, 3);
    EXPECT_EQ(first->road_ids[0], 1) << "a third road is not recorded";
    EXPECT_EQ(first->road_ids[1], 2);
    EXPECT_EQ(first->spawn(), kSpawnCar) << "a shared node keeps its first key";
}

TEST(PathGraph, OccupantsStayWithinTheirByte) {
    PathLink l;
    l.leave();
    EXPECT_EQ(l.occupants, 0) << "leaving an empty link keeps it empty";
    // Entries beyond 255 are not remembered: after 300 entries a single leave gives 254.
    for (i32 i = 0; i < 300; i++) l.enter();
    EXPECT_EQ(l.occupants, 255) << "a full link stays full, never wraps to empty";
    l.leave();
    EXPECT_EQ(l.occupants, 254);
}

TEST(PathGraph, SharedRoadAndRoadIds) {
    PathNodes g;
    g.init();
    PathNode* a = add_node(g, 0, 0);
    PathNode* b = add_node(g, 10, 0);
    PathLink* l = add_link(g, a, b);
    struct Case {
        i16 a0, a1, b0, b1, road;
    };
    // The ids may match across slots, as 4 does in the last case. With two roads in common, {1, 2}
    // against {2, 1}, the answer is the one in the first slot of a. A result of 0 means no shared
    // road.
    for (const Case c : {Case{1, 0, 2, 0, 0}, Case{1, 2, 2, 1, 1}, Case{1, 2, 3, 2, 2}, Case{4, 0, 5, 4, 4}}) {
        a->set_road_id(0, c.a0);
        a->set_road_id(1, c.a1);
        b->set_road_id(0, c.b0);
        b->set_road_id(1, c.b1);
        EXPECT_EQ(l->shared_road(), c.road) << c.a0 << c.a1 << c.b0 << c.b1;
    }
    // The out-of-range slot is ignored, so the node keeps the 4 and 0 of the last case above.
    a->set_road_id(2, 9);  // only two slots
    EXPECT_EQ(a->road_ids[0], 4);
    EXPECT_EQ(a->road_ids[1], 0);
    PathLink loose;
    EXPECT_EQ(loose.shared_road(), 0);
}

TEST(PathGraph, RouteListsFromTheGoalBack) {
    PathNodes g;
    g.init();
    PathNode* s = add_node(g, 0, 0);
    PathNode* goal = add_node(g, 1, 0);
    PathNode* n1 = add_node(g, 2, 0);
    PathNode* n2 = add_node(g, 3, 0);
    PathRoute r;
    // Nodes are appended while walking from the goal towards the start, so the last one appended
    // is the first after the start. size() leaves out the start, which makes index size() the
    // goal.
    r.set(s, goal);
    r.append(n1);
    r.append(n2);
    ASSERT_EQ(r.size(), 3);
    PathNode* const expected[] = {s, n2, n1, goal};
    for (i32 i = 0; i <= 3; i++) EXPECT_EQ(r.get_node(i), expected[i]) << i;
    EXPECT_EQ(r.get_node(4), nullptr);
    EXPECT_EQ(r.get_node(-1), nullptr);
    // The index counts in travel order, so 1 is n2, the first node after the start, and those
    // behind it move down by one.
    r.remove_node(1);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.get_node(1), n1);
    EXPECT_EQ(r.get_node(2), goal);
    r.set_goal(n2);
    EXPECT_EQ(r.get_node(2), n2);
}

TEST(PathGraph, ResetEmptiesAndFreeReleasesEverything) {
    const i32 before = mem.block_count();
    {
        // The graph itself also comes from `mem`, so the block count covers the object as well as
        // everything it owns.
        PathNodes* g = mem_new<PathNodes>();
        g->init();
        for (i32 k = 0; k < 2; k++) {
            PathNode* a = add_node(*g, 0, 0, 0, 1, kSpawnCar);
            add_link(*g, a, add_node(*g, 5, 0, 0, 1));
            // Nothing here deletes the extra data: it belongs to the graph once attached, and only
            // the final block count shows that it was released. The query and the route search
            // below add the tree and the nodes' search state to what has to go.
            a->extra = mem_new<PathNodeExtra>();
            // The id is not written as 1 because the second round starts with the node added at
            // the end of the first, which makes this one 2.
            EXPECT_EQ(g->nearest_point({0, 0, 0}, 0, nullptr), a->id);
            PathRoute route;
            g->find_route({0, 0, 0}, {5, 0, 0}, &route, 0, 10, nullptr);
            g->reset();
            EXPECT_EQ(g->node_count(), 0);
            EXPECT_EQ(g->link_count(), 0);
            EXPECT_EQ(g->root(), nullptr);
            EXPECT_EQ(g->add_node(), 1) << "a reset graph is usable and counts from 1 again";
        }
        mem_delete(g);
    }
    EXPECT_EQ(mem.block_count(), before);
}

TEST(PathGraph, NodeSetsAndSpawnKeyStepping) {
    PathNodes g;
    g.init();
    for (i32 s = 0; s < PathNodes::kNodeSets; s++) EXPECT_TRUE(g.set_on(u8(s))) << "every set starts on: " << s;
    PathNode* walker = add_node(g, 0, 0, 0, 0, kSpawnWalker);
    add_node(g, 1, 0, 0, 0, kSpawnCar);
    add_node(g, 2, 0);
    PathNode* last = add_node(g, 3, 0, 0, 0, kSpawnWalker);

    struct Case {
        i32 after;
        PathNode* found;
    };
    // The search starts after the given id and wraps round, so 4 leads back to node 1. An id below
    // the range, such as -5, acts like 0.
    for (const Case c : {Case{0, walker}, Case{1, last}, Case{2, last}, Case{4, walker}, Case{-5, walker}})
        EXPECT_EQ(g.next_keyed_node(c.after, kSpawnWalker), c.found) << c.after;
    EXPECT_EQ(g.next_keyed_node(3, kSpawnCar), g.get_node(2)) << "wraps past the end";
    EXPECT_EQ(g.next_keyed_node(2, kSpawnCar), nullptr) << "the node stepped from is not looked at";
    EXPECT_EQ(g.next_keyed_node(2, 7), nullptr);

    // Set number 1 is node set 0: every node here.
    g.enable_node_set(1, 0);
    EXPECT_FALSE(g.set_on(0));
    EXPECT_EQ(g.next_keyed_node(0, kSpawnWalker), nullptr);
    EXPECT_EQ(g.nearest_point({0, 0, 0}, 0, nullptr), 0) << "a graph whose sets are all off yields no node";
    // Any second argument other than 0 shown here, such as this 2, switches the set on.
    g.enable_node_set(1, 2);
    EXPECT_TRUE(g.set_on(0));

    // With one walker node, stepping from it finds no other.
    last->node_set = 5;
    // Set numbers are one higher than the node_set they switch, so 6 turns off set 5. Node 4 is
    // then skipped, and stepping from 3 wraps to the walker at 1.
    g.enable_node_set(6, 0);
    EXPECT_EQ(g.next_keyed_node(1, kSpawnWalker), nullptr);
    EXPECT_EQ(g.next_keyed_node(3, kSpawnWalker), walker);

    // Numbers outside 1..20 change nothing (and write nothing past the table).
    for (i32 n : {0, -1, 21, 1000}) g.enable_node_set(n, 0);
    for (i32 s = 0; s < PathNodes::kNodeSets; s++) EXPECT_EQ(g.set_on(u8(s)), s != 5) << s;
}

}  // namespace
