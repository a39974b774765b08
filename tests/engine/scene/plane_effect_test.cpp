// Texture effects and texture animations on meshes: binding an effect's
// layer to the material it names, the device program that scrolls the
// texture by the effect clock at every draw, the numbered frames, the
// window of a texture-control record, and the stage animators of a model's
// texture animation.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/sys.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/texfx/tex_anim.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/tex_anim_scripts.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"
#include "tools/datagen/texture_writer.h"

using scene_test::Vertex1;

namespace {

// Builds a one-layer effect script in which only the name, texture, frame count and U rate vary.
// The fixed values are what the tests check later: base alpha 200, 100 ms per frame, a V offset of
// 0.5, and U wrapping while V does not. The numbers come in as text because they are pasted
// straight into the script.
std::string effect_script(const char* name, const char* texture, const char* frames, const char* rate) {
    return datagen::crlf_text(std::string("Version 1\nLayers 1\nName ") + name +
                              "\nMaterial 1\nStages 1\nBaseAlpha 200\nSpare 0\n"
                              "AlphaArg1 texture\nAlphaArg2 diffuse\nAlphaOp modulate\nColorArg1 texture\n"
                              "ColorArg2 diffuse\nColorOp modulate\nReserved disable\nFrameTime 100\nFrameCount " +
                              frames + "\nTexture " + texture + "\nURate " + rate +
                              "\nUWrap true\nVRate 0\nVWrap false\nBump false\nReflection false\nProjection false\n"
                              "UOffset 0\nVOffset 0.5\nUScale 1\nVScale 1\n");
}

class PlaneEffectTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this check keeps the
        // rest from running without a device.
        if (HasFatalFailure()) return;
        // NEON is the texture the script names and NEON1 to NEON3 are its numbered frames; each
        // needs a file of its own for the frame test to load.
        for (const char* name : {"WATER", "NEON", "NEON1", "NEON2", "NEON3"})
            tmp.write(std::string("TEXTURE/") + name + ".TGA",
                      datagen::tga_file(datagen::solid_image(4, 4, 0xFF808080u), 32, false));
        // The order of the records fixes the numbers the tests bind by: 1 is Flow and 2 is Neon,
        // while 0 stands for no effect.
        tmp.write("RESOURCE/texteff.res", datagen::res_lx_image({{"A", effect_script("Flow", "WATER", "0", "0.5")},
                                                                 {"B", effect_script("Neon", "NEON", "3", "0")}}));
        // Numbered from 1 in the same way: control 1 shifts the time by 250 ms within a 1000 ms
        // period, and control 2 has a 10000 ms period without a shift.
        tmp.write("RESOURCE/textctrl.res",
                  datagen::res_lx_image({{"A", datagen::crlf_text("Name Late\nPeriod 1000\nOffset 250\n")},
                                         {"B", datagen::crlf_text("Name Window\nPeriod 10000\nOffset 0\n")}}));
        texture_directory.init();
        texture_manager.init();
        // Without the cache a texture goes with its last reference, which the frame test needs in
        // order to make NEON3 count as not loaded.
        texture_manager.caching = 0;
        tex_effect_res.init();
        tex_control_res.init();
        saved_tick = sys.last_tick_time;
        saved_game = sys.game_time_ms;

        mesh.init(1, 0);
        mesh.alloc(3, 1, 1, 1);
        auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
        for (i32 i = 0; i < 3; ++i) v[i] = Vertex1{float(i), float(i % 2), 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
        mesh.set_triangle(0, 0, 0, 1, 2);
        mesh.invalidate(-1);
        view.reset();
        view.init();
    }
    void TearDown() override {
        // The mesh goes first because its materials hold textures of the manager. The script
        // tables follow, and the manager and directory come after them.
        view.free();
        mesh.free();
        sys.last_tick_time = saved_tick;
        sys.game_time_ms = saved_game;
        tex_anim_res.deinit();
        tex_control_res.deinit();
        tex_effect_res.deinit();
        texture_manager.caching = 1;
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        DeviceTest::TearDown();
    }

    // Draws the mesh at a tick time and gives the stage-0 texture matrix's translation.
    D3DMATRIX draw_at(u32 tick) {
        sys.last_tick_time = tick;
        // Emptying the log makes record 0 the draw of this call. A record fetched after draw_at
        // therefore has to be read before the next call.
        plat::d3d_reset_log();
        EXPECT_EQ(sys3d.device->BeginScene(), D3D_OK);
        mesh.draw(&view, 1, 0, nullptr);
        sys3d.device->EndScene();
        EXPECT_EQ(plat::d3d_draw_count(), 1u);
        const plat::DrawRecord* draw = plat::d3d_draw(0);
        return draw ? draw->texture_transforms[0] : D3DMATRIX{};
    }

    Plane mesh;
    View view;
    // Both clocks are global, so they are put back after each test. Scrolling and frame switches
    // run on the tick time, while the visibility window runs on the game time.
    u32 saved_tick = 0;
    u32 saved_game = 0;
};

TEST_F(PlaneEffectTest, BindingDressesTheNamedMaterial) {
    // The record is named "Flow", so the lookup ignores case.
    mesh.bind_texture_effect(tex_effect_res.find("flow"));
    const Material& m = mesh.materials[0];
    EXPECT_EQ(u32(m.stage_mode), 0x01000001u);
    EXPECT_TRUE(m.flags & TexEffect::kMaterialFlag);
    ASSERT_NE(m.textures[0], nullptr);
    EXPECT_STREQ(m.textures[0]->name, "WATER");
    mesh.bind_texture_effect(0);
    EXPECT_EQ(u32(mesh.materials[0].stage_mode), 0x01000001u) << "no effect changes nothing";
}

TEST_F(PlaneEffectTest, TheScrollFollowsTheClockAtEveryDraw) {
    mesh.bind_texture_effect(1);
    const D3DMATRIX early = draw_at(500);
    // At 0.5 cycles per second, 500 ms gives a U shift of 0.25. For two-component coordinates the
    // translation sits in the third row of the matrix, hence _31 and _32.
    EXPECT_NEAR(early._31, 0.25f, 1e-5);
    EXPECT_NEAR(early._32, 0.5f, 1e-5) << "the V offset";
    const plat::DrawRecord* draw = plat::d3d_draw(0);
    EXPECT_EQ(draw->stage_states[0][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT2));
    EXPECT_EQ(draw->stage_states[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(draw->stage_states[0][D3DTSS_COLORARG1], DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(draw->stage_states[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(draw->sampler_states[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(draw->sampler_states[0][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(draw->render_states[D3DRS_ALPHAREF], 4u);
    // The top byte of the texture factor is its alpha, where BaseAlpha from the script ends up.
    EXPECT_EQ(draw->render_states[D3DRS_TEXTUREFACTOR] >> 24, 200u) << "the base alpha";

    // The same material drawn again later scrolls on: 1500 ms is 3/4 of a cycle.
    EXPECT_NEAR(draw_at(1500)._31, 0.75f, 1e-5);
    // A control record shifts the time: (500 + 250) mod 1000.
    mesh.materials[0].effect_control = 1;
    // The shifted time is 750 ms, and 0.75 s at 0.5 cycles per second gives 0.375.
    EXPECT_NEAR(draw_at(500)._31, 0.375f, 1e-5);
}

TEST_F(PlaneEffectTest, FramesRunInOrderAndWaitForTexturesNotLoaded) {
    mesh.bind_texture_effect(2);
    Material& m = mesh.materials[0];
    ASSERT_STREQ(m.textures[0]->name, "NEON");
    // With the frames held by the manager each switch happens on time.
    TextureBase* held[3];
    // Holding a reference to each frame keeps it loaded, so no switch in the table below has to
    // wait.
    for (i32 i = 0; i < 3; ++i)
        held[i] =
            texture_manager.load(("NEON" + std::to_string(i + 1)).c_str(), TextureManager::LOAD_IMAGE, false, false);
    const struct {
        u32 tick;
        const char* shown;
    } steps[] = {{50, "NEON"}, {100, "NEON2"}, {150, "NEON2"}, {200, "NEON3"}, {300, "NEON1"}, {400, "NEON2"}};
    for (const auto& s : steps) {
        sys.last_tick_time = s.tick;
        mesh.switch_effect_frames(&m, &view);
        EXPECT_STREQ(m.textures[0]->name, s.shown) << "at " << s.tick;
    }
    // The material still shows NEON2, but nothing keeps NEON3 any longer.
    for (TextureBase* t : held) texture_manager.release(t);
    // NEON3 is not loaded now: the switch waits min(10 x 100, 500) ms.
    sys.last_tick_time = 899;
    // The last switch was at 400, so the 500 ms wait ends at 900 and this call is 1 ms early.
    mesh.switch_effect_frames(&m, &view);
    EXPECT_STREQ(m.textures[0]->name, "NEON2");
    sys.last_tick_time = 900;
    mesh.switch_effect_frames(&m, &view);
    // Frames advance from the one shown, not from the clock: 900 / 100 mod 3 is 0, which would
    // have given NEON1.
    EXPECT_STREQ(m.textures[0]->name, "NEON3");
}

TEST_F(PlaneEffectTest, OnlyABumpMappedWaterHandsTheDeviceItsViewSpacePosition) {
    mesh.bind_texture_effect(1);
    mesh.position = {100, 200, 30};
    // The value 7 is a marker that shows whether the call wrote to the position at all.
    sys3d.water_position = {7, 7, 7};
    mesh.switch_effect_frames(&mesh.materials[0], &view);
    EXPECT_EQ(sys3d.water_position.x, 7) << "an ordinary mesh leaves it alone";
    // Surface mode 2 is the only thing that changes between the two calls, so it alone decides
    // whether the position is written.
    mesh.set_surface_mode(2);
    mesh.switch_effect_frames(&mesh.materials[0], &view);
    D3DVECTOR in_view;
    point_transform(&in_view, &mesh.position, view.get_view_matrix());
    EXPECT_FLOAT_EQ(sys3d.water_position.x, in_view.x);
    EXPECT_FLOAT_EQ(sys3d.water_position.y, -in_view.y) << "y is flipped";
    EXPECT_FLOAT_EQ(sys3d.water_position.z, in_view.z);
}

// The control's period is 10000 ms, and one scroll cycle at 0.5 per second lasts 2000 ms. The mesh
// is ready only during that first cycle of each period: 1000 is inside, 3000 is past it, and 10500
// wraps to 500 and is inside again.
TEST_F(PlaneEffectTest, AControlRecordHidesTheMeshOutsideItsWindow) {
    mesh.bind_texture_effect(1);
    mesh.materials[0].effect_control = 2;
    EXPECT_TRUE(mesh.is_ready()) << "effects take part only with check_effects";
    mesh.check_effects = 2;
    sys.game_time_ms = 1000;
    EXPECT_TRUE(mesh.is_ready());
    sys.game_time_ms = 3000;
    EXPECT_FALSE(mesh.is_ready()) << "past the 2000 ms cycle of the shift";
    sys.game_time_ms = 10500;
    EXPECT_TRUE(mesh.is_ready());
}

TEST_F(PlaneEffectTest, TextureAnimationsSetTheStagesOfTheirMaterial) {
    // In an ANIMUV line the first number is the material and the second the stage, so the first
    // line drives stage 1 of material 0.
    read_tex_anim_scripts(tex_anim_res, {"[HEADER]\nVersion 1\n[MODEL]\nName Crate\nKind Static\n[CURVE]\n"
                                         "{ LINEAR 0 0 1 1000 }\n[/CURVE]\n[ANIMUV]\n{ 0 1 0 -1 }\n{ 3 0 0 0 }\n"
                                         "[/ANIMUV]\n"});

    mesh.bind_texture_animation("CRATE", 0);
    // Animations count from 1, and the name matches whatever its case.
    ASSERT_EQ(mesh.effect_index, 1);
    mesh.effect_value = 1234;
    mesh.apply_texture_animation(0);
    TexAnim* anim = tex_anim_res.anim(1);
    EXPECT_EQ(sys3d.pending_state().texture_animation[1], &anim->stages[0].animator);
    EXPECT_EQ(sys3d.pending_state().texture_animation[0], nullptr) << "the other line is for material 3";
    EXPECT_EQ(sys3d.animation_time, 1234u);
    // Material 1 has no line of its own, so applying it must clear the stages; otherwise the
    // animator set for material 0 would stay on the device for the next draw.
    mesh.apply_texture_animation(1);
    for (i32 stage = 0; stage < Sys3d::kStages; ++stage)
        EXPECT_EQ(sys3d.pending_state().texture_animation[stage], nullptr);

    Plane other;
    other.init(1, 0);
    other.alloc(3, 1, 1, 1);
    other.bind_texture_animation("Barrel", 0);
    // The -1 records the miss, as distinct from an index that was found.
    EXPECT_EQ(other.effect_index, -1) << "looked up once and missed";
    // TearDown frees only the fixture's own mesh, so this one is freed here.
    other.free();
}

}  // namespace
