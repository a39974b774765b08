/*
 * Builds a tree of bounding boxes over the scene's groups when a query first needs it, and answers
 * box, view and segment queries by walking down from the root. A node whose box fails the test
 * ends the walk for everything below it, which is sound because each box encloses those of its
 * children. build_index copies the group pointers to scratch storage and build_index_range splits
 * that copy recursively, taking nodes from one array as it goes. The two query functions write
 * into the same query_list, so a result lasts until the next query. collect_visible fills a
 * separate list and, given a view, sorts it for drawing.
 */
#include "engine/scene/scene_index.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"

namespace {

// The build's scratch state: a copy of the group pointers and the next free
// node of the scene's node array. Building runs on the main thread only.
SceneGroup** build_entries;
SceneIndexNode* build_nodes;
// A node is taken before its children are built, so a parent precedes its subtree in the array and
// the root lands at index 0.
i32 build_next;

// The camera plane the visible-group comparator measures from.
D3DXPLANE sort_plane;

float centre_on(const SceneGroup* group, i32 axis) {
    D3DVECTOR c;
    group->bounds.center(&c);
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
}

// A NaN difference fails both tests and gives 0, which partition_groups treats as not below the
// split.
i32 sign(float v) { return v < 0.0f ? -1 : v > 0.0f ? 1 : 0; }

// Appends the shown groups of every node the view accepts; without a view
// every node is accepted.
void view_walk(const SceneIndexNode* node, View* view, SceneGroup** out, i32* count) {
    // A test_box result of 0 rejects the node, and the occlusion test runs only for boxes that
    // passed it.
    if (view && (view->test_box(&node->box) == 0 || view->box_occluded(&node->box))) return;
    SceneGroup* group = node->group;
    // Inner nodes have a null group, so only leaves append. Hidden groups and groups without a
    // scene are dropped here, unlike in box_walk.
    if (group && group->shown && group->scene) out[(*count)++] = group;
    if (node->left) view_walk(node->left, view, out, count);
    if (node->right) view_walk(node->right, view, out, count);
}

// Takes hidden groups too. The output has no bounds check, so it needs room for as many entries as
// there are leaves.
void box_walk(const SceneIndexNode* node, const Box3* box, SceneGroup** out, i32* count) {
    if (!box->intersects(&node->box)) return;
    if (node->group) out[(*count)++] = node->group;
    if (node->left) box_walk(node->left, box, out, count);
    if (node->right) box_walk(node->right, box, out, count);
}

// qsort hands over pointers to the array elements, which are themselves group pointers. It has no
// argument for context, so the plane comes from sort_plane.
int compare_for_qsort(const void* a, const void* b) {
    return compare_visible_groups(static_cast<SceneGroup* const*>(a), static_cast<SceneGroup* const*>(b), &sort_plane);
}

}  // namespace

// Leaves box and split_point unset; build_index_range fills them when it takes the node.
void SceneIndexNode::construct() {
    parent = nullptr;
    split_axis = kNoSplit;
    left = nullptr;
    right = nullptr;
    group = nullptr;
}

void SceneIndexNode::destruct() {
    if (group) group->index_node = nullptr;
}

i32 compare_centre_x(const SceneGroup* group, const D3DVECTOR* split) { return sign(centre_on(group, 0) - split->x); }
i32 compare_centre_y(const SceneGroup* group, const D3DVECTOR* split) { return sign(centre_on(group, 1) - split->y); }
i32 compare_centre_z(const SceneGroup* group, const D3DVECTOR* split) { return sign(centre_on(group, 2) - split->z); }

// Shrinks the range from the back as entries fail the test. With centres 5, 1, 3 and a split at 3,
// the 5 swaps with the last entry (3, 1, 5), then the 3, being equal and so not below, swaps with
// the 1 (1, 3, 5), and the result is 1.
i32 partition_groups(SceneGroup** entries, i32 count, i32 axis, const D3DVECTOR* split) {
    i32 (*compare)(const SceneGroup*, const D3DVECTOR*) = axis == 0   ? compare_centre_x
                                                          : axis == 1 ? compare_centre_y
                                                                      : compare_centre_z;
    i32 i = 0;
    while (i < count) {
        if (compare(entries[i], split) < 0) {
            ++i;
            continue;
        }
        // The entry brought in from the back has not been tested yet, so i stays where it is.
        if (i != count - 1) {
            SceneGroup* t = entries[i];
            entries[i] = entries[count - 1];
            entries[count - 1] = t;
        }
        --count;
    }
    return count;
}

i32 compare_visible_groups(SceneGroup* const* a, SceneGroup* const* b, const D3DXPLANE* plane) {
    const SceneGroup* ga = *a;
    const SceneGroup* gb = *b;
    if (ga->draw_priority != gb->draw_priority) return ga->draw_priority > gb->draw_priority ? -1 : 1;
    // The signs of the plane normal pick the corner with the smallest signed distance. For the
    // normal (0, 0, 1) with d = -10, a box spanning z 15 to 20 uses z 15 and gives 5. Part of a
    // box behind the plane makes the distance negative, which sorts it earlier.
    auto near_distance = [plane](const Box3& box) {
        D3DVECTOR corner = {plane->a >= 0.0f ? box.min.x : box.max.x, plane->b >= 0.0f ? box.min.y : box.max.y,
                            plane->c >= 0.0f ? box.min.z : box.max.z};
        return plane->a * corner.x + plane->b * corner.y + plane->c * corner.z + plane->d;
    };
    float da = near_distance(ga->bounds);
    float db = near_distance(gb->bounds);
    return da < db ? -1 : da > db ? 1 : 0;
}

void index_segment_walk(const SceneIndexNode* node, const Segment* segment, SceneGroup** out, i32* count) {
    if (!segment_intersects_box(segment, &node->box)) return;
    if (node->group) out[(*count)++] = node->group;
    if (node->left) index_segment_walk(node->left, segment, out, count);
    if (node->right) index_segment_walk(node->right, segment, out, count);
}

// ---- building ---------------------------------------------------------------

void Scene::build_index() {
    // An existing tree is kept as it is, so changed groups are picked up only after free_index.
    // With no groups the node total below would be -1.
    if (index || num_groups == 0) return;
    build_entries = static_cast<SceneGroup**>(MEM_ALLOC(num_groups * i32(sizeof(SceneGroup*))));
    std::memcpy(build_entries, groups, size_t(num_groups) * sizeof(SceneGroup*));
    // Both sides of each split are non-empty, so n leaves need n - 1 inner nodes: 5 groups take 9
    // nodes.
    i32 node_total = 2 * num_groups - 1;
    index = static_cast<SceneIndexNode*>(MEM_ALLOC(node_total * i32(sizeof(SceneIndexNode))));
    // The root keeps the null parent set here, since build_index_range writes parent links for
    // children only.
    for (i32 i = 0; i < node_total; ++i) index[i].construct();
    build_nodes = index;
    build_next = 0;
    build_index_range(0, num_groups);
    MEM_DEL(build_entries);
    build_entries = nullptr;
    build_nodes = nullptr;
}

// Builds the subtree for the scratch entries from start up to, but not including, end. It reorders
// only the scratch copy, so the scene's own group order is unchanged.
SceneIndexNode* Scene::build_index_range(i32 start, i32 end) {
    if (start >= end) return nullptr;
    Box3 box = build_entries[start]->bounds;
    Box3 centres;
    D3DVECTOR c;
    centres.set_point(build_entries[start]->bounds.center(&c));
    for (i32 i = start + 1; i < end; ++i) {
        box.merge(&build_entries[i]->bounds);
        centres.add_point(build_entries[i]->bounds.center(&c));
    }
    float ex = centres.max.x - centres.min.x;
    float ey = centres.max.y - centres.min.y;
    float ez = centres.max.z - centres.min.z;
    // Splits along the axis on which the centres spread furthest; a tie goes to x first, then y.
    i32 axis = (ex >= ey && ex >= ez) ? 0 : (ey >= ez ? 1 : 2);

    SceneIndexNode* node = &build_nodes[build_next++];
    node->split_axis = axis;
    node->left = nullptr;
    node->right = nullptr;
    node->box = box;
    centres.center(&node->split_point);

    // A single centre has no extent, so a leaf gets split_axis 0 rather than kNoSplit. The group
    // pointer is what tells a leaf from an inner node.
    if (end - start == 1) {
        node->group = build_entries[start];
        node->group->index_node = node;
        return node;
    }
    i32 middle;
    // When all centres coincide no plane can separate them, so the range is halved by position: 2
    // to 6 splits at 4. Otherwise centres at x 0, 2 and 10 split at 5, with two entries going
    // left.
    if (ex != 0.0f || ey != 0.0f || ez != 0.0f)
        middle = start + partition_groups(build_entries + start, end - start, axis, &node->split_point);
    else
        middle = (start + end) / 2;
    // Centres one rounding step apart can put the split point on the lower
    // one, leaving a side empty; such a range is split by position instead.
    if (middle == start || middle == end) middle = (start + end) / 2;
    node->left = build_index_range(start, middle);
    node->right = build_index_range(middle, end);
    if (node->left) node->left->parent = node;
    if (node->right) node->right->parent = node;
    return node;
}

void Scene::free_index() {
    if (!index) return;
    // The node array always holds 2n - 1 nodes for the n groups it was built
    // over; the back links are cleared through the groups that still name a node.
    i32 nodes = mem.get_mem_size(index) / i32(sizeof(SceneIndexNode));
    // destruct writes through the group pointer, so a group deleted earlier must already have been
    // cleared from its leaf.
    for (i32 i = 0; i < nodes; ++i) index[i].destruct();
    MEM_DEL(index);
    index = nullptr;
}

// ---- queries ----------------------------------------------------------------

SceneGroup** Scene::query_box(const Box3* box, i32* count) {
    *count = 0;
    if (num_groups == 0) return nullptr;
    build_index();
    box_walk(index, box, query_list, count);
    return query_list;
}

SceneGroup** Scene::collect_in_frustum(View* view, i32* count) {
    *count = 0;
    if (num_groups == 0) return nullptr;
    build_index();
    // A null view is allowed and collects the shown groups of the whole tree. The result is in
    // tree order, not draw order.
    view_walk(index, view, query_list, count);
    return query_list;
}

void Scene::collect_visible(View* view) {
    // Each group has one leaf and is appended at most once, so room for num_groups entries is
    // enough. Growing to group_capacity avoids a resize for each group added later.
    if (visible_capacity < num_groups && num_groups > 0) {
        visible_capacity = group_capacity;
        visible = static_cast<SceneGroup**>(MEM_RESIZE(visible, visible_capacity * i32(sizeof(SceneGroup*))));
    }
    visible_count = 0;
    if (num_groups == 0) return;
    // With the view's portal switch the walk through portals takes over from
    // the group that holds the camera target; no view of the game sets it.
    if (view && view->use_portals) {
        view->portal_start_group = portal_start(view->camera.target);
        // Without a starting group the portal walk has nowhere to begin, so the tree walk below is
        // used instead.
        if (view->portal_start_group) {
            collect_through_portals(view);
            return;
        }
    }
    build_index();
    view_walk(index, view, visible, &visible_count);
    // Without a view there is no camera plane to measure from, and the list stays in tree order.
    if (!view) return;

    TransformNode* camera = view->get_camera_node();
    camera->update_world(1);
    // The fourth row of the world matrix is the camera's position and the third its z axis, so the
    // plane passes through the camera and distances are measured along that axis.
    D3DVECTOR position = {camera->world._41, camera->world._42, camera->world._43};
    D3DVECTOR axis = {camera->world._31, camera->world._32, camera->world._33};
    D3DXPLANE plane;
    plane_from_point_normal(&plane, &position, &axis);
    sort_visible_groups(visible, visible_count, &plane);
}

// The plane goes through shared state to the comparator, so two sorts must not overlap.
void Scene::sort_visible_groups(SceneGroup** list, i32 count, const D3DXPLANE* camera_plane) {
    sort_plane = *camera_plane;
    if (count > 1) std::qsort(list, size_t(count), sizeof(SceneGroup*), compare_for_qsort);
}
