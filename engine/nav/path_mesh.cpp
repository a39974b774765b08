// The walk mesh's records and their editing: points, the three line sets,
// outlines, the polygons' own primitives and the numbering of connected
// groups of polygons.
#include "engine/nav/path_mesh.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "engine/base/dyn_array.h"
#include "engine/base/height_grid.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

BlockArray* new_block_array(i32 element_size, i32 per_block) {
    BlockArray* a = static_cast<BlockArray*>(MEM_ALLOC_ZERO(i32(sizeof(BlockArray))));
    a->init(element_size, per_block);
    return a;
}

void delete_block_array(BlockArray*& a) {
    if (!a) return;
    a->free();
    MEM_DEL(a);
    a = nullptr;
}

}  // namespace

// --- polygons ---------------------------------------------------------------

void MeshPolygon::set_vertices(MeshPoint* const* points, i32 n, i32 level) {
    // The points are borrowed from the mesh, while the two arrays belong to the polygon. Links are
    // reset to null below, so link() must come after this.
    vertex_count = n;
    vertices = static_cast<MeshPoint**>(MEM_RESIZE(vertices, i32(sizeof(MeshPoint*)) * n));
    neighbours = static_cast<MeshPolygon**>(MEM_RESIZE(neighbours, i32(sizeof(MeshPolygon*)) * n));
    for (i32 i = 0; i < n; i++) {
        vertices[i] = points[i];
        neighbours[i] = nullptr;
    }
    cost_level = i16(level);
    // `bounds` holds the minima of x, y and z in 0 to 2 and the maxima in 3 to 5, seeded by the
    // first corner: x values 3, -2 and 7 give bounds[0] = -2 and bounds[3] = 7.
    for (i32 i = 0; i < n; i++) {
        const MeshPoint* p = points[i];
        const i32 c[3] = {p->x, p->y, p->z};
        for (i32 k = 0; k < 3; k++) {
            if (i == 0 || c[k] < bounds[k]) bounds[k] = c[k];
            if (i == 0 || c[k] > bounds[k + 3]) bounds[k + 3] = c[k];
        }
    }
}

bool MeshPolygon::has_vertex(const MeshPoint* p) const {
    for (i32 i = 0; i < vertex_count; i++)
        if (vertices[i] == p) return true;
    return false;
}

// Edges are numbered from 1 so that 0 can mean not found. Passing null finds the first edge
// without a neighbour.
i32 MeshPolygon::edge_to(const MeshPolygon* other) const {
    for (i32 i = 0; i < vertex_count; i++)
        if (neighbours[i] == other) return i + 1;
    return 0;
}

// With j = 0 the link is one-way: this polygon leads to `other`, and the other side is left as it
// was.
i32 MeshPolygon::link(i32 i, MeshPolygon* other, i32 j) {
    neighbours[i - 1] = other;
    if (j != 0) other->neighbours[j - 1] = this;
    return 1;
}

void MeshPolygon::release() {
    if (vertices) MEM_DEL(vertices);
    if (neighbours) MEM_DEL(neighbours);
    vertices = nullptr;
    neighbours = nullptr;
    release_search();
}

void MeshPolygon::release_search() {
    if (search_children) MEM_DEL(search_children);
    search_children = nullptr;
    search_child_capacity = 0;
    search_child_count = 0;
}

static_assert(std::is_trivially_copyable_v<MeshPolygon>, "MeshPolygon is cleared byte by byte");
// Zeroes the fields declared before `mesh`; `mesh` itself and what follows keep their values.
// Nothing is freed, so arrays must be given up through release() first.
void MeshPolygon::clear() { std::memset(static_cast<void*>(this), 0, offsetof(MeshPolygon, mesh)); }

bool MeshPolygon::is_wall(i32 i) const {
    const MeshPolygon* n = neighbours[i - 1];
    return !n || n->passability == POLY_CLOSED;
}

void MeshPolygon::begin_search(i32 stamp, MeshPolygon* parent) {
    search_stamp = stamp;
    // Reset directly, not through set_search_parent(), because the old parent dates from an
    // earlier search and its child list is no longer to be edited.
    search_parent = nullptr;
    search_next = nullptr;
    // Summed in 64 bits, as the sum of several i32 coordinates can overflow 32. The division needs
    // at least one corner and cuts towards zero.
    i64 sx = 0, sy = 0, sz = 0;
    for (i32 i = 0; i < vertex_count; i++) {
        sx += vertices[i]->x;
        sy += vertices[i]->y;
        sz += vertices[i]->z;
    }
    search_x = i32(sx / vertex_count);
    search_y = i32(sy / vertex_count);
    search_z = i16(sz / vertex_count);
    if (search_child_capacity < vertex_count) {
        if (search_children) MEM_DEL(search_children);
        search_child_capacity = i16(vertex_count);
        search_children = static_cast<MeshPolygon**>(MEM_ALLOC(i32(sizeof(MeshPolygon*)) * vertex_count));
    }
    search_child_count = 0;
    search_closed = 0;
    set_search_parent(parent);
}

// Keeps both sides in step: takes this polygon off the old parent's list, adds it to the new one's
// where there is room, and then stores the parent. Costs are left to the caller.
void MeshPolygon::set_search_parent(MeshPolygon* parent) {
    if (parent == search_parent) return;
    if (MeshPolygon* old = search_parent) {
        for (i32 k = old->search_child_count - 1; k >= 0; k--) {
            if (old->search_children[k] == this) {
                misc.array_delete(old->search_children, old->search_child_count, i32(sizeof(MeshPolygon*)), k + 1);
                old->search_child_count--;
                break;
            }
        }
    }
    // A polygon has at most one child per edge, but a child can also be
    // re-parented to a polygon whose list is full when links are one-way;
    // such a child is kept off the list rather than written past it.
    if (parent && parent->search_child_count < parent->search_child_capacity)
        parent->search_children[parent->search_child_count++] = this;
    search_parent = parent;
}

// The cost level outranks the total cost: level 1 with cost 900 precedes level 2 with cost 10.
// Equal polygons precede one another both ways, so this is not the strict order std::sort
// requires.
bool MeshPolygon::precedes(const MeshPolygon* other) const {
    return path_cost_level < other->path_cost_level ||
           (path_cost_level == other->path_cost_level && total_cost <= other->total_cost);
}

// --- life cycle -------------------------------------------------------------

PathMesh::PathMesh()
    : points(nullptr),
      path_lines(nullptr),
      assist_lines(nullptr),
      secondary_lines(nullptr),
      outlines(nullptr),
      polygons(nullptr),
      tree(nullptr),
      query_list(nullptr),
      search_counter(0),
      cell_width(0),
      cell_depth(0),
      size_bonus(0),
      height_grid(nullptr),
      detail_grids(nullptr) {}

void PathMesh::clear() {
    clear_outlines();
    clear_geometry();
}

// The number of detail grids comes from the height grid's size, so they go first and the height
// grid last.
void PathMesh::free_heights() {
    if (!height_grid) return;
    if (detail_grids) {
        i32 cells = i32(height_grid->width) * height_grid->height;
        for (i32 i = 0; i < cells; i++) {
            if (detail_grids[i]) {
                mem_delete(detail_grids[i]);
            }
        }
        MEM_DEL(detail_grids);
    }
    mem_delete(height_grid);
    height_grid = nullptr;
    detail_grids = nullptr;
}

void PathMesh::clear_geometry() {
    clear_polygons();
    free_heights();
    // Lines hold addresses of points, so the points are emptied last.
    for (BlockArray* a : {secondary_lines, assist_lines, path_lines, points})
        if (a) a->clear();
}

void PathMesh::clear_polygons() {
    clear_tree();
    if (!polygons) return;
    // Polygons own arrays that the block array knows nothing of, so each releases its own before
    // the records are dropped.
    for (i32 i = 1; i <= polygons->count(); i++) static_cast<MeshPolygon*>(polygons->get(i))->release();
    polygons->clear();
}

// The contents go first, while the polygon records can still be read to free their arrays.
// Afterwards the block arrays are null, and add_point(), add_line() and add_outline() create
// theirs again on demand.
void PathMesh::release() {
    clear_outlines();
    clear_geometry();
    if (query_list) {
        mem_delete(query_list);
        query_list = nullptr;
    }
    delete_block_array(tree);
    delete_block_array(polygons);
    delete_block_array(secondary_lines);
    delete_block_array(assist_lines);
    delete_block_array(path_lines);
    delete_block_array(outlines);
    delete_block_array(points);
}

// Lets go of the grids without deleting them, for when something else owns them; otherwise clear()
// or release() would delete them.
void PathMesh::detach_heights() {
    height_grid = nullptr;
    detail_grids = nullptr;
}

// --- points -----------------------------------------------------------------

i32 PathMesh::add_point(i32 x, i32 y, i32 z) {
    if (!points) points = new_block_array(i32(sizeof(MeshPoint)), kPointsPerBlock);
    MeshPoint p{x, y, z};
    return points->add(&p);
}

i32 PathMesh::get_point(i32 n, i32* x, i32* y, i32* z) const {
    if (n < 1 || n > point_count()) return 0;
    const MeshPoint* p = static_cast<const MeshPoint*>(points->get(n));
    *x = p->x;
    *y = p->y;
    *z = p->z;
    return n;
}

void PathMesh::set_point(i32 n, i32 x, i32 y, i32 z) {
    if (n < 1 || n > point_count()) return;
    MeshPoint p{x, y, z};
    points->put(&p, n);
}

// Returns the first point in range, not the nearest, and ignores z. The circle's edge counts, so
// radius 0 asks for an exact match in x and y. 64-bit math is needed: a radius of 50000 squared is
// 2500000000, past the i32 limit.
i32 PathMesh::find_point(i32 x, i32 y, i32 radius) const {
    const i64 r2 = i64(radius) * radius;
    for (i32 n = 1; n <= point_count(); n++) {
        const MeshPoint* p = static_cast<const MeshPoint*>(points->get(n));
        i64 dx = i64(p->x) - x, dy = i64(p->y) - y;
        if (dx * dx + dy * dy <= r2) return n;
    }
    return 0;
}

// Compares addresses, not coordinates. Outlines hold copies of their corners, so they are not
// looked at. A number out of range also gives 0.
i32 PathMesh::is_point_unused(i32 n) const {
    if (n < 1 || n > point_count()) return 0;
    const MeshPoint* p = static_cast<const MeshPoint*>(points->get(n));
    for (LineSet set : {PATH_LINES, ASSIST_LINES, SECONDARY_LINES})
        for (i32 i = 1; i <= line_count(set); i++) {
            const MeshLine* l = line(set, i);
            if (l->a == p || l->b == p) return 0;
        }
    for (i32 i = 1; i <= polygon_count(); i++)
        if (polygon(i)->has_vertex(p)) return 0;
    return 1;
}

// Does not look for users of the point; is_point_unused() has to be asked beforehand, as lines and
// polygons hold its address.
void PathMesh::remove_point(i32 n) {
    if (n >= 1 && n <= point_count()) points->remove(n);
}

i32 PathMesh::point_position(const MeshPoint* p) const {
    for (i32 n = 1; n <= point_count(); n++)
        if (points->get(n) == p) return n;
    return 0;
}

// --- lines ------------------------------------------------------------------

BlockArray* const& PathMesh::line_set(LineSet set) const {
    return set == PATH_LINES ? path_lines : set == ASSIST_LINES ? assist_lines : secondary_lines;
}

BlockArray*& PathMesh::line_set(LineSet set) {
    return set == PATH_LINES ? path_lines : set == ASSIST_LINES ? assist_lines : secondary_lines;
}

MeshLine* PathMesh::line(LineSet set, i32 n) const { return static_cast<MeshLine*>(line_set(set)->get(n)); }

i32 PathMesh::line_count(LineSet set) const { return line_set(set) ? line_set(set)->count() : 0; }

i32 PathMesh::add_line(LineSet set, i32 a, i32 b) {
    // A line from a point to itself is refused. a and b are passed on unchecked, so they must be
    // existing point numbers.
    if (a == b || !points) return 0;
    BlockArray*& lines = line_set(set);
    if (!lines) lines = new_block_array(i32(sizeof(MeshLine)), set == PATH_LINES ? kPointsPerBlock : kSmallPerBlock);
    MeshLine l{static_cast<MeshPoint*>(points->get(a)), static_cast<MeshPoint*>(points->get(b))};
    return lines->add(&l);
}

i32 PathMesh::get_line(LineSet set, i32 n, i32* a, i32* b) const {
    if (n < 1 || n > line_count(set)) return 0;
    const MeshLine* l = line(set, n);
    *a = point_position(l->a);
    *b = point_position(l->b);
    return n;
}

i32 PathMesh::get_line_coords(LineSet set, i32 n, i32* ax, i32* ay, i32* az, i32* bx, i32* by, i32* bz) const {
    if (n < 1 || n > line_count(set)) return 0;
    const MeshLine* l = line(set, n);
    *ax = l->a->x;
    *ay = l->a->y;
    *az = l->a->z;
    *bx = l->b->x;
    *by = l->b->y;
    *bz = l->b->z;
    return n;
}

void PathMesh::reverse_line(LineSet set, i32 n) {
    if (n < 1 || n > line_count(set)) return;
    MeshLine* l = line(set, n);
    MeshPoint* t = l->a;
    l->a = l->b;
    l->b = t;
}

i32 PathMesh::is_line_unused(LineSet set, i32 n) const { return n >= 1 && n <= line_count(set) ? 1 : 0; }

void PathMesh::remove_line(LineSet set, i32 n) {
    if (n >= 1 && n <= line_count(set)) line_set(set)->remove(n);
}

// --- outlines ---------------------------------------------------------------

i32 PathMesh::add_outline() {
    if (!outlines) outlines = new_block_array(i32(sizeof(MeshOutline)), kSmallPerBlock);
    return outlines->add(nullptr);
}

i32 PathMesh::add_outline_corner(i32 n, i32 x, i32 y, i32 z) {
    if (n < 1 || n > outline_count()) return 0;
    MeshOutline* o = static_cast<MeshOutline*>(outlines->get(n));
    if (o->corner_count >= MeshOutline::kMaxCorners) return 0;
    o->corners[o->corner_count++] = MeshPoint{x, y, z};
    return o->corner_count;
}

i32 PathMesh::outline_corner_count(i32 n) const {
    if (n < 1 || n > outline_count()) return 0;
    return static_cast<const MeshOutline*>(outlines->get(n))->corner_count;
}

i32 PathMesh::get_outline_corner(i32 n, i32 k, i32* x, i32* y, i32* z) const {
    // An unknown outline has a corner count of 0, so this one test covers n as well as k.
    if (k < 1 || k > outline_corner_count(n)) return 0;
    const MeshPoint& c = static_cast<const MeshOutline*>(outlines->get(n))->corners[k - 1];
    *x = c.x;
    *y = c.y;
    *z = c.z;
    return 1;
}

void PathMesh::remove_outline(i32 n) {
    if (n >= 1 && n <= outline_count()) outlines->remove(n);
}

void PathMesh::clear_outlines() {
    if (outlines) outlines->clear();
}

// --- components -------------------------------------------------------------

void PathMesh::number_components() {
    // Floods outwards from an unnumbered open polygon and gives what it reaches the same number,
    // counting up from 0 and starting at the highest index. Closed polygons keep -1. With 1 and 2
    // linked both ways, 3 alone and 4 closed, 3 gets 0, and 1 and 2 get 1.
    const i32 count = polygon_count();
    for (i32 i = count; i >= 1; i--) {
        polygon(i)->component = -1;
        polygon(i)->search_next = nullptr;
    }
    // The work list is threaded through `search_next`; a polygon not yet on
    // it has none, and the end of the list points at this sentinel.
    MeshPolygon* const end = reinterpret_cast<MeshPolygon*>(this);
    i32 counter = 0;
    for (i32 i = count; i >= 1; i--) {
        MeshPolygon* p = polygon(i);
        if (p->passability == POLY_CLOSED || p->component != -1) continue;
        p->search_next = end;
        for (MeshPolygon* q = p; q != end; q = q->search_next) {
            q->component = counter;
            for (i32 e = 1; e <= q->vertex_count; e++) {
                MeshPolygon* r = q->neighbours[e - 1];
                // A polygon with a `search_next` has already been listed, which keeps it from
                // being added twice. It also means an earlier group is not rejoined: if A links to
                // B one-way and B was numbered first, A gets a different number.
                if (r && r->passability != POLY_CLOSED && !r->search_next) {
                    // Inserted right behind q, so the running loop still comes to it.
                    r->search_next = q->search_next;
                    q->search_next = r;
                }
            }
        }
        // `search_next` keeps its links, the sentinel included; begin_search() clears it before a
        // polygon is used in a search.
        counter++;
    }
}
