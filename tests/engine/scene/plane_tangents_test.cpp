#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

using scene_test::Vertex1;

namespace {

// The kind-5 layout, written out here so that a mistake in the mesh's own
// view of it cannot hide.
struct Vertex5 {
    float x, y, z;
    float nx, ny, nz;
    u32 colour;
    float u, v;
    float tangent[3];
    float normal_copy[3];
    float binormal[3];
};
static_assert(sizeof(Vertex5) == 72);

struct Corner {
    float x, y, z;
    float u, v;
};

// A kind-5 mesh over `corners`, all with `normal`, and `triangles` (three
// indices each); every frame field starts at 99 so that untouched ones show.
void build_mesh5(Plane& mesh, const std::vector<Corner>& corners, D3DVECTOR normal, const std::vector<u16>& tris) {
    mesh.init(5, 0);
    const i32 triangle_total = i32(tris.size() / 3);
    mesh.alloc(i32(corners.size()), triangle_total, 1, 1);
    auto* v = static_cast<Vertex5*>(mesh.get_vertices(nullptr));
    for (size_t i = 0; i < corners.size(); i++) {
        const Corner& c = corners[i];
        v[i] = Vertex5{c.x,         c.y, c.z, normal.x,     normal.y,     normal.z,
                       0xFFFFFFFFu, c.u, c.v, {99, 99, 99}, {99, 99, 99}, {99, 99, 99}};
    }
    for (i32 t = 0; t < triangle_total; t++) mesh.set_triangle(t, 0, tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]);
}

void expect_vec(const float* got, D3DVECTOR want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got[0], want.x, 1e-5);
    EXPECT_NEAR(got[1], want.y, 1e-5);
    EXPECT_NEAR(got[2], want.z, 1e-5);
}

const float kHalfRoot2 = std::sqrt(0.5f);

}  // namespace

TEST(PlaneTangents, SingleTriangleFrames) {
    const float r5 = 1 / std::sqrt(5.0f);
    struct Case {
        const char* name;
        Corner corners[3];
        D3DVECTOR tangent;
        D3DVECTOR binormal;
    };
    const Case cases[] = {
        {"plain mapping", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {1, 0, 0}, {0, -1, 0}},
        {"mirrored v", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, -1}}, {1, 0, 0}, {0, 1, 0}},
        // Texture coordinates on one line: the determinant is 0, and the
        // face still counts, scaled by 1e30 (the tiny positions keep the sums
        // finite); ignoring it would give the (1, 1, 1) fallback instead.
        {"degenerate mapping",
         {{0, 0, 0, 0, 0}, {1e-20f, 0, 0, 1, 1}, {0, 1e-20f, 0, 2, 2}},
         {2 * r5, -r5, 0},
         {-r5, -2 * r5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane mesh;
        build_mesh5(mesh, {c.corners[0], c.corners[1], c.corners[2]}, {0, 0, 1}, {0, 1, 2});
        EXPECT_EQ(mesh.compute_tangents(), 1);
        EXPECT_TRUE(mesh.flags_a & Plane::FLAG_A_TANGENTS);
        const auto* v = static_cast<const Vertex5*>(mesh.get_vertices(nullptr));
        for (i32 i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            expect_vec(v[i].tangent, c.tangent, "tangent");
            expect_vec(v[i].normal_copy, {0, 0, 1}, "normal copy");
            expect_vec(v[i].binormal, c.binormal, "binormal");
        }
        mesh.free();
    }
}

TEST(PlaneTangents, CubeFaceQuadWithUnnormalisedNormals) {
    // The +X face of a cube, u running along -z and v along -y, normals of
    // length 2: both triangles sum into the shared corners; the mapping is
    // mirrored against n x t, so the binormal is n x t'.
    Plane mesh;
    build_mesh5(mesh, {{1, 1, 1, 0, 0}, {1, 1, -1, 1, 0}, {1, -1, -1, 1, 1}, {1, -1, 1, 0, 1}}, {2, 0, 0},
                {0, 1, 2, 0, 2, 3});
    ASSERT_EQ(mesh.compute_tangents(), 1);
    const auto* v = static_cast<const Vertex5*>(mesh.get_vertices(nullptr));
    for (i32 i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        expect_vec(v[i].tangent, {0, 0, -1}, "tangent");
        expect_vec(v[i].normal_copy, {1, 0, 0}, "normal copy");
        expect_vec(v[i].binormal, {0, 1, 0}, "binormal");
        EXPECT_EQ(v[i].nx, 2.0f) << "the normal itself stays as given";
    }
    mesh.free();
}

TEST(PlaneTangents, UnusedVertexLinesAndTheSecondCall) {
    // Vertex 3 belongs to no triangle, only to a line and a point.
    Plane mesh;
    build_mesh5(mesh, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {5, 5, 5, 7, 7}}, {0, 0, 1}, {0, 1, 2});
    mesh.reserve_triangles(2, 0);
    mesh.set_line(1, 0, 3, 0);
    mesh.set_point(2, 0, 3);
    ASSERT_EQ(mesh.compute_tangents(), 1);
    auto* v = static_cast<Vertex5*>(mesh.get_vertices(nullptr));
    expect_vec(v[3].tangent, {kHalfRoot2, kHalfRoot2, 0}, "tangent from (1, 1, 1)");
    expect_vec(v[3].binormal, {kHalfRoot2, -kHalfRoot2, 0}, "binormal");
    expect_vec(v[0].tangent, {1, 0, 0}, "the line adds nothing to vertex 0");

    // Frames are computed once: a second call leaves what is there.
    v[0].tangent[0] = 42;
    EXPECT_EQ(mesh.compute_tangents(), 1);
    EXPECT_EQ(v[0].tangent[0], 42);
    mesh.free();
}

TEST(PlaneTangents, CornerPastTheVerticesIsSkipped) {
    Plane mesh;
    build_mesh5(mesh, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {0, 0, 1}, {0, 1, 2});
    mesh.reserve_triangles(1, 0);
    mesh.set_triangle(1, 0, 0, 1, 400);
    ASSERT_EQ(mesh.compute_tangents(), 1);
    const auto* v = static_cast<const Vertex5*>(mesh.get_vertices(nullptr));
    expect_vec(v[0].tangent, {1, 0, 0}, "tangent");
    mesh.free();
}

TEST(PlaneTangents, TriangleTangent) {
    struct Case {
        float uv[3][2];
        D3DVECTOR want;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, {0, -1, 0}},
        {{{0, 0}, {0, 1}, {1, 0}}, {-1, 0, 0}},
    };
    Plane mesh;
    for (const Case& c : cases) {
        Plane::Vertex2 v[3] = {};
        const D3DVECTOR positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (i32 i = 0; i < 3; i++) {
            v[i].position = positions[i];
            v[i].tex[0][0] = c.uv[i][0];
            v[i].tex[0][1] = c.uv[i][1];
            // Only the first vertex's normal counts.
            v[i].normal = i == 0 ? D3DVECTOR{0, 0, 1} : D3DVECTOR{1, 0, 0};
        }
        // A z offset on one corner lies along the normal and drops out.
        v[2].position.z = 3;
        D3DVECTOR out;
        EXPECT_EQ(mesh.triangle_tangent(&out, v[0], v[1], v[2]), &out);
        const float got[3] = {out.x, out.y, out.z};
        expect_vec(got, c.want, "tangent");
    }
}

TEST(PlaneBake, NodeTransformMovesIntoVerticesOnce) {
    Plane mesh;
    mesh.init(1, 0);
    mesh.alloc(2, 0, 0, 1);
    auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
    v[0] = Vertex1{1, 0, 0, 1, 0, 0, 0, 0, 0};
    v[1] = Vertex1{0, 2, 0, 0, 0, 1, 0, 0, 0};
    // Turn a quarter about z (x -> y, row vectors), then move by (10, 0, 0).
    const D3DMATRIX turn_and_move = {{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}}};
    mesh.nodes[0].set_local(&turn_and_move);

    // A level mesh moving with the same node is baked with it.
    Plane* level = mesh.set_lod(1, nullptr);
    level->alloc(1, 0, 0, 0);
    static_cast<Vertex1*>(level->get_vertices(nullptr))[0] = Vertex1{0, 0, 5, 0, 1, 0, 0, 0, 0};
    mesh.dirty = 0;

    mesh.bake_transforms();
    EXPECT_EQ(mesh.baked, 1);
    EXPECT_TRUE(mesh.dirty & Plane::CHANGE_VERTICES) << "the device copy must be refreshed";
    const Vertex1 want[2] = {{10, 1, 0, 0, 1, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 1, 0, 0, 0}};
    for (i32 i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, want[i].x, 1e-6);
        EXPECT_NEAR(v[i].y, want[i].y, 1e-6);
        EXPECT_NEAR(v[i].z, want[i].z, 1e-6);
        EXPECT_NEAR(v[i].nx, want[i].nx, 1e-6);
        EXPECT_NEAR(v[i].ny, want[i].ny, 1e-6);
        EXPECT_NEAR(v[i].nz, want[i].nz, 1e-6);
    }
    const auto* lv = static_cast<const Vertex1*>(level->get_vertices(nullptr));
    EXPECT_EQ(level->baked, 1);
    EXPECT_NEAR(lv->x, 10, 1e-6);
    EXPECT_NEAR(lv->z, 5, 1e-6);
    EXPECT_NEAR(lv->nx, -1, 1e-6);

    mesh.bake_transforms();
    EXPECT_NEAR(v[0].x, 10, 1e-6) << "a baked mesh is not baked again";
    mesh.free();
}

TEST(PlaneBake, IdentityNodeLeavesVerticesAlone) {
    Plane mesh;
    mesh.init(1, 0);
    mesh.alloc(1, 0, 0, 1);
    auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
    v[0] = Vertex1{1, 2, 3, 0, 0, 1, 0, 0, 0};
    mesh.dirty = 0;
    mesh.bake_transforms();
    EXPECT_EQ(mesh.baked, 1);
    EXPECT_EQ(v[0].x, 1);
    EXPECT_EQ(v[0].z, 3);
    EXPECT_EQ(mesh.dirty, 0u);
    mesh.free();
}

namespace {

class PlaneTangentDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        view.reset();
        view.init();
        ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        sys3d.device->EndScene();
        view.free();
        DeviceTest::TearDown();
    }
    View view;
};

}  // namespace

TEST_F(PlaneTangentDrawTest, BakedTangentLitMeshesGetFramesInTheFirstPass) {
    struct Case {
        const char* name;
        i32 baked;
        u8 flags;
        i32 pass;
        bool computed;
    };
    const Case cases[] = {
        {"baked, tangent-lit, pass 1", 1, Plane::FLAG_A_TANGENT_LIGHTING, 1, true},
        {"not baked", 0, Plane::FLAG_A_TANGENT_LIGHTING, 1, false},
        {"not tangent-lit", 1, 0, 1, false},
        {"another pass", 1, Plane::FLAG_A_TANGENT_LIGHTING, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane mesh;
        build_mesh5(mesh, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {0, 0, 1}, {0, 1, 2});
        mesh.invalidate(-1);
        mesh.baked = c.baked;
        mesh.flags_a = c.flags;
        mesh.draw(&view, c.pass, 0, nullptr);
        EXPECT_EQ((mesh.flags_a & Plane::FLAG_A_TANGENTS) != 0, c.computed);
        const auto* v = static_cast<const Vertex5*>(mesh.get_vertices(nullptr));
        EXPECT_EQ(v[0].tangent[0], c.computed ? 1.0f : 99.0f);
        mesh.free();
    }
}
