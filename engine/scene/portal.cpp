// Portals between scene groups: their corners and plane, the linking into
// both groups' lists, the looking-through tests from a camera target, the
// planes cut by a chain of portals, the portal walk that collects the
// visible groups, and the groups' portal lists.
#include "engine/scene/portal.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/scene/mirror_view.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

// Sizes the arrays in clip_through() and limits how many planes a group takes over from the view.
constexpr i32 kGroupPlanes = SceneGroup::kMaxPortalPlanes;
constexpr i32 kPortalGrowStep = 8;
// Frustum planes 1 to 5: the near plane plays no part in portal tests.
constexpr i32 kFirstSidePlane = 1;
constexpr i32 kFrustumPlanes = 6;

D3DXPLANE negated(const D3DXPLANE& p) { return D3DXPLANE{-p.a, -p.b, -p.c, -p.d}; }

}  // namespace

static_assert(std::is_trivially_copyable_v<Portal>, "Portal is cleared byte by byte");
// Clears the group pointers too, but does not take the portal out of any group's list.
void Portal::reset() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void Portal::set_corners(const D3DVECTOR* p0, const D3DVECTOR* p1, const D3DVECTOR* p2, const D3DVECTOR* p3) {
    D3DVECTOR e1, e2, e3, t1, t2;
    vec3_sub(&e1, p1, p0);
    vec3_sub(&e2, p2, p1);
    vec3_sub(&e3, p3, p2);
    cross_product(&t1, &e1, &e2);
    cross_product(&t2, &e2, &e3);
    const bool along = dot_product(&t1, &t2) >= 0.0f;
    corners[0] = *p0;
    corners[1] = along ? *p1 : *p2;
    corners[2] = along ? *p2 : *p1;
    corners[3] = *p3;
    // The order of the corners decides which side is the front, and with it which group link()
    // makes the front group.
    plane_from_points(&plane, &corners[0], &corners[1], &corners[2]);
    box.set_point(&corners[0]);
    for (i32 i = 1; i < 4; ++i) box.add_point(&corners[i]);
}

// Needs the corners set and the first group's bounds known, since the sides come from that group's
// box centre alone; a centre exactly on the plane counts as in front. Each enter flag stays with
// its group and permits passing into it. Nothing checks for an earlier link, so linking twice
// lists the portal twice.
bool Portal::link(SceneGroup* group1, u8 enter1, SceneGroup* group2, u8 enter2) {
    if (!group1 || !group2) return false;
    group1->add_portal(this);
    group2->add_portal(this);
    D3DVECTOR centre;
    group1->bounds.center(&centre);
    const bool first_in_front = plane_dot_coord(&plane, &centre) >= 0.0f;
    front_group = first_in_front ? group1 : group2;
    enter_front = first_in_front ? enter1 : enter2;
    back_group = first_in_front ? group2 : group1;
    enter_back = first_in_front ? enter2 : enter1;
    return true;
}

// Clears the portal's side of the link only; the groups' lists still hold it until drop_portal()
// takes it out.
void Portal::unlink() {
    front_group = nullptr;
    back_group = nullptr;
}

// Null means that the portal does not join this group to another, which is also the answer once it
// is unlinked. Callers use that as their membership test.
SceneGroup* Portal::other_group(const SceneGroup* group) const {
    if (group == front_group) return back_group;
    if (group == back_group) return front_group;
    return nullptr;
}

// The target must be strictly on the group's own side of the plane, and the group beyond must
// permit entry; a target on the plane sees through from neither side. A group that is on neither
// side gets the view test alone, so clip_through() and set_up_view() check other_group() first.
bool Portal::can_see_through(const SceneGroup* group, View* view) const {
    const float s = plane_dot_coord(&plane, &view->camera.target);
    if (group == front_group) {
        if (!enter_back || !(s > 0.0f)) return false;
    } else if (group == back_group) {
        if (!enter_front || !(s < 0.0f)) return false;
    }
    return in_view(view);
}

// Leaving out the near plane keeps a portal visible when the camera is so close that the opening
// lies before that plane.
bool Portal::in_view(View* view) const { return view->test_box_without_near(&box) != 0; }

// Refuses only when the whole box is behind a single plane, so a box that is outside near the
// meeting of two planes may still pass. With no planes the answer is true.
bool Portal::inside_planes(const D3DXPLANE* planes, i32 count) const {
    for (i32 i = 0; i < count; ++i)
        if (plane_box_far_distance(&planes[i], &box, nullptr) < 0.0f) return false;
    return true;
}

void Portal::edge_planes(const D3DVECTOR& target, D3DXPLANE out[4]) const {
    D3DVECTOR centre = {0, 0, 0};
    for (const D3DVECTOR& c : corners) vec3_add_to(&centre, &c);
    vec3_scale_in_place(&centre, 0.25f);
    D3DXPLANE first;
    plane_from_points(&first, &target, &corners[0], &corners[1]);
    // The four planes run round the target in the same sense, so the side on which the corners'
    // centre lies for the first plane settles the flip for all of them.
    const bool flip = plane_dot_coord(&first, &centre) < 0.0f;
    for (i32 k = 0; k < 4; ++k) {
        plane_from_points(&out[k], &target, &corners[k], &corners[(k + 1) % 4]);
        if (flip) out[k] = negated(out[k]);
    }
}

// Edge k runs from corner k to the next one. Where both ends are behind the same incoming plane,
// that plane cuts tighter and is kept instead of the edge plane; where both are behind the same
// frustum plane, the frustum already culls there and no plane is made. When the portal cannot be
// looked through, `out` and `out_count` stay untouched.
bool Portal::clip_through(const SceneGroup* group, View* view, const D3DXPLANE* planes, i32 count, D3DXPLANE* out,
                          i32* out_count) const {
    if (!other_group(group) || !can_see_through(group, view)) return false;
    // Marks rather than copies, since two edges may keep the same plane and it must go into the
    // result once.
    u8 keep[kGroupPlanes] = {};
    u32 frustum_mask[4] = {}, plane_mask[4] = {};
    for (i32 k = 0; k < 4; ++k) {
        for (i32 j = kFirstSidePlane; j < kFrustumPlanes; ++j)
            if (plane_dot_coord(&view->frustum_planes[j], &corners[k]) < 0.0f) frustum_mask[k] |= 1u << j;
        for (i32 j = 0; j < count && j < kGroupPlanes; ++j)
            if (plane_dot_coord(&planes[j], &corners[k]) < 0.0f) plane_mask[k] |= 1u << j;
    }
    // Up to four edge planes and six kept planes before the count is checked.
    D3DXPLANE made[4 + kGroupPlanes];
    i32 made_count = 0;
    // The edge planes all pass through the camera target, which suits projection 0 only. For
    // another projection nothing is made or kept, and the call succeeds with zero planes.
    if (view->camera.projection == 0) {
        D3DXPLANE edges[4];
        edge_planes(view->camera.target, edges);
        for (i32 k = 0; k < 4; ++k) {
            const i32 next = (k + 1) % 4;
            const u32 common = plane_mask[k] & plane_mask[next];
            if (common) {
                for (i32 j = 0; j < count && j < kGroupPlanes; ++j)
                    if (common & (1u << j)) keep[j] = 1;
            } else if (!(frustum_mask[k] & frustum_mask[next])) {
                made[made_count++] = edges[k];
            }
        }
    }
    for (i32 j = 0; j < count && j < kGroupPlanes; ++j)
        if (keep[j]) made[made_count++] = planes[j];
    // Three edge planes and four kept ones make 7, one more than a group can hold, so the set is
    // given up as a whole.
    if (made_count > kGroupPlanes) {
        *out_count = 0;
        return false;
    }
    // The result is gathered in `made` first, so `out` is written only once the set is known to
    // fit.
    std::memcpy(out, made, size_t(made_count) * sizeof(D3DXPLANE));
    *out_count = made_count;
    return true;
}

// Refuses under the same conditions as clip_through() and then leaves `out` alone. The camera has
// to be copied before the matrices are updated, and old clip planes are cleared before the
// portal's four are added.
bool Portal::set_up_view(const SceneGroup* group, View* view, View* out) const {
    if (!other_group(group) || !can_see_through(group, view)) return false;
    if (!out->is_set_up()) out->init();
    out->set_camera(&view->camera);
    copy_view_settings(out, view, ViewCopyOptions{0, true, true});
    out->update_matrices();
    out->clear_clip_planes();
    if (view->camera.projection != 0) return true;
    D3DXPLANE edges[4];
    edge_planes(view->camera.target, edges);
    for (const D3DXPLANE& e : edges) out->add_clip_plane(&e);
    return true;
}

// ---- groups' portal lists ------------------------------------------------------------

void SceneGroup::add_portal(Portal* portal) {
    if (portal_count >= portal_capacity) {
        // Grows in fixed steps: a ninth portal on a full list of 8 raises the capacity to 16.
        portal_capacity = portal_count + kPortalGrowStep;
        portals = static_cast<Portal**>(MEM_RESIZE(portals, portal_capacity * i32(sizeof(Portal*))));
    }
    portals[portal_count++] = portal;
}

bool SceneGroup::drop_portal(const Portal* portal) {
    for (i32 i = 0; i < portal_count; ++i) {
        if (portals[i] != portal) continue;
        // The position is counted from one, hence i + 1; the count is lowered here, separately
        // from the move.
        misc.array_delete(portals, portal_count, i32(sizeof(Portal*)), i + 1);
        --portal_count;
        return true;
    }
    return false;
}

// Deletes the portal, so it must have been made with `new` and nothing may use it afterwards. A
// portal this group does not list is left alone.
void SceneGroup::remove_portal(Portal* portal) {
    if (!drop_portal(portal)) return;
    // The other group lists the portal too; it must not keep a deleted one.
    if (SceneGroup* other = portal->other_group(this); other && other != this) other->drop_portal(portal);
    // Comes after the other group was looked up, because destroy() clears the pointers that
    // other_group() reads.
    portal->destroy();
    delete portal;
}

void SceneGroup::remove_portals() {
    while (portal_count > 0) remove_portal(portals[portal_count - 1]);
    if (portals) MEM_DEL(portals);
    // With no block and no capacity left, the next add_portal() starts the list afresh.
    portals = nullptr;
    portal_capacity = 0;
}

// ---- view queries ------------------------------------------------------------------------

i32 View::test_box_without_near(const Box3* box) {
    // The frustum planes follow from the matrices, so these must be current before the box is
    // tested.
    update_matrices();
    return test_box_planes(box, kFirstSidePlane);
}

// The greatest distance by which the point lies behind any one of the planes, near plane included,
// or 0 when it is behind none. Plane distances of -2 and -5 give 5.
float View::outside_distance(float x, float y, float z) const {
    const D3DVECTOR p = {x, y, z};
    float worst = 0.0f;
    for (const D3DXPLANE& plane : frustum_planes) {
        const float d = plane_dot_coord(&plane, &p);
        if (d < 0.0f && -d > worst) worst = -d;
    }
    return worst;
}

// ---- the portal walk -----------------------------------------------------------------------

SceneGroup* Scene::portal_start(const D3DVECTOR& target) const {
    SceneGroup* start = nullptr;
    // Where groups overlap, the last one that contains the target wins; the result is null when
    // none does.
    for (i32 n = 0; n < num_groups; ++n)
        if (groups[n] && groups[n]->bounds.contains(&target)) start = groups[n];
    return start;
}

// Gathers the groups reachable through visible portals, then hands culling planes from group to
// group and drops those whose portals all prove hidden. The target must lie inside some group, and
// `visible` is expected to be empty, as both phases begin at its first entry.
void Scene::collect_through_portals(View* view) {
    const D3DVECTOR& t = view->camera.target;
    for (i32 n = 0; n < num_groups; ++n) {
        SceneGroup* g = groups[n];
        // These marks live in the groups and portals themselves, so what the previous walk left
        // must be cleared first.
        g->portal_done = g->clip_ready = 0;
        g->portal_entries = 0;
        for (i32 i = 0; i < g->portal_count; ++i) g->portals[i]->resolved = g->portals[i]->crossed = 0;
    }
    SceneGroup* start = portal_start(t);
    visible[visible_count++] = start;
    start->portal_plane_count = std::min(view->clip_plane_count, kGroupPlanes);
    for (i32 i = 0; i < start->portal_plane_count; ++i) start->portal_planes[i] = view->clip_planes[i];
    // An entry that no portal accounts for: withdrawing crossings cannot bring the start group to
    // 0, so it is not dropped.
    start->portal_entries = 1;
    start->clip_ready = 1;
    build_index();

    // Gathering, breadth first.
    for (i32 i = 0; i != visible_count; ++i) {
        SceneGroup* g = visible[i];
        for (i32 k = 0; k < g->portal_count; ++k) {
            Portal* p = g->portals[k];
            SceneGroup* o = p->other_group(g);
            // Each portal is crossed once, in the direction it was first seen through, so the walk
            // ends even where groups form a ring.
            if (!o || p->crossed || !p->can_see_through(g, view)) continue;
            if (o->portal_entries == 0 && visible_count < visible_capacity) visible[visible_count++] = o;
            p->crossed = 1;
            // far_group() and near_group() read this to tell where the crossing leads, whichever
            // group is looking at the portal.
            p->crossed_to_back = o != p->front_group ? 1 : 0;
            ++o->portal_entries;
        }
    }

    // Plane resolution.
    i32 ready = 1, next = 0;
    while (ready < visible_count) {
        i32 progress = 0;
        i32 i = next;
        next = -1;
        while (i < visible_count) {
            SceneGroup* g = visible[i];
            if (g->portal_entries == 0) {
                // The following groups move down one place, so `i` stays as it is and the loop
                // goes on with the group now in this slot.
                misc.array_delete(visible, visible_count, i32(sizeof(SceneGroup*)), i + 1);
                --visible_count;
                for (i32 k = 0; k < g->portal_count; ++k) {
                    Portal* p = g->portals[k];
                    SceneGroup* o = p->other_group(g);
                    if (o && p->crossed && p->far_group() == o) {
                        // Crossings out of a dropped group are withdrawn, which may bring the
                        // groups behind it to 0 and drop them in turn.
                        p->crossed = 0;
                        --o->portal_entries;
                    }
                }
                ++progress;
                continue;
            }
            if (!g->portal_done && g->clip_ready) {
                g->portal_done = 1;
                for (i32 k = 0; k < g->portal_count; ++k) {
                    Portal* p = g->portals[k];
                    SceneGroup* o = p->other_group(g);
                    if (p->resolved || !o) continue;
                    if (!o->clip_ready && p->crossed && p->far_group() == o) {
                        if (p->inside_planes(g->portal_planes, g->portal_plane_count)) {
                            // Planes are cut only for a group with a single way in. Behind several
                            // portals no one opening bounds what is seen, so such a group waits
                            // for the fallback below.
                            if (o->portal_entries == 1) {
                                p->clip_through(g, view, g->portal_planes, g->portal_plane_count, o->portal_planes,
                                                &o->portal_plane_count);
                                // Also set when clip_through() refused too many planes: it left a
                                // count of 0, so the group is ready and culled by the frustum
                                // alone.
                                o->clip_ready = 1;
                                ++ready;
                            }
                        } else {
                            p->crossed = 0;
                            // The portal lies wholly outside this group's planes, so this way in
                            // does not count.
                            --o->portal_entries;
                        }
                        ++progress;
                        p->resolved = 1;
                    } else if (p->crossed && p->near_group() == o && o->portal_entries == 0) {
                        // The group this portal came from has lost all its entries, so the entry
                        // it gave is withdrawn too. Clearing `crossed` keeps it from being
                        // withdrawn again when that group is removed.
                        --g->portal_entries;
                        p->crossed = 0;
                        ++progress;
                        p->resolved = 1;
                    } else {
                        // At least one portal is still undecided, so the group is looked at again
                        // in a later pass.
                        g->portal_done = 0;
                    }
                }
                ++i;
                continue;
            }
            if (!g->portal_done && next == -1) next = i;
            ++i;
        }
        if (progress == 0) {
            // A pass without progress and no group pending ends the walk.
            if (next < 0 || next >= visible_count) break;
            // Nothing moved, as with groups that have several entries or wait on each other. The
            // first waiting group is made ready without planes, so the frustum alone culls it and
            // the groups behind it can go on.
            visible[next]->portal_plane_count = 0;
            visible[next]->clip_ready = 1;
            ++ready;
            ++next;
        } else if (next < 0) {
            // No group was found waiting from the starting place on, so the next pass scans the
            // whole list again.
            next = 0;
        }
    }
}
