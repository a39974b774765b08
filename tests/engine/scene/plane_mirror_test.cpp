// The planar stencil mirror on the headless device: the mirror marks the
// stencil without writing colour, the scene is then drawn mirrored in the
// mirror's plane where the mark is, and the device is left as the mirror
// found it. Meshes that cannot give a plane draw nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "platform/vmath.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

using plat::D3DCall;
using scene_test::Vertex1;

constexpr i32 kMirrorShade = 26;

class StencilMirrorTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        view.set_viewport(&back, &companion, 0, 0, 63, 47);
        scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.3f, 0.5f, 300);
        // Something above the mirror for the mirrored scene to draw.
        SceneGroup* group = scene.add_group();
        const Box3 box = {{-50, -50, 0}, {50, 50, 40}};
        group->init(&box);
        const std::array<D3DVECTOR, 3> above = {{{-20, 0, 30}, {20, 0, 30}, {0, 20, 30}}};
        Plane* thing = triangle_mesh(1, {above}, {0});
        // Reflection views draw the group meshes whose detail reaches the
        // mirror's thresholds.
        thing->detail_levels[0] = 1;
        const Sphere everywhere = {{0, 0, 0}, 0};
        group->set_mesh(thing, &everywhere);
        scene.build_index();
    }
    void TearDown() override {
        view.free();
        scene.free();
        back.release();
        DeviceTest::TearDown();
    }

    // A mesh of unshared triangles, one material index each, in triangle order.
    static Plane* triangle_mesh(u8 kind, std::vector<std::array<D3DVECTOR, 3>> triangles, std::vector<u16> mats) {
        auto* mesh = mem_new<Plane>(kind, 0);
        const i32 n = i32(triangles.size());
        i32 material_total = 0;
        for (u16 m : mats) material_total = std::max(material_total, i32(m) + 1);
        mesh->alloc(3 * n, n, material_total, 1);
        i32 size = 0;
        u8* bytes = static_cast<u8*>(mesh->get_vertices(&size));
        for (i32 t = 0; t < n; ++t) {
            for (i32 k = 0; k < 3; ++k) std::memcpy(bytes + (3 * t + k) * size, &triangles[t][k], sizeof(D3DVECTOR));
            mesh->set_triangle(t, mats[t], u16(3 * t), u16(3 * t + 1), u16(3 * t + 2));
        }
        mesh->invalidate(-1);
        if (material_total > 1) mesh->sort_triangles_by_material(1);
        return mesh;
    }
    // A horizontal mirror triangle at height z, facing up.
    static std::array<D3DVECTOR, 3> flat(float z) { return {{{-100, -100, z}, {100, -100, z}, {100, 100, z}}}; }

    // The device view matrix the mirror of height z gives.
    D3DMATRIX mirrored_view(float z) {
        const D3DXPLANE plane = {0, 0, 1, -z};
        D3DMATRIX reflect, out;
        D3DXMatrixReflect(&reflect, &plane);
        matrix_multiply(&out, &reflect, view.get_device_view_matrix());
        return out;
    }

    void draw(Plane* mirror) {
        mirror->reflection_thresholds[0] = 1;
        plat::d3d_reset_log();
        mirror->draw_stencil_mirror(&view);
        mirror->free();
        mem_delete(mirror);
    }

    Surface back;
    int companion = 0;
    Scene scene;
    View view;
};

bool same_matrix(const D3DMATRIX& a, const D3DMATRIX& b) {
    for (i32 i = 0; i < 16; ++i)
        if (std::fabs((&a._11)[i] - (&b._11)[i]) > 1e-4f) return false;
    return true;
}

TEST_F(StencilMirrorTest, MarksTheMirrorThenDrawsTheSceneMirroredInsideIt) {
    Plane* mirror = triangle_mesh(1, {flat(0)}, {0});
    mirror->materials[0].shade_mode = kMirrorShade;
    // As the view's frame leaves the device.
    const D3DMATRIX main_view = *view.get_device_view_matrix();
    sys3d.view_matrix = main_view;
    sys3d.device->SetTransform(D3DTS_VIEW, &main_view);
    draw(mirror);

    ASSERT_EQ(plat::d3d_draw_count(), 2u) << "the mirror, then the scene's one mesh";
    const plat::DrawRecord* mark = plat::d3d_draw(0);
    EXPECT_EQ(mark->render_states[D3DRS_COLORWRITEENABLE], 0u);
    EXPECT_EQ(mark->render_states[D3DRS_STENCILENABLE], 1u);
    EXPECT_EQ(mark->render_states[D3DRS_STENCILFUNC], DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(mark->render_states[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_REPLACE));
    EXPECT_EQ(mark->render_states[D3DRS_STENCILREF], 1u);
    EXPECT_TRUE(same_matrix(mark->view, main_view));

    const plat::DrawRecord* mirrored = plat::d3d_draw(1);
    EXPECT_EQ(mirrored->render_states[D3DRS_COLORWRITEENABLE], 0xFu);
    EXPECT_EQ(mirrored->render_states[D3DRS_STENCILFUNC], DWORD(D3DCMP_EQUAL));
    EXPECT_EQ(mirrored->render_states[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_KEEP));
    EXPECT_TRUE(same_matrix(mirrored->view, mirrored_view(0)));

    // Left behind: the main view, stencil off, colour on, cull back to CW.
    D3DMATRIX now;
    sys3d.device->GetTransform(D3DTS_VIEW, &now);
    EXPECT_TRUE(same_matrix(now, main_view));
    DWORD value = 0;
    sys3d.device->GetRenderState(D3DRS_STENCILENABLE, &value);
    EXPECT_EQ(value, 0u);
    sys3d.device->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
    EXPECT_EQ(value, 0xFu);
    EXPECT_EQ(sys3d.render_states[RS_cullmode], DWORD(D3DCULL_CW));
    EXPECT_EQ(sys3d.mirrored, 0);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 1u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 1u);
}

TEST_F(StencilMirrorTest, TheLastMirrorMaterialGivesThePlane) {
    // Materials 0 and 1 are both mirrors; 1's last triangle lies at z = 10.
    Plane* mirror = triangle_mesh(1, {flat(0), flat(5), flat(10)}, {0, 1, 1});
    mirror->materials[0].shade_mode = kMirrorShade;
    mirror->materials[1].shade_mode = kMirrorShade;
    draw(mirror);
    ASSERT_GE(plat::d3d_draw_count(), 2u);
    EXPECT_TRUE(same_matrix(plat::d3d_last_draw()->view, mirrored_view(10)));
}

TEST_F(StencilMirrorTest, MeshesWithoutAPlaneDrawNothingNotEvenTheMark) {
    struct Case {
        u8 kind;
        i32 shade_mode;
    } cases[] = {{3, kMirrorShade}, {6, kMirrorShade}, {7, kMirrorShade}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " shade " << c.shade_mode);
        Plane* mirror = triangle_mesh(c.kind, {flat(0)}, {0});
        mirror->materials[0].shade_mode = c.shade_mode;
        draw(mirror);
        EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 0u);
        EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 0u);
        EXPECT_EQ(plat::d3d_render_state_count(D3DRS_STENCILENABLE), 0u);
        EXPECT_EQ(plat::d3d_draw_count(), 0u);
    }
}

TEST_F(StencilMirrorTest, AFailedBeginSceneSwitchesTheStencilOffAgain) {
    Plane* mirror = triangle_mesh(1, {flat(0)}, {0});
    mirror->materials[0].shade_mode = kMirrorShade;
    plat::d3d_inject_failure(D3DCall::BeginScene, D3DERR_INVALIDCALL);
    draw(mirror);
    EXPECT_EQ(plat::d3d_draw_count(), 0u);
    DWORD value = 1;
    sys3d.device->GetRenderState(D3DRS_STENCILENABLE, &value);
    EXPECT_EQ(value, 0u);
    sys3d.device->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
    EXPECT_EQ(value, 0xFu);
}

}  // namespace
