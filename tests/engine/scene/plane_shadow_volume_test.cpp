// Stencil shadow volumes: the lit cap and the side quads of the silhouette
// for each kind of light, the welding of duplicated vertices, the sorted
// edge toggling, and a lit region with more silhouette edges than any fixed
// list would hold. The group's stencil set-up is checked on the device.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "platform/vmath.h"
#include "tests/engine/device/texture_fixture.h"

namespace {

using Triangle = std::array<D3DVECTOR, 3>;

// A mesh of the kind with unshared triangles (three vertices each).
Plane* mesh_of(u8 kind, const std::vector<Triangle>& triangles) {
    auto* mesh = mem_new<Plane>(kind, 0);
    const i32 n = i32(triangles.size());
    mesh->alloc(3 * n, n, 1, 1);
    i32 size = 0;
    u8* bytes = static_cast<u8*>(mesh->get_vertices(&size));
    for (i32 t = 0; t < n; ++t) {
        for (i32 k = 0; k < 3; ++k) std::memcpy(bytes + (3 * t + k) * size, &triangles[t][k], sizeof(D3DVECTOR));
        mesh->set_triangle(t, 0, u16(3 * t), u16(3 * t + 1), u16(3 * t + 2));
    }
    return mesh;
}

void release_mesh(Plane* mesh) {
    mesh->free();
    mem_delete(mesh);
}

// A light of the kind whose direction is the third row of `axis_node`.
struct TestLight {
    SceneLight light{};
    TransformNode node;
    explicit TestLight(u32 kind, D3DVECTOR direction = {0, 0, -1}) {
        light.clear();
        light.set_kind(kind);
        if (light.node) delete light.node;
        D3DMATRIX m{};
        m._11 = m._22 = m._44 = 1;
        m._31 = direction.x;
        m._32 = direction.y;
        m._33 = direction.z;
        node.set_local(&m);
        light.node = &node;
    }
    ~TestLight() { light.node = nullptr; }
};

struct Volume {
    const u8* vertices = nullptr;
    i32 vertex_count = -1;
    u16* indices = nullptr;
    i32 triangle_count = -1;
    u8 flag = 9;
    D3DMATRIX matrix{};

    D3DVECTOR vertex(i32 i) const {
        D3DVECTOR p;
        std::memcpy(&p, vertices + 36 * i, sizeof p);
        return p;
    }
};

Volume build(Plane* mesh, const SceneLight& light, float extra = 0) {
    Volume v;
    void* vertices = reinterpret_cast<void*>(1);
    v.indices = reinterpret_cast<u16*>(1);
    mesh->build_shadow_volume(&light, &vertices, &v.vertex_count, &v.indices, &v.triangle_count, &v.flag, &v.matrix,
                              extra);
    v.vertices = static_cast<const u8*>(vertices);
    return v;
}

// Faces the light shining straight down (its normal points up).
const Triangle kUp = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};

class ShadowVolumeTest : public texture_test::DeviceTest {};

TEST_F(ShadowVolumeTest, OneLitTriangleGivesACapAndThreeQuads) {
    Plane* mesh = mesh_of(1, {kUp});
    TestLight sun(SceneLight::KIND_DIRECTIONAL);
    const Volume v = build(mesh, sun.light, 50);
    ASSERT_EQ(v.triangle_count, 7) << "1 cap + 6 side triangles";
    ASSERT_EQ(v.vertex_count, 6);
    EXPECT_EQ(v.flag, 0);
    EXPECT_EQ(sys3d.shadow_edge_count, 3);
    // The three corners, and the same three moved 350 units along the light.
    i32 moved = 0, kept = 0;
    for (i32 i = 0; i < 6; ++i) {
        const D3DVECTOR p = v.vertex(i);
        if (p.z == 0.0f)
            ++kept;
        else if (std::fabs(p.z + 350.0f) < 1e-3f)
            ++moved;
        u32 colour;
        std::memcpy(&colour, v.vertices + 36 * i + 24, 4);
        EXPECT_EQ(colour, 0xFF000000u) << "black, opaque";
    }
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(moved, 3);
    for (i32 k = 0; k < 3 * v.triangle_count; ++k) EXPECT_LT(v.indices[k], 6);
    release_mesh(mesh);
}

TEST_F(ShadowVolumeTest, LightsThatGiveNoVolume) {
    struct Case {
        const char* what;
        u8 mesh_kind;
        u32 light_kind;
        bool pointers;  // the build got as far as the scratch arrays
    } cases[] = {
        {"ambient", 1, SceneLight::KIND_AMBIENT, true},
        {"spot", 1, SceneLight::KIND_SPOT, true},
        {"directional on the unlit side", 1, SceneLight::KIND_DIRECTIONAL, true},
        {"kind 4 mesh", 4, SceneLight::KIND_DIRECTIONAL, false},
        {"kind 8 mesh", 8, SceneLight::KIND_DIRECTIONAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plane* mesh = mesh_of(c.mesh_kind, {kUp});
        const bool from_below = std::strcmp(c.what, "directional on the unlit side") == 0;
        TestLight light(c.light_kind, from_below ? D3DVECTOR{0, 0, 1} : D3DVECTOR{0, 0, -1});
        const Volume v = build(mesh, light.light);
        if (c.pointers) {
            EXPECT_NE(v.vertices, nullptr);
            EXPECT_EQ(v.triangle_count, 0);
            EXPECT_EQ(v.vertex_count, 0);
        } else {
            EXPECT_EQ(v.vertices, nullptr);
            EXPECT_EQ(v.indices, nullptr);
            EXPECT_EQ(v.triangle_count, -1) << "the counts stay untouched";
        }
        release_mesh(mesh);
    }
}

TEST_F(ShadowVolumeTest, ABoxKeepsOnlyItsSilhouetteAndWeldsItsSeams) {
    // A closed box of 12 triangles, each face with vertices of its own, lit
    // at a slant so that three faces face the light.
    const D3DVECTOR c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const i32 faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Triangle> triangles;
    for (const auto& f : faces) {
        triangles.push_back({c[f[0]], c[f[1]], c[f[2]]});
        triangles.push_back({c[f[0]], c[f[2]], c[f[3]]});
    }
    Plane* mesh = mesh_of(1, triangles);
    D3DVECTOR l = {-1, -2, -3};
    vector_normalize(&l);
    TestLight sun(SceneLight::KIND_DIRECTIONAL, l);
    const Volume v = build(mesh, sun.light);
    // Top, front and right face the light: a cap of 6 triangles whose
    // outline is a hexagon of 6 edges, 12 side triangles.
    EXPECT_EQ(sys3d.shadow_edge_count, 6);
    EXPECT_EQ(v.triangle_count, 6 + 12);
    // The 7 corners of the three faces and the 6 outline corners moved.
    EXPECT_EQ(v.vertex_count, 7 + 6);
    release_mesh(mesh);
}

TEST_F(ShadowVolumeTest, EdgesStaySortedAndCancelWithTheirReverse) {
    u16 list[16];
    i32 count = 0;
    const u16 adds[][2] = {{5, 1}, {2, 7}, {5, 9}, {2, 3}, {0, 4}};
    for (const auto& e : adds) Plane::toggle_shadow_edge(list, &count, e[0], e[1]);
    // First index ascending, second descending.
    const u16 sorted[][2] = {{0, 4}, {2, 7}, {2, 3}, {5, 9}, {5, 1}};
    ASSERT_EQ(count, 5);
    for (i32 i = 0; i < 5; ++i) {
        EXPECT_EQ(list[2 * i], sorted[i][0]);
        EXPECT_EQ(list[2 * i + 1], sorted[i][1]);
    }
    Plane::toggle_shadow_edge(list, &count, 7, 2);  // the reverse goes
    Plane::toggle_shadow_edge(list, &count, 0, 4);  // the same edge goes
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 3);
    EXPECT_EQ(list[4], 5);
    EXPECT_EQ(list[5], 1);
}

TEST_F(ShadowVolumeTest, ManySilhouetteEdgesFitTheEdgeList) {
    // 4000 separate lit triangles: 12,000 silhouette edges.
    std::vector<Triangle> triangles;
    for (i32 i = 0; i < 4000; ++i) {
        const float x = float(i % 100) * 20, y = float(i / 100) * 20;
        triangles.push_back({{{x, y, 0}, {x + 10, y, 0}, {x, y + 10, 0}}});
    }
    Plane* mesh = mesh_of(1, triangles);
    TestLight sun(SceneLight::KIND_DIRECTIONAL);
    const Volume v = build(mesh, sun.light);
    EXPECT_EQ(sys3d.shadow_edge_count, 12000);
    EXPECT_EQ(v.triangle_count, 4000 + 24000);
    EXPECT_EQ(v.vertex_count, 24000);
    EXPECT_GE(sys3d.shadow_edge_capacity, 12000);
    release_mesh(mesh);
}

TEST_F(ShadowVolumeTest, ASharedCopyBuildsFromItsSourceAndGivesItBack) {
    Plane* source = mesh_of(1, {kUp});
    Plane copy;
    copy.copy_from(source, 1);
    ASSERT_EQ(copy.triangle_count, 0);
    TestLight sun(SceneLight::KIND_DIRECTIONAL);
    const Volume v = build(&copy, sun.light);
    EXPECT_EQ(v.triangle_count, 7);
    EXPECT_EQ(copy.triangle_count, 0);
    EXPECT_EQ(copy.vertex_count, 0);
    EXPECT_EQ(copy.indices, nullptr);
    copy.free();
    release_mesh(source);
}

TEST_F(ShadowVolumeTest, GroupStencilSetUpPerShadowLight) {
    Scene scene;
    scene.reset();
    scene.init();
    View view;
    view.reset();
    view.init();
    view.set_fog_enabled(1);
    SceneGroup* group = scene.add_group();
    const Box3 box = {{0, 0, 0}, {10, 10, 10}};
    group->init(&box);
    const u32 kinds[] = {SceneLight::KIND_DIRECTIONAL, SceneLight::KIND_AMBIENT, SceneLight::KIND_POINT,
                         SceneLight::KIND_DIRECTIONAL};
    const u8 switches[] = {1, 1, 1, 0};
    for (i32 i = 0; i < 4; ++i) {
        SceneLight* light = group->add_light();
        light->set_kind(kinds[i]);
        light->casts_shadow_volumes = switches[i];
    }
    plat::d3d_reset_log();
    group->set_up_shadow_stencil(&view, 8);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Clear), 2u) << "the directional and the point light";
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_STENCILREF, 1), 2u);
    DWORD value = 1;
    sys3d.device->GetRenderState(D3DRS_STENCILENABLE, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(view.get_fog_enabled(), 1);
    view.free();
    scene.free();
}

}  // namespace
