// Keeping a walk mesh's polygons in shape: merging neighbouring polygons into
// larger convex ones (fewer, larger cells for the searches) and stitching the
// polygons of a new construction layer to the old ones along shared edges.
#include <cmath>

#include "engine/base/mem.h"
#include "engine/nav/path_mesh.h"
#include "platform/vmath.h"

namespace {

// Size of the corner buffer on the stack in merge_polygons; a merge that would need more corners
// is skipped there.
constexpr i32 kMaxMergedCorners = 32;
constexpr float kNormalTolerance = 0.01f;
constexpr float kDegenerateProduct = 1e-5f;

// Cross product of the steps a to b and b to c in plan, positive for a left turn: (0,0), (10,0),
// (10,10) gives 100. Polygon corners run counter-clockwise, so a strictly convex corner is
// positive and a straight one is 0.
i64 turn(const MeshPoint* a, const MeshPoint* b, const MeshPoint* c) {
    return (i64(b->x) - a->x) * (i64(c->y) - b->y) - (i64(b->y) - a->y) * (i64(c->x) - b->x);
}

D3DVECTOR diff(const MeshPoint* a, const MeshPoint* b) {
    return {float(a->x) - float(b->x), float(a->y) - float(b->y), float(a->z) - float(b->z)};
}

// The polygon's normal from (b - v) x (c - b), with v its first corner other
// than b and c that gives a product of some size; (0, 0, 0) when none does.
D3DVECTOR plane_normal(const MeshPolygon& p, const MeshPoint* b, const MeshPoint* c) {
    // A corner in line with b and c gives a product near zero and no usable direction, so the next
    // corner is tried.
    for (i32 i = 0; i < p.vertex_count; i++) {
        const MeshPoint* v = p.vertices[i];
        if (v == b || v == c) continue;
        D3DVECTOR u = diff(b, v), w = diff(c, b), n;
        cross_product(&n, &u, &w);
        if (std::fabs(n.x) >= kDegenerateProduct || std::fabs(n.y) >= kDegenerateProduct ||
            std::fabs(n.z) >= kDegenerateProduct) {
            vector_normalize(&n);
            return n;
        }
    }
    return {0, 0, 0};
}

// The caller owns the array and must free its blocks with free() before deleting the array itself,
// as merge_polygons does with the old one.
BlockArray* new_polygon_array() {
    BlockArray* a = static_cast<BlockArray*>(MEM_ALLOC_ZERO(i32(sizeof(BlockArray))));
    a->init(i32(sizeof(MeshPolygon)), PathMesh::kPolygonsPerBlock);
    return a;
}

}  // namespace

// Returns 1 if at least one pair was merged. The polygons are then renumbered and moved to a new
// array, so ids and pointers taken before the call no longer hold. The tree is dropped first
// because its cells point at the polygons. Merged polygons are appended to the list being walked,
// so the outer loop reaches them later and can merge them again.
i32 PathMesh::merge_polygons(i32 require_coplanar) {
    clear_tree();
    if (!polygons) return 0;
    bool merged = false;
    MeshPoint* corners[kMaxMergedCorners];
    for (i32 i = 1; i <= polygon_count(); i++) {
        MeshPolygon* p = polygon(i);
        if (p->id == 0) continue;
        const i32 n = p->vertex_count;
        for (i32 j = 1; j <= n; j++) {
            MeshPolygon* q = p->neighbours[j - 1];
            if (!q || q->id == 0) continue;
            // k is the edge of Q that leads back to P, or 0 if Q has no link back. The two shared
            // corners are counted once, hence n + m - 2: two quadrilaterals make a polygon of 6
            // corners.
            const i32 k = q->edge_to(p);
            const i32 m = q->vertex_count;
            if (k == 0 || n + m - 2 > kMaxMergedCorners || q->cost_level != p->cost_level ||
                q->height_source != p->height_source)
                continue;
            const MeshPoint* a = p->vertex_wrapped(j - 1);
            const MeshPoint* b = p->vertex_wrapped(j);
            const MeshPoint* c = p->vertex_wrapped(j + 1);
            const MeshPoint* d = p->vertex_wrapped(j + 2);
            const MeshPoint* e = q->vertex_wrapped(k - 1);
            const MeshPoint* f = q->vertex_wrapped(k);
            const MeshPoint* h = q->vertex_wrapped(k + 2);
            // The edges must really be the same edge run backwards.
            if (f != c || q->vertex_wrapped(k + 1) != b) continue;
            // The result must turn left strictly at both ends of the removed edge. Two equal
            // squares side by side give 0 at both ends and stay separate.
            if (turn(a, b, h) <= 0 || turn(e, f, d) <= 0) continue;
            if (require_coplanar) {
                // The shared edge is passed in each polygon's own direction, so both normals point
                // to the same side and can be compared component by component.
                D3DVECTOR np = plane_normal(*p, b, c), nq = plane_normal(*q, f, b);
                if (std::fabs(np.x - nq.x) > kNormalTolerance || std::fabs(np.y - nq.y) > kNormalTolerance ||
                    std::fabs(np.z - nq.z) > kNormalTolerance)
                    continue;
            }
            // R: P's corners from c round to b, then Q's from h round to e.
            i32 count = 0;
            // P contributes n corners and Q the m - 2 that are not shared, which keeps the
            // counter-clockwise order. The edge numbering in the link loop below depends on this
            // order.
            for (i32 t = 0; t < n; t++) corners[count++] = p->vertex_wrapped(j + 1 + t);
            for (i32 t = 0; t < m - 2; t++) corners[count++] = q->vertex_wrapped(k + 2 + t);
            const i32 r_pos = polygons->add(nullptr);
            MeshPolygon* r = polygon(r_pos);
            p = polygon(i);
            r->set_vertices(corners, count, p->cost_level);
            r->id = r_pos;
            r->mesh = this;
            r->height_source = p->height_source;
            // Edges 1 to n - 1 of R come from P, starting after the shared edge, and the rest come
            // from Q in the same way. With n = m = 4, j = 2 and k = 4, R takes edges 3, 4, 1 of P
            // and then 1, 2, 3 of Q. The neighbour's edge is looked up by the old polygon, which
            // it still points to.
            for (i32 t = 1; t <= count; t++) {
                MeshPolygon* from = t <= n - 1 ? p : q;
                const i32 edge = t <= n - 1 ? (j + t - 1) % n + 1 : ((k + t - n + 1) - 1) % m + 1;
                MeshPolygon* nb = from->neighbours[edge - 1];
                if (!nb) continue;
                r->link(t, nb, nb->edge_to(from));
            }
            // Links can be one-way, so a polygon that is not a neighbour of P or Q may still point
            // at them. Any such pointer is moved to R before the two are released.
            for (i32 o = 1; o <= polygon_count(); o++) {
                MeshPolygon* t = polygon(o);
                if (o == i || o == r_pos || t == q || t->id == 0) continue;
                for (i32 x = 0; x < t->vertex_count; x++)
                    if (t->neighbours[x] == p || t->neighbours[x] == q) t->neighbours[x] = r;
            }
            p->release();
            q->release();
            p->id = 0;
            q->id = 0;
            merged = true;
            break;
        }
    }
    if (!merged) return 0;

    // Rebuild the list without the merged-away polygons.
    BlockArray* fresh = new_polygon_array();
    // The first pass copies the corners and stores the new position in the old polygon's id; the
    // second uses these ids to translate the neighbour links. They can't be joined, as a link may
    // lead to a polygon further down the list. If 1 and 2 of three polygons merged into 4, then 3
    // becomes 1 and 4 becomes 2.
    for (i32 i = 1; i <= polygon_count(); i++) {
        MeshPolygon* old = polygon(i);
        if (old->id == 0) continue;
        const i32 pos = fresh->add(nullptr);
        MeshPolygon* np = static_cast<MeshPolygon*>(fresh->get(pos));
        np->set_vertices(old->vertices, old->vertex_count, old->cost_level);
        np->id = pos;
        np->mesh = this;
        np->height_source = old->height_source;
        old->id = pos;
    }
    for (i32 i = 1; i <= polygon_count(); i++) {
        MeshPolygon* old = polygon(i);
        // Released polygons are recognised by their null corner array, so release() has to leave
        // it null.
        if (old->vertices == nullptr) continue;
        MeshPolygon* np = static_cast<MeshPolygon*>(fresh->get(old->id));
        for (i32 e = 1; e <= old->vertex_count; e++) {
            MeshPolygon* nb = old->neighbours[e - 1];
            if (!nb || !nb->vertices) continue;
            np->link(e, static_cast<MeshPolygon*>(fresh->get(nb->id)), nb->edge_to(old));
        }
    }
    // The old polygons give up their own arrays before the blocks that hold them go. This includes
    // those merged away, which are released a second time.
    for (i32 i = 1; i <= polygon_count(); i++) polygon(i)->release();
    polygons->free();
    MEM_DEL(polygons);
    polygons = fresh;
    return 1;
}

// Polygons 1 to old_count are the old layer and those after them the new one; nothing happens if
// either is empty. Links within one layer are not made here.
void PathMesh::stitch_polygons(i32 old_count) {
    const i32 count = polygon_count();
    if (count == 0 || old_count <= 0 || old_count >= count) return;
    for (i32 ri = old_count + 1; ri <= count; ri++) {
        MeshPolygon* r = polygon(ri);
        for (i32 j = 1; j <= r->vertex_count; j++) {
            if (r->neighbours[j - 1]) continue;
            const MeshPoint* s = r->vertex_wrapped(j);
            const MeshPoint* s2 = r->vertex_wrapped(j + 1);
            for (i32 oi = 1; oi <= old_count && !r->neighbours[j - 1]; oi++) {
                MeshPolygon* o = polygon(oi);
                for (i32 l = 1; l <= o->vertex_count; l++) {
                    if (o->neighbours[l - 1]) continue;
                    // Neighbours run along a shared edge in opposite directions, so the start of
                    // one edge must be the end of the other. Points are compared by address: two
                    // points with equal coordinates do not match.
                    if (s == o->vertex_wrapped(l + 1) && s2 == o->vertex_wrapped(l)) {
                        r->link(j, o, l);
                        break;
                    }
                }
            }
        }
    }
}
