// Best-first route search over the polygons of a walk mesh. Working state
// lives in the polygons, told apart by a stamp, so a search clears nothing
// and, once every polygon has its children array, allocates nothing. The key
// is two-level: the heaviest cost level on the way first, then the cost. A
// spent budget still answers a best-effort way toward the goal.
#include <cstdlib>
#include <initializer_list>

#include "engine/base/misc.h"
#include "engine/nav/mesh_geometry.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/way_points.h"

namespace {

// Both factors scale the discount that total_cost_of takes for a polygon's size; with a size bonus
// of 0 neither is used.
constexpr i32 kFavouredFactor = 6;
constexpr i32 kPlainFactor = 4;
// The best-effort choice weighs the cost so far this much below the estimate.
constexpr i32 kBestEffortCostDivisor = 16;

// The size bonus lowers the key of polygons with a large bounding box, so the search prefers wide
// ground. With g 100, h 200, a 10 by 20 box and size_bonus 1 the key is 300 - 30 * 4 = 180, or 300
// - 30 * 6 = 120 when id % 3 equals favoured_class. A large box can make the key negative.
i32 total_cost_of(const MeshPolygon* p, i32 g, i32 h, i32 favoured_class, i32 size_bonus) {
    if (size_bonus == 0) return g + h;
    const i32 width = std::abs(p->bounds[3] - p->bounds[0]);
    const i32 depth = std::abs(p->bounds[4] - p->bounds[1]);
    const i32 factor = p->id % 3 == favoured_class ? kFavouredFactor : kPlainFactor;
    return g + h - (width + depth) * factor * size_bonus;
}

// Negative means the first key is better. The level decides before the cost: level 1 at cost 900
// beats level 2 at cost 100, since 1 - 2 is negative.
i32 compare_search_key(i32 f1, i32, i32 level1, i32 f2, i32, i32 level2) {
    return level1 != level2 ? level1 - level2 : f1 - f2;
}

// n / d (d > 0) rounded to the nearest integer, halves away from zero.
i64 round_div(__int128 n, i64 d) { return n >= 0 ? i64((n + d / 2) / d) : -i64((-n + d / 2) / d); }

// Keeps the open list ordered by precedes, so its head is the next polygon to expand. The key of p
// must be final before the call.
void open_insert(MeshPolygon** head, MeshPolygon* p) {
    MeshPolygon** at = head;
    while (*at && !p->precedes(*at)) at = &(*at)->search_next;
    p->search_next = *at;
    *at = p;
}

// Finds p by address and not by key, so it still works after search_path has changed the key. A
// polygon that is not listed changes nothing.
void open_remove(MeshPolygon** head, MeshPolygon* p) {
    for (MeshPolygon** at = head; *at; at = &(*at)->search_next) {
        if (*at == p) {
            *at = p->search_next;
            p->search_next = nullptr;
            return;
        }
    }
}

// Portals from `p` back to the start, nearest the goal first.
void write_portals(WayPointList* list, const MeshPolygon* p) {
    for (; p->search_parent; p = p->search_parent) {
        const i32 i = p->edge_to(p->search_parent);
        if (i == 0) break;
        const MeshPoint* a = p->vertices[i - 1];
        // Edge numbers start at 1 and the last edge wraps: in a triangle, edge 3 joins vertices[2]
        // and vertices[0], because 3 % 3 is 0.
        const MeshPoint* b = p->vertices[i % p->vertex_count];
        list->add_portal(a->x, a->y, a->z, b->x, b->y, b->z);
    }
}

}  // namespace

// Each child is recomputed from its parent's new values before the recursion goes deeper. The
// recursion ends only because the children form a tree, which the ancestor test in search_path
// preserves.
void MeshPolygon::propagate_cost(i32 favoured_class, i32 size_bonus) {
    for (i32 k = 0; k < search_child_count; k++) {
        MeshPolygon* c = search_children[k];
        c->cost_so_far = cost_so_far + misc.distance(c->search_x, c->search_y, search_x, search_y);
        c->total_cost = total_cost_of(c, c->cost_so_far, c->cost_to_go, favoured_class, size_bonus);
        c->path_cost_sum = c->cost_level + path_cost_sum;
        c->path_cost_level = c->cost_level > path_cost_level ? c->cost_level : path_cost_level;
        c->propagate_cost(favoured_class, size_bonus);
    }
}

i32 PathMesh::find_path(const D3DVECTOR& start, const D3DVECTOR& goal, WayPointList* list, float radius,
                        i32 start_polygon, i32 budget, float offset, float band, float unused) {
    // Emptied ahead of the early returns, so a failed call leaves no earlier route behind.
    list->empty();
    if (polygon_count() == 0) return 0;
    if (start_polygon == 0) {
        start_polygon = find_polygon_near_height(start.x, start.y, start.z, radius);
        if (start_polygon == 0) start_polygon = nearest_polygon(i32(start.x), i32(start.y));
        if (start_polygon == 0) return 0;
    }
    if (!polygon(start_polygon)) return 0;
    const i32 gx = i32(goal.x), gy = i32(goal.y), gz = i32(goal.z);
    // The counter comes round to 0 after wrapping, when old stamps could match new ones. All are
    // set to 0, a stamp that no search from here uses.
    if (search_counter == 0) {
        for (i32 i = 1; i <= polygon_count(); i++) polygon(i)->search_stamp = 0;
        search_counter = 1;
    }
    const i32 stamp = search_counter;
    // Added as unsigned because signed overflow is undefined.
    search_counter = i32(u32(search_counter) + 1);
    list->reset(i32(start.x), i32(start.y), i32(start.z), gx, gy, gz);
    // No positive id has a remainder of -1, so this search favours no class.
    if (search_path(start_polygon, start, goal, stamp, list, radius, budget, -1, size_bonus)) {
        list->set_destination(gx, gy, gz);
        list->smooth(radius, offset, band, unused);
        return float(gx) == goal.x && float(gy) == goal.y ? 1 : 0;
    }
    // search_path has already set its best-effort destination, so only the smoothing is left.
    list->smooth(radius, offset, band, unused);
    return 0;
}

i32 PathMesh::search_path(i32 start_polygon, const D3DVECTOR& start, const D3DVECTOR& goal, i32 stamp,
                          WayPointList* list, float radius, i32 budget, i32 favoured_class, i32 bonus) {
    MeshPolygon* s = polygon(start_polygon);
    if (!s) return 0;
    // A goal inside the start polygon needs no portals, and the search state stays untouched.
    if (s->contains(goal.x, goal.y, 0, 0)) return 1;
    // From here on a radius above 0 means a large mover, which is what the passability test below
    // relies on.
    if (radius < kLargeMoverRadius) radius = 0;
    const i32 sx = i32(start.x), sy = i32(start.y);
    const i32 gx = i32(goal.x), gy = i32(goal.y);

    s->begin_search(stamp, nullptr);
    s->cost_so_far = 0;
    s->cost_to_go = misc.distance(sx, sy, gx, gy);
    s->total_cost = total_cost_of(s, 0, s->cost_to_go, favoured_class, bonus);
    s->path_cost_sum = s->cost_level;
    // Starting at 0 or more keeps every level along the path from going negative, since later
    // polygons take the maximum of their own and their parent's.
    s->path_cost_level = s->cost_level < 0 ? 0 : s->cost_level;
    MeshPolygon* open = s;
    MeshPolygon* closed = nullptr;

    while (open && budget > 0) {
        budget--;
        MeshPolygon* q = open;
        open = q->search_next;
        q->search_next = nullptr;
        // The goal is tested when a polygon leaves the open list, not when it enters, so a better
        // way into it can still be found while it waits.
        if (q->contains(goal.x, goal.y, 0, 0)) {
            write_portals(list, q);
            return 1;
        }
        const i32 qx = q == s ? sx : q->search_x, qy = q == s ? sy : q->search_y;
        for (i32 j = 1; j <= q->vertex_count; j++) {
            MeshPolygon* r = q->neighbours[j - 1];
            if (!r || r == q->search_parent || r->passability == POLY_CLOSED ||
                (r->passability == POLY_CLOSED_TO_LARGE && radius > 0))
                continue;
            // A matching stamp means this search has already reached r; otherwise its search
            // fields are left over from an earlier one.
            if (r->search_stamp == stamp) {
                const i32 g = q->cost_so_far + misc.distance(r->search_x, r->search_y, qx, qy);
                const i32 f = total_cost_of(r, g, r->cost_to_go, favoured_class, bonus);
                const i32 level = r->cost_level > q->path_cost_level ? r->cost_level : q->path_cost_level;
                if (compare_search_key(f, 0, level, r->total_cost, 0, r->path_cost_level) >= 0) continue;
                // A polygon never becomes the parent of one of its own
                // ancestors: with one-way links that would make a loop.
                bool ancestor = false;
                // Starting at q itself also rejects a polygon that links to itself.
                for (const MeshPolygon* a = q; a; a = a->search_parent)
                    if (a == r) {
                        ancestor = true;
                        break;
                    }
                if (ancestor) continue;
                r->set_search_parent(q);
                r->cost_so_far = g;
                r->total_cost = f;
                r->path_cost_level = i16(level);
                r->path_cost_sum = r->cost_level + q->path_cost_sum;
                // A closed polygon is not reopened; its better cost goes straight to its
                // descendants. Its search_next belongs to the closed list, so inserting it into
                // the open list would corrupt both.
                if (!r->search_closed) {
                    open_remove(&open, r);
                    open_insert(&open, r);
                }
                if (r->search_child_count > 0) r->propagate_cost(favoured_class, bonus);
            } else {
                r->begin_search(stamp, q);
                r->cost_so_far = q->cost_so_far + misc.distance(r->search_x, r->search_y, qx, qy);
                r->cost_to_go = misc.distance(gx, gy, r->search_x, r->search_y);
                r->total_cost = total_cost_of(r, r->cost_so_far, r->cost_to_go, favoured_class, bonus);
                r->path_cost_sum = r->cost_level + q->path_cost_sum;
                r->path_cost_level = r->cost_level > q->path_cost_level ? r->cost_level : q->path_cost_level;
                open_insert(&open, r);
            }
        }
        q->search_next = closed;
        closed = q;
        q->search_closed = 1;
    }

    MeshPolygon* best = nullptr;
    i32 best_key = 0;
    for (MeshPolygon* list_head : {closed, open})
        for (MeshPolygon* p = list_head; p; p = p->search_next) {
            // Cost 320 with 100 to go gives 20 + 100 = 120 and beats cost 0 with 150 to go.
            const i32 key = p->cost_so_far / kBestEffortCostDivisor + p->cost_to_go;
            if (!best || key < best_key) {
                best = p;
                best_key = key;
            }
        }
    if (!best) best = s;
    list->set_destination(best->search_x, best->search_y, best->search_z);
    // The destination moves from the polygon's search point to the farthest edge crossing on the
    // line to the goal. Starting from the fraction 0/1 leaves out crossings at or behind the
    // search point.
    i64 best_n = 0, best_d = 1;
    for (i32 k = 1; k <= best->vertex_count; k++) {
        const MeshPoint* a = best->vertices[k - 1];
        const MeshPoint* b = best->vertices[k % best->vertex_count];
        LineCrossing<i64> x;
        if (segment_intersection({best->search_x, best->search_y, gx, gy}, {a->x, a->y, b->x, b->y}, &x) == 0 ||
            x.u < 0 || x.u > x.den || compare_fractions(x.t, x.den, best_n, best_d) <= 0)
            continue;
        // From 10 to 20 at u/den = 1/4 the offset 2.5 rounds to 3, giving 13. The product is
        // formed in 128 bits so that it cannot overflow.
        auto along = [&](i32 from, i32 to) { return from + i32(round_div(__int128(i64(to) - from) * x.u, x.den)); };
        list->set_destination(along(a->x, b->x), along(a->y, b->y), along(a->z, b->z));
        best_n = x.t;
        best_d = x.den;
    }
    write_portals(list, best);
    return 0;
}
