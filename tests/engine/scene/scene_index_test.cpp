/*
 * Adds groups to the fixture's scene and checks the box tree the scene keeps over them: its links,
 * its leaves, when it is dropped and rebuilt, and what the box, segment and view walks find in it.
 * The tree comes either from build_index or from a query that finds none. Adding or removing a
 * group discards it, so a test that reads scene.index or a group's index_node directly must build
 * or query first. The groups belong to the scene and the tests only borrow the pointers.
 */
#include "engine/scene/scene_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

// `half` is half the edge length: cube(1, 2, 3, 4) spans -3 to 5 in x, -2 to 6 in y and -1 to 7 in
// z.
Box3 cube(float x, float y, float z, float half) {
    return Box3{{x - half, y - half, z - half}, {x + half, y + half, z + half}};
}

class SceneIndexTest : public scene_test::SceneFixture {
protected:
    SceneGroup* add(const Box3& b) {
        SceneGroup* g = scene.add_group();
        g->init(&b);
        return g;
    }

    // Every group reached from the node, checking the links on the way.
    void collect_leaves(const SceneIndexNode* n, std::vector<SceneGroup*>* out) {
        // A set group marks a leaf. The back link must name this very node, since a group finds
        // its place in the tree through index_node.
        if (n->group) {
            EXPECT_EQ(n->left, nullptr);
            EXPECT_EQ(n->group->index_node, n);
            out->push_back(n->group);
            return;
        }
        // A failed ASSERT returns from this call only, so the callers go on with the leaves
        // gathered so far. It also needs a void function, which is why the result goes through
        // `out`.
        ASSERT_NE(n->left, nullptr);
        ASSERT_NE(n->right, nullptr);
        EXPECT_EQ(n->left->parent, n);
        EXPECT_EQ(n->right->parent, n);
        // Merged into a copy so that the tree stays untouched. An inner box must be exactly the
        // union of its children; two of the six bounds are compared, without tolerance.
        Box3 merged = n->left->box;
        merged.merge(&n->right->box);
        EXPECT_EQ(merged.min.x, n->box.min.x);
        EXPECT_EQ(merged.max.z, n->box.max.z);
        // Left before right fixes the order of `out`, which the "same centre" case compares
        // directly.
        collect_leaves(n->left, out);
        collect_leaves(n->right, out);
    }
};

}  // namespace

TEST_F(SceneIndexTest, OneGroupIsOneLeaf) {
    SceneGroup* g = add(cube(1, 2, 3, 4));
    scene.build_index();
    ASSERT_NE(scene.index, nullptr);
    EXPECT_EQ(scene.index->group, g);
    EXPECT_EQ(scene.index->parent, nullptr);
    EXPECT_EQ(scene.index->box.min.x, -3.0f);
    EXPECT_EQ(scene.index->box.max.z, 7.0f);
    EXPECT_EQ(g->index_node, scene.index);
}

TEST_F(SceneIndexTest, TreeHoldsEveryGroupOnceAndSplitsCoincidentCentresByPosition) {
    struct Case {
        const char* name;
        std::vector<Box3> boxes;
    };
    // The cases go from well separated centres to ones that no coordinate can tell apart. The last
    // pair is built from neighbouring floats, with no value between them for a split to use.
    const Case cases[] = {
        {"row along x", {cube(0, 0, 0, 1), cube(10, 0, 0, 1), cube(20, 0, 0, 1), cube(30, 0, 0, 1), cube(40, 0, 0, 1)}},
        {"grid", {cube(0, 0, 0, 1), cube(0, 10, 0, 1), cube(10, 0, 0, 1), cube(10, 10, 0, 1), cube(5, 5, 50, 2)}},
        {"same centre", {cube(0, 0, 0, 1), cube(0, 0, 0, 2), cube(0, 0, 0, 3), cube(0, 0, 0, 4), cube(0, 0, 0, 5)}},
        {"one rounding step apart", {cube(1.0f, 0, 0, 1), cube(std::nextafter(1.0f, 2.0f), 0, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneGroup*> groups;
        for (const Box3& b : c.boxes) groups.push_back(add(b));
        scene.build_index();
        std::vector<SceneGroup*> leaves;
        collect_leaves(scene.index, &leaves);
        // The tree may order its leaves freely, so both lists are sorted by address. Equal lists
        // then mean that no group is missing and none appears twice.
        std::vector<SceneGroup*> sorted_leaves = leaves, sorted_groups = groups;
        std::sort(sorted_leaves.begin(), sorted_leaves.end());
        std::sort(sorted_groups.begin(), sorted_groups.end());
        EXPECT_EQ(sorted_leaves, sorted_groups);
        // A binary tree with n leaves has n - 1 inner nodes, so five groups need 9 nodes and two
        // need 3. The root pointer is also the start of the one block that holds them all.
        EXPECT_EQ(mem.get_mem_size(scene.index), i32((2 * groups.size() - 1) * sizeof(SceneIndexNode)));
        // Wrapped in a string because == on two char pointers would compare addresses, not text.
        if (std::string(c.name) == "same centre") {
            // No coordinate separates them: the range is cut in the middle by position.
            EXPECT_EQ(leaves, groups);
        }
        // The cases share one scene, so it is emptied here; otherwise the next tree would also
        // hold this case's groups.
        Box3 empty_box{};
        scene.clear(&empty_box);
    }
}

TEST_F(SceneIndexTest, AddingAGroupDropsTheTreeAndItsBackLinks) {
    SceneGroup* a = add(cube(0, 0, 0, 1));
    SceneGroup* b = add(cube(10, 0, 0, 1));
    scene.build_index();
    // Makes sure that the link was set, so that finding it null below shows it was cleared.
    ASSERT_NE(a->index_node, nullptr);
    SceneGroup* c = add(cube(20, 0, 0, 1));
    EXPECT_EQ(scene.index, nullptr);
    EXPECT_EQ(a->index_node, nullptr);
    EXPECT_EQ(b->index_node, nullptr);

    Box3 probe = cube(20, 0, 0, 0.5f);
    // Starts at -1 so that a query that fails to write the count is noticed. The probe spans 19.5
    // to 20.5 in x, inside the third box (19 to 21) and clear of the second, which ends at 11.
    i32 count = -1;
    SceneGroup** found = scene.query_box(&probe, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], c);
    // No build_index call came after the add, so the query itself rebuilt the tree and linked the
    // groups again.
    EXPECT_NE(a->index_node, nullptr);

    scene.remove_group(b);
    EXPECT_EQ(scene.index, nullptr);
    EXPECT_EQ(a->index_node, nullptr);
}

TEST_F(SceneIndexTest, BoxQueryIncludesHiddenGroupsWhileViewWalksSkipThem) {
    i32 count = -1;
    Box3 everything = cube(0, 0, 0, 1000);
    // With no groups the result is null and the count is 0, so callers must go by the count before
    // reading the array.
    EXPECT_EQ(scene.query_box(&everything, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(scene.collect_in_frustum(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);

    SceneGroup* shown = add(cube(0, 0, 0, 1));
    SceneGroup* hidden = add(cube(5, 0, 0, 1));
    add(cube(100, 0, 0, 1));
    hidden->shown = 0;

    // Covers x from -1 to 5: it meets the first box (-1 to 1) and the hidden one (4 to 6) but not
    // the third, which starts at 99.
    Box3 near_origin = cube(2, 0, 0, 3);
    SceneGroup** found = scene.query_box(&near_origin, &count);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE((found[0] == shown && found[1] == hidden) || (found[0] == hidden && found[1] == shown));

    // A null view means no frustum test, so the group at x = 100 is found too and only the hidden
    // one is left out.
    found = scene.collect_in_frustum(nullptr, &count);
    EXPECT_EQ(count, 2);
    for (i32 i = 0; i < count; ++i) EXPECT_NE(found[i], hidden);

    Segment seg = {{-10, 0, 0}, {10, 0, 0}};
    // The walk is given no capacity, so the array has room for every group in the scene. The
    // segment ends at x = 10 and crosses the shown and the hidden box.
    SceneGroup* hits[3];
    i32 hit_count = 0;
    index_segment_walk(scene.index, &seg, hits, &hit_count);
    EXPECT_EQ(hit_count, 2);
}

TEST_F(SceneIndexTest, VisibleOrderIsPriorityThenNearestCorner) {
    // Camera plane z = 0 facing +z.
    D3DXPLANE plane = {0, 0, 1, 0};
    SceneGroup* far_big = add(Box3{{0, 0, 5}, {1, 1, 100}});  // nearest corner at 5
    SceneGroup* near_small = add(cube(0, 0, 10, 1));          // nearest corner at 9
    SceneGroup* urgent = add(cube(0, 0, 500, 1));
    // This box starts at z = 499, the furthest of the three, so only its priority can put it
    // first.
    urgent->draw_priority = 2;
    SceneGroup* list[3] = {near_small, urgent, far_big};
    // Sorting by centre would swap the last two: far_big has its centre at z = 52.5 and near_small
    // at 10.
    Scene::sort_visible_groups(list, 3, &plane);
    EXPECT_EQ(list[0], urgent);
    EXPECT_EQ(list[1], far_big);
    EXPECT_EQ(list[2], near_small);

    // A plane facing -x picks the maximum x as each box's nearest corner.
    D3DXPLANE facing_back = {-1, 0, 0, 0};
    // The comparer takes pointers to list entries, as a qsort callback does, so the groups need
    // variables whose addresses can be passed.
    SceneGroup* a = far_big;
    SceneGroup* b = near_small;
    EXPECT_EQ(compare_visible_groups(&a, &b, &facing_back), 0) << "both nearest corners lie at x = 1";
    EXPECT_GT(compare_visible_groups(&a, &urgent, &plane), 0) << "higher priority first";
}

TEST_F(SceneIndexTest, ViewWalkFindsExactlyTheGroupsInTheFrustum) {
    View view;
    view.reset();
    view.init();
    const scene_test::CameraBasis camera = scene_test::aim_view(&view, &scene, {1000, 2000, 0}, 0.7f, 0.9f, 500);
    // Places a cube in camera terms, though its sides stay parallel to the world axes. Along the
    // viewing axis it can therefore reach up to 1.73 times `half` from its centre.
    auto at = [&](float forward, float side, float half) {
        const D3DVECTOR c = camera.ahead(forward, side);
        return cube(c.x, c.y, c.z, half);
    };
    struct Case {
        const char* name;
        Box3 box;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", at(300, 0, 5), true},
        {"ahead, off to the side but within the view", at(1000, 200, 5), true},
        {"behind the eye", at(-300, 0, 5), false},
        {"beyond the far plane", at(9000, 0, 5), false},
        {"far outside to the side", at(300, 3000, 5), false},
        {"around the eye", at(0, 0, 50), true},
        {"straddling the far plane", at(8193, 0, 20), true},
        {"just behind the near plane", at(-0.5f, 0, 0.4f), false},
    };
    std::vector<SceneGroup*> groups;
    for (const Case& c : cases) groups.push_back(add(c.box));
    // Stands exactly where the first visible case does, so nothing but its shown flag can keep it
    // out.
    SceneGroup* hidden = add(at(300, 0, 5));
    hidden->shown = 0;

    i32 count = 0;
    SceneGroup** found = scene.collect_in_frustum(&view, &count);
    scene.collect_visible(&view);
    EXPECT_EQ(scene.get_visible_count(), count);
    // groups[i] was made from cases[i], so the index ties each result to its expectation. The
    // order of `found` does not matter here.
    for (size_t i = 0; i < groups.size(); ++i) {
        bool in_frustum = std::find(found, found + count, groups[i]) != found + count;
        bool in_visible = std::find(scene.visible, scene.visible + scene.visible_count, groups[i]) !=
                          scene.visible + scene.visible_count;
        EXPECT_EQ(in_frustum, cases[i].visible) << cases[i].name;
        EXPECT_EQ(in_visible, cases[i].visible) << cases[i].name;
    }
    EXPECT_EQ(std::find(found, found + count, hidden), found + count);
    // The visible list comes nearest first.
    for (i32 i = 1; i < scene.visible_count; ++i) {
        // The plane passes through the eye with the viewing axis as its normal, so distance from
        // it is depth into the view. Neighbours may compare equal, hence LE.
        D3DXPLANE plane;
        plane_from_point_normal(&plane, &camera.eye, &camera.axis);
        EXPECT_LE(compare_visible_groups(&scene.visible[i - 1], &scene.visible[i], &plane), 0);
    }
    // The view is local to this test, and the fixture's TearDown frees only the scene.
    view.free();
}
