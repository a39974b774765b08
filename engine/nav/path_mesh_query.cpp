// Point location on the walk mesh: whether a point (or a disc around it)
// lies in a polygon, the box tree over the polygons built lazily on the first
// query, and the queries on it: the polygon under a point, at a height, just
// below and above a height, and the nearest polygon.
#include <cstdlib>
#include <limits>
#include <new>

#include "engine/base/dyn_array.h"
#include "engine/base/mem.h"
#include "engine/nav/mesh_instances.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/planar.h"

namespace {

// Upper limit of distance_sq, reached at 100000 units.
constexpr float kFarDistanceSq = 1e10f;
constexpr i32 kTreeCellsPerBlock = 2048;
constexpr i32 kQueryListGrow = 30;
// A polygon's ground counts as at a height when within this many units.
constexpr i32 kHeightTolerance = 16;

float edge_distance_sq(const MeshPolygon& p, i32 i, float x, float y) {
    const MeshPoint* a = p.vertices[i - 1];
    const MeshPoint* b = p.vertices[i % p.vertex_count];
    return segment_distance_sq(float(a->x), float(a->y), float(b->x), float(b->y), x, y);
}

// Bounds hold the three minima followed by the three maxima. The sum is taken in 64 bits so that
// large coordinates do not overflow.
i32 centre(const MeshPolygon* p, i32 axis) { return i32((i64(p->bounds[axis]) + p->bounds[axis + 3]) / 2); }

// Both ends belong to the range, so 0..5 and 5..9 meet. Each range must be given with its lower
// end first.
bool ranges_meet(i32 a0, i32 a1, i32 b0, i32 b1) { return (b0 >= a0 && b0 <= a1) || (a0 >= b0 && a0 <= b1); }

}  // namespace

// --- polygon tests ----------------------------------------------------------

bool MeshPolygon::is_border_wall(i32 i) const {
    // The instance's box is moved back by its offset into mesh coordinates and compared exactly.
    // Only walls parallel to an axis can qualify, and a mesh without an instance has no border
    // walls.
    const MeshInstance* inst = mesh_instances.find(mesh);
    if (!inst) return false;
    const MeshPoint* a = vertices[i - 1];
    const MeshPoint* b = vertices[i % vertex_count];
    if (a->x == b->x) {
        float x = float(a->x);
        return x == inst->bounds.min.x - float(inst->offset_x) || x == inst->bounds.max.x - float(inst->offset_x);
    }
    if (a->y == b->y) {
        float y = float(a->y);
        return y == inst->bounds.min.y - float(inst->offset_y) || y == inst->bounds.max.y - float(inst->offset_y);
    }
    return false;
}

// Not const, because the clearance search writes visit stamps. With radius 0 the clearance part is
// skipped and just the box and edge tests decide.
bool MeshPolygon::contains(float x, float y, float radius, u8 allow_closed) {
    if (!allow_closed && passability == POLY_CLOSED) return false;
    if (x < float(bounds[0]) || x > float(bounds[3]) || y < float(bounds[1]) || y > float(bounds[4])) return false;
    const float r2 = radius * radius;
    for (i32 i = 1; i <= vertex_count; i++) {
        const MeshPoint* a = vertices[i - 1];
        const MeshPoint* b = vertices[i % vertex_count];
        // Positive means the outer side: for the edge from (0,0) to (10,0), the point (5,-5) gives
        // 50 and is rejected. A point on the edge gives 0 and is kept, so it can lie in two
        // neighbouring polygons at once.
        if ((x - float(a->x)) * (float(b->y) - float(a->y)) - (y - float(a->y)) * (float(b->x) - float(a->x)) > 0)
            return false;
        if (radius > 0 && edge_distance_sq(*this, i, x, y) < r2) {
            if (!is_wall(i)) {
                i32 stamp = ++visit_counter;
                visit_stamp = stamp;
                if (!neighbours[i - 1]->clearance_ok(x, y, stamp, radius)) return false;
            } else if (!is_border_wall(i)) {
                return false;
            }
        }
    }
    return true;
}

// Spreads through the open edges that the disc reaches and fails at the first wall closer than the
// radius, border walls excepted. It does not ask whether the point lies in this polygon, since the
// disc merely laps into it.
bool MeshPolygon::clearance_ok(float x, float y, i32 stamp, float radius) {
    if (visit_stamp == stamp) return true;
    const float r2 = radius * radius;
    for (i32 i = 1; i <= vertex_count; i++) {
        if (edge_distance_sq(*this, i, x, y) >= r2) continue;
        if (!is_wall(i)) {
            // Set before the step into the neighbour, or two polygons sharing an edge would call
            // each other without end.
            visit_stamp = stamp;
            if (!neighbours[i - 1]->clearance_ok(x, y, stamp, radius)) {
                visit_stamp = 0;
                return false;
            }
        } else if (!is_border_wall(i)) {
            visit_stamp = 0;
            return false;
        }
    }
    visit_stamp = stamp;
    return true;
}

// Measures to the outline, not to the area: a point inside gets the distance to its closest edge,
// and 0 occurs only on an edge.
float MeshPolygon::distance_sq(float x, float y) const {
    float best = kFarDistanceSq;
    for (i32 i = 1; i <= vertex_count; i++) {
        float d = edge_distance_sq(*this, i, x, y);
        if (d < best) best = d;
    }
    return best;
}

// --- tree cells -------------------------------------------------------------

void PathMeshTreeCell::collect_xy(i32 x0, i32 y0, i32 x1, i32 y1, DynArray* list) const {
    // A cell's box encloses the boxes of everything below it, so a miss here rules out the whole
    // subtree. The list stores pointers, hence the address of the member is passed to append.
    if (!ranges_meet(bounds[0], bounds[3], x0, x1) || !ranges_meet(bounds[1], bounds[4], y0, y1)) return;
    if (polygon) list->append(&polygon);
    if (left) left->collect_xy(x0, y0, x1, y1, list);
    if (right) right->collect_xy(x0, y0, x1, y1, list);
}

void PathMeshTreeCell::collect_xyz(i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1, DynArray* list) const {
    if (!ranges_meet(bounds[0], bounds[3], x0, x1) || !ranges_meet(bounds[1], bounds[4], y0, y1) ||
        !ranges_meet(bounds[2], bounds[5], z0, z1))
        return;
    if (polygon) list->append(&polygon);
    if (left) left->collect_xyz(x0, y0, z0, x1, y1, z1, list);
    if (right) right->collect_xyz(x0, y0, z0, x1, y1, z1, list);
}

// Squared distance in plan to the box, 0 inside or on its border. For a box from (0,0) to (10,10)
// and the point (13,14) it is 9 + 16 = 25.
i32 box_distance_sq(i32 x, i32 y, i32 x0, i32 y0, i32 x1, i32 y1) {
    i64 dx = x < x0 ? i64(x) - x0 : x > x1 ? i64(x) - x1 : 0;
    i64 dy = y < y0 ? i64(y) - y0 : y > y1 ? i64(y) - y1 : 0;
    i64 d = dx * dx + dy * dy;
    // Far cells saturate instead of wrapping round to near ones.
    return d > std::numeric_limits<i32>::max() ? std::numeric_limits<i32>::max() : i32(d);
}

// best_distance is squared, shrinks as nearer polygons turn up and is shared by the whole descent.
// A box farther away than that cannot hold a nearer polygon and is skipped.
void PathMeshTreeCell::nearest_polygon(i32 x, i32 y, i32* best_distance, MeshPolygon** best) const {
    if (box_distance_sq(x, y, bounds[0], bounds[1], bounds[3], bounds[4]) > *best_distance) return;
    if (polygon) {
        float d = polygon->distance_sq(float(x), float(y));
        i32 e = d >= float(std::numeric_limits<i32>::max()) ? std::numeric_limits<i32>::max() : i32(d);
        // The first polygon reached is taken whatever its distance; later ones must be strictly
        // nearer, so a tie keeps the earlier one.
        if (!*best || e < *best_distance) {
            *best_distance = e;
            *best = polygon;
        }
    }
    if (left && right) {
        // The child with the nearer box goes first, as it is more likely to lower best_distance
        // enough to skip the other.
        bool left_first = box_distance_sq(x, y, left->bounds[0], left->bounds[1], left->bounds[3], left->bounds[4]) <=
                          box_distance_sq(x, y, right->bounds[0], right->bounds[1], right->bounds[3], right->bounds[4]);
        (left_first ? left : right)->nearest_polygon(x, y, best_distance, best);
        (left_first ? right : left)->nearest_polygon(x, y, best_distance, best);
    } else if (left || right) {
        (left ? left : right)->nearest_polygon(x, y, best_distance, best);
    }
}

// --- the tree ---------------------------------------------------------------

void PathMesh::build_tree() {
    // A tree that has cells is taken as current. Code that changes the polygons must therefore
    // call clear_tree, or queries go on using the old cells and their polygon pointers.
    if ((tree && tree->count() > 0) || polygon_count() == 0) return;
    if (!tree) {
        tree = static_cast<BlockArray*>(MEM_ALLOC_ZERO(i32(sizeof(BlockArray))));
        tree->init(i32(sizeof(PathMeshTreeCell)), kTreeCellsPerBlock);
    }
    tree->clear();
    const i32 n = polygon_count();
    MeshPolygon** work = static_cast<MeshPolygon**>(MEM_ALLOC(i32(sizeof(MeshPolygon*)) * n));
    for (i32 i = 0; i < n; i++) work[i] = polygon(i + 1);
    // The working array lives in the query list's place for the build.
    tree_work = work;
    build_cells(nullptr, 0, n);
    tree_work = nullptr;
    MEM_DEL(work);
}

// Builds the cell for the half-open range [first, end) of tree_work and reorders that range in
// place. A cell is added before its children, so the first one added to the cleared tree is the
// root, which the queries fetch as element 1. Both halves of a split are non-empty, so n polygons
// give 2n - 1 cells, with the polygons in the leaves.
PathMeshTreeCell* PathMesh::build_cells(PathMeshTreeCell* parent, i32 first, i32 end) {
    (void)parent;
    if (first >= end) return nullptr;
    // box encloses the polygons and becomes the cell's bounds; cbox encloses just their centres
    // and decides the split.
    i32 box[6], cbox[6];
    for (i32 i = first; i < end; i++) {
        const MeshPolygon* p = tree_work[i];
        for (i32 k = 0; k < 3; k++) {
            i32 c = centre(p, k);
            if (i == first || p->bounds[k] < box[k]) box[k] = p->bounds[k];
            if (i == first || p->bounds[k + 3] > box[k + 3]) box[k + 3] = p->bounds[k + 3];
            if (i == first || c < cbox[k]) cbox[k] = c;
            if (i == first || c > cbox[k + 3]) cbox[k + 3] = c;
        }
    }
    i64 extent[3];
    for (i32 k = 0; k < 3; k++) extent[k] = i64(cbox[k + 3]) - cbox[k];
    // Splits along the axis on which the centres spread most; on a tie x goes before y and y
    // before z.
    const i32 axis = extent[0] >= extent[1] && extent[0] >= extent[2] ? 0 : extent[1] >= extent[2] ? 1 : 2;
    // The pointer is used again after the recursion has added more cells, so growing the tree must
    // not move existing ones. Members not set here, such as the children of a leaf, have to read
    // as null in a new cell.
    PathMeshTreeCell* cell = static_cast<PathMeshTreeCell*>(tree->get(tree->add(nullptr)));
    cell->axis = axis;
    for (i32 k = 0; k < 6; k++) cell->bounds[k] = box[k];
    for (i32 k = 0; k < 3; k++) cell->split_point[k] = i32((i64(cbox[k]) + cbox[k + 3]) / 2);
    if (end - first == 1) {
        cell->polygon = tree_work[first];
        return cell;
    }
    i32 split;
    // With all centres equal none lies below the middle and one half would get everything, so the
    // range is halved by count to make the recursion end.
    if (extent[0] == 0 && extent[1] == 0 && extent[2] == 0) {
        split = (first + end) / 2;
    } else {
        // Centres strictly below the middle of the centres' box go first.
        const i64 middle2 = i64(cbox[axis]) + cbox[axis + 3];
        // Entries before lo are below the middle and those after hi are not. Both sides of the
        // comparison are doubled to avoid rounding the middle. Centres 1, 9, 4, 12 give middle2 =
        // 13, and the loop ends with 1, 4, 12, 9 and lo = 2.
        i32 lo = first, hi = end - 1;
        while (lo <= hi) {
            if (2 * i64(centre(tree_work[lo], axis)) < middle2) {
                lo++;
            } else {
                MeshPolygon* t = tree_work[lo];
                tree_work[lo] = tree_work[hi];
                tree_work[hi] = t;
                hi--;
            }
        }
        split = lo;
    }
    cell->left = build_cells(cell, first, split);
    if (cell->left) cell->left->parent = cell;
    cell->right = build_cells(cell, split, end);
    if (cell->right) cell->right->parent = cell;
    return cell;
}

// Keeps the array itself for reuse; the next query finds it empty and builds the cells again.
void PathMesh::clear_tree() {
    if (tree && tree->count() > 0) tree->clear();
}

// --- queries ----------------------------------------------------------------

i32 PathMesh::polygon_cost_level(i32 id) const {
    const MeshPolygon* p = polygon(id);
    return p ? p->cost_level : 0;
}

// Returns 0 and leaves level untouched when the polygon or the neighbour does not exist.
i32 PathMesh::neighbour_cost_level(i32 id, i32 edge, i32* level) const {
    const MeshPolygon* p = polygon(id);
    const MeshPolygon* n = p ? p->neighbour(edge) : nullptr;
    if (!n) return 0;
    *level = n->cost_level;
    return 1;
}

// Must have returned true before collect_candidates runs, which relies on both the root cell and
// the list. The list belongs to the mesh and is emptied for every query, so two queries on one
// mesh must not overlap.
bool PathMesh::begin_query() {
    if (polygon_count() == 0) return false;
    build_tree();
    if (!tree || tree->count() == 0) return false;
    if (!query_list) {
        query_list = mem_new<DynArray>();
        query_list->init(i32(sizeof(MeshPolygon*)), kQueryListGrow, 0);
    }
    query_list->clear(false);
    return true;
}

// The margin of one unit makes up for the fraction lost in the conversion to whole numbers: x =
// 7.6 searches 6 to 8. Candidates are chosen by box alone, so the callers still test each with
// contains.
void PathMesh::collect_candidates(float x, float y) {
    const PathMeshTreeCell* root = static_cast<const PathMeshTreeCell*>(tree->get(1));
    root->collect_xy(i32(x - 1), i32(y - 1), i32(x + 1), i32(y + 1), query_list);
}

namespace {

MeshPolygon* candidate(const DynArray* list, i32 k) { return *static_cast<MeshPolygon**>(list->get(k)); }

}  // namespace

// Ignores height. Where several polygons lie over each other, the one collected last wins; closed
// polygons are never returned, and 0 means no hit.
i32 PathMesh::find_polygon(float x, float y, float radius) {
    if (!begin_query()) return 0;
    collect_candidates(x, y);
    for (i32 k = query_list->count; k >= 1; k--) {
        MeshPolygon* p = candidate(query_list, k);
        if (p->contains(x, y, radius, 0)) return p->id;
    }
    return 0;
}

i32 PathMesh::find_polygon_near_height(float x, float y, float z, float radius) {
    if (!begin_query()) return 0;
    collect_candidates(x, y);
    // Fallback when no polygon has its ground near z: a containing polygon with height source 0,
    // whatever its height.
    i32 terrain = 0;
    for (i32 k = query_list->count; k >= 1; k--) {
        MeshPolygon* p = candidate(query_list, k);
        if (!p->contains(x, y, radius, 0)) continue;
        if (p->height_source == 0) terrain = p->id;
        // The height loses its fraction before the comparison: ground at 100.7 counts as 100 and
        // accepts z from 84 to 116, both included.
        i32 h = i32(p->height_at(x, y));
        if (float(h - kHeightTolerance) <= z && z <= float(h + kHeightTolerance)) return p->id;
    }
    return terrain;
}

// above and below are 0 where nothing was found, and the matching height is then left unwritten,
// so callers must look at the id first.
void PathMesh::find_floor_and_ceiling(float x, float y, float z, float radius, i32* above, float* above_height,
                                      i32* below, float* below_height, u8 allow_closed) {
    if (!begin_query()) {
        *above = 0;
        *below = 0;
        return;
    }
    *above = 0;
    *below = 0;
    collect_candidates(x, y);
    for (i32 k = query_list->count; k >= 1; k--) {
        MeshPolygon* p = candidate(query_list, k);
        if (!p->contains(x, y, radius, allow_closed)) continue;
        float h = p->height_at(x, y);
        // Ground exactly at z counts as below. Of the polygons at or under z the highest is kept,
        // and of those over z the lowest.
        if (z >= h) {
            if (!*below || h > *below_height) {
                *below = p->id;
                *below_height = h;
            }
        } else if (!*above || h < *above_height) {
            *above = p->id;
            *above_height = h;
        }
    }
}

i32 PathMesh::nearest_polygon(i32 x, i32 y) { return nearest_polygon_within(x, y, std::numeric_limits<i32>::max()); }

// The bound is a squared distance. Passability is not looked at, so the answer can be a closed
// polygon, unlike with find_polygon.
i32 PathMesh::nearest_polygon_within(i32 x, i32 y, i32 bound) {
    if (polygon_count() == 0) return 0;
    build_tree();
    if (!tree || tree->count() == 0) return 0;
    i32 best_distance = bound;
    MeshPolygon* best = nullptr;
    static_cast<const PathMeshTreeCell*>(tree->get(1))->nearest_polygon(x, y, &best_distance, &best);
    return best ? best->id : 0;
}

// Follows neighbour links and tests only polygons reached after exactly last steps. Polygons are
// not marked as visited, so a path may turn back: with last = 2 the starting polygon can be tested
// too. The number of paths grows quickly with last, which should stay small.
i32 PathMesh::find_polygon_at_depth(i32* out, i32 id, float x, float y, float radius, i32 depth, i32 last) {
    MeshPolygon* p = polygon(id);
    if (!p) return 0;
    if (depth == last) {
        if (!p->contains(x, y, radius, 0)) return 0;
        *out = id;
        return 1;
    }
    if (depth > last) return 0;
    for (i32 i = 1; i <= p->vertex_count; i++)
        if (MeshPolygon* n = p->neighbours[i - 1])
            if (find_polygon_at_depth(out, n->id, x, y, radius, depth + 1, last)) return 1;
    return 0;
}

// Looks at every polygon within last steps, including the first. The caller must set best before
// the call; out changes only when a strictly smaller squared distance is found, so it needs a
// starting value as well.
void PathMesh::nearest_polygon_in_reach(i32* out, i32 id, float x, float y, i32 depth, i32 last, float* best) {
    const MeshPolygon* p = polygon(id);
    if (!p) return;
    float d = p->distance_sq(x, y);
    if (d < *best) {
        *best = d;
        *out = id;
    }
    if (depth >= last) return;
    for (i32 i = 1; i <= p->vertex_count; i++)
        if (const MeshPolygon* n = p->neighbours[i - 1])
            nearest_polygon_in_reach(out, n->id, x, y, depth + 1, last, best);
}
