// Queries in world coordinates over placed walk meshes: the ground under a
// point, the nearest placed polygon, polygons inside a (possibly turned) box,
// where a moving point stands and how steep the ground is there, laying a
// way onto the meshes, and a path search between two world points.
#include <cmath>
#include <limits>

#include "engine/nav/mesh_geometry.h"
#include "engine/nav/mesh_instances.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/way_points.h"
#include "platform/vmath.h"

namespace {

// Ground steeper than about 64.7 degrees is not walkable.
constexpr float kWalkableSlope = 0.472f;
// A ceiling this close above a point is taken as its ground.
constexpr float kCeilingReach = 20;
constexpr i32 kWorldPathBudget = 500;
constexpr float kShortestWorldPath = 10;
// A way's segment starts the walk when the start lies this close to its line.
constexpr float kOnSegmentDistanceSq = 9;

// How far v lies outside the range lo to hi, and 0 inside it or on its ends: for 2 to 5, v = 9
// gives 4 and v = 1 gives 1.
float axis_gap(float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0; }

bool holds_xy(const Box3& b, float x, float y) { return x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y; }

// Takes mesh-local coordinates. A polygon with height source 1 passes without a slope test; for
// the others the normal is taken at the coordinates cut to integers, and a larger slope_ratio
// means flatter ground.
bool walkable(const MeshPolygon& p, float x, float y) {
    if (p.height_source == 1) return true;
    D3DVECTOR n;
    p.normal_at(&n, i32(x), i32(y));
    return slope_ratio(n) >= kWalkableSlope;
}

bool is_identity(const D3DMATRIX& m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// The corner's height: the grid's for a grid polygon, its own otherwise.
float corner_height(const MeshPolygon& p, const MeshPoint& c) {
    return p.height_source == 0 ? p.height_at(float(c.x), float(c.y)) : float(c.z);
}

}  // namespace

float box_distance_sq_3d(float x, float y, float z, const Box3& b) {
    const float dx = axis_gap(x, b.min.x, b.max.x), dy = axis_gap(y, b.min.y, b.max.y),
                dz = axis_gap(z, b.min.z, b.max.z);
    return dx * dx + dy * dy + dz * dz;
}

float box_distance_sq_xy(float x, float y, const Box3& b) {
    const float dx = axis_gap(x, b.min.x, b.max.x), dy = axis_gap(y, b.min.y, b.max.y);
    return dx * dx + dy * dy;
}

// Merges the answers of the placed meshes over the point into the highest floor and the lowest
// ceiling, each kept with its instance, and then picks one of the two.
i32 find_instance_floor(MeshInstance* instances, i32 count, const D3DVECTOR& point, float radius, i32 selector,
                        InstanceFloor* out, u8 allow_closed) {
    const float x = point.x, y = point.y, z = point.z;
    MeshInstance* floor_inst = nullptr;
    MeshInstance* ceiling_inst = nullptr;
    i32 floor_id = 0, ceiling_id = 0;
    float floor_h = 0, ceiling_h = 0;
    for (i32 i = 0; i < count; i++) {
        MeshInstance& inst = instances[i];
        if (!holds_xy(inst.bounds, x, y)) continue;
        // A box that does not reach above the best floor, or below the best ceiling, cannot
        // improve on what is held, so its mesh is not searched.
        if (floor_id && !(inst.bounds.max.z > floor_h)) continue;
        if (ceiling_id && !(inst.bounds.min.z < ceiling_h)) continue;
        PathMesh* mesh = inst.mesh(selector);
        if (!mesh) continue;
        i32 above = 0, below = 0;
        float above_h = 0, below_h = 0;
        // Only x and y are moved into the mesh's own coordinates; heights are the same in both, so
        // results from different instances can be compared directly.
        mesh->find_floor_and_ceiling(x - inst.offset_xf, y - inst.offset_yf, z, radius, &above, &above_h, &below,
                                     &below_h, allow_closed);
        if (below && (!floor_id || below_h > floor_h)) {
            floor_inst = &inst;
            floor_id = below;
            floor_h = below_h;
        }
        if (above && (!ceiling_id || above_h < ceiling_h)) {
            ceiling_inst = &inst;
            ceiling_id = above;
            ceiling_h = above_h;
        }
    }
    if (floor_id && ceiling_id) {
        // The ceiling wins only when it is less than kCeilingReach above and nearer than the
        // floor. With z = 100, floor 85 and ceiling 110, the gaps are 15 and 10, so the ceiling is
        // taken; with the floor at 95 the floor is.
        const bool ceiling = ceiling_h - z < kCeilingReach && z - floor_h > ceiling_h - z;
        *out = {ceiling ? ceiling_inst : floor_inst, ceiling ? ceiling_id : floor_id};
        return 1;
    }
    if (floor_id || ceiling_id) {
        *out = {floor_id ? floor_inst : ceiling_inst, floor_id ? floor_id : ceiling_id};
        return 1;
    }
    *out = {};
    return 0;
}

// Searches the instance with the nearest box first, since a small early distance lets the later
// box test skip more instances. The outputs are written on success alone.
i32 find_nearest_instance_polygon(MeshInstance* instances, i32 count, float x, float y, float z, float, i32 selector,
                                  MeshInstance** out_instance, i32* out_polygon) {
    if (count <= 0) return 0;
    i32 first = 0;
    float first_d = box_distance_sq_3d(x, y, z, instances[0].bounds);
    for (i32 i = 1; i < count; i++) {
        const float d = box_distance_sq_3d(x, y, z, instances[i].bounds);
        if (d < first_d) {
            first = i;
            first_d = d;
        }
    }
    MeshInstance* best_inst = nullptr;
    i32 best_id = 0;
    float best = 0;
    auto consider = [&](MeshInstance& inst, bool bounded) {
        PathMesh* mesh = inst.mesh(selector);
        if (!mesh) return;
        const float lx = x - inst.offset_xf, ly = y - inst.offset_yf;
        i32 id;
        if (bounded) {
            // `best` is a squared distance, and the extra 1 keeps the cut to an integer from
            // falling below it: 12.7 becomes 13.7 and then 13. The clamp is needed because
            // converting a float beyond the i32 range is undefined.
            const float bound = best + 1;
            id = mesh->nearest_polygon_within(
                i32(lx), i32(ly),
                bound >= float(std::numeric_limits<i32>::max()) ? std::numeric_limits<i32>::max() : i32(bound));
        } else {
            id = mesh->nearest_polygon(i32(lx), i32(ly));
        }
        if (!id) return;
        const float d = mesh->polygon(id)->distance_sq(float(i32(lx)), float(i32(ly)));
        if (!best_id || d < best) {
            best_inst = &inst;
            best_id = id;
            best = d;
        }
    };
    consider(instances[first], false);
    for (i32 i = 0; i < count; i++) {
        if (i == first) continue;
        if (best_id && box_distance_sq_3d(x, y, z, instances[i].bounds) > best) continue;
        consider(instances[i], best_id != 0);
    }
    if (!best_id) return 0;
    *out_instance = best_inst;
    *out_polygon = best_id;
    return 1;
}

// Finds one match per call. Passing the cursor back unchanged continues behind the last match, and
// a null `*cursor_instance` starts from the beginning; on 0 the cursor keeps its last value.
i32 find_instance_polygon_in_box(const InstanceBoxQuery& q) {
    i32 start = 0;
    if (*q.cursor_instance)
        for (i32 i = 0; i < q.count; i++)
            if (&q.instances[i] == *q.cursor_instance) start = i;
    const bool turned = q.orientation && !is_identity(*q.orientation);
    D3DVECTOR origin{}, normals[3]{}, far_corner{};
    float lo[3]{}, hi[3]{};
    Box3 prune{};
    if (turned) {
        const D3DMATRIX& m = *q.orientation;
        // The turned box is measured from one world corner. Along each turned axis the opposite
        // corner gives a signed extent, and the range runs between 0 and it: with corners -2 and 2
        // on an axis left as it was, the extent is -4 and the range -4 to 0. The three ranges
        // describe the box as long as the matrix keeps its axes at right angles.
        point_transform(&origin, &q.box_max, &m);
        point_transform(&far_corner, &q.box_min, &m);
        const D3DVECTOR axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; k++) {
            vector_transform(&normals[k], &axes[k], &m);
            D3DVECTOR rel{far_corner.x - origin.x, far_corner.y - origin.y, far_corner.z - origin.z};
            const float d = dot_product(&rel, &normals[k]);
            lo[k] = d < 0 ? d : 0;
            hi[k] = d < 0 ? 0 : d;
        }
        const float r = std::fmax(length(&q.box_min), length(&q.box_max));
        prune.min = {m._41 - r, m._42 - r, m._43 + q.box_min.z};
        prune.max = {m._41 + r, m._42 + r, m._43 + q.box_max.z};
    } else {
        prune.min = q.box_min;
        prune.max = q.box_max;
    }
    for (i32 i = start; i < q.count; i++) {
        MeshInstance& inst = q.instances[i];
        if (!inst.bounds.intersects(&prune)) continue;
        PathMesh* mesh = inst.mesh(q.selector);
        if (!mesh) continue;
        // The instance under the cursor resumes one polygon further on; the later ones start at 1,
        // as polygon numbers are one-based.
        const i32 first = &inst == *q.cursor_instance ? *q.cursor_polygon + 1 : 1;
        for (i32 id = first; id <= mesh->polygon_count(); id++) {
            const MeshPolygon* p = mesh->polygon(id);
            i32 inside = 0;
            for (i32 c = 0; c < p->vertex_count; c++) {
                const MeshPoint& v = *p->vertices[c];
                const float h = corner_height(*p, v);
                bool in;
                if (turned) {
                    D3DVECTOR w{float(v.x) + inst.offset_xf - origin.x, float(v.y) + inst.offset_yf - origin.y,
                                h - origin.z};
                    in = true;
                    for (int k = 0; k < 3 && in; k++) {
                        const float d = dot_product(&w, &normals[k]);
                        in = d >= lo[k] && d <= hi[k];
                    }
                } else {
                    const float lx = float(v.x), ly = float(v.y);
                    in = lx >= q.box_min.x - inst.offset_xf && lx <= q.box_max.x - inst.offset_xf &&
                         ly >= q.box_min.y - inst.offset_yf && ly <= q.box_max.y - inst.offset_yf && h >= q.box_min.z &&
                         h <= q.box_max.z;
                }
                inside += in ? 1 : 0;
            }
            // Corners alone are tested, so an edge that crosses the box with both ends outside
            // does not count.
            if (q.all_corners ? inside == p->vertex_count : inside > 0) {
                *q.cursor_instance = &inst;
                *q.cursor_polygon = id;
                return 1;
            }
        }
    }
    return 0;
}

// Tries two ways: following the move from the known polygon through its neighbours and, failing
// that, searching the placed meshes at `next`. On 0, `*mesh` and `*polygon` keep their old values.
i32 locate_on_instances(PathMesh** mesh, i32* polygon, i32 selector, const D3DVECTOR& previous, const D3DVECTOR& next,
                        float size) {
    MeshInstance* from = nullptr;
    if (*mesh && *polygon) {
        from = mesh_instances.find(*mesh);
        PathMesh* m = *mesh;
        if (from && m->polygon(*polygon)) {
            const D3DVECTOR s{previous.x - from->offset_xf, previous.y - from->offset_yf, previous.z};
            const D3DVECTOR e{next.x - from->offset_xf, next.y - from->offset_yf, next.z};
            i32 current = *polygon;
            i32 answer = 1;
            // The step limit ends the walk should the links lead round in a circle; `answer` is
            // then still 1 and the search below takes over.
            for (i32 steps = 0; steps <= m->polygon_count(); steps++) {
                i32 n = 0;
                D3DVECTOR exit;
                answer = m->clip_segment_3d(&n, &exit, current, s, e);
                const MeshPolygon* np = m->polygon(n);
                // `size` is not compared with a width: a value above 0 is enough to be kept out of
                // a polygon closed to large walkers.
                if (answer != 1 || !np || np->passability == POLY_CLOSED ||
                    (np->passability == POLY_CLOSED_TO_LARGE && size > 0))
                    break;
                current = n;
            }
            if (answer == 0 && walkable(*m->polygon(current), e.x, e.y)) {
                *polygon = current;
                *mesh = from->mesh(selector);
                return 1;
            }
        }
    }
    InstanceFloor floor;
    if (!find_instance_floor(mesh_instances.entries, mesh_instances.count, next, size, selector, &floor, 0)) return 0;
    MeshInstance* inst = floor.instance;
    const i32 id = floor.polygon;
    // The walk through this instance did not end on it, so finding the same instance again is
    // refused; otherwise the search could put the point on the far side of a wall that stopped the
    // walk.
    if (from && inst == from) return 0;
    PathMesh* m = inst->mesh(selector);
    if (!walkable(*m->polygon(id), next.x - inst->offset_xf, next.y - inst->offset_yf)) return 0;
    *mesh = m;
    *polygon = id;
    return 1;
}

void ground_under(D3DVECTOR* normal, float* height, PathMesh** mesh, i32* polygon, i32 selector,
                  const D3DVECTOR& previous, const D3DVECTOR& next, float size, u8 force) {
    // The result can be ignored: a failed locate leaves the old polygon in place, and the height
    // below is then read from it at the new position.
    if (force || !*mesh || !*polygon) locate_on_instances(mesh, polygon, selector, previous, next, size);
    const MeshInstance* inst = *mesh ? mesh_instances.find(*mesh) : nullptr;
    if (*mesh && *polygon && inst && (*mesh)->polygon(*polygon)) {
        const float lx = next.x - inst->offset_xf, ly = next.y - inst->offset_yf;
        *height = (*mesh)->height_at(*polygon, lx, ly);
        (*mesh)->polygon(*polygon)->normal_at(normal, i32(lx), i32(ly));
        // Ground flatter than the limit reports a straight-up normal; steeper ground keeps its
        // true one.
        if (slope_ratio(*normal) > kWalkableSlope) *normal = {0, 0, 1};
        return;
    }
    *mesh = nullptr;
    *polygon = 0;
    *height = 0;
    *normal = {0, 0, 1};
}

// Searches inside the one placement of r.mesh and does not cross into another, so the goal must
// lie in its box. The first return leaves the list and `*out_length` as they were; later failures
// empty the list and set the length to 0.
i32 find_world_path(const WorldPathRequest& r) {
    if (r.list->count() > 0 || !r.mesh || (r.start.x == r.goal.x && r.start.y == r.goal.y && r.start.z == r.goal.z))
        return 0;
    const MeshInstance* inst = mesh_instances.find(r.mesh);
    if (inst && inst->bounds.contains(&r.goal)) {
        const D3DVECTOR s{r.start.x - inst->offset_xf, r.start.y - inst->offset_yf, r.start.z};
        const D3DVECTOR g{r.goal.x - inst->offset_xf, r.goal.y - inst->offset_yf, r.goal.z};
        if (!r.mesh->find_path(s, g, r.list, r.radius, r.start_polygon, kWorldPathBudget, 0, 0, -1)) r.list->empty();
        r.list->translate(inst->offset_xf, inst->offset_yf, 0);
        float total = 0;
        for (i32 i = 1; i <= r.list->count(); i++) {
            // Index 0 is where the way starts, so count() destinations give count() stretches to
            // add up.
            const WayPoint* a = r.list->get(i - 1);
            const WayPoint* b = r.list->get(i);
            const float dx = b->point[0] - a->point[0], dy = b->point[1] - a->point[1], dz = b->point[2] - a->point[2];
            total += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        *r.out_length = total;
        if (r.list->count() > 0 && total >= kShortestWorldPath) return 1;
    }
    r.list->empty();
    *r.out_length = 0;
    return 0;
}

// Walks along `in` from the walker's position, polygon by polygon, and writes a world point with
// ground height for each segment end it reaches. An instance index out of range leaves `out` with
// its origin alone.
void follow_path_on_instances(MeshInstance* instances, i32 count, const InstancePathStart& start, WayPointList* out,
                              const WayPointList& in) {
    const i32 k = start.instance_index;
    i32 polygon = start.polygon;
    const float ox = start.offset_x, oy = start.offset_y;
    const float sx = start.position.x, sy = start.position.y, sz = start.position.z;
    out->empty();
    set_way_point_f(out->origin, sx, sy, sz);
    if (k < 0 || k >= count) return;
    MeshInstance* inst = &instances[k];
    PathMesh* mesh = inst->mesh(1);
    i32 px = i32(sx - inst->offset_xf), py = i32(sy - inst->offset_yf);
    bool started = false;
    // Takes the height from the current `polygon`, captured by reference, so it must be called
    // before `polygon` moves on from the one that holds the point.
    auto write = [&](i32 x, i32 y) {
        WayPoint w;
        const MeshPolygon* p = mesh->polygon(polygon);
        const i32 h = p ? i32(p->height_at(float(x), float(y))) : 0;
        set_way_point(w, x + inst->offset_x, y + inst->offset_y, h);
        out->push_destination(w);
    };
    for (i32 i = 1; i <= in.count() && mesh; i++) {
        const WayPoint* wa = in.get(i - 1);
        const WayPoint* wb = in.get(i);
        i32 ax = i32(wa->point[0] + ox - inst->offset_xf), ay = i32(wa->point[1] + oy - inst->offset_yf);
        const i32 bx = i32(wb->point[0] + ox - inst->offset_xf), by = i32(wb->point[1] + oy - inst->offset_yf);
        if (!started) {
            const float dx = float(bx - ax), dy = float(by - ay);
            const float l2 = dx * dx + dy * dy;
            const float cr = dx * float(py - ay) - dy * float(px - ax);
            // cr * cr / l2 is the squared distance from the walker to the endless line through the
            // segment. From (0,0) to (10,0), a walker at (4,2) gives 400 / 100 = 4 and starts; at
            // (4,3) it is 9, and the segment is passed over. The l2 test comes first to prevent a
            // division by zero.
            if (l2 == 0 || cr * cr / l2 >= kOnSegmentDistanceSq) continue;
            started = true;
            ax = px;
            ay = py;
        }
        bool have_exit = false;
        i32 lx = 0, ly = 0;
        for (i32 steps = 0; steps <= mesh->polygon_count(); steps++) {
            if (!mesh->polygon(polygon)) return;
            i32 next = 0, ex = 0, ey = 0;
            const i32 answer = mesh->clip_segment(&next, &ex, &ey, polygon, ax, ay, bx, by);
            if (answer == 0) {
                write(bx, by);
                break;
            }
            // The walk breaks off, but the last exit reached on this segment is still written.
            if (answer == 2) {
                if (have_exit) write(lx, ly);
                return;
            }
            if (ex == ax && ey == ay) return;
            have_exit = true;
            lx = ex;
            ly = ey;
            const MeshPolygon* np = mesh->polygon(next);
            // Polygons closed to large walkers are entered here, since the radius is not read.
            if (np && np->passability != POLY_CLOSED) {
                polygon = next;
                continue;
            }
            // A closed polygon or a wall ends the walk at the exit point; the
            // walk does not carry on into another placed mesh.
            write(ex, ey);
            return;
        }
    }
}
