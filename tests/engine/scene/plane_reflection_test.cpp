// The reflection texture pass on the headless device: when a mesh renders
// its reflection (the camera above the mirror, a vertex kind with
// positions), what it leaves behind (the device's target, the scene's and
// view's switches, a grown reflection depth surface), the matrix it hands
// back, and the view's pre-pass that renders each texture once per frame
// for the groups near enough.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "platform/vmath.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/effect_table.h"

namespace {

using plat::D3DCall;
using scene_test::Vertex1;

// Builds one small world for each test: a view over an empty scene with the camera looking down on
// the origin, and a 64 by 48 render target that every mesh from floor() carries at stage 0. Tests
// make mirrors with floor(), list them through group_for() when the view's pre-pass has to find
// them, then count the device's target switches to learn how many reflections were rendered. The
// fixture owns the meshes and the target until TearDown, and puts back the global game_config that
// the tests change.
class ReflectionTest : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        UncachedTextureTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure()) return;
        saved_config = game_config;
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        view.set_viewport(&back, &companion, 0, 0, 63, 47);
        basis = scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.3f, 0.4f, 400);
        // The tests place mirrors at height 0 or relative to the eye, and a mirror above the eye
        // is refused, so a low camera would make them fail for the wrong reason.
        ASSERT_GT(basis.eye.z, 50.0f) << "the camera looks down onto the floor";
        target = texture_manager.create_render_target();
        ASSERT_EQ(target->create(64, 48, 1, 0), 1);
    }
    void TearDown() override {
        // The materials of these meshes refer to the target, so the meshes go before it is
        // released.
        for (Plane* mesh : meshes) {
            mesh->free();
            mem_delete(mesh);
        }
        texture_manager.release(target);
        view.free();
        scene.free();
        back.release();
        game_config = saved_config;
        UncachedTextureTest::TearDown();
    }

    // A reflective square of two triangles at height z, facing up, whose
    // one material shows the render target at stage 0.
    Plane* floor(float cx, float cy, float z, float half = 100, u8 kind = 1) {
        Plane* mesh = mem_new<Plane>(kind, 0);
        mesh->alloc(4, 2, 1, 1);
        i32 size = 0;
        u8* bytes = static_cast<u8*>(mesh->get_vertices(&size));
        // Counter-clockwise seen from above, so both triangles face up. With half = 100 around (0,
        // 0) the first corner lands at (-100, -100).
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (i32 i = 0; i < 4; ++i) {
            const D3DVECTOR p = {cx + corners[i][0] * half, cy + corners[i][1] * half, z};
            // Only the position at the start of each vertex is written; the step is the size the
            // mesh reports, because it depends on the kind.
            std::memcpy(bytes + i * size, &p, sizeof p);
        }
        mesh->set_triangle(0, 0, 0, 1, 2);
        mesh->set_triangle(1, 0, 0, 2, 3);
        mesh->materials[0].reflection_amount = 1.0f;
        mesh->materials[0].set_texture(0, target);
        mesh->invalidate(-1);
        // From here the fixture frees the mesh, so a test may unregister it but must not free it.
        meshes.push_back(mesh);
        return mesh;
    }
    // A group around the mesh that lists it as a reflector.
    SceneGroup* group_for(Plane* mesh, float cx, float cy, float z) {
        SceneGroup* group = scene.add_group();
        // Matches a floor of the default half size 100, with 10 units above and below so that the
        // box is not flat.
        const Box3 box = {{cx - 100, cy - 100, z - 10}, {cx + 100, cy + 100, z + 10}};
        group->init(&box);
        // The mesh is told its group before it registers, and the index is built last, once the
        // group has its box.
        mesh->set_reflector_group(group);
        mesh->register_reflector();
        scene.build_index();
        return group;
    }
    // Counts since the last log reset. One reflection makes two switches, into the texture and
    // back, hence the 2 * renders in the tests.
    unsigned target_switches() const { return plat::d3d_call_count(D3DCall::SetRenderTarget); }

    GameConfig saved_config;
    Surface back;
    int companion = 0;
    Scene scene;
    View view;
    scene_test::CameraBasis basis;
    TextureRenderTarget* target = nullptr;
    std::vector<Plane*> meshes;
};

// The side test lets the eye lie exactly in the mirror's plane but refuses a mirror 0.05 above it.
// A refusal comes before BeginScene, so the device sees no scene at all.
TEST_F(ReflectionTest, TheCameraMustNotBeBelowTheMirror) {
    struct Case {
        const char* what;
        float height;
        u8 kind;
        bool rendered;
    } cases[] = {
        {"well above", basis.eye.z - 80, 1, true},
        {"exactly in the plane", basis.eye.z, 1, true},
        {"slightly below", basis.eye.z + 0.05f, 1, false},
        {"kind 3 has no positions to take", basis.eye.z - 80, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plane* mesh = floor(0, 0, c.height, 100, c.kind);
        plat::d3d_reset_log();
        D3DMATRIX out{};
        EXPECT_EQ(mesh->render_reflection(0, &view, target, &out), c.rendered);
        EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), c.rendered ? 1u : 0u);
    }
}

TEST_F(ReflectionTest, ARenderLeavesTheDeviceAsItFoundIt) {
    Plane* mesh = floor(0, 0, 0);
    // Both switches are turned on first, so a render that turns them off and forgets to restore
    // them is noticed below.
    scene.set_stencil_marks(true);
    view.set_fog_enabled(1);
    IDirect3DSurface9* depth_before = nullptr;
    // The getters hand out a counted reference, so each surface fetched in this test is released
    // again.
    sys3d.device->GetDepthStencilSurface(&depth_before);
    D3DMATRIX out{};
    plat::d3d_reset_log();
    ASSERT_TRUE(mesh->render_reflection(0, &view, target, &out));
    EXPECT_EQ(target_switches(), 2u) << "into the texture and back";

    IDirect3DSurface9* now = nullptr;
    sys3d.device->GetRenderTarget(0, &now);
    EXPECT_EQ(now, sys3d.back_buffer);
    now->Release();
    sys3d.device->GetDepthStencilSurface(&now);
    EXPECT_EQ(now, depth_before);
    if (now) now->Release();
    if (depth_before) depth_before->Release();
    D3DMATRIX m;
    sys3d.device->GetTransform(D3DTS_VIEW, &m);
    // The device must hold the view's own matrix again, not that of the mirrored camera.
    EXPECT_EQ(std::memcmp(&m, view.get_device_view_matrix(), sizeof m), 0);
    EXPECT_TRUE(scene.stencil_marks_on());
    EXPECT_EQ(view.get_fog_enabled(), 1);
    EXPECT_EQ(sys3d.mirrored, 0);

    // A failed BeginScene undoes the same and draws nothing.
    plat::d3d_reset_log();
    plat::d3d_inject_failure(D3DCall::BeginScene, D3DERR_INVALIDCALL);
    EXPECT_FALSE(mesh->render_reflection(0, &view, target, &out));
    // The log was reset after the first render, so this counts the failed call alone: it stops
    // before the texture is cleared.
    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 0u);
    sys3d.device->GetRenderTarget(0, &now);
    EXPECT_EQ(now, sys3d.back_buffer);
    now->Release();
    EXPECT_TRUE(scene.stencil_marks_on());
    EXPECT_EQ(view.get_fog_enabled(), 1);
}

TEST_F(ReflectionTest, TheMatrixTakesClipSpaceToTheTexture) {
    Plane* mesh = floor(0, 0, 0);
    D3DMATRIX out{};
    ASSERT_TRUE(mesh->render_reflection(0, &view, target, &out));
    const D3DMATRIX* p = view.get_projection();
    // Points in front of the camera at the corners and centre of the picture.
    const D3DVECTOR points[] = {{0, 0, 50}, {30, -20, 80}, {-40, 25, 300}};
    for (const D3DVECTOR& v : points) {
        // Row vector times matrix with w = 1, one column at a time; column 3 gives the divisor.
        auto row = [&](const D3DMATRIX& m, i32 col) {
            return v.x * m.m[0][col] + v.y * m.m[1][col] + v.z * m.m[2][col] + m.m[3][col];
        };
        const float w = row(*p, 3);
        const float clip_x = row(*p, 0) / w, clip_y = row(*p, 1) / w;
        // The returned matrix already contains the projection, since it is applied to the same
        // camera-space point. Clip (-1, 1), the top left, becomes (0, 0) and clip (1, -1) becomes
        // (1, 1); y changes sign because texture rows run downwards.
        EXPECT_NEAR(row(out, 0) / row(out, 3), 0.5f * clip_x + 0.5f, 1e-5);
        EXPECT_NEAR(row(out, 1) / row(out, 3), -0.5f * clip_y + 0.5f, 1e-5);
    }
}

TEST_F(ReflectionTest, TheDepthSurfaceGrowsToTheLargerSize) {
    Plane* mesh = floor(0, 0, 0);
    sys3d.release_depth_surface();
    // Wider but lower than the 64 by 48 target. Each side takes its own maximum, giving 100 by 48,
    // so neither the old size nor the target's is simply kept.
    sys3d.create_depth_surface(100, 20);
    D3DMATRIX out{};
    ASSERT_TRUE(mesh->render_reflection(0, &view, target, &out));
    EXPECT_EQ(sys3d.extra_depth_width, 100u);
    EXPECT_EQ(sys3d.extra_depth_height, 48u);
    IDirect3DSurface9* grown = sys3d.extra_depth_surface;
    ASSERT_TRUE(mesh->render_reflection(0, &view, target, &out));
    EXPECT_EQ(sys3d.extra_depth_surface, grown) << "a texture that fits reuses the surface";
    sys3d.release_depth_surface();
}

TEST_F(ReflectionTest, ThePrePassRendersEachTextureOncePerFrame) {
    sys3d.create_depth_surface(64, 64);
    Plane* first = floor(0, 0, 0);
    // Smaller, but in the same plane and showing the same target, so one picture serves both
    // meshes.
    Plane* second = floor(0, 0, 0, 50);
    SceneGroup* group = group_for(first, 0, 0, 0);
    // Joins the first mesh's group directly; group_for() would add a second group.
    second->set_reflector_group(group);
    second->register_reflector();
    game_config.reflection_level = 2;
    view.set_reflections(1);
    struct Case {
        u8 level;
        i32 reflections;
        unsigned renders;
    } cases[] = {{2, 1, 1}, {3, 1, 1}, {1, 1, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << int(c.level) << " switch " << c.reflections);
        game_config.reflection_level = c.level;
        view.set_reflections(c.reflections);
        // The value for no stage, set before each case so that a stage left by the previous case
        // cannot pass for a new result.
        first->reflection_stages[0] = second->reflection_stages[0] = 0xFFFFFFFFu;
        plat::d3d_reset_log();
        // Each call counts as a new frame: the second case expects a render although the first has
        // already filled the same target.
        view.render(0);
        // Two meshes with one render give 2 switches; rendering once per mesh would give 4.
        EXPECT_EQ(target_switches(), 2 * c.renders);
        // Without a render the matrices still hold the previous case's values, so they are not
        // compared.
        if (c.renders == 0) continue;
        EXPECT_EQ(first->reflection_stages[0], 0u);
        EXPECT_EQ(second->reflection_stages[0], 0u);
        EXPECT_EQ(std::memcmp(&first->material_matrices[0], &second->material_matrices[0], sizeof(D3DMATRIX)), 0);
        EXPECT_EQ(std::memcmp(&first->material_matrices[0], &target->reflection_matrix, sizeof(D3DMATRIX)), 0);
    }
    sys3d.release_depth_surface();
}

TEST_F(ReflectionTest, FarGroupsGetNoReflections) {
    sys3d.create_depth_surface(64, 64);
    game_config.reflection_level = 2;
    view.set_reflections(1);
    // Look almost level, far along the ground.
    basis = scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.3f, 0.05f, 10);
    // The share of a step along the view axis that runs along the ground. Dividing by it places
    // the mesh centre 4100 units away over the ground for an edge distance of 4000.
    const float ground = std::sqrt(basis.axis.x * basis.axis.x + basis.axis.y * basis.axis.y);
    struct Case {
        float edge_distance;
        unsigned renders;
    } cases[] = {{4000, 1}, {6000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge_distance);
        // Drops the previous case's group, so only this case's distance decides.
        scene.clear(nullptr);
        // The group's near edge this far from the camera along the ground.
        const float along = (c.edge_distance + 100) / ground;
        const D3DVECTOR at = basis.ahead(along);
        // Set 30 below the eye, so the camera is on the right side in both cases and only distance
        // can refuse the render.
        Plane* mesh = floor(at.x, at.y, basis.eye.z - 30);
        // An axis-aligned box around the mesh; its nearest edge lies at
        // about the wanted distance whatever the heading.
        group_for(mesh, at.x, at.y, basis.eye.z - 30);
        plat::d3d_reset_log();
        view.render(0);
        EXPECT_EQ(target_switches(), 2 * c.renders);
        // The mesh lives on until TearDown, so it leaves the list while its group still exists,
        // before the next case clears the scene.
        mesh->unregister_reflector();
    }
    sys3d.release_depth_surface();
}

// The effect table holds one effect whose layer 0 names a texture for
// stage 1 only, while the test lasts.
struct OneEffect {
    OneEffect() {
        TexEffect& e = one_effect_table(1);
        e.layers[0].material = 1;
        // Two stages are needed to make index 1 valid; stage 0 gets no name.
        e.layers[0].stage_count = 2;
        std::strcpy(e.layers[0].stages[1].texture, "MIRROR");
    }
    ~OneEffect() { tex_effect_res.deinit(); }
};

TEST_F(ReflectionTest, AnEffectMaterialReflectsInItsEffectsTexture) {
    sys3d.create_depth_surface(64, 64);
    game_config.reflection_level = 2;
    view.set_reflections(1);
    OneEffect effect;
    TextureBase* base = texture("WATER");
    struct Case {
        bool effect_mode;
        bool target_at_stage_1;
        u32 stage;  // kept in the mesh; none: nothing rendered
    } cases[] = {
        {true, true, 1},             // the effect's texture, past a stage the effect leaves alone
        {true, false, 0xFFFFFFFFu},  // the effect's stage is empty: no reflection, not stage 0's
        {false, false, 0},           // without the effect the stored stage (none: 0) holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect_mode << c.target_at_stage_1);
        scene.clear(nullptr);
        Plane* mesh = floor(0, 0, 0);
        group_for(mesh, 0, 0, 0);
        Material& material = mesh->materials[0];
        // Otherwise the target stays at stage 0, where floor() put it, and stage 1 is empty.
        if (c.target_at_stage_1) {
            material.set_texture(0, base);
            material.set_texture(1, target);
        }
        if (c.effect_mode) material.stage_mode = i32(TexEffect::stage_mode(0, 1));
        mesh->reflection_stages[0] = 0xFFFFFFFFu;
        // All cases share the target, so its mark is cleared to keep an earlier render from
        // counting for this one.
        target->reflection_mark = 0;
        plat::d3d_reset_log();
        view.render(0);
        EXPECT_EQ(target_switches(), c.stage == 0xFFFFFFFFu ? 0u : 2u);
        EXPECT_EQ(mesh->reflection_stages[0], c.stage);
        mesh->unregister_reflector();
    }
    texture_manager.release(base);
    sys3d.release_depth_surface();
}

}  // namespace
