// Straight walks across the walk mesh: clipping a segment against one convex
// polygon (float and integer forms), walking from polygon to polygon until a
// wall or the target, retracing a way-point list polygon by polygon, and
// picking the construction input under a point.
#include <initializer_list>

#include "engine/nav/mesh_geometry.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/way_points.h"

namespace {

constexpr float kFarParameter = 1e10f;
// A walk that stops closer than this to its target counts as arrived.
constexpr float kArrivedDistanceSq = 100;

// The walk may enter a neighbour: it exists, is not closed, and a polygon
// closed to large movers admits only movers of no size.
bool may_enter(const MeshPolygon* n, float size) {
    return n && n->passability != POLY_CLOSED && (n->passability != POLY_CLOSED_TO_LARGE || size <= 0);
}

}  // namespace

i32 PathMesh::clip_segment_3d(i32* next, D3DVECTOR* exit, i32 id, const D3DVECTOR& s, const D3DVECTOR& e) const {
    const MeshPolygon* p = polygon(id);
    *next = 0;
    float entering = kFarParameter, leaving = -kFarParameter;
    const float mx = e.x - s.x, my = e.y - s.y;
    for (i32 i = 1; i <= p->vertex_count; i++) {
        const MeshPoint* a = p->vertices[i - 1];
        const MeshPoint* b = p->vertices[i % p->vertex_count];
        LineCrossing<float> x;
        segment_intersection_f({s.x, s.y, e.x, e.y}, {float(a->x), float(a->y), float(b->x), float(b->y)}, &x);
        if (x.den == 0 || x.u < 0 || x.u > x.den) continue;
        const float t = x.t / x.den;
        if (mx * (float(b->y) - float(a->y)) - my * (float(b->x) - float(a->x)) < 0) {
            if (t < entering) entering = t;
        } else if (t > leaving) {
            leaving = t;
            if (const MeshPolygon* n = p->neighbours[i - 1]) *next = n->id;
        }
    }
    if (leaving < entering) return 0;
    if (leaving < 0 || entering > 1) return 2;
    if (leaving > 1) return 0;
    exit->x = s.x + (e.x - s.x) * leaving;
    exit->y = s.y + (e.y - s.y) * leaving;
    exit->z = s.z + (e.z - s.z) * leaving;
    return 1;
}

i32 PathMesh::clip_segment(i32* next, i32* ex, i32* ey, i32 id, i32 sx, i32 sy, i32 x1, i32 y1) const {
    const MeshPolygon* p = polygon(id);
    *next = 0;
    // Parameters as exact fractions; the last entering and leaving edge win.
    i64 enter_n = 10000000000LL, enter_d = 1, leave_n = -10000000000LL, leave_d = 1;
    const i64 mx = i64(x1) - sx, my = i64(y1) - sy;
    for (i32 i = 1; i <= p->vertex_count; i++) {
        const MeshPoint* a = p->vertices[i - 1];
        const MeshPoint* b = p->vertices[i % p->vertex_count];
        LineCrossing<i64> x;
        if (segment_intersection({sx, sy, x1, y1}, {a->x, a->y, b->x, b->y}, &x) == 0 || x.u < 0 || x.u > x.den)
            continue;
        if (mx * (i64(b->y) - a->y) - my * (i64(b->x) - a->x) < 0) {
            enter_n = x.t;
            enter_d = x.den;
        } else {
            leave_n = x.t;
            leave_d = x.den;
            const MeshPolygon* n = p->neighbours[i - 1];
            *next = n ? n->id : 0;
        }
    }
    if (compare_fractions(leave_n, leave_d, enter_n, enter_d) < 0) return 0;
    if (leave_n < 0 || enter_n > enter_d) return 2;
    if (leave_n > leave_d) return 0;
    *ex = sx + i32(mx * leave_n / leave_d);
    *ey = sy + i32(my * leave_n / leave_d);
    return 1;
}

i32 PathMesh::walk_segment(i32 start_polygon, const D3DVECTOR& start, const D3DVECTOR& target, float size,
                           i32* last_polygon, D3DVECTOR* last_exit, bool* exited) const {
    i32 current = start_polygon;
    *exited = false;
    // Each step leaves a polygon forward along the segment, so a walk visits
    // a polygon at most once; the bound only guards against one-way links
    // that lead back.
    for (i32 steps = 0; steps <= polygon_count(); steps++) {
        i32 next = 0;
        D3DVECTOR exit{};
        i32 answer = clip_segment_3d(&next, &exit, current, start, target);
        if (answer == 1) {
            *last_exit = exit;
            *exited = true;
        }
        *last_polygon = current;
        if (answer != 1 || !may_enter(polygon(next), size)) return answer;
        current = next;
    }
    return 1;
}

i32 PathMesh::walk_line(float sx, float sy, float sz, float* tx, float* ty, float* tz, float size, i32 start_polygon) {
    if (polygon_count() == 0) return 0;
    if (start_polygon == 0) start_polygon = find_polygon_near_height(sx, sy, sz, 0);
    if (!polygon(start_polygon)) return 0;
    const D3DVECTOR start{sx, sy, sz}, target{*tx, *ty, *tz};
    i32 last = 0;
    D3DVECTOR exit{};
    bool exited = false;
    i32 answer = walk_segment(start_polygon, start, target, size, &last, &exit, &exited);
    if (answer == 0) return 2;
    if (answer == 1) {
        *tx = exit.x;
        *ty = exit.y;
        *tz = exit.z;
        float dx = exit.x - target.x, dy = exit.y - target.y;
        return dx * dx + dy * dy < kArrivedDistanceSq ? 2 : 1;
    }
    if (last == start_polygon || !exited) {
        *tx = sx;
        *ty = sy;
        *tz = sz;
        return 0;
    }
    *tx = exit.x;
    *ty = exit.y;
    *tz = exit.z;
    return 1;
}

void PathMesh::retrace_path(WayPointList* out, const WayPointList& in, float ox, float oy, i32 start_polygon) {
    const WayPoint* o = in.get(0);
    const WayPoint* w1 = in.get(1);
    if (!w1) return;
    i32 px = i32(o->point[0] + ox), py = i32(o->point[1] + oy);
    i32 cx = i32(w1->point[0] + ox), cy = i32(w1->point[1] + oy);
    i32 dx = 0, dy = 0;
    out->empty();
    out->reset(px, py, i32(o->point[2]), cx, cy, i32(w1->point[2]));
    bool written = false;
    i32 current = start_polygon;
    const i32 n = in.count();
    // The final corner is walked to in the extra pass after the last corner,
    // so the retraced way ends where the input way ends.
    for (i32 k = 1; k <= n + 1; k++) {
        i32 nx = cx, ny = cy;
        if (k <= n) {
            const WayPoint* w = in.get(k);
            nx = i32(w->point[0] + ox);
            ny = i32(w->point[1] + oy);
        }
        const bool turns = i64(dx) * (i64(ny) - cy) - i64(dy) * (i64(nx) - cx) != 0;
        if (turns || k >= n) {
            for (i32 guard = 0; (px != cx || py != cy) && polygon(current) && guard <= polygon_count(); guard++) {
                i32 next = 0, ex = 0, ey = 0;
                i32 answer = clip_segment(&next, &ex, &ey, current, px, py, cx, cy);
                if (answer == 2) {
                    current = 0;
                    break;
                }
                if (answer == 1 && ex == px && ey == py) {
                    current = 0;
                    break;
                }
                const i32 to_x = answer == 0 ? cx : ex, to_y = answer == 0 ? cy : ey;
                if (written) {
                    const WayPoint* d = out->destination();
                    WayPoint copy = *d;
                    out->add_portal(copy.portal_a[0], copy.portal_a[1], copy.portal_a[2], copy.portal_b[0],
                                    copy.portal_b[1], copy.portal_b[2]);
                }
                out->set_destination(to_x, to_y, i32(height_at(current, float(to_x), float(to_y))));
                written = true;
                px = to_x;
                py = to_y;
                if (answer == 1) current = next;
            }
            if (!polygon(current)) break;
        }
        if (k <= n) {
            dx = nx - px;
            dy = ny - py;
            cx = nx;
            cy = ny;
        }
    }
    // The points were written destination first; put the inner ones in
    // route order, each at its first portal end.
    const i32 count = out->count();
    for (i32 i = 1; i <= (count - 1) / 2; i++) {
        WayPoint* a = out->get(i);
        WayPoint* b = out->get(count - i);
        WayPoint t = *a;
        *a = *b;
        *b = t;
        for (WayPoint* w : {a, b})
            for (i32 c = 0; c < 3; c++) w->point[c] = float(w->portal_a[c]);
    }
    if (count % 2 == 0 && count >= 2) {
        WayPoint* m = out->get(count / 2);
        for (i32 c = 0; c < 3; c++) m->point[c] = float(m->portal_a[c]);
    }
}

i32 PathMesh::pick_input(i32 radius, i32 x, i32 y, i32* position, i32 which) const {
    if ((which & PICK_POINT) && points) {
        const i64 r2 = i64(radius) * radius;
        for (i32 n = 1; n <= point_count(); n++) {
            const MeshPoint* p = static_cast<const MeshPoint*>(points->get(n));
            const i64 dx = i64(p->x) - x, dy = i64(p->y) - y;
            if (dx * dx + dy * dy <= r2) {
                *position = n;
                return PICK_POINT;
            }
        }
    }
    const struct {
        i32 kind;
        LineSet set;
    } sets[] = {{PICK_PATH_LINE, PATH_LINES}, {PICK_ASSIST_LINE, ASSIST_LINES}, {PICK_SECONDARY_LINE, SECONDARY_LINES}};
    for (const auto& s : sets) {
        if (!(which & s.kind)) continue;
        for (i32 n = 1; n <= line_count(s.set); n++) {
            const MeshLine* l = line(s.set, n);
            if (point_near_line(l->a->x, l->a->y, l->b->x, l->b->y, x, y, radius)) {
                *position = n;
                return s.kind;
            }
        }
    }
    return 0;
}
