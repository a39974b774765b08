#pragma once
// The bounding-volume tree a Scene keeps over its group boxes. All nodes of
// one scene live in one array of 2n - 1 nodes for n groups; the root is the
// first. Each group's index_node points to its leaf.
#include "engine/base/types.h"
#include "engine/math/vector.h"

class SceneGroup;

struct SceneIndexNode {
    static constexpr i32 kNoSplit = 3;

    SceneIndexNode* parent;
    i32 split_axis;  // 0 x, 1 y, 2 z, kNoSplit at a fresh node
    SceneIndexNode* left;
    SceneIndexNode* right;
    Box3 box;               // the union of the group boxes below
    D3DVECTOR split_point;  // the centre of the bounds of the group box centres below
    SceneGroup* group;      // at a leaf only

    void construct();
    // Clears the back link of its group.
    void destruct();
};

// Moves the entries whose box centre lies below `split` on `axis` to the
// front, keeping no order; returns their number.
i32 partition_groups(SceneGroup** entries, i32 count, i32 axis, const D3DVECTOR* split);

// The sign of the group box centre's coordinate minus the split point's.
i32 compare_centre_x(const SceneGroup* group, const D3DVECTOR* split);
i32 compare_centre_y(const SceneGroup* group, const D3DVECTOR* split);
i32 compare_centre_z(const SceneGroup* group, const D3DVECTOR* split);

// Draw order of the visible list: higher draw priority first, then nearer to
// the camera plane (each box's corner nearest it) first.
i32 compare_visible_groups(SceneGroup* const* a, SceneGroup* const* b, const D3DXPLANE* camera_plane);

// The walk along a segment: appends every group whose leaf the segment
// reaches, hidden groups included.
void index_segment_walk(const SceneIndexNode* node, const Segment* segment, SceneGroup** out, i32* count);
