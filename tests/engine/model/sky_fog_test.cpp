// The sky cube's two forms, and the view fog's device states on the
// headless device: what reaches the device, and what the caches hold back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/model/sky_box.h"
#include "engine/model/view_fog.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device/texture_fixture.h"

namespace {

// Mirrors the sky's vertex layout so that the raw buffer can be read through a cast: position,
// colour and three texture coordinates, 28 bytes. It has to change together with
// SkyBox::kVertexKind.
struct SkyVertex {
    float x, y, z;
    u32 colour;
    float u, v, w;
};

const SkyVertex* sky_vertices(SkyBox& sky) { return static_cast<const SkyVertex*>(sky.get_vertices(nullptr)); }

class SkyBoxTest : public texture_test::DeviceTest {};

TEST_F(SkyBoxTest, FacesFollowTheMaskAndTakeOneMaterialEach) {
    struct Case {
        // Bit f asks for face f: 63 is all six, 5 is faces 0 and 2, and 0 builds an empty mesh.
        i32 mask;
        // Materials count up from the first one over the faces that are built, not by face number.
        // With mask 5 and first material 7, face 2 therefore takes 8, not 9.
        std::vector<i32> materials;  // per triangle pair, in order
    } cases[] = {{63, {7, 8, 9, 10, 11, 12}}, {5, {7, 8}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        SkyBox sky;
        sky.setup(false);
        sky.build(500, 7, c.mask);
        EXPECT_EQ(sky.kind, SkyBox::kVertexKind);
        // Faces share no corners in this form, so mask 63 gives 24 vertices and 12 triangles.
        ASSERT_EQ(sky.vertex_count, i32(c.materials.size()) * 4);
        ASSERT_EQ(sky.triangle_count, i32(c.materials.size()) * 2);
        for (size_t f = 0; f < c.materials.size(); f++) {
            EXPECT_EQ(sky.triangle_materials[f * 2], c.materials[f]);
            EXPECT_EQ(sky.triangle_materials[f * 2 + 1], c.materials[f]);
            // (p0, p1, p2) and (p2, p1, p3) of the face's four vertices.
            const u16 base = u16(f * 4);
            const u16 want[6] = {base, u16(base + 1), u16(base + 2), u16(base + 2), u16(base + 1), u16(base + 3)};
            for (int i = 0; i < 6; i++) EXPECT_EQ(sky.indices[f * 6 + i], want[i]);
        }
        for (i32 i = 0; i < sky.vertex_count; i++) {
            const SkyVertex& v = sky_vertices(sky)[i];
            // The size passed to build is the distance from the centre to a face, so the cube's
            // edge is twice that.
            EXPECT_EQ(std::fabs(v.x), 500);
            EXPECT_EQ(std::fabs(v.y), 500);
            EXPECT_EQ(std::fabs(v.z), 500);
            EXPECT_EQ(v.colour, 0xFFFFFFFFu);
            EXPECT_EQ(v.w, 1);
        }
        sky.destroy();
    }
    // Mask 5: faces 0 and 2; face 2 starts at (-s, s, s) with (0, 0), its
    // last corner (s, s, -s) has (1, 1).
    SkyBox sky;
    sky.setup(false);
    sky.build(2, 0, 5);
    const SkyVertex* v = sky_vertices(sky);
    EXPECT_EQ(v[0].x, 2);
    EXPECT_EQ(v[0].y, -2);
    // Vertices are packed by built face, so face 2, the second one built, starts at vertex 4 and
    // ends at vertex 7.
    EXPECT_EQ(v[4].x, -2);
    EXPECT_EQ(v[4].y, 2);
    EXPECT_EQ(v[4].u, 0);
    EXPECT_EQ(v[7].x, 2);
    EXPECT_EQ(v[7].z, -2);
    EXPECT_EQ(v[7].u, 1);
    EXPECT_EQ(v[7].v, 1);
    sky.destroy();
}

TEST_F(SkyBoxTest, SharedCornersPointIntoACubeTextureWhateverTheMask) {
    SkyBox sky;
    // The other form: eight corners shared by twelve triangles, with one material for the whole
    // cube.
    sky.setup(true);
    EXPECT_EQ(sky.kind, SkyBox::kVertexKind) << "converted at set-up";
    // The mask asks for face 0 alone, yet the full cube is expected, since this form takes no
    // notice of it.
    sky.build(1000, 3, 1);
    ASSERT_EQ(sky.vertex_count, 8);
    ASSERT_EQ(sky.triangle_count, 12);
    for (i32 t = 0; t < 12; t++) EXPECT_EQ(sky.triangle_materials[t], 3);
    for (i32 i = 0; i < 8; i++) {
        const SkyVertex& c = sky_vertices(sky)[i];
        EXPECT_EQ(std::fabs(c.x), 1000);
        // The direction of a corner at (x, y, z) is (-y, z, x).
        EXPECT_EQ(c.u, -c.y);
        EXPECT_EQ(c.v, c.z);
        EXPECT_EQ(c.w, c.x);
    }
    // Corner 4 at (1000, 1000, -1000) therefore has the direction (-1000, -1000, 1000).
    const SkyVertex& c4 = sky_vertices(sky)[4];
    EXPECT_EQ(c4.x, 1000);
    EXPECT_EQ(c4.y, 1000);
    EXPECT_EQ(c4.z, -1000);
    EXPECT_EQ(sky.indices[0], 1);
    EXPECT_EQ(sky.indices[1], 4);
    EXPECT_EQ(sky.indices[2], 3);
    sky.destroy();

    // A scene frees the sky box it was given (through the sky mesh type).
    Scene scene;
    scene.reset();
    scene.init();
    // Made on the heap and not destroyed here, because the scene takes it over and frees it. A
    // local sky box would be freed twice.
    SkyBox* owned = mem_new<SkyBox>();
    owned->setup(false);
    owned->build(10, 0, SkyBox::kAllFaces);
    scene.set_mesh(owned);
    scene.free();
}

TEST_F(SkyBoxTest, QuadCornersTurnAndMove) {
    // Corners 1 and 2 stay at zero, which the last checks rely on.
    D3DVECTOR quad[4] = {};
    quad_set_corner(quad, 0, D3DVECTOR{1, 0, 0});
    quad_set_corner(quad, 3, D3DVECTOR{0, 2, 0});
    // A quarter heading with scale 2: x goes to the heading's turn of it.
    quad_rotate(quad, float(M_PI / 2), 0, 0, 2);
    // Lengths and the angle between corners are checked rather than coordinates, so the test does
    // not fix which way a heading turns. The scale makes 1 into 2 and 2 into 4.
    EXPECT_NEAR(std::hypot(quad[0].x, quad[0].y), 2, 1e-5);
    EXPECT_NEAR(std::hypot(quad[3].x, quad[3].y), 4, 1e-5);
    EXPECT_NEAR(quad[0].x * quad[3].x + quad[0].y * quad[3].y, 0, 1e-5) << "still at right angles";
    quad_move(quad, D3DVECTOR{1, 1, 1});
    // Corner 1 was at the origin, where turning and scaling leave it, so the move alone puts it at
    // (1, 1, 1).
    EXPECT_NEAR(quad[1].x, 1, 1e-6);
    EXPECT_NEAR(quad[1].z, 1, 1e-6);
}

// ---- fog ----

class ViewFogTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        fog.reset();
        fog.init();
        // This sends the fog's start and end to the device at once, before the log is cleared, so
        // the tests do not see them in their counts.
        fog.set_linear(0xFF102030u, 100, 900);
        // The flags are global and change what apply does, so a test starts from none.
        sys3d.current.effect_flags = 0;
        // Comes last, so that the counts begin after the set-up's own state changes.
        plat::d3d_reset_log();
    }
    // Counts the times a state was sent, whatever the value. Compared with the count for one
    // value, it shows that no other value went out.
    static unsigned sent(D3DRENDERSTATETYPE state) { return plat::d3d_render_state_count(state); }
    ViewFog fog;
};

TEST_F(ViewFogTest, LinearFogIsSetOnceAndThenHeldByTheCaches) {
    fog.apply(ViewFog::KIND_DEVICE, ViewFog::kNoStage, 0);
    fog.apply(ViewFog::KIND_DEVICE, ViewFog::kNoStage, 0);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGENABLE, TRUE), 1u);
    EXPECT_EQ(sent(D3DRS_FOGENABLE), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGCOLOR, 0xFF102030u), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR), 1u);
    // Start and end went out with set_linear already.
    EXPECT_EQ(sent(D3DRS_FOGSTART), 0u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGTABLEMODE, D3DFOG_NONE), 1u);
    EXPECT_EQ(sent(D3DRS_FOGTABLEMODE), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_RANGEFOGENABLE, TRUE), 1u) << "the device measures range fog";
    EXPECT_EQ(fog.fog_on, 1);
    DWORD start = 0;
    // The log no longer holds the start value, so the device is asked for it.
    sys3d.device->GetRenderState(D3DRS_FOGSTART, &start);
    // Direct3D takes float render states as the bits of the float in a DWORD, so the comparison is
    // made on bits.
    EXPECT_EQ(start, float_state_bits(100));

    plat::d3d_reset_log();
    fog.set_linear(0xFF102030u, 100, 900);
    EXPECT_EQ(sent(D3DRS_FOGSTART) + sent(D3DRS_FOGEND), 0u) << "unchanged values stop at the cache";
    // Only the start differs from the last call, 50 against 100, so one state is expected.
    fog.set_linear(0xFF102030u, 50, 900);
    EXPECT_EQ(sent(D3DRS_FOGSTART), 1u);

    fog.disable();
    fog.disable();
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGENABLE, FALSE), 1u);
    EXPECT_EQ(fog.fog_on, 0);
}

TEST_F(ViewFogTest, ScatteringUnsupportedKindsAndShadersTurnFogAside) {
    fog.apply(ViewFog::KIND_DEVICE, ViewFog::kNoStage, 0);
    sys3d.current.effect_flags = 0x800;
    // With this flag set, apply switches off the fog that the call above turned on, rather than
    // leaving it standing.
    fog.apply(ViewFog::KIND_DEVICE, ViewFog::kNoStage, 0);
    EXPECT_EQ(fog.fog_on, 0);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGENABLE, FALSE), 1u);
    sys3d.current.effect_flags = 0;

    plat::d3d_reset_log();
    // Kind 0 without a stage leaves the texture stages alone. Given stage 1, it disables that
    // stage's colour and alpha operations.
    fog.apply(0, ViewFog::kNoStage, 0);
    EXPECT_EQ(plat::d3d_stage_state_count(1, D3DTSS_COLOROP), 0u);
    fog.apply(0, 1, 0);
    EXPECT_EQ(plat::d3d_stage_state_count(1, D3DTSS_COLOROP, D3DTOP_DISABLE), 1u);
    EXPECT_EQ(plat::d3d_stage_state_count(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE), 1u);
    // The texture fogs are offered only with vertex shaders, which this
    // device has not: applying them changes nothing but their stage.
    EXPECT_EQ(ViewFog::supported_kinds(), ViewFog::KIND_DEVICE);

    sys3d.vertex_shader_in_use = 1;
    // The linear vertex mode was set by the first apply, so going to none is a real change that
    // passes the cache.
    fog.apply(ViewFog::KIND_DEVICE, ViewFog::kNoStage, 0);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGVERTEXMODE, D3DFOG_NONE), 1u) << "a shader fogs by itself";
    // Put back by hand, because the flag is global and would otherwise reach later tests.
    sys3d.vertex_shader_in_use = 0;
}

TEST_F(ViewFogTest, TheHeightRangeMovesOnlyWithTheSettings) {
    // The range comes from the heights of the two points, 0 and 50, and the distance between them,
    // about 111.8.
    fog.set_height(0xFF000000u, 0.005f, 0, 10, D3DVECTOR{0, 0, 0}, D3DVECTOR{100, 0, 50});
    EXPECT_EQ(fog.range_low, 0);
    EXPECT_EQ(fog.range_high, 50);
    EXPECT_NEAR(fog.range_distance, std::sqrt(100.0f * 100 + 50 * 50), 1e-3);
    // Same settings, moved camera: nothing changes.
    fog.set_height(0xFF000000u, 0.005f, 0, 10, D3DVECTOR{0, 0, -500}, D3DVECTOR{10, 0, 900});
    EXPECT_EQ(fog.range_low, 0);
    EXPECT_EQ(fog.range_high, 50);
    // New density, points within the kept range and length: range kept.
    fog.set_height(0xFF000000u, 0.006f, 0, 10, D3DVECTOR{0, 0, 1}, D3DVECTOR{100, 0, 48});
    // Heights 1 and 48 lie inside 0 to 50, and the new length of about 110.5 is below the kept
    // 111.8, so neither limit forces a new range.
    EXPECT_EQ(fog.range_high, 50);
    // The new density still clears this flag, even though the range was kept.
    EXPECT_EQ(fog.height_valid, 0);
    // Leaving the range resets it.
    fog.set_height(0xFF000000u, 0.007f, 0, 10, D3DVECTOR{0, 0, 0}, D3DVECTOR{100, 0, 60});
    // Height 60 is above 50, and the length of about 116.6 is also past the kept one, so the range
    // is taken afresh from the points.
    EXPECT_EQ(fog.range_high, 60);
}

TEST_F(ViewFogTest, TheViewBindsItsFogWhenTheDrawAsksForIt) {
    Scene scene;
    scene.reset();
    scene.init();
    View view;
    view.reset();
    view.init();
    view.set_scene(&scene);
    ASSERT_NE(view.fog, nullptr);
    view.set_fog_color(ColorRGBA{0x40, 0x80, 0xC0, 0xFF});
    view.set_fog_range(10, 20);
    view.set_fog_mode(ViewFog::KIND_DEVICE);
    view.set_fog_enabled(1);
    // Cleared after the view is configured, so that the counts belong to the binding alone.
    plat::d3d_reset_log();

    sys3d.current.effect_flags = 0x2;
    view.bind_fog(-1);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGENABLE, TRUE), 1u);
    // The colour is given as red, green, blue, alpha, while the device takes alpha in the top
    // byte: 40, 80, C0, FF becomes FF4080C0.
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGCOLOR, 0xFF4080C0u), 1u);
    DWORD end = 0;
    sys3d.device->GetRenderState(D3DRS_FOGEND, &end);
    EXPECT_EQ(end, float_state_bits(20));

    sys3d.current.effect_flags = 0;
    view.bind_fog(-1);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_FOGENABLE, FALSE), 1u) << "a draw without fog bits";
    // The draw asks for fog again, so the view's own switch is the one thing left that can turn it
    // off.
    sys3d.current.effect_flags = 0x2;
    view.set_fog_enabled(0);
    view.bind_fog(-1);
    EXPECT_EQ(view.fog->fog_on, 0);
    // The view holds the scene it was given, so it is freed first.
    view.free();
    scene.free();
}

}  // namespace
