// Route search and escape search on the path graph.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/base/mem.h"
#include "engine/nav/path_nodes.h"
#include "tests/engine/nav/path_graph_fixtures.h"

namespace {

using path_test::add_link;
using path_test::add_node;

constexpr i32 kWalkerBudget = 50;

std::vector<i32> ids(const PathRoute& r) {
    std::vector<i32> out;
    for (i32 i = 0; i <= r.size(); i++) out.push_back(r.get_node(i) ? r.get_node(i)->id : 0);
    return out;
}

TEST(PathRouteSearch, CostsAreHorizontalAndSaturate) {
    struct Case {
        D3DVECTOR a, b;
        i32 cost;
    };
    const Case cases[] = {
        {{0, 0, 0}, {3, 4, 100}, 5},
        {{0, 0, 0}, {2.9f, 0, 0}, 2},
        {{0, 0, 0}, {46340, 0, 0}, 46340},
        {{0, 0, 0}, {1e6f, 0, 0}, 46340},
        {{-1e30f, 0, 0}, {1e30f, 1e30f, 0}, 46340},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_step_cost(c.a, c.b), c.cost) << c.b.x;
        EXPECT_EQ(path_estimate(c.a, c.b), c.cost) << c.b.x;
    }
}

TEST(PathRouteSearch, FollowsOneWayLinksToTheGoal) {
    PathNodes g;
    g.init();
    PathNode* a = add_node(g, 0, 0);
    PathNode* b = add_node(g, 100, 0);
    PathNode* c = add_node(g, 100, 100);
    PathNode* d = add_node(g, 0, 100);
    add_link(g, a, b);
    add_link(g, b, c);
    add_link(g, c, d);
    add_link(g, d, a);

    PathRoute route;
    PathNode* last = nullptr;
    EXPECT_EQ(g.find_route({0, 0, 0}, {0, 100, 0}, &route, 0, kWalkerBudget, &last), 1);
    EXPECT_EQ(ids(route), (std::vector<i32>{1, 2, 3, 4})) << "round the one-way loop, not the short way back";
    EXPECT_EQ(last, d);

    // A lone link from B to A gives no way from A to B: best effort, result 0.
    PathNodes one_way;
    one_way.init();
    PathNode* to = add_node(one_way, 0, 0);
    PathNode* from = add_node(one_way, 50, 0);
    add_link(one_way, from, to);
    PathRoute none;
    EXPECT_EQ(one_way.find_route({0, 0, 0}, {50, 0, 0}, &none, 0, kWalkerBudget, &last), 0);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(last, nullptr) << "the best node is the start itself";
}

TEST(PathRouteSearch, ShortCutsAndUnplaceableEnds) {
    PathNodes g;
    g.init();
    PathNode* big = add_node(g, 0, 0, 0, 30);
    PathNode* small = add_node(g, 100, 0, 0, 1);
    PathRoute route;
    PathNode* last = nullptr;
    // Start and goal at one node.
    EXPECT_EQ(g.find_route({1, 0, 0}, {2, 0, 0}, &route, 0, kWalkerBudget, &last), 1);
    EXPECT_EQ(ids(route), (std::vector<i32>{0, big->id})) << "the node appended, no start";
    EXPECT_EQ(last, big);
    // The start lies within the goal's radius though they are not linked:
    // the goal node alone.
    PathNodes far;
    far.init();
    add_node(far, 0, 0, 0, 50);
    add_node(far, 45, 0, 0, 1);
    PathRoute r2;
    EXPECT_EQ(far.find_route({45, 0, 0}, {0, 0, 0}, &r2, 0, kWalkerBudget, &last), 1);
    EXPECT_EQ(r2.size(), 1);
    EXPECT_EQ(ids(r2).back(), 1);
    // No graph lists: 0 and the output untouched.
    PathNodes empty;
    last = small;
    EXPECT_EQ(empty.find_route({0, 0, 0}, {1, 1, 0}, &route, 0, kWalkerBudget, &last), 0);
    EXPECT_EQ(last, small);
    // Lists but no nodes: unplaceable, last node null.
    PathNodes bare;
    bare.init();
    EXPECT_EQ(bare.find_route({0, 0, 0}, {1, 1, 0}, &route, 0, kWalkerBudget, &last), 0);
    EXPECT_EQ(last, nullptr);
}

TEST(PathRouteSearch, BudgetsWidthsSetsAndBestEffort) {
    // A row 1 - 2 - 3 - 4 - 5 of two-way links, 100 apart.
    PathNodes g;
    g.init();
    for (i32 i = 0; i < 5; i++) add_node(g, float(i) * 100, 0, 0, 5);
    for (i32 i = 1; i < 5; i++) {
        add_link(g, g.get_node(i), g.get_node(i + 1));
        add_link(g, g.get_node(i + 1), g.get_node(i));
    }
    struct Case {
        const char* what;
        float radius;
        i32 budget;
        i32 result;
        std::vector<i32> route;
        i32 last;
    };
    const Case cases[] = {
        {"plenty", 0, kWalkerBudget, 1, {1, 2, 3, 4, 5}, 5},
        {"budget 0: nothing expanded, route emptied", 0, 0, 0, {0}, 0},
        {"budget 2: toward the goal as far as it got", 0, 2, 0, {1, 2, 3}, 3},
        {"wider than the nodes", 6, kWalkerBudget, 0, {0}, 0},
    };
    for (const Case& c : cases) {
        PathRoute route;
        PathNode* last = nullptr;
        EXPECT_EQ(g.find_route({0, 0, 0}, {400, 0, 0}, &route, c.radius, c.budget, &last), c.result) << c.what;
        EXPECT_EQ(ids(route), c.route) << c.what;
        EXPECT_EQ(last ? last->id : 0, c.last) << c.what;
    }
    // Links narrower than the traveller are not used.
    g.get_link(3)->width = 2;
    PathRoute blocked;
    EXPECT_EQ(g.find_route({0, 0, 0}, {400, 0, 0}, &blocked, 3, kWalkerBudget, nullptr), 0);
    // A switched-off set is not entered.
    g.get_link(3)->width = 5;
    g.get_node(4)->node_set = 2;
    g.enable_node_set(3, 0);
    PathRoute around;
    PathNode* last = nullptr;
    EXPECT_EQ(g.find_route({100, 0, 0}, {400, 0, 0}, &around, 0, kWalkerBudget, &last), 0);
    EXPECT_EQ(last, g.get_node(3));
}

TEST(PathRouteSearch, AGoalLinkBetweenNodesOfOneKindTrimsTheLastNode) {
    // 1 -> 2 -> 3, with 2 and 3 the two sides of a crossing (type 5).
    PathNodes g;
    g.init();
    PathNode* a = add_node(g, 0, 0, 0, 1);
    PathNode* b = add_node(g, 100, 0, 0, 1);
    PathNode* c = add_node(g, 200, 0, 0, 1);
    b->node_type = c->node_type = 5;
    add_link(g, a, b, 2);
    add_link(g, b, c, 2);
    PathRoute route;
    PathNode* last = nullptr;
    // The goal lies on the crossing nearer its far side.
    EXPECT_EQ(g.find_route({0, 0, 0}, {180, 0.5f, 0}, &route, 0, kWalkerBudget, &last), 1);
    EXPECT_EQ(ids(route), (std::vector<i32>{1, 2}));
    EXPECT_EQ(last, b);
    // Without the shared kind the route runs to the end.
    c->node_type = 6;
    PathRoute whole;
    EXPECT_EQ(g.find_route({0, 0, 0}, {180, 0.5f, 0}, &whole, 0, kWalkerBudget, &last), 1);
    EXPECT_EQ(ids(whole), (std::vector<i32>{1, 2, 3}));
}

TEST(PathRouteSearch, UnreachableGoalGivesTheNodeOfSmallestKey) {
    // Two dead ends from the start: a long one toward the goal's side and a
    // short one away from it; the goal is on an island.
    PathNodes g;
    g.init();
    PathNode* s = add_node(g, 0, 0);
    PathNode* toward = add_node(g, 300, 0);
    PathNode* away = add_node(g, -50, 0);
    add_node(g, 1000, 0);  // the island
    add_link(g, s, toward);
    add_link(g, s, away);
    PathRoute route;
    PathNode* last = nullptr;
    EXPECT_EQ(g.find_route({0, 0, 0}, {1000, 0, 0}, &route, 0, kWalkerBudget, &last), 0);
    // keys g/16 + h: start 0 + 1000, toward 18 + 700, away 3 + 1050.
    EXPECT_EQ(last, toward);
    EXPECT_EQ(ids(route), (std::vector<i32>{1, 2}));
}

TEST(PathRouteSearch, StampsWrapAndSearchesStopAllocating) {
    PathNodes g;
    g.init();
    path_test::lattice(g, 6, 10);
    PathRoute route;
    ASSERT_EQ(g.find_route({0, 0, 0}, {50, 50, 0}, &route, 0, kWalkerBudget, nullptr), 1);
    // Every node has now taken part; further searches make no block.
    const u64 before = mem.blocks_made();
    for (i32 k = 0; k < 20; k++) {
        ASSERT_EQ(g.find_route({float(k % 6) * 10, 0, 0}, {50, 50, 0}, &route, 0, kWalkerBudget, nullptr), 1);
        EXPECT_EQ(route.get_node(route.size()), g.get_node(36));
    }
    EXPECT_EQ(mem.blocks_made(), before);

    // The counter comes round to 0: every node's stamp is reset first, so a
    // stale stamp cannot pass for the running search.
    g.current_stamp = -1;
    EXPECT_EQ(g.take_stamp(), -1);
    EXPECT_EQ(g.current_stamp, 0);
    for (i32 n = 1; n <= g.node_count(); n++) g.get_node(n)->search_stamp = 1;
    EXPECT_EQ(g.take_stamp(), 1);
    for (i32 n = 1; n <= g.node_count(); n++) EXPECT_EQ(g.get_node(n)->search_stamp, 0) << n;
    EXPECT_EQ(g.current_stamp, 2);
    ASSERT_EQ(g.find_route({0, 0, 0}, {50, 50, 0}, &route, 0, kWalkerBudget, nullptr), 1);
    EXPECT_EQ(route.size(), 10);
}

TEST(PathEscapeSearch, RunsAwayFromTheThreat) {
    // A row of nodes at x = -200 .. 200, links both ways.
    PathNodes g;
    g.init();
    for (i32 i = 0; i < 5; i++) add_node(g, float(i) * 100 - 200, 0, 0, 5);
    for (i32 i = 1; i < 5; i++) add_link(g, g.get_node(i), g.get_node(i + 1));  // one way, to +x
    struct Case {
        const char* what;
        D3DVECTOR start, threat;
        float distance;
        i32 budget;
        float x;
    };
    const Case cases[] = {
        {"threat on +x: off to -x, against the links", {0, 0, 0}, {50, 0, 0}, 150, kWalkerBudget, -200},
        {"threat on -x: off to +x", {0, 0, 0}, {-50, 0, 0}, 150, kWalkerBudget, 200},
        {"escape distance 0: the first node ahead", {0, 0, 0}, {-50, 0, 0}, 0, kWalkerBudget, 100},
        {"budget 0: the start node", {0, 0, 0}, {-50, 0, 0}, 150, 0, 0},
        {"threat at the start: smallest key, the first of a tie closed last",
         {0, 0, 0},
         {0, 0, 0},
         150,
         kWalkerBudget,
         -200},
    };
    for (const Case& c : cases) {
        float out[3] = {-1, -1, -1};
        g.find_escape_point(c.start, c.threat, out, c.distance, 0, c.budget);
        EXPECT_FLOAT_EQ(out[0], c.x) << c.what;
    }
    // The start node stands where the traveller does: no direction from the
    // start to it, so it counts as straight ahead (its estimate is its
    // distance from the threat).
    float out[3];
    g.find_escape_point({0, 0, 0}, {-50, 0, 0}, out, 150, 0, 0);
    EXPECT_EQ(g.get_node(3)->cost_to_go, 50);

    PathNodes bare;
    bare.init();
    float untouched[3] = {7, 7, 7};
    bare.find_escape_point({0, 0, 0}, {1, 0, 0}, untouched, 10, 0, kWalkerBudget);
    EXPECT_EQ(untouched[0], 7);
}

}  // namespace
