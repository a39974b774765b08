// The spatial tree over the path nodes and the nearest-point queries on it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/base/dyn_array.h"
#include "engine/nav/path_nodes.h"
#include "tests/engine/nav/path_graph_fixtures.h"
#include "tests/support/heap_allocations.h"

namespace {

using path_test::add_link;
using path_test::add_node;

// Every node sits in exactly one leaf, and every cell's box holds its nodes'.
void check_tree(const PathTreeCell* cell, std::set<const PathNode*>& seen) {
    // A failed ASSERT returns from this call only, so the callers up the tree carry on with their
    // other children. The caller must compare the size of `seen` with its node count: the insert
    // below catches a node held twice, but only the size shows one left out.
    ASSERT_NE(cell, nullptr);
    if (cell->node) {
        EXPECT_EQ(cell->left, nullptr);
        EXPECT_EQ(cell->right, nullptr);
        EXPECT_TRUE(seen.insert(cell->node).second) << "node " << cell->node->id << " in two leaves";
        const D3DVECTOR& p = cell->node->position;
        // The sum is NaN as soon as one coordinate is, so a single test covers all three. Such a
        // node must still sit in one leaf, but a box cannot be asked to hold it.
        if (!std::isnan(p.x + p.y + p.z)) {
            EXPECT_TRUE(cell->bounds.contains(&p));
        }
        return;
    }
    for (const PathTreeCell* child : {cell->left, cell->right}) {
        ASSERT_NE(child, nullptr) << "an inner cell splits into two";
        EXPECT_EQ(child->parent, cell);
        check_tree(child, seen);
    }
}

TEST(PathTree, LeavesHoldEveryNodeOnce) {
    struct Case {
        const char* what;
        std::vector<D3DVECTOR> points;
    };
    // These are sets of points that a cut at the middle may fail to part. Floats near 1e8 are 8
    // apart, so 1e8 and 1e8 + 8 are direct neighbours with no value between them to cut at.
    // Building must still end, with one leaf for each node, even where several nodes share one
    // position.
    const Case cases[] = {
        {"one node", {{5, 5, 5}}},
        {"one place", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"closer than float steps", {{1e8f, 0, 0}, {1e8f + 8, 0, 0}, {1e8f, 0, 0}}},
        {"a row", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {60, 0, 0}}},
        {"NaN", {{NAN, 0, 0}, {1, 0, 0}, {NAN, NAN, 0}}},
    };
    for (const Case& c : cases) {
        PathNodes g;
        g.init();
        for (const D3DVECTOR& p : c.points) add_node(g, p.x, p.y, p.z, 1);
        g.build_tree();
        std::set<const PathNode*> seen;
        check_tree(g.root(), seen);
        EXPECT_EQ(seen.size(), c.points.size()) << c.what;
        EXPECT_EQ(g.root()->parent, nullptr);
    }
    // No nodes means no root at all rather than an empty leaf, so code that reads root() has to
    // allow for null.
    PathNodes empty;
    empty.init();
    empty.build_tree();
    EXPECT_EQ(empty.root(), nullptr);
}

TEST(PathTree, SplitsTheWidestAxisAndWidensChildrenToTheSplit) {
    struct Case {
        D3DVECTOR far_corner;
        i32 axis;
    };
    // The first node is at the origin, so the far corner's coordinates are the spread along each
    // axis. Equal spreads go to the lower axis: {10, 10, 10} and {10, 5, 10} both split on x, {5,
    // 10, 10} on y.
    for (const Case c : {Case{{10, 10, 10}, 0}, Case{{5, 10, 10}, 1}, Case{{5, 5, 10}, 2}, Case{{10, 5, 10}, 0}}) {
        PathNodes g;
        g.init();
        add_node(g, 0, 0, 0);
        add_node(g, c.far_corner.x, c.far_corner.y, c.far_corner.z);
        g.build_tree();
        EXPECT_EQ(g.root()->axis, c.axis) << c.far_corner.x << " " << c.far_corner.y << " " << c.far_corner.z;
    }

    // Three nodes on x: 0, 1 and 100; centre 50, split point (1 + 100) / 2.
    PathNodes g;
    g.init();
    add_node(g, 0, 0, 0);
    add_node(g, 100, 0, 0);
    add_node(g, 1, 0, 0);
    g.build_tree();
    const PathTreeCell* root = g.root();
    EXPECT_FLOAT_EQ(root->centre.x, 50);
    // Nodes are parted by position, not by the order they were added: 0 and 1 lie below the
    // centre, 100 above it. The children then meet at 50.5, so no gap is left between the two
    // boxes.
    EXPECT_FLOAT_EQ(root->left->bounds.max.x, 50.5f) << "the left child reaches the split point";
    EXPECT_FLOAT_EQ(root->right->bounds.min.x, 50.5f);
    EXPECT_EQ(root->right->node, g.get_node(2));

    // Nodes added after the build are not found until the tree is built again.
    add_node(g, 500, 0, 0);
    // A query uses the tree that already stands, and that one knows only nodes 1 to 3. Once
    // clear_tree has dropped it, the next query builds a tree over all four.
    EXPECT_NE(g.nearest_point({500, 0, 0}, 0, nullptr), 4);
    g.clear_tree();
    EXPECT_EQ(g.nearest_point({500, 0, 0}, 0, nullptr), 4);
}

// A graph filled at load has its tree's storage made ahead: the first
// query builds the same tree over the nodes it finds then, allocating
// nothing; nodes added after the room was made still go into that tree.
TEST(PathTree, RoomMadeAheadLetsTheFirstQueryBuildWithoutAllocating) {
    // More nodes than one block of cells holds, on a ragged grid.
    const i32 count = PathNodes::kCellsPerBlock + 300;
    // Both graphs get the same nodes in the same order, hence the same ids, so the plain one can
    // serve as the reference for the answers.
    PathNodes ahead, plain;
    for (PathNodes* g : {&ahead, &plain}) {
        g->init();
        // Rows hold 61 nodes, 7 apart in x, and y is shifted by 0, 1 or 2. For i = 62 that gives x
        // = 7 and y = 5 + 2 = 7.
        for (i32 i = 0; i < count; i++) add_node(*g, float(i % 61) * 7, float(i / 61) * 5 + float(i % 3), 0, 1);
    }
    ahead.make_query_room();
    EXPECT_EQ(ahead.root(), nullptr) << "the room is storage, not a tree";
    const D3DVECTOR probes[] = {{0, 0, 0}, {211, 96, 0}, {419, 240, 0}, {-50, 900, 0}};
    i32 found[4] = {};
    HeapAllocations ahead_heap;
    // The answers are stored and compared later, so that the counted stretch holds nothing but the
    // queries.
    for (i32 i = 0; i < 4; i++) found[i] = ahead.nearest_point(probes[i], 0, nullptr);
    EXPECT_EQ(ahead_heap.made(), 0u);
    HeapAllocations plain_heap;
    for (i32 i = 0; i < 4; i++) EXPECT_EQ(found[i], plain.nearest_point(probes[i], 0, nullptr)) << i;
    EXPECT_GT(plain_heap.made(), 0u) << "without the room, the first query allocates";
    std::set<const PathNode*> seen;
    check_tree(ahead.root(), seen);
    EXPECT_EQ(i32(seen.size()), count);

    // Every node's search state has its room: a route search's first visit
    // to a node takes nothing either.
    PathNodes linked;
    linked.init();
    path_test::lattice(linked, 6, 10.0f);
    linked.make_query_room();
    {
        HeapAllocations search_heap;
        // The stamp is taken once and shared by all nodes, as in a single search. Ids start at 1,
        // so the loop runs up to and including node_count().
        const i32 stamp = linked.take_stamp();
        for (i32 i = 1; i <= linked.node_count(); ++i) linked.get_node(i)->begin_search(stamp, nullptr);
        EXPECT_EQ(search_heap.made(), 0u);
    }
    EXPECT_GT(linked.link_count(), 0);

    // Reset and refilled with as many nodes, the kept storage serves again.
    ahead.reset();
    // Node ids are i + 1 and x runs from 0 to 49 along the first row, so the node at {49, 0, 0} is
    // i = 49, id 50.
    for (i32 i = 0; i < count; i++) add_node(ahead, float(i % 50), float(i / 50), 0, 1);
    ahead.make_query_room();
    HeapAllocations heap;
    EXPECT_EQ(ahead.nearest_point({49, 0, 0}, 0, nullptr), 50);
    EXPECT_EQ(heap.made(), 0u);
}

struct Found {
    i32 id;
    PathNearest best;
};

// The search reports through pointers into `best`, improving the starting values in place. When
// nothing matches, best_node stays null and id becomes 0, which no real node has.
Found keyed(PathNodes& g, i32 key, D3DVECTOR p) {
    Found f{0, {300, 1e9f, nullptr, nullptr}};
    g.nearest_keyed_point(key, &p, &f.best.best_distance_sq, &f.best.best_clearance, &f.best.best_node,
                          &f.best.best_link);
    f.id = f.best.best_node ? f.best.best_node->id : 0;
    return f;
}

TEST(PathNearestPoint, NodesLanesAndTheHeightWindow) {
    PathNodes g;
    g.init();
    PathNode* big = add_node(g, 0, 0, 0, 5);
    PathNode* a = add_node(g, 100, 0, 0, 0.5f);
    PathNode* b = add_node(g, 120, 0, 0, 0.5f);
    PathLink* lane = add_link(g, a, b, 2);
    PathNode* high = add_node(g, 0, 200, 80, 10);  // 60 above the point below it
    PathNode* low = add_node(g, 0, 230, 0, 0);
    PathLink* hanging = add_link(g, high, low, 3);

    struct Case {
        const char* what;
        D3DVECTOR p;
        float radius;
        i32 node;
        const PathLink* link;
        float distance_sq, clearance;
    };
    // Distances are measured in plan. Inside a circle the clearance is -1, and the squared
    // distance is 0 only if an agent fits entirely: 2 + 1 is within radius 5, but 2 + 4 is not,
    // which leaves 2 * 2 = 4. Outside, clearance is the distance beyond the edge: 8 - 5 = 3 for
    // the circle, 5 - 2 = 3 for the lane, whose width counts in full to each side.
    const Case cases[] = {
        {"agent fits in the circle", {2, 0, 0}, 1, big->id, nullptr, 0, -1},
        {"agent too big for the circle", {2, 0, 0}, 4, big->id, nullptr, 4, -1},
        {"no agent", {0, 3, 0}, 0, big->id, nullptr, 9, -1},
        {"beside a lane", {109, 1, 0}, 0, a->id, lane, 1, 0},
        {"beside a lane, nearer b", {111, -1, 0}, 0, b->id, lane, 1, 0},
        {"outside the lane, ends equally far", {110, 5, 0}, 0, b->id, lane, 25, 3},
        {"outside a circle", {0, 8, 0}, 0, big->id, nullptr, 64, 3},
        {"a node 60 above is not taken, its link is", {0, 200, 20}, 0, low->id, hanging, 0, 0},
    };
    for (const Case& c : cases) {
        // The pointer starts as a value that is neither null nor a real link and is never
        // followed. A null afterwards therefore proves that the query cleared it when a node won.
        PathLink* link = reinterpret_cast<PathLink*>(1);
        EXPECT_EQ(g.nearest_point(c.p, c.radius, &link), c.node) << c.what;
        EXPECT_EQ(link, c.link) << c.what;
        PathNearest best{1000000, 1000, nullptr, nullptr};
        EXPECT_EQ(g.nearest_point_from(c.p, c.radius, best), c.node) << c.what;
        EXPECT_FLOAT_EQ(best.best_distance_sq, c.distance_sq) << c.what;
        EXPECT_FLOAT_EQ(best.best_clearance, c.clearance) << c.what;
    }
}

TEST(PathNearestPoint, KeyedSearchTakesOnlyItsKey) {
    PathNodes g;
    g.init();
    PathNode* car = add_node(g, 0, 0, 0, 0, kSpawnCar);
    // This node stands exactly where the later {1, 1, 0} probes fall, so a search that forgot to
    // check the key would return it at distance 0.
    add_node(g, 1, 1, 0, 0);  // no key
    PathNode* walker = add_node(g, 50, 0, 0, 0, kSpawnWalker);
    PathNode* car_end = add_node(g, 100, 0, 0, 0, kSpawnCar);
    PathLink* mixed = add_link(g, walker, car_end, 1);

    Found near_car = keyed(g, kSpawnWalker, {2, 0, 500});
    EXPECT_EQ(near_car.id, walker->id) << "no vertical limit, cars ignored";
    // The probe is 40 from the walker end and 10 from the car end. It is 0.5 off a link of width
    // 1, which puts it inside the link and makes the clearance 0.
    Found on_link = keyed(g, kSpawnWalker, {90, 0.5f, 0});
    EXPECT_EQ(on_link.id, walker->id) << "the walker end, though the car end is nearer";
    EXPECT_EQ(on_link.best.best_link, mixed);
    EXPECT_EQ(on_link.best.best_clearance, 0);
    EXPECT_EQ(keyed(g, kSpawnCar, {1, 1, 0}).id, car->id);
    EXPECT_EQ(keyed(g, 7, {1, 1, 0}).id, 0);

    PathNodes none;
    none.init();
    EXPECT_EQ(keyed(none, kSpawnCar, {0, 0, 0}).id, 0);
}

TEST(PathNearestPoint, EdgesOfTheWalk) {
    PathNodes g;
    g.init();
    PathNode* left = add_node(g, -2, 0, 0, 5);
    PathNode* right = add_node(g, 1, 0, 0, 5);
    EXPECT_EQ(g.nearest_point({0.5f, 0, 0}, 0, nullptr), right->id) << "inside two circles: the nearer centre";
    // An agent of radius 1 fits in both circles here, as even the farther centre gives 2.5 + 1 =
    // 3.5 against 5. The nearer centre is still the answer.
    EXPECT_EQ(g.nearest_point({-1.5f, 0, 0}, 1, nullptr), left->id);
    EXPECT_EQ(g.nearest_point({5000, 0, 0}, 0, nullptr), 0) << "farther than the start distance from the root box";
    EXPECT_EQ(g.nearest_point({900, 0, 0}, 0, nullptr), right->id) << "a leaf reached is taken however far";

    // A link whose ends share x and y measures to its end.
    PathNodes stacked;
    stacked.init();
    PathNode* bottom = add_node(stacked, 10, 10, 0);
    PathNode* top = add_node(stacked, 10, 10, 20);
    add_link(stacked, bottom, top, 1);
    PathLink* link = nullptr;
    EXPECT_EQ(stacked.nearest_point({10, 13, 5}, 0, &link), bottom->id);
    // A segment of no length has no direction to project on, and dividing by its squared length
    // would give 0 / 0. The distance to the shared end is used instead: 3 * 3 = 9.
    EXPECT_FLOAT_EQ(segment_distance_sq_2d(10, 10, 10, 10, 10, 13), 9);
    EXPECT_FALSE(std::isnan(segment_distance_sq_2d(1, 1, 1, 1, 4, 5)));

    DynArray list;
    list.init(i32(sizeof(PathNode*)), 8, 0);
    Box3 box{{-1, -1, -1}, {1, 1, 1}};
    // The left node's centre, x = -2, is outside the box, but its circle of radius 5 reaches in,
    // and that is enough to be collected.
    g.collect_in_box(box, list);
    EXPECT_EQ(list.count, 2) << "both circles overlap the box";
    g.enable_node_set(1, 0);
    list.clear(false);
    g.collect_in_box(box, list);
    EXPECT_EQ(list.count, 0);
}

}  // namespace
