// One frame of a view on the headless device: what reaches the device
// (transforms, viewport, clear, scene brackets), the skipped frame after a
// failed BeginScene, validity, device clip planes and the feature flags.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/device/texture.h"
#include "engine/fx/billboard.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

using plat::D3DCall;

// The global device layer on the headless device, a scene, and a view of
// 50 x 30 pixels at (10, 20) of the back buffer.
class ViewDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        // The base SetUp has to bring the device up first, since the back buffer belongs to it;
        // that is why a fatal failure there returns before this line.
        back.attach(sys3d.back_buffer);
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        // The corners are inclusive: columns 10 to 59 make 50 and rows 20 to 49 make 30.
        view.set_viewport(&back, &companion, 10, 20, 59, 49);
        view.set_scene(&scene);
        // Reset last, so that device calls made while the scene and view were set up don't enter
        // the counts the tests check.
        plat::d3d_reset_log();
    }

    void TearDown() override {
        // Everything that rests on the device goes before the base class takes the device down, in
        // the reverse order of SetUp.
        view.free();
        scene.free();
        back.release();
        DeviceTest::TearDown();
    }

    // Reads one pixel in back buffer coordinates, not relative to the view. The surface is locked
    // just for the read, and the mask drops the top byte, so tests compare red, green and blue
    // without alpha.
    u32 pixel(i32 x, i32 y) {
        back.lock();
        u32 value = back.get_pixel(x, y) & 0xFFFFFFu;
        back.unlock();
        return value;
    }

    // One triangle in a group of its own (the scene keeps it).
    Plane* add_triangle() {
        SceneGroup* group = scene.add_group();
        Box3 box{{-50, -50, -50}, {50, 50, 50}};
        group->init(&box);
        Plane* mesh = mem_new<Plane>(4, 0);
        mesh->alloc(3, 1, 1, 1);
        mesh->materials[0].init();
        struct Vertex4 {
            float x, y, z;
            u32 colour;
            float u, v;
        };
        // The vertices are written straight through an untyped pointer, so the struct must have no
        // padding: six fields of four bytes make 24.
        static_assert(sizeof(Vertex4) == 24);
        auto* v = static_cast<Vertex4*>(mesh->get_vertices(nullptr));
        // All three corners have x = 0, so the triangle stands upright in that plane, well within
        // the group's box of 50 units each way.
        v[0] = Vertex4{0, -10, -10, 0xFFFFFFFFu, 0, 0};
        v[1] = Vertex4{0, 10, -10, 0xFFFFFFFFu, 0, 0};
        v[2] = Vertex4{0, 0, 10, 0xFFFFFFFFu, 0, 0};
        mesh->set_triangle(0, 0, 0, 1, 2);
        // Vertices and triangle were filled in by hand, so the mesh is marked as wholly changed
        // before its first draw.
        mesh->invalidate(Plane::CHANGE_ALL);
        Sphere no_test{{0, 0, 0}, 0};
        group->set_mesh(mesh, &no_test);
        // The index is built once the group has its mesh; a caller can render straight after this
        // returns.
        scene.build_index();
        return mesh;
    }

    Surface back;
    // Just the address matters: a view without a companion is not valid (see IsValid), and no test
    // reads the number.
    int companion = 0;
    Scene scene;
    View view;
};

TEST_F(ViewDrawTest, FrameReachesTheDevice) {
    view.set_clear(1, 1, 0xFF336699u);
    view.render(0);

    D3DMATRIX m;
    sys3d.device->GetTransform(D3DTS_VIEW, &m);
    EXPECT_EQ(std::memcmp(&m, &view.device_view_matrix, sizeof m), 0);
    sys3d.device->GetTransform(D3DTS_PROJECTION, &m);
    EXPECT_EQ(std::memcmp(&m, &view.device_projection_matrix, sizeof m), 0);
    // The device layer keeps copies for the stage programs.
    EXPECT_EQ(std::memcmp(&sys3d.view_matrix, &view.device_view_matrix, sizeof m), 0);
    EXPECT_EQ(std::memcmp(&sys3d.projection_matrix, &view.device_projection_matrix, sizeof m), 0);
    D3DVIEWPORT9 vp;
    sys3d.device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 10u);
    EXPECT_EQ(vp.Y, 20u);
    EXPECT_EQ(vp.Width, 50u);
    EXPECT_EQ(vp.Height, 30u);

    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 1u);
    // The first and last pixels of the rectangle, (10, 20) and (10 + 50 - 1, 20 + 30 - 1) = (59,
    // 49). The two checks below step one column outside it on either side.
    EXPECT_EQ(pixel(10, 20), 0x336699u);
    EXPECT_EQ(pixel(59, 49), 0x336699u);
    EXPECT_NE(pixel(9, 20), 0x336699u);  // the clear stays inside the rectangle
    EXPECT_NE(pixel(60, 49), 0x336699u);
    // set_clear was given alpha 0xFF, so a zero here shows that the frame itself replaced it.
    EXPECT_EQ(view.clear_color.a, 0);  // the plain frame clears with alpha 0

    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 1u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 1u);
    EXPECT_EQ(view.rendering, 0);
    // -1 stands for no shader bound: the frame must not leave one behind for whatever draws next.
    EXPECT_EQ(sys3d.bound_vertex_shader, -1);
    EXPECT_EQ(sys3d.bound_pixel_shader, -1);
}

TEST_F(ViewDrawTest, InitSetsTheDeviceMaterialAndTheShadowDepthSurface) {
    // Nothing is rendered in this test; the values read back come from the fixture's set-up alone.
    D3DMATERIAL9 material;
    sys3d.device->GetMaterial(&material);
    EXPECT_FLOAT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material.Diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(material.Ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(material.Specular.r, 0.0f);
    EXPECT_FLOAT_EQ(material.Emissive.b, 0.0f);
    EXPECT_FLOAT_EQ(material.Power, 0.0f);
    EXPECT_NE(sys3d.shadow_depth_surface, nullptr);
    EXPECT_EQ(sys3d.shadow_depth_width, 1024u);
    // A second view shares the surface rather than making another.
    IDirect3DSurface9* first = sys3d.shadow_depth_surface;
    // The pointer held in `first` takes no reference; it serves just to compare identity while the
    // fixture's view is still alive.
    View other;
    other.reset();
    other.init();
    EXPECT_EQ(sys3d.shadow_depth_surface, first);
    other.free();
}

TEST_F(ViewDrawTest, ClearFollowsTheSwitches) {
    struct Case {
        u8 target, depth;
        unsigned clears;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Target and depth go out in a single Clear, so both switches together still count 1, not 2.
    // With both off there is no Clear at all, yet the scene is still opened.
    for (const Case& c : cases) {
        // Without this reset the counts would add up over the cases.
        plat::d3d_reset_log();
        view.set_clear(c.target, c.depth, 0xFF00FF00u);
        view.render(0);
        EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), c.clears) << int(c.target) << int(c.depth);
        EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 1u);
    }
    EXPECT_EQ(pixel(30, 30), 0x00FF00u);
}

TEST_F(ViewDrawTest, ViewWithoutSceneClearsAndDrawsNothing) {
    // Detaches the scene from the view alone; the fixture still owns it and TearDown frees it as
    // usual.
    view.scene = nullptr;
    view.set_clear(1, 0, 0xFF0000FFu);
    view.render(1);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 1u);
    EXPECT_EQ(pixel(30, 30), 0x0000FFu);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 0u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 0u);
}

TEST_F(ViewDrawTest, FailedBeginSceneSkipsTheFrame) {
    CameraParams a, b;
    a.init();
    b.init();
    // The two cameras differ in heading so the test can tell which is stored: after both calls the
    // previous camera is `a` with 0, the current one `b` with 1.5.
    b.heading = 1.5f;
    view.set_camera(&a);
    view.set_camera(&b);
    ASSERT_FLOAT_EQ(view.previous_camera.heading, 0.0f);

    // The failure is used up by one call, so the second render below succeeds without any
    // clean-up.
    plat::d3d_inject_failure(D3DCall::BeginScene, D3DERR_INVALIDCALL);
    view.render(1);
    // The clear comes before BeginScene and so happens even in a skipped frame. EndScene must not
    // follow a BeginScene that failed.
    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 1u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 0u);
    // A skipped frame leaves the previous camera alone; it catches up with the current one when a
    // frame completes.
    EXPECT_FLOAT_EQ(view.previous_camera.heading, 0.0f);
    EXPECT_EQ(view.rendering, 0);

    view.render(1);
    // The log was not reset in between, so this 1 is the total of both frames: none from the
    // failed one, one from this.
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 1u);
    EXPECT_FLOAT_EQ(view.previous_camera.heading, 1.5f);
}

// Writes red 0x11, green 0x22, blue 0x33 and alpha 0x44. Four different bytes make any swapped
// channel show up in the checks.
void paint_background(View*, ColorRGBA* colour) { *colour = ColorRGBA{0x11, 0x22, 0x33, 0x44}; }

TEST_F(ViewDrawTest, BackgroundColourFeedsFogAndTheSkyClear) {
    view.set_background_callback(paint_background);
    view.set_clear(1, 0, 0xFF808080u);
    view.render(0);
    // Stored in D3DCOLOR byte order.
    EXPECT_EQ(view.fog_color.color_bgra_to_argb(), 0x44112233u);
    EXPECT_EQ(pixel(30, 30), 0x808080u);  // no sky: the clear colour

    // A sky whose first material shows the background makes the clear take it.
    Plane sky(4, 0);
    // No vertices or triangles, just a material: the clear colour is chosen from the material, so
    // the sky needs no geometry here.
    sky.alloc(0, 0, 1, 1);
    sky.materials[0].init();
    sky.materials[0].stage_mode = 23;
    scene.sky_mesh = &sky;
    view.render(0);
    EXPECT_EQ(pixel(30, 30), 0x112233u);

    // The choice is made anew in each frame, so changing the mode brings the plain clear colour
    // back.
    sky.materials[0].stage_mode = 1;
    view.render(0);
    EXPECT_EQ(pixel(30, 30), 0x808080u);
    // The sky lives on this test's stack, so the scene must let go of it before it is freed and
    // before TearDown frees the scene.
    scene.sky_mesh = nullptr;
    sky.free();
}

TEST_F(ViewDrawTest, ShadowFrameOnADeviceWithoutShadowSupportFallsBack) {
    // The configuration is global and the call below lowers its quality level, so it is saved here
    // and put back once that level has been checked.
    const GameConfig saved = game_config;
    sys3d.shader_model_ok = 0;
    game_config.quality_level = 2;
    game_config.quality_cap = -1;
    // The call gives up before touching the device: it sets the quality level to 0 and leaves the
    // frame undrawn, with no Clear and no BeginScene.
    view.render_with_shadows(0);
    EXPECT_EQ(game_config.quality_level, 0);
    game_config = saved;
    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 0u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 0u);
}

TEST_F(ViewDrawTest, ShadowFrameClearsOpaqueOnlyUnderASky) {
    ASSERT_NE(sys3d.shadow_depth_surface, nullptr);  // made by the view's init
    sys3d.shader_model_ok = 1;
    sys3d.g16r16_target = 1;
    const GameConfig saved = game_config;
    game_config.quality_level = 2;
    // The alpha given is 0, so the 255 seen later under a sky can't have come from here.
    view.set_clear(1, 0, 0x00445566u);
    view.render_with_shadows(0);
    EXPECT_EQ(view.clear_color.a, 0);
    EXPECT_EQ(game_config.quality_level, 2);
    // The scene has no light, hence no depth pass, and the counts are those of the main pass
    // alone.
    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 1u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 1u);

    Plane sky(4, 0);
    sky.alloc(0, 0, 1, 1);
    sky.materials[0].init();
    scene.sky_mesh = &sky;
    view.render_with_shadows(0);
    EXPECT_EQ(view.clear_color.a, 255);
    EXPECT_EQ(pixel(30, 30), 0x445566u);
    view.render(0);  // the plain frame always clears with alpha 0
    EXPECT_EQ(view.clear_color.a, 0);
    scene.sky_mesh = nullptr;
    sky.free();
    game_config = saved;
}

TEST_F(ViewDrawTest, MainPassUnbindsTheShadowMapStage) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(sys3d.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    sys3d.device->SetTexture(5, texture);
    // The device layer keeps its own record of what each stage holds. Device and record are set
    // together so that they agree before the pass, and both are checked after it.
    sys3d.bound_texture[5] = texture;
    view.render_main_pass(0);
    EXPECT_EQ(sys3d.bound_texture[5], nullptr);
    IDirect3DBaseTexture9* bound = nullptr;
    sys3d.device->GetTexture(5, &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(view.shadow_receive, 0);
    EXPECT_EQ(view.shadow_pass, 0);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 1u);
    // Drops the reference from CreateTexture, once the stage no longer holds the texture.
    texture->Release();
}

TEST_F(ViewDrawTest, RenderBillboardsKeepsTheCamera) {
    CameraParams cam;
    cam.init();
    cam.pitch = 0.5f;
    view.set_camera(&cam);
    view.render_billboards();
    // Billboards get a scene bracket of their own but no clear, so they go on top of what the
    // target already holds.
    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 1u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::Clear), 0u);
    // set_camera was called once, and the previous camera now matches it: this pass also carries
    // the current camera over.
    EXPECT_FLOAT_EQ(view.previous_camera.pitch, 0.5f);
}

// Street lamps' glows join the scene each evening and leave it each
// morning. A glow's quad has its device buffers from its making and keeps
// them while it is out of the scene, so no evening, the first or a later
// one, makes a buffer, and a later one takes no memory.
TEST_F(ViewDrawTest, GlowsBackInTheSceneOnALaterEveningKeepTheirDeviceBuffers) {
    constexpr i32 kGlows = 6;
    std::array<Billboard, kGlows> glows;
    for (i32 i = 0; i < kGlows; ++i) {
        BillboardSetup setup;
        // Heights run from -8 to 7 in steps of 3; with quads 2 units high, neighbours don't
        // overlap.
        setup.position = D3DVECTOR{0.0f, float(i * 3 - 8), 0.0f};
        setup.width = setup.height = 2.0f;
        glows[size_t(i)].create(setup);
    }
    scene.build_index();
    struct Evening {
        unsigned draws, buffers;
    };
    // An evening's frame with the glows in the scene, then the morning's without them.
    auto evening = [&] {
        for (Billboard& g : glows) scene.add_billboard(&g);
        plat::d3d_reset_log();
        view.render(1);
        // The counts are taken before the morning's render, which would otherwise add to them.
        const Evening e{
            plat::d3d_call_count(D3DCall::DrawIndexedPrimitive),
            plat::d3d_call_count(D3DCall::CreateVertexBuffer) + plat::d3d_call_count(D3DCall::CreateIndexBuffer)};
        // The scene refers to billboards that live in this test's array, so each evening must end
        // with all of them taken out again.
        for (Billboard& g : glows) scene.remove_billboard(&g);
        view.render(1);
        return e;
    };
    const Evening first = evening();
    EXPECT_EQ(first.draws, unsigned(kGlows)) << "every glow drawn";
    EXPECT_EQ(first.buffers, 0u) << "made with the glows";
    for (Billboard& g : glows) EXPECT_NE(g.plane()->vertex_buffer, nullptr);
    // Counting starts after the first evening, so memory that the first frames took for good is
    // left out and a repeat must manage with what is there.
    HeapAllocations heap;
    const Evening later = evening();
    EXPECT_EQ(heap.made(), 0u);
    EXPECT_EQ(later.draws, first.draws);
    EXPECT_EQ(later.buffers, 0u);
}

TEST_F(ViewDrawTest, IsValid) {
    EXPECT_TRUE(view.is_valid());
    // Corners are inclusive, so w - 1 and h - 1 are the last valid ones, while w or h itself is
    // already one pixel outside.
    const i32 w = back.width, h = back.height;
    struct Case {
        i32 x1, y1, x2, y2;
        bool valid;
    } cases[] = {
        {0, 0, w - 1, h - 1, true}, {-1, 0, 10, 10, false}, {0, -1, 10, 10, false},
        {0, 0, w, 10, false},       {0, 0, 10, h, false},
    };
    for (const Case& c : cases) {
        // Null surfaces leave the current target and companion in place; otherwise the first case
        // could not be valid.
        view.set_viewport(nullptr, nullptr, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(view.is_valid(), c.valid) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
    view.set_viewport(nullptr, nullptr, 0, 0, 9, 9);
    // One requirement is broken at a time and restored before the next, so each false has a single
    // cause. Losing the device comes last because the test does not bring it back.
    view.scene = nullptr;
    EXPECT_FALSE(view.is_valid());
    view.scene = &scene;
    view.target_companion = nullptr;
    EXPECT_FALSE(view.is_valid());
    view.target_companion = &companion;
    plat::d3d_lose_device();
    EXPECT_FALSE(view.is_valid());
}

TEST_F(ViewDrawTest, UserClipPlanesFollowThePipeline) {
    ASSERT_GT(sys3d.clip_plane_count, 0u);
    // The same plane slot gets two unlike planes, so the values read back tell which form was
    // sent: (1, 0, 0, 5) for world space, (0, 1, 0, 2) for clip space.
    D3DXPLANE world(1, 0, 0, 5), clip(0, 1, 0, 2);
    view.set_user_clip_plane(2, 1, &world, &clip);
    view.apply_clip_planes();  // not armed: nothing
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetClipPlane), 0u);

    view.arm_user_clip_planes();
    EXPECT_EQ(view.user_clip_state, View::kClipArmed);
    // Direct3D takes user clip planes in world space for the fixed pipeline and in clip space when
    // a vertex shader runs, so this flag decides which form goes out.
    sys3d.vertex_shader_in_use = 0;
    view.apply_clip_planes();
    EXPECT_EQ(view.user_clip_state, View::kClipSentWorld);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetClipPlane), 1u);
    float sent[4];
    sys3d.device->GetClipPlane(2, sent);
    EXPECT_FLOAT_EQ(sent[0], 1.0f);
    EXPECT_FLOAT_EQ(sent[3], 5.0f);
    // Plane 2 alone is enabled, which is bit 2 of the mask: 1 << 2 = 4.
    EXPECT_EQ(sys3d.render_states[RS_clipplaneenable], 4u);
    // The state remembers which form the device holds, so repeating the call costs nothing; a
    // change of pipeline, as below, sends the planes again.
    view.apply_clip_planes();  // already sent in this form
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetClipPlane), 1u);

    sys3d.vertex_shader_in_use = 1;
    view.apply_clip_planes();
    EXPECT_EQ(view.user_clip_state, View::kClipSentClipSpace);
    sys3d.device->GetClipPlane(2, sent);
    EXPECT_FLOAT_EQ(sent[1], 1.0f);
    EXPECT_FLOAT_EQ(sent[3], 2.0f);
    // The device layer is global, so the flag goes back to the fixed pipeline.
    sys3d.vertex_shader_in_use = 0;

    view.disarm_user_clip_planes();
    EXPECT_EQ(view.user_clip_state, View::kClipOff);
    EXPECT_EQ(sys3d.render_states[RS_clipplaneenable], 0u);
}

TEST_F(ViewDrawTest, ClipToFrustumPairsPlanes) {
    // The frustum planes come from the matrices, so these must be up to date before the planes are
    // copied.
    view.update_matrices();
    view.clip_to_frustum(1);
    // Six planes, bits 0 to 5: 0x3F. Each slot holds a world plane and its clip-space partner.
    EXPECT_EQ(view.user_clip_mask, 0x3Fu);
    EXPECT_EQ(std::memcmp(&view.user_clip_planes[3], &view.frustum_planes[3], sizeof(D3DXPLANE)), 0);
    EXPECT_FLOAT_EQ(view.user_clip_planes_shader[1].a, -0.99999f);
    EXPECT_FLOAT_EQ(view.user_clip_planes_shader[5].c, -1.0f);
    view.clip_to_frustum(0);
    EXPECT_EQ(view.user_clip_mask, 0u);
}

// The whole path: a group's mesh reaches the device inside the frame, drawn
// with the view's transforms and viewport.
TEST_F(ViewDrawTest, SceneMeshIsDrawnWithTheViewsTransforms) {
    add_triangle();
    view.set_clear(1, 1, 0xFF000000u);
    view.render(0);
    ASSERT_GE(plat::d3d_draw_count(), 1u);
    const plat::DrawRecord* draw = plat::d3d_last_draw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->primitive_count, 1u);
    // The record holds the transforms as they were at the draw call, so this also catches a matrix
    // set too late or changed before drawing.
    EXPECT_EQ(std::memcmp(&draw->view, &view.device_view_matrix, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&draw->projection, &view.device_projection_matrix, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(draw->viewport.X, 10u);
    EXPECT_EQ(draw->viewport.Width, 50u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::EndScene), 1u);
}

// A casting sun: a directional light of level 10 in the view's scene, and
// one triangle in a group so that the passes draw something.
class ShadowMapTest : public ViewDrawTest {
protected:
    void SetUp() override {
        ViewDrawTest::SetUp();
        if (HasFatalFailure()) return;
        saved = game_config;
        // Taken after `saved`, so that TearDown restores the cap along with the level the tests
        // choose.
        game_config.quality_cap = -1;
        sys3d.shader_model_ok = 1;
        sys3d.g16r16_target = 1;
        sun = scene.add_light();
        sun->set_kind(SceneLight::KIND_DIRECTIONAL);
        sun->on = 1;
        sun->heading = 0.5f;
        sun->pitch = 0.8f;
        sun->detail_level = 10;
        // Casts at quality 1 and up.
        add_triangle()->caster_level = 10;
        view.set_clear(1, 1, 0xFF000000u);
    }
    void TearDown() override {
        // Tests change the global quality level, so it is put back for whichever test runs next.
        game_config = saved;
        ViewDrawTest::TearDown();
    }
    GameConfig saved;
    SceneLight* sun = nullptr;
};

// The cast is unchecked: pass nothing but textures made as render targets, as both shadow maps
// are.
D3DFORMAT map_format(TextureBase* t) { return D3DFORMAT(static_cast<TextureRenderTarget*>(t)->format); }

TEST_F(ShadowMapTest, QualityThreeDrawsTheDepthPassFilterAndThenTheMainPass) {
    // Setting the level also settles the map size, which the next line relies on.
    game_config.set_quality_level(3);
    ASSERT_EQ(view.shadow_map_size, 1024);
    // draw() picks the path from the quality level, where other tests call render() or
    // render_with_shadows() directly.
    view.draw(0);

    ASSERT_NE(sun->shadow_map, nullptr);
    EXPECT_EQ(sun->shadow_map->width, 1024);
    EXPECT_EQ(sun->shadow_map->height, 1024);
    EXPECT_EQ(map_format(sun->shadow_map), D3DFMT_G16R16);
    ASSERT_NE(sun->shadow_map_b, nullptr) << "quality 3 makes the filtered map";
    EXPECT_EQ(map_format(sun->shadow_map_b), D3DFMT_A8R8G8B8);
    EXPECT_EQ(sys3d.shadow_depth_width, 1024u);
    EXPECT_EQ(sun->shadow_spare, 0) << "the casting mark ends with the pass";

    // The depth pass into the map, the filter (two quads at quality 3),
    // then the scene into the back buffer with the light's matrices kept.
    ASSERT_EQ(plat::d3d_draw_count(), 3u);
    EXPECT_EQ(plat::d3d_draw(0)->target_format, D3DFMT_G16R16);
    EXPECT_EQ(plat::d3d_draw(0)->viewport.Width, 1024u);
    EXPECT_EQ(std::memcmp(&plat::d3d_draw(0)->view, &sun->shadow_view_matrix, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(plat::d3d_draw(1)->target_format, D3DFMT_A8R8G8B8);
    // Two quads of two triangles each. Blending with MAX keeps the larger value where the quads
    // overlap, instead of adding them up.
    EXPECT_EQ(plat::d3d_draw(1)->primitive_count, 4u);
    EXPECT_EQ(plat::d3d_draw(1)->render_states[D3DRS_BLENDOP], DWORD(D3DBLENDOP_MAX));
    const plat::DrawRecord* main = plat::d3d_draw(2);
    EXPECT_EQ(main->target_format, sys3d.present_params.BackBufferFormat);
    EXPECT_EQ(main->viewport.X, 10u);
    EXPECT_EQ(std::memcmp(&main->view, &view.device_view_matrix, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(view.shadow_pass, 0);
    EXPECT_EQ(view.shadow_receive, 0);
}

TEST_F(ShadowMapTest, LightsThatDoNotCastDrawNoMap) {
    game_config.set_quality_level(1);  // casters up to level 10
    // Level 20 is above the limit of 10, level 0 does not cast, and a light that is off is passed
    // over. These cases come before the casting one because a map, once made, stays with the light
    // and would spoil the null checks.
    sun->detail_level = 20;
    view.draw(0);
    EXPECT_EQ(sun->shadow_map, nullptr);
    sun->detail_level = 0;
    view.draw(0);
    EXPECT_EQ(sun->shadow_map, nullptr);
    sun->detail_level = 10;
    sun->on = 0;
    view.draw(0);
    EXPECT_EQ(sun->shadow_map, nullptr);
    sun->on = 1;
    view.draw(0);
    ASSERT_NE(sun->shadow_map, nullptr);
    EXPECT_EQ(sun->shadow_map_b, nullptr) << "no filtered map below quality 3";
}

TEST_F(ShadowMapTest, ADeviceWithoutTheFormatDropsExactlyOneFrame) {
    sys3d.g16r16_target = 0;
    game_config.set_quality_level(3);
    // The first draw finds the format unsupported, lowers the quality to 0 and draws nothing; the
    // second then takes the plain path. The counts run on across both, from 0 to 1.
    view.draw(0);
    EXPECT_EQ(game_config.quality_level, 0);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 0u);
    view.draw(0);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::BeginScene), 1u) << "the next frame is the plain one";
    EXPECT_EQ(sun->shadow_map, nullptr);
}

TEST_F(ShadowMapTest, ASmallerMapSizeRemakesTheMapAndDropsTheFilteredOne) {
    game_config.set_quality_level(4);
    // Set after the quality level, which chooses a size of its own and would overwrite this one.
    view.shadow_map_size = 2048;
    view.draw(0);
    ASSERT_NE(sun->shadow_map, nullptr);
    ASSERT_NE(sun->shadow_map_b, nullptr);
    EXPECT_EQ(sun->shadow_map->width, 2048);
    // Quality 4 filters with all three quads.
    EXPECT_EQ(plat::d3d_draw(1)->primitive_count, 6u);

    // Level 2 is below the 3 that filtering needs, so the filtered map goes, and the new size
    // forces the depth map to be made again.
    game_config.set_quality_level(2);
    view.shadow_map_size = 1024;
    view.draw(0);
    ASSERT_NE(sun->shadow_map, nullptr);
    EXPECT_EQ(sun->shadow_map->width, 1024);
    EXPECT_EQ(sun->shadow_map_b, nullptr);
}

TEST_F(ShadowMapTest, TheLightCameraFitsTheFocusAndKeepsItsDistance) {
    // With N = 10 and F = 1000 the near bound is 9.8 + 20 = 29.8 and the far value is 1010 / 2 =
    // 505. A distance of 1 gives the first, 5000 the second, and 100 lies between and stays.
    view.near_clip = 10.0f;
    view.far_clip = 1000.0f;
    View light_view;
    light_view.reset();
    // The light's view is reset but never initialised, so it needs no free; the fit works with its
    // size.
    light_view.width = light_view.height = 1024;
    struct Case {
        float distance, focus;
    };
    // Too close: 0.98 N + 0.02 F; too far: (N + F) / 2; between: kept.
    for (const Case c : {Case{1.0f, 29.8f}, Case{5000.0f, 505.0f}, Case{100.0f, 100.0f}}) {
        view.camera.distance = c.distance;
        EXPECT_FLOAT_EQ(view.shadow_focus_distance(), c.focus) << c.distance;
        float scale = 0, distance = 0, half = 0;
        view.fit_light_camera(light_view, &scale, &distance, &half);
        EXPECT_GE(distance, 2500.0f) << "the light camera keeps its floor";
        // The half extent must reach at least as far as the focus distance, or the light's map
        // would not cover the area in focus.
        EXPECT_GE(half, c.focus);
        EXPECT_GT(scale, 0.0f);
    }
}

TEST(ViewFlags, ShaderFlags) {
    struct Case {
        i32 fog_enabled, fog_mode, reflections;
        u8 hdr;
        i32 extra;
        u32 expected;
    } cases[] = {
        {0, 2, 0, 0, 0, 0},          {1, 2, 0, 0, 0, 2},         {1, 0x800, 1, 0, 0, 0x820},
        {0, 0x800, 1, 1, 0, 0x8020}, {0, 0, 0, 0, 0x100, 0x100},
    };
    // The fog mode counts only while fog is on: mode 2 gives 0 when off and 2 when on. Reflections
    // add 0x20, so 0x800 becomes 0x820; post-processing adds 0x8000, giving 0x8020 with
    // reflections; the extra flags are merged in unchanged.
    for (const Case& c : cases) {
        View view;
        view.reset();
        view.set_fog_enabled(c.fog_enabled);
        view.set_fog_mode(c.fog_mode);
        view.set_reflections(c.reflections);
        view.set_post_process(c.hdr);
        view.extra_shader_flags = c.extra;
        EXPECT_EQ(view.shader_flags(), c.expected);
        EXPECT_EQ(view.effect_flags(), c.expected);
    }
}

TEST(ViewFlags, AdaptiveLimitSteps) {
    View view;
    view.reset();
    view.adaptive_limit_max = 1000.0f;
    view.step_adaptive_limit();
    EXPECT_FLOAT_EQ(view.adaptive_limit, 0.0f);  // off: nothing moves

    view.adaptive_enabled = 1;
    // A limit of 0 means not started yet, so the first step goes to the maximum whatever the
    // count.
    view.step_adaptive_limit();
    EXPECT_FLOAT_EQ(view.adaptive_limit, 1000.0f);  // the first step starts at the top
    view.adaptive_target = 5;
    view.adaptive_count = 9;  // too many: step down
    view.step_adaptive_limit();
    EXPECT_FLOAT_EQ(view.adaptive_limit, 900.0f);
    // A full step of 100 would take 50 below zero; the limit stops at its floor of 10 instead.
    view.adaptive_limit = 50.0f;
    view.step_adaptive_limit();
    EXPECT_FLOAT_EQ(view.adaptive_limit, 10.0f);
    view.adaptive_count = 1;  // too few: step up, capped
    // 950 + 100 would be 1050, so the maximum of 1000 holds it.
    view.adaptive_limit = 950.0f;
    view.step_adaptive_limit();
    EXPECT_FLOAT_EQ(view.adaptive_limit, 1000.0f);
    // A count equal to the target leaves the limit where it is.
    view.adaptive_count = 5;
    view.step_adaptive_limit();
    EXPECT_FLOAT_EQ(view.adaptive_limit, 1000.0f);
}

TEST(ViewFlags, FogVolumeSwapsItsLastTwoValues) {
    View view;
    view.reset();
    // Arguments 1, 2, 3 are stored as 1, 3, 2, so code that reads the array by index must expect
    // the stored order, not that of the call.
    view.set_fog_volume(1, 2, 3);
    EXPECT_FLOAT_EQ(view.fog_volume[0], 1);
    EXPECT_FLOAT_EQ(view.fog_volume[1], 3);
    EXPECT_FLOAT_EQ(view.fog_volume[2], 2);
}

}  // namespace
