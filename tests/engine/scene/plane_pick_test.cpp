/*
 * Checks picking a mesh with a line segment. The result is the index of the nearest triangle hit
 * plus one, or 0 for no hit, and t receives the fraction of the segment at which the hit lies. The
 * tests vary the segment, the placement by node, sharing, vertex kind and damaged corners, with
 * most of the geometry coming from one small mixed mesh. Before a pick t holds -7, outside the 0
 * to 1 range of a hit, so a miss can be seen to leave it alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/plane.h"
#include "engine/math/vector.h"
#include "tests/engine/scene/scene_fixture.h"

using scene_test::Vertex1;

namespace {

// Primitives, in order: 0 a triangle at z = 0, 1 a line at z = 2, 2 a
// triangle at z = 2, 3 the first triangle again, 4 a point. Both triangles
// face up: a segment going down meets their fronts.
void build_pick_mesh(Plane& mesh, float shift_x = 0) {
    mesh.init(1, 0);
    // Lines and points take up primitive slots too, hence 5. A result therefore counts them: the
    // upper triangle, primitive 2, is reported as 3 although a line stands before it.
    mesh.alloc(6, 5, 1, 1);
    auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
    const float corners[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}};
    for (i32 i = 0; i < 6; i++) v[i] = Vertex1{corners[i][0] + shift_x, corners[i][1], corners[i][2], 0, 0, 1, 0, 0, 0};
    mesh.set_triangle(0, 0, 0, 1, 2);
    mesh.set_line(1, 0, 3, 4);
    mesh.set_triangle(2, 0, 3, 4, 5);
    mesh.set_triangle(3, 0, 0, 1, 2);
    mesh.set_point(4, 0, 5);
}

// The order of the ends sets both the direction and t: from 5 to -5, a triangle at z = 2 is met
// after 3 of 10 units, at t = 0.3.
Segment vertical(float x, float y, float from_z, float to_z) { return Segment{{x, y, from_z}, {x, y, to_z}}; }

constexpr float kUnwritten = -7;

}  // namespace

TEST(PlanePick, HitsMissesAndTheNearestHit) {
    struct Case {
        const char* name;
        Segment segment;
        u8 two_sided;
        i32 result;
        float t;
    };
    // In the first case triangle 0 is met at t = 0.5 and then loses to primitive 2 at 0.3. The
    // second starts below z = 2 and meets primitives 0 and 3 at the same 0.5, where the earlier
    // one stays. Both ends of the segment count as part of it, so t = 0 and t = 1 are hits.
    const Case cases[] = {
        {"through both: the upper one, though listed later", vertical(0.5f, 0.5f, 5, -5), 0, 3, 0.3f},
        {"two triangles at the same t: the lower index", vertical(0.5f, 0.5f, 1, -1), 0, 1, 0.5f},
        {"ends on the triangle", vertical(0.5f, 0.5f, 1, 0), 0, 1, 1.0f},
        {"starts on the triangle", vertical(0.5f, 0.5f, 0, -1), 0, 1, 0.0f},
        {"beside the mesh", vertical(5, 5, 5, -5), 0, 0, kUnwritten},
        {"stops short", vertical(0.5f, 0.5f, 5, 3), 0, 0, kUnwritten},
        {"from below, front faces only", vertical(0.5f, 0.5f, -1, 1), 0, 0, kUnwritten},
        {"from below, both sides", vertical(0.5f, 0.5f, -1, 1), 1, 1, 0.5f},
    };
    Plane mesh;
    build_pick_mesh(mesh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = kUnwritten;
        EXPECT_EQ(mesh.intersect_ray(&t, &c.segment, c.two_sided), c.result);
        EXPECT_NEAR(t, c.t, 1e-6);
    }
    mesh.free();
}

TEST(PlanePick, NodeZeroPlacesTheMeshUnlessBaked) {
    Plane placed;
    build_pick_mesh(placed);
    // The translation is in the last row: 10 along x, the same shift that the second mesh has in
    // its vertices.
    const D3DMATRIX move = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}}};
    placed.nodes[0].set_local(&move);
    Plane moved_vertices;
    build_pick_mesh(moved_vertices, 10);

    const Segment through = vertical(10.5f, 0.5f, 5, -5);
    float t_placed = kUnwritten, t_moved = kUnwritten;
    EXPECT_EQ(placed.intersect_ray(&t_placed, &through, 0), 3);
    EXPECT_EQ(moved_vertices.intersect_ray(&t_moved, &through, 0), 3);
    EXPECT_NEAR(t_placed, t_moved, 1e-6);
    EXPECT_NEAR(t_placed, 0.3f, 1e-6);

    // Baked vertices are already in world space: the node no longer counts.
    placed.baked = 1;
    float t = kUnwritten;
    EXPECT_EQ(placed.intersect_ray(&t, &through, 0), 0);
    const Segment at_origin = vertical(0.5f, 0.5f, 5, -5);
    EXPECT_EQ(placed.intersect_ray(&t, &at_origin, 0), 3);
    placed.free();
    moved_vertices.free();
}

TEST(PlanePick, SharedCopyBorrowsOnlyForTheCall) {
    Plane source;
    build_pick_mesh(source);
    Plane copy;
    copy.init(1, 0);
    copy.shared = 1;
    copy.source = &source;

    const Segment through = vertical(0.5f, 0.5f, 5, -5);
    float t = kUnwritten;
    EXPECT_EQ(copy.intersect_ray(&t, &through, 0), 3);
    EXPECT_NEAR(t, 0.3f, 1e-6);
    // The borrowed counts and indices must be gone after the call; left in place, two meshes would
    // hold the same index array.
    EXPECT_EQ(copy.vertex_count, 0);
    EXPECT_EQ(copy.triangle_count, 0);
    EXPECT_EQ(copy.indices, nullptr);

    Plane empty_source;
    empty_source.init(1, 0);
    // A source without triangles leads to no hit, and the copy must be restored on that path as
    // well.
    copy.source = &empty_source;
    t = kUnwritten;
    EXPECT_EQ(copy.intersect_ray(&t, &through, 0), 0);
    EXPECT_EQ(t, kUnwritten);
    EXPECT_EQ(copy.triangle_count, 0);
    EXPECT_EQ(copy.indices, nullptr);
    source.free();
}

TEST(PlanePick, UntestedKindsAndBadCornersGiveNoHit) {
    const Segment through = vertical(0.5f, 0.5f, 5, -5);
    for (u8 kind : {u8(6), u8(8)}) {
        SCOPED_TRACE(int(kind));
        Plane mesh;
        mesh.init(kind, 0);
        mesh.alloc(3, 1, 1, 1);
        std::memset(mesh.get_vertices(nullptr), 0, 3 * 40);
        mesh.set_triangle(0, 0, 0, 1, 2);
        float t = kUnwritten;
        EXPECT_EQ(mesh.intersect_ray(&t, &through, 1), 0);
        mesh.free();
    }
    // A corner past the vertices is skipped, not read.
    Plane mesh;
    build_pick_mesh(mesh);
    // Losing the upper triangle leaves the one at z = 0 as the nearest, so the result drops from 3
    // to 1.
    mesh.set_triangle(2, 0, 3, 4, 900);
    float t = kUnwritten;
    EXPECT_EQ(mesh.intersect_ray(&t, &through, 0), 1);
    mesh.free();
}

TEST(PlanePick, SkinnedVerticesAreTestedInWorldSpace) {
    // Kind 7: each vertex blends two positions, half by bone 0 (node 0) and
    // half by bone 1. Node 0 moves up 1 and node 1 up 5, so the triangle at
    // z = 0 lies at z = 3 in the world; the segment is not moved into node
    // 0's space (that would give t = 0.6).
    struct Vertex7 {
        float first[3];
        float second[3];
        u8 unused[24];
        u16 bones[2];
        float weights[2];
        u8 tail[12];
    };
    // The writes below step through the mesh's own buffer by this size, so it must equal the
    // stride of kind 7.
    static_assert(sizeof(Vertex7) == 72);
    Plane mesh;
    mesh.init(7, 0);
    mesh.alloc(3, 1, 1, 2);
    auto* v = static_cast<Vertex7*>(mesh.get_vertices(nullptr));
    const float corners[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    for (i32 i = 0; i < 3; i++) {
        v[i] = Vertex7{};
        std::memcpy(v[i].first, corners[i], sizeof v[i].first);
        // Both positions are the same, so the height after blending comes from the nodes alone.
        std::memcpy(v[i].second, corners[i], sizeof v[i].second);
        v[i].bones[0] = 0;
        v[i].bones[1] = 3;  // register offset of bone 1
        v[i].weights[0] = 0.5f;
        v[i].weights[1] = 0.5f;
    }
    mesh.set_triangle(0, 0, 0, 1, 2);
    const D3DMATRIX up1 = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}}};
    const D3DMATRIX up5 = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}}};
    mesh.nodes[0].set_local(&up1);
    mesh.nodes[1].set_local(&up5);

    // The blend puts the triangle at 0.5 x 1 + 0.5 x 5 = 3, and the segment from 10 to 0 meets it
    // after 7 of 10 units. Moved into node 0's space it would run from 9 to -1 and meet z = 3
    // after 6.
    const Segment through = vertical(0.5f, 0.5f, 10, 0);
    float t = kUnwritten;
    EXPECT_EQ(mesh.intersect_ray(&t, &through, 0), 1);
    EXPECT_NEAR(t, 0.7f, 1e-6);
    mesh.free();
}
