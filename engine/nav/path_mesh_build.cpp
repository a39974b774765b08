// Walk-mesh construction: a constrained advancing-front triangulation on
// integer coordinates. The closed loops of path lines (or secondary lines)
// and the outlines bound the walkable area, assist lines force triangle
// edges along them, and each front edge takes the nearest admissible point
// on its left: one that makes no triangle crossed by an edge already made.
// Every step can be logged, and every failure names the point or edge at
// fault. All temporaries are freed on success and failure alike.
#include <cstring>

#include "engine/base/blob.h"
#include "engine/base/dyn_array.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/nav/mesh_geometry.h"
#include "engine/nav/path_mesh.h"
#include "engine/nav/spatial_index.h"

namespace {

// Covers the ground left of directed boundary loops with linked triangles. run numbers the corners
// as nodes, joins them into loops, checks that every loop closes, then puts all loop edges on the
// front and works until it is empty. Each edge taken gets the nearest admissible node.
// close_or_push then either meets a waiting edge and links the two triangles, or leaves the back
// of the new side to be served later. Two spatial indexes hold the lines a triangle may not cross,
// so loops and assist lines must be entered before the first triangle.
constexpr i32 kGrowStep = 2048;
constexpr i32 kMaxCandidates = 32;
constexpr i32 kIndexCellDivisor = 16;
constexpr i32 kPathCost = 1, kSecondaryCost = 4;
constexpr i64 kNoScore = INT64_MAX;

// Numbers start at 1, which leaves 0 free for no link. With one slot per direction, a corner
// belongs to one loop and can start one assist line and end another.
struct Node {
    MeshPoint* point;
    i32 next, prev, assist_next, assist_prev;  // node numbers, 0 for none
};

// A directed edge whose left side still needs a triangle. The owner is the triangle already on its
// right, null for a source line. In the edges and assist lists just a and b carry meaning.
struct FrontEdge {
    i32 a, b;
    i16 kind;  // 1 a source line, 0 an edge of the construction
    i16 edge;  // the number of this edge in its owner
    MeshPolygon* owner;
};

struct Candidate {
    i32 node;
    i64 score;
};

}  // namespace

// The construction's working state; one lives for one call of `build`.
class MeshBuilder {
public:
    MeshBuilder(PathMesh& m, MeshLog l) : mesh(m), log(l) {}
    ~MeshBuilder() {
        front.release();
        edges.release();
        assist.release();
        query.release();
    }

    i32 run(i32 secondary);

private:
    Node& node(i32 n) { return reinterpret_cast<Node*>(table.get_data())[n - 1]; }
    // Reports a failure to the log and in a box; `box_text` when it differs.
    i32 fail(const char* text, const char* box_text, i32 x1, i32 y1, i32 x2 = 0, i32 y2 = 0);
    i32 find_or_add(MeshPoint* p);
    i32 add_node(MeshPoint* p);
    i32 check_loops(DynArray& starts);
    void enter_edge(i32 a, i32 b);
    bool on_front(i32 n);
    bool crosses_made_edge(i32 a, i32 b, i32 c, SpatialIndex& index, DynArray& list);
    bool admissible(i32 a, i32 b, i32 c);
    i64 score(i32 a, i32 b, i32 c);
    i32 find_front(i32 a, i32 b);
    // Edge `number` of the new triangle t runs from `from` to `to`: a front
    // edge waiting there is closed by t; otherwise its back becomes one.
    void close_or_push(MeshPolygon* t, i16 number, i32 from, i32 to);

    PathMesh& mesh;
    MeshLog log;
    Blob table;
    i32 capacity = 0;
    i32 nodes = 0;
    // Nothing is removed from edges or assist, because the index keys are positions in them. query
    // is scratch space that each crossing test overwrites.
    DynArray front, edges, assist, query;
    SpatialIndex edge_index, assist_index;
    bool overflow = false;
};

// Returns 0 so that a caller can report and leave the construction in one statement.
i32 MeshBuilder::fail(const char* text, const char* box_text, i32 x1, i32 y1, i32 x2, i32 y2) {
    if (log) log(text, x1, y1, x2, y2);
    error.message(box_text ? box_text : text, x1, y1, x2, y2);
    return 0;
}

i32 MeshBuilder::add_node(MeshPoint* p) {
    if (nodes >= capacity) {
        overflow = true;
        return 0;
    }
    nodes++;
    node(nodes) = Node{p, 0, 0, 0, 0};
    return nodes;
}

// Points match by address, not by coordinates: two mesh points at the same spot become two nodes,
// and lines ending there do not join.
i32 MeshBuilder::find_or_add(MeshPoint* p) {
    for (i32 n = 1; n <= nodes; n++)
        if (node(n).point == p) return n;
    return add_node(p);
}

// The position in edges doubles as the index key, which lets crosses_made_edge get from a hit back
// to the two nodes.
void MeshBuilder::enter_edge(i32 a, i32 b) {
    FrontEdge e{a, b, 0, 0, nullptr};
    const i32 id = edges.append(&e);
    PathMesh::index_line(id, node(a).point->x, node(a).point->y, node(b).point->x, node(b).point->y, &edge_index);
}

i32 MeshBuilder::check_loops(DynArray& starts) {
    for (i32 k = starts.count; k >= 1; k--) {
        const i32 s = *static_cast<i32*>(starts.get(k));
        if (!node(s).next && !node(s).prev) {
            starts.remove(k);
            continue;
        }
        const MeshPoint* sp = node(s).point;
        if (!node(s).next || !node(s).prev)
            return fail("point at (%d,%d) is not linked to two other points", nullptr, sp->x, sp->y);
        // A closed loop passes at most nodes - 1 others before returning to s, so the budget does
        // not stop a good one.
        i32 budget = nodes + 2;
        for (i32 n = node(s).next; n != s; n = node(n).next) {
            if (--budget < 1) return fail("point at (%d,%d) is closed in circular link", nullptr, sp->x, sp->y);
            if (!node(n).next || !node(n).prev)
                return fail("point at (%d,%d) is not linked to two other points", nullptr, node(n).point->x,
                            node(n).point->y);
        }
    }
    return 1;
}

// Squared distance from c to the segment a-b, not to the endless line. With a (0,0) and b (10,0),
// c (4,3) projects inside and gives 30 * 30 / 100 = 9, while c (13,4) lies past b and gives 3 * 3
// + 4 * 4 = 25.
i64 MeshBuilder::score(i32 a, i32 b, i32 c) {
    const MeshPoint* pa = node(a).point;
    const MeshPoint* pb = node(b).point;
    const MeshPoint* pc = node(c).point;
    const i64 dx = i64(pb->x) - pa->x, dy = i64(pb->y) - pa->y;
    const i64 ex = i64(pc->x) - pa->x, ey = i64(pc->y) - pa->y;
    const i64 l = dx * dx + dy * dy;
    const i64 m = ex * dx + ey * dy;
    // Both comparisons are strict, so an edge of length 0 never reaches the division by l.
    if (m > 0 && m < l) {
        const __int128 cr = __int128(ex) * dy - __int128(ey) * dx;
        const __int128 s = cr * cr / l;
        return s > kNoScore - 1 ? kNoScore - 1 : i64(s);
    }
    const i64 fx = m >= l ? i64(pc->x) - pb->x : ex, fy = m >= l ? i64(pc->y) - pb->y : ey;
    return fx * fx + fy * fy;
}

// A node that no waiting edge touches has no open ground left around it, so it cannot take another
// triangle.
bool MeshBuilder::on_front(i32 n) {
    for (i32 k = 1; k <= front.count; k++) {
        const FrontEdge* e = static_cast<const FrontEdge*>(front.get(k));
        if (e->a == n || e->b == n) return true;
    }
    return false;
}

// The index narrows the search to the triangle's box, widened by one on each side, and
// segment_crosses_triangle decides. index and list must be a pair, since a key is a position in
// that list.
bool MeshBuilder::crosses_made_edge(i32 a, i32 b, i32 c, SpatialIndex& index, DynArray& list) {
    const MeshPoint* pa = node(a).point;
    const MeshPoint* pb = node(b).point;
    const MeshPoint* pc = node(c).point;
    auto lo = [](i32 u, i32 v, i32 w) { return u < v ? (u < w ? u : w) : (v < w ? v : w); };
    auto hi = [](i32 u, i32 v, i32 w) { return u > v ? (u > w ? u : w) : (v > w ? v : w); };
    query.clear(false);
    index.query_rect(&query, lo(pa->x, pb->x, pc->x) - 1, lo(pa->y, pb->y, pc->y) - 1, hi(pa->x, pb->x, pc->x) + 1,
                     hi(pa->y, pb->y, pc->y) + 1);
    for (i32 k = 1; k <= query.count; k++) {
        const i32 id = i32(static_cast<const SpatialKey*>(query.get(k))->id);
        const FrontEdge* e = static_cast<const FrontEdge*>(list.get(id));
        const MeshPoint* p = node(e->a).point;
        const MeshPoint* q = node(e->b).point;
        if (segment_crosses_triangle({p->x, p->y, q->x, q->y}, {pa->x, pa->y}, {pb->x, pb->y}, {pc->x, pc->y}))
            return true;
    }
    return false;
}

// cross is twice the signed area, so a value under 1 means clockwise or flat. For a (0,0), b
// (10,0), c (4,3) it is 10 * 3 - 0 * -6 = 30. The cheap tests run before the two index queries.
bool MeshBuilder::admissible(i32 a, i32 b, i32 c) {
    if (c == a || c == b) return false;
    const MeshPoint* pa = node(a).point;
    const MeshPoint* pb = node(b).point;
    const MeshPoint* pc = node(c).point;
    const i64 cross = (i64(pb->x) - pa->x) * (i64(pc->y) - pb->y) - (i64(pb->y) - pa->y) * (i64(pc->x) - pb->x);
    if (cross < 1 || !on_front(c)) return false;
    return !crosses_made_edge(a, b, c, edge_index, edges) && !crosses_made_edge(a, b, c, assist_index, assist);
}

i32 MeshBuilder::find_front(i32 a, i32 b) {
    for (i32 k = front.count; k >= 1; k--) {
        const FrontEdge* e = static_cast<const FrontEdge*>(front.get(k));
        if (e->a == a && e->b == b) return k;
    }
    return 0;
}

// t is counterclockwise and so covers the left of from-to, which is what an edge waiting in that
// direction needs. A source line has no owner and gets no link here.
void MeshBuilder::close_or_push(MeshPolygon* t, i16 number, i32 from, i32 to) {
    if (const i32 k = find_front(from, to)) {
        const FrontEdge* e = static_cast<const FrontEdge*>(front.get(k));
        if (e->owner) t->link(number, e->owner, e->edge);
        front.remove(k);
        return;
    }
    // Reversing the edge puts the uncovered side on its left. t and number are kept so that the
    // triangle made there can be linked back.
    FrontEdge e{to, from, 0, number, t};
    front.append(&e);
}

i32 MeshBuilder::run(i32 secondary) {
    const i32 level = secondary ? kSecondaryCost : kPathCost;
    BlockArray* source = secondary ? mesh.secondary_lines : mesh.path_lines;
    if (!mesh.points || !source) {
        if (log) log("no point or no path line, finished");
        return 1;
    }
    const i32 line_total = source->count();
    i32 corner_total = 0;
    for (i32 o = 1; o <= mesh.outline_count(); o++) {
        const i32 c = mesh.outline_corner_count(o);
        corner_total += c >= 3 ? c : 0;
    }
    const i32 point_total = mesh.point_count();
    // Assist lines ending off the loops are the only way to need more room
    // than this; they are refused rather than written past the table.
    capacity = (point_total < 2 * line_total ? point_total : 2 * line_total) + corner_total;
    // With 100 points, 30 lines and 8 outline corners there is room for 60 + 8 = 68 nodes. One
    // record is asked for even when capacity is 0.
    table.init(i32(sizeof(Node)) * (capacity > 0 ? capacity : 1));

    front.init(i32(sizeof(FrontEdge)), kGrowStep, 0);
    edges.init(i32(sizeof(FrontEdge)), kGrowStep, 0);
    assist.init(i32(sizeof(FrontEdge)), kGrowStep, 0);
    query.init(i32(sizeof(SpatialKey)), kGrowStep, 0);
    DynArray starts;
    starts.init(4, kGrowStep, 0);

    auto overflowed = [&](const MeshPoint* p) {
        return fail("point at (%d,%d) is not linked to two other points", nullptr, p->x, p->y);
    };

    for (i32 k = 1; k <= line_total; k++) {
        const MeshLine* l = static_cast<const MeshLine*>(source->get(k));
        if (log) log("Source path line : (%d,%d)-(%d,%d)", l->a->x, l->a->y, l->b->x, l->b->y);
        if (l->a == l->b) return fail("an zero-length link at (%d,%d)", nullptr, l->a->x, l->a->y);
        const i32 a = find_or_add(l->a);
        const i32 b = a ? find_or_add(l->b) : 0;
        if (!b) return overflowed(l->a);
        if (!node(a).next && !node(a).prev) starts.append(&a);
        // One way out and one way in per node means that the lines of a loop must all run the same
        // way round. The direction also picks the walkable side, the left, so a clockwise loop
        // bounds a hole.
        if (node(a).next) return fail("point at (%d,%d) is linked more than once", nullptr, l->a->x, l->a->y);
        if (node(b).prev) return fail("point at (%d,%d) is linked more than once", nullptr, l->b->x, l->b->y);
        node(a).next = b;
        node(b).prev = a;
    }

    for (i32 o = 1; o <= mesh.outline_count(); o++) {
        MeshOutline* outline = static_cast<MeshOutline*>(mesh.outlines->get(o));
        const i32 c = outline->corner_count;
        if (c < 3) continue;
        i32 first = 0;
        for (i32 i = 0; i < c; i++) {
            // Corners are appended without a search, so their numbers are consecutive and n - 1 is
            // the previous corner. The node keeps an address inside the outline, which the
            // triangles take over as their vertex.
            const i32 n = add_node(&outline->corners[i]);
            if (!n) return overflowed(&outline->corners[i]);
            if (i == 0)
                first = n;
            else {
                node(n - 1).next = n;
                node(n).prev = n - 1;
            }
        }
        node(nodes).next = first;
        node(first).prev = nodes;
        starts.append(&first);
    }

    // Filling the front reads next of every node without a test, so open chains have to be refused
    // first.
    if (!check_loops(starts)) return 0;

    const i32 assist_total = mesh.assist_lines ? mesh.assist_lines->count() : 0;
    for (i32 k = 1; k <= assist_total; k++) {
        const MeshLine* l = static_cast<const MeshLine*>(mesh.assist_lines->get(k));
        if (log) log("Assist Line : (%d,%d)-(%d,%d)", l->a->x, l->a->y, l->b->x, l->b->y);
        if (l->a == l->b) return fail("an zero-length link at (%d,%d)", nullptr, l->a->x, l->a->y);
        // A point off the loops may get a node here, but it has no next link and is refused below.
        const i32 a = find_or_add(l->a);
        const i32 b = a ? find_or_add(l->b) : 0;
        if (!b) return overflowed(overflow && !a ? l->a : l->b);
        // An assist line must join two points of the loops.
        if (!node(a).next) return overflowed(l->a);
        if (!node(b).next) return overflowed(l->b);
        if (node(a).assist_next)
            return fail("point at (%d,%d) is linked more than one assist line",
                        "point at (%d,%d) is linked more than once", l->a->x, l->a->y);
        if (node(b).assist_prev)
            return fail("point at (%d,%d) is linked more than one assist line",
                        "point at (%d,%d) is linked more than once", l->b->x, l->b->y);
        node(a).assist_next = b;
        node(b).assist_prev = a;
    }

    if (!mesh.polygons) {
        mesh.polygons = static_cast<BlockArray*>(MEM_ALLOC_ZERO(i32(sizeof(BlockArray))));
        mesh.polygons->init(i32(sizeof(MeshPolygon)), PathMesh::kPolygonsPerBlock);
    }
    // A build adds to the polygons already there; this count marks where the new ones begin.
    const i32 old_count = mesh.polygons->count();

    i32 max_x = 0, max_y = 0, longest = 0;
    for (i32 n = 1; n <= nodes; n++) {
        const MeshPoint* p = node(n).point;
        max_x = p->x > max_x ? p->x : max_x;
        max_y = p->y > max_y ? p->y : max_y;
        if (node(n).next) {
            const MeshPoint* q = node(node(n).next).point;
            const i64 dx = i64(q->x) - p->x, dy = i64(q->y) - p->y;
            const i64 d2 = dx * dx + dy * dy;
            const i32 len = misc.sqrt_int(d2 > INT32_MAX ? INT32_MAX : i32(d2));
            longest = len > longest ? len : longest;
        }
    }
    // Cells are at least as long as the longest source line: with a largest coordinate of 8000 and
    // a longest line of 700, 8000 / 16 = 500 gives way to 700.
    i32 cell = (max_x > max_y ? max_x : max_y) / kIndexCellDivisor;
    cell = longest > cell ? longest : cell;
    edge_index.init(max_x + 1, max_y + 1, u32(cell > 0 ? cell : 1));
    assist_index.init(max_x + 1, max_y + 1, u32(cell > 0 ? cell : 1));

    // Assist lines enter their own index but not the front: they ask for no triangle of their own
    // and just rule out those that would cross them.
    for (i32 n = 1; n <= nodes; n++) {
        FrontEdge e{n, node(n).next, 1, 0, nullptr};
        front.append(&e);
        enter_edge(n, node(n).next);
        if (const i32 t = node(n).assist_next) {
            FrontEdge ae{n, t, 0, 0, nullptr};
            const i32 id = assist.append(&ae);
            PathMesh::index_line(id, node(n).point->x, node(n).point->y, node(t).point->x, node(t).point->y,
                                 &assist_index);
        }
    }

    Candidate kept[kMaxCandidates];
    while (front.count > 0) {
        // Copied, because the slot is given up at once and close_or_push appends to the same
        // array. Taking the last entry makes the front a stack.
        FrontEdge taken = *static_cast<const FrontEdge*>(front.get(front.count));
        front.remove(front.count);
        const i32 a = taken.a, b = taken.b;
        const MeshPoint* pa = node(a).point;
        const MeshPoint* pb = node(b).point;
        const i64 dx = i64(pb->x) - pa->x, dy = i64(pb->y) - pa->y;

        i32 held = 0;
        for (i32 c = 1; c <= nodes; c++) {
            const MeshPoint* pc = node(c).point;
            // A cross product of 0 also drops a and b themselves.
            if (dx * (i64(pc->y) - pb->y) - dy * (i64(pc->x) - pb->x) <= 0) continue;
            const i64 s = score(a, b, c);
            if (held == kMaxCandidates && s >= kept[held - 1].score) continue;
            // A full list starts at its worst entry and overwrites it. With 9 and 25 held, a new
            // 16 moves 25 up one slot and lands between them; on equal scores the lower node stays
            // first.
            i32 at = held < kMaxCandidates ? held : held - 1;
            while (at > 0 && kept[at - 1].score > s) {
                kept[at] = kept[at - 1];
                at--;
            }
            kept[at] = {c, s};
            if (held < kMaxCandidates) held++;
        }
        i32 chosen = 0;
        for (i32 k = 0; k < held && !chosen; k++)
            if (admissible(a, b, kept[k].node)) chosen = kept[k].node;
        // All the short-listed nodes may be blocked, so every node is tried before giving up.
        // Comparing scores first spares the crossing test for nodes that cannot win.
        if (!chosen) {
            i64 best = kNoScore;
            for (i32 c = 1; c <= nodes; c++) {
                const i64 s = score(a, b, c);
                if (chosen && s >= best) continue;
                if (admissible(a, b, c)) {
                    chosen = c;
                    best = s;
                }
            }
        }
        if (!chosen) return fail("cannot form triangle on edge (%d,%d)-(%d,%d)", nullptr, pa->x, pa->y, pb->x, pb->y);
        const i32 c = chosen;
        MeshPoint* pc = node(c).point;
        if (log) log("resolving line : (%d,%d)-(%d,%d), result : (%d,%d)", pa->x, pa->y, pb->x, pb->y, pc->x, pc->y);

        const i32 pos = mesh.polygons->add(nullptr);
        MeshPolygon* t = static_cast<MeshPolygon*>(mesh.polygons->get(pos));
        // c lies left of a-b, so this order is counterclockwise. It also fixes the edge numbers
        // used for links: 1 is a-b, 2 is b-c, 3 is c-a.
        MeshPoint* corners[3] = {node(a).point, node(b).point, pc};
        t->set_vertices(corners, 3, level);
        t->id = pos;
        t->mesh = &mesh;
        t->height_source = 0;

        // A source line was indexed at the start and has no triangle behind it, so just
        // construction edges are entered and linked here.
        if (taken.kind == 0) {
            enter_edge(a, b);
            if (taken.owner) t->link(1, taken.owner, taken.edge);
        }
        close_or_push(t, 2, b, c);
        // next and prev tell whether a side is a source line, which the index already holds.
        if (node(b).next != c) enter_edge(b, c);
        close_or_push(t, 3, c, a);
        if (node(a).prev != c) enter_edge(c, a);
    }

    // The front links the new triangles among themselves; joining them to polygons from before is
    // left to this call.
    if (old_count != 0) mesh.stitch_polygons(old_count);
    if (log)
        log("Normal finish, %d points, %d path lines, result in %d triangles", point_total, line_total,
            mesh.polygons->count() - old_count);
    return 1;
}

i32 PathMesh::index_line(i32 id, i32 ax, i32 ay, i32 bx, i32 by, SpatialIndex* index) {
    return index->insert({u32(id), 0}, ax < bx ? ax : bx, ay < by ? ay : by, ax < bx ? bx : ax, ay < by ? by : ay);
}

i32 PathMesh::build(i32 secondary, MeshLog log) {
    MeshBuilder builder(*this, log);
    return builder.run(secondary);
}
