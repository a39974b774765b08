#pragma once
// Portal: a quad opening between two scene groups, such as a door between
// two rooms. While a view's `use_portals` switch is set, the visible groups
// are found by walking from the group that holds the camera's target through
// the portals the view can see, each group reached getting up to six culling
// planes cut by the chain of portals it is seen through. Nothing in the game
// makes a portal.
#include "engine/base/types.h"
#include "engine/math/vector.h"

class SceneGroup;
class View;

class Portal {
public:
    void reset();
    // The corners along the outline (the middle two swapped when they cross),
    // the plane through the first three and the bounding box.
    void set_corners(const D3DVECTOR* p0, const D3DVECTOR* p1, const D3DVECTOR* p2, const D3DVECTOR* p3);
    // Lists the portal in both groups; the group whose box centre lies on the
    // plane's front side becomes the front group. False for a null group.
    bool link(SceneGroup* group1, u8 enter1, SceneGroup* group2, u8 enter2);
    void unlink();
    void destroy() { unlink(); }
    SceneGroup* other_group(const SceneGroup* group) const;
    // Whether the view, standing in `group`, looks through the portal.
    bool can_see_through(const SceneGroup* group, View* view) const;
    bool in_view(View* view) const;
    bool inside_planes(const D3DXPLANE* planes, i32 count) const;
    // The planes of what lies beyond the portal, seen from `group` within the
    // planes P: the edge planes through the camera target and the kept input
    // planes. A chain needing more than six planes is refused: `*out_count`
    // becomes 0, so the group beyond is culled by the frustum alone.
    bool clip_through(const SceneGroup* group, View* view, const D3DXPLANE* planes, i32 count, D3DXPLANE* out,
                      i32* out_count) const;
    // Sets up `out` as a copy of the view that looks through the portal.
    bool set_up_view(const SceneGroup* group, View* view, View* out) const;
    SceneGroup* far_group() const { return crossed_to_back ? back_group : front_group; }
    SceneGroup* near_group() const { return crossed_to_back ? front_group : back_group; }

    D3DVECTOR corners[4];
    D3DXPLANE plane;
    Box3 box;
    SceneGroup* front_group;
    SceneGroup* back_group;
    u8 enter_front;
    u8 enter_back;
    u8 resolved;
    u8 crossed;
    i32 crossed_to_back;

private:
    // The four edge planes through the camera target, facing inwards.
    void edge_planes(const D3DVECTOR& target, D3DXPLANE out[4]) const;
};
