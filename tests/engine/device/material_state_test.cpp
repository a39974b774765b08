/*
 * Checks how Sys3d turns a material into Direct3D fixed-function state. Setters fill a pending
 * state, and apply_material_state resolves it, sends what differs to the device and records the
 * outcome as the current state, which may hold other values than were asked for. The tests compare
 * these two states, the remembered render_states and stage_states, and the headless device's call
 * log, which is cleared just before the step to be measured. The texture animation tests use the
 * global sys3d instead of the fixture's object, so they call init and shutdown themselves.
 */
#include "engine/device/texture_animation.h"
#include "tests/engine/device/sys3d_fixture.h"

using namespace sys3d_test;
using plat::d3d_call_count;
using plat::d3d_render_state_count;
using plat::d3d_stage_state_count;
using plat::D3DCall;

namespace {

// Counts render, texture stage and sampler states only. Vertex layouts and shader bindings are not
// included and have to be counted on their own.
unsigned state_calls() {
    return d3d_call_count(D3DCall::SetRenderState) + d3d_call_count(D3DCall::SetTextureStageState) +
           d3d_call_count(D3DCall::SetSamplerState);
}

// The blend mode must be set before the flags, because filter_effect_flags looks at the pending
// blend mode: 0x20 survives only if 26 is already there. Light map layer, tint colour, glow pass
// and mirroring are left as they were, so a test that changes them carries them into its next
// material.
void set_material(Sys3d& s, u32 blend, u32 stage, u32 filter, u32 flags, u32 raster) {
    s.set_vertex_kind(1);
    s.set_blend_mode(blend);
    s.set_stage_mode(stage);
    s.select_filter_preset(filter);
    s.set_effect_flags(s.filter_effect_flags(flags));
    s.set_raster_word(raster);
}

}  // namespace

TEST_F(Sys3dTest, IdenticalMaterialsIssueNothingTheSecondTime) {
    start();
    set_material(*s, 10, 2, 1, 0, 0x100);
    s->apply_material_state();
    EXPECT_GT(state_calls(), 0u);
    EXPECT_EQ(s->current_state().blend_mode, 10u);
    EXPECT_EQ(s->render_states[RS_alphablendenable], 1u);
    EXPECT_EQ(s->render_states[RS_srcblend], static_cast<u32>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(s->render_states[RS_alpharef], 4u);
    EXPECT_EQ(s->stage_states[1][SS_colorop], static_cast<u32>(D3DTOP_BLENDTEXTUREALPHA));
    EXPECT_EQ(s->stage_states[2][SS_colorop], static_cast<u32>(D3DTOP_DISABLE));

    // The same values go through the setters again. They must not even mark the state as changed,
    // which is why changed is checked as well as the call count.
    plat::d3d_reset_log();
    set_material(*s, 10, 2, 1, 0, 0x100);
    s->apply_material_state();
    EXPECT_EQ(state_calls(), 0u);
    EXPECT_EQ(s->changed, 0u);
}

TEST_F(Sys3dTest, BlendModeTwentySixNeedsItsFlag) {
    start();
    set_material(*s, 26, 19, 1, 0x20, 0);
    EXPECT_EQ(s->pending_state().effect_flags, 0x20u);
    s->apply_material_state();
    EXPECT_EQ(s->current_state().blend_mode, 26u);
    EXPECT_EQ(s->render_states[RS_srcblend], static_cast<u32>(D3DBLEND_SRCCOLOR));

    // Only the flag is missing this time, and mode 26 is resolved to 0 on apply. The current state
    // therefore holds 0, not the mode that was requested.
    set_material(*s, 26, 19, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->current_state().blend_mode, 0u);
    EXPECT_EQ(s->render_states[RS_alphablendenable], 0u);
    // filter_effect_flags drops 0x20 unless the pending blend mode is 26.
    s->set_blend_mode(3);
    // Of 0x82E only 0x800 is left: with this material pending the low bits 0xE are dropped along
    // with 0x20.
    EXPECT_EQ(s->filter_effect_flags(0x20 | 0x800 | 0xE), 0x800u);
}

TEST_F(Sys3dTest, LightMapLayerAddsTheMultiplyAddStage) {
    start();
    set_material(*s, 0, 13, 1, 0, 0);
    s->set_light_map_layer(1);
    s->apply_material_state();
    // The operation computes arg0 + arg1 * arg2, here the colour so far plus the light map scaled
    // by the texture factor. Stage 2 must be disabled so that the chain of stages ends there.
    EXPECT_EQ(s->stage_states[1][SS_colorop], static_cast<u32>(D3DTOP_MULTIPLYADD));
    EXPECT_EQ(s->stage_states[1][SS_colorarg1], D3DTA_TEXTURE);
    EXPECT_EQ(s->stage_states[1][SS_colorarg2], D3DTA_TFACTOR);
    EXPECT_EQ(s->stage_states[1][SS_colorarg0], D3DTA_CURRENT);
    EXPECT_EQ(s->stage_states[2][SS_colorop], static_cast<u32>(D3DTOP_DISABLE));

    // The layer's setter is enough to make the next apply rebuild the stages; no other part of the
    // material changes.
    s->set_light_map_layer(0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[1][SS_colorop], static_cast<u32>(D3DTOP_DISABLE));
    EXPECT_EQ(s->stage_states[0][SS_colorop], static_cast<u32>(D3DTOP_MODULATE));
}

TEST_F(Sys3dTest, BlendAndTintStagesFollowFlagsSwitchAndDevice) {
    start();
    // A stage of -1 means that the effect gets none. flags_after is what the current state keeps
    // once the flags of effects without a stage are removed.
    struct Case {
        u32 stage_mode;
        u32 flags;
        u8 shader_effects;
        i32 blend_stage;
        i32 tint_stage;
        u32 flags_after;
    };
    // Flags 0xC together ask for a blend stage and 0x80 for a tint stage; the stage mode decides
    // where each goes. Mode 12 with 0x8C and the switch off puts the blend at stage 3 and refuses
    // the tint, so 0xC is left; with the switch on both share stage 3 and 0x8C stays. Mode 56
    // takes only the tint, at stage 4, and mode 33 takes neither, which leaves 0.
    const Case cases[] = {
        {2, 0xC | 0x80, 0, 2, 2, 0xC | 0x80},
        {2, 0x4 | 0x80, 0, -1, 2, 0x80},  // the blend stage needs both flags
        {2, 0x8, 0, -1, -1, 0},
        {12, 0xC | 0x80, 0, 3, -1, 0xC},  // switch off: no tint stage for 12..18
        {12, 0xC | 0x80, 1, 3, 3, 0xC | 0x80},
        {14, 0x80, 1, -1, 1, 0x80},
        {56, 0xC | 0x80, 0, -1, 4, 0x80},
        {33, 0xC | 0x80, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        s->shader_effects = c.shader_effects;
        set_material(*s, 0, c.stage_mode, 1, c.flags, 0);
        s->apply_material_state();
        EXPECT_EQ(s->current_state().blend_stage, c.blend_stage) << c.stage_mode << " " << c.flags;
        EXPECT_EQ(s->current_state().tint_stage, c.tint_stage) << c.stage_mode << " " << c.flags;
        EXPECT_EQ(s->current_state().effect_flags, c.flags_after) << c.stage_mode << " " << c.flags;
    }

    // A blend stage the device does not have is dropped.
    s->caps.MaxSimultaneousTextures = 3;
    set_material(*s, 0, 3, 1, 0xC, 0);
    s->apply_material_state();
    EXPECT_EQ(s->current_state().blend_stage, -1);
    EXPECT_EQ(s->current_state().effect_flags & 0xC, 0u);
}

TEST_F(Sys3dTest, TintColourReachesTheTextureFactorOnlyWithATintStage) {
    start();
    set_material(*s, 0, 2, 1, 0x80, 0);
    s->set_tint_color(0xFF336699);
    s->apply_material_state();
    EXPECT_EQ(d3d_render_state_count(D3DRS_TEXTUREFACTOR, 0xFF336699), 1u);
    EXPECT_EQ(s->stage_states[2][SS_colorop], static_cast<u32>(D3DTOP_MODULATE));
    EXPECT_EQ(s->stage_states[2][SS_colorarg1], D3DTA_TFACTOR);

    // Direct3D has one texture factor for all stages, so a colour without a tint stage must not be
    // written to it. The current state still takes the new colour.
    plat::d3d_reset_log();
    set_material(*s, 0, 2, 1, 0, 0);
    s->set_tint_color(0xFF000000);
    s->apply_material_state();
    EXPECT_EQ(d3d_render_state_count(D3DRS_TEXTUREFACTOR), 0u);
    EXPECT_EQ(s->current_state().tint_color, 0xFF000000u);
}

TEST_F(Sys3dTest, ChangingStageModeGivesStagesTheirOwnCoordinatesBack) {
    start();
    set_material(*s, 0, 12, 1, 0, 0);
    s->set_light_map_layer(1);
    s->apply_material_state();
    // Stage 1 has to be sharing coordinate set 0 here, or the return to its own set 1 below would
    // prove nothing.
    ASSERT_EQ(s->stage_states[1][SS_texcoordindex], 0u);

    plat::d3d_reset_log();
    set_material(*s, 0, 5, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[1][SS_texcoordindex], 1u);
    EXPECT_EQ(d3d_stage_state_count(1, D3DTSS_TEXCOORDINDEX, 1), 1u);
    EXPECT_EQ(s->stage_states[1][SS_colorop], static_cast<u32>(D3DTOP_MODULATE));
    EXPECT_EQ(s->stage_states[1][SS_colorarg2], D3DTA_CURRENT);

    // Leaving mode 40 gives stage 0 wrap addressing back.
    set_material(*s, 0, 40, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[0][SS_addressu], static_cast<u32>(D3DTADDRESS_CLAMP));
    set_material(*s, 0, 19, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[0][SS_addressu], static_cast<u32>(D3DTADDRESS_WRAP));
}

TEST_F(Sys3dTest, RasterWordAndMirroring) {
    start();
    struct Case {
        u32 raster;
        i32 mirrored;
        u32 cull;
    };
    // The low values 0, 1 and 2 of the raster word choose clockwise, counter-clockwise and no
    // culling. Mirroring reverses the winding of triangles, so it swaps the first two and leaves
    // the third alone.
    const Case cases[] = {
        {0, 0, D3DCULL_CW},  {1, 0, D3DCULL_CCW}, {2, 0, D3DCULL_NONE},
        {0, 1, D3DCULL_CCW}, {1, 1, D3DCULL_CW},  {2, 1, D3DCULL_NONE},
    };
    for (const Case& c : cases) {
        s->set_mirrored(c.mirrored);
        set_material(*s, 0, 19, 1, 0, c.raster);
        s->apply_material_state();
        EXPECT_EQ(s->render_states[RS_cullmode], c.cull) << c.raster << " " << c.mirrored;
    }
    // Mirroring changes the cull mode of the applied raster word at once.
    s->set_mirrored(0);
    set_material(*s, 0, 19, 1, 0, 0);
    s->apply_material_state();
    s->set_mirrored(1);
    EXPECT_EQ(s->render_states[RS_cullmode], static_cast<u32>(D3DCULL_CCW));
    s->set_mirrored(0);

    // One word carries several settings at once. Its last digit 1 selects counter-clockwise
    // culling as in the table above, and the depth bias is compared as the bits of a float because
    // render states are passed as DWORDs.
    set_material(*s, 0, 19, 1, 0, 0x2131);
    s->apply_material_state();
    EXPECT_EQ(s->render_states[RS_cullmode], static_cast<u32>(D3DCULL_CCW));
    EXPECT_EQ(s->render_states[RS_depthbias], float_state_bits(-3e-5f));
    EXPECT_EQ(s->render_states[RS_alpharef], 4u);
    EXPECT_EQ(s->render_states[RS_ambientmaterialsource], static_cast<u32>(D3DMCS_COLOR2));
}

TEST_F(Sys3dTest, VertexKindEightSwitchesVertexBlending) {
    start();
    s->set_vertex_kind(8);
    s->apply_material_state();
    EXPECT_EQ(d3d_render_state_count(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS), 1u);
    // Applying the state must not draw anything; the layout is therefore read back from the device
    // and not from a recorded draw.
    EXPECT_EQ(plat::d3d_last_draw(), nullptr);
    DWORD fvf = 0;
    s->device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x156u);
    s->set_vertex_kind(1);
    s->apply_material_state();
    EXPECT_EQ(d3d_render_state_count(D3DRS_VERTEXBLEND, D3DVBF_DISABLE), 1u);
    s->device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x152u);
}

// Materials drawn in a row on the fixed-function path keep its bindings:
// the layout and the empty shader slots are sent again only after a draw
// set its own layout, or for another vertex kind.
TEST_F(Sys3dTest, FixedFunctionBindingsReachTheDeviceOnlyWhenTheyChange) {
    start();
    set_material(*s, 0, 19, 1, 0, 0);
    s->apply_material_state();
    // The first apply has bound layout and shaders. The next material differs in blend, stages and
    // raster word but keeps vertex kind 1, so none of the bindings may be sent again.
    plat::d3d_reset_log();
    set_material(*s, 10, 2, 1, 0, 0x1);
    s->apply_material_state();
    EXPECT_EQ(d3d_call_count(D3DCall::SetFVF), 0u);
    EXPECT_EQ(d3d_call_count(D3DCall::SetVertexShader), 0u);
    EXPECT_EQ(d3d_call_count(D3DCall::SetPixelShader), 0u);

    // As the device's vertex blending does for a person.
    s->device->SetFVF(D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL);
    // The line above changed the layout on the device directly, behind the back of Sys3d. Without
    // this call the remembered layout would still match vertex kind 1, and the apply would leave
    // the wrong one bound.
    s->forget_vertex_layout();
    set_material(*s, 0, 19, 1, 0, 0);
    s->apply_material_state();
    DWORD fvf = 0;
    s->device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x152u);
    // One call is the direct one above, the other is the apply putting the layout back.
    EXPECT_EQ(d3d_call_count(D3DCall::SetFVF), 2u);

    s->set_vertex_kind(8);
    s->apply_material_state();
    s->device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x156u);
}

TEST_F(Sys3dTest, CustomBlendAndGlowMaskPass) {
    start();
    // Bit 0x10000 marks a custom blend: the lowest nibble is the source factor and the next one
    // the destination. D3DBLEND_INVSRCALPHA is 6, so the word is 0x1006E, with source 14 and
    // destination 6.
    set_material(*s, 0x10000 | (D3DBLEND_INVSRCALPHA << 4) | 0xE, 19, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->render_states[RS_srcblend], 0u);  // nibbles 14 and 15 give 0
    EXPECT_EQ(s->render_states[RS_destblend], static_cast<u32>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(s->render_states[RS_zwriteenable], 0u);

    // Glow pass 2 overrides the material. Blend mode 10 would normally use source alpha and stage
    // mode 12 its own texture operations, but the pass adds one to one and takes the colour from
    // the vertex and the alpha from the texture factor.
    s->set_glow_pass(2);
    set_material(*s, 10, 12, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->render_states[RS_srcblend], static_cast<u32>(D3DBLEND_ONE));
    EXPECT_EQ(s->render_states[RS_destblend], static_cast<u32>(D3DBLEND_ONE));
    EXPECT_EQ(s->stage_states[0][SS_colorop], static_cast<u32>(D3DTOP_SELECTARG1));
    EXPECT_EQ(s->stage_states[0][SS_colorarg1], D3DTA_DIFFUSE);
    EXPECT_EQ(s->stage_states[0][SS_alphaarg1], D3DTA_TFACTOR);

    s->set_glow_pass(0);
    set_material(*s, 48, 19, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->render_states[RS_blendop], static_cast<u32>(D3DBLENDOP_MAX));
    // Mode 48 left the maximum operation on the device. A mode that does not need it has to
    // restore addition, or the blend would depend on the draw before.
    set_material(*s, 6, 19, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->render_states[RS_blendop], static_cast<u32>(D3DBLENDOP_ADD));
}

// A texture-operation word given as the blend mode (the walls' caps give
// 0x20011, faded walls 0x20000) sets its whole state whatever the material
// before it left: lit, depth tested and written, unblended.
TEST_F(Sys3dTest, TextureOperationBlendModesSetTheirOwnState) {
    start();
    // Each earlier mode is paired with both words, ten runs in all, so that state left behind
    // shows up: mode 10, for one, leaves alpha blending on.
    for (const u32 before : {0u, 3u, 6u, 10u, 31u})
        for (const u32 mode : {0x20011u, 0x20000u}) {
            SCOPED_TRACE(testing::Message() << "after " << before << ", mode " << std::hex << mode);
            set_material(*s, before, 19, 1, 0, 0);
            s->apply_material_state();
            set_material(*s, mode, 19, 1, 0, 0);
            s->apply_material_state();
            EXPECT_EQ(s->current_state().blend_mode, mode);
            EXPECT_EQ(s->render_states[RS_lighting], 1u);
            EXPECT_EQ(s->render_states[RS_zenable], 1u);
            EXPECT_EQ(s->render_states[RS_zwriteenable], 1u);
            EXPECT_EQ(s->render_states[RS_alphablendenable], 0u);
            EXPECT_EQ(s->render_states[RS_alphatestenable], 0u);
            EXPECT_EQ(s->render_states[RS_specularenable], 0u);
        }
}

TEST_F(Sys3dTest, ResetReissuesTheMaterialState) {
    start();
    set_material(*s, 3, 19, 2, 0, 0x1);
    s->apply_material_state();
    // A Direct3D reset loses all device state, so what was applied before can no longer be trusted
    // to be there. The blend mode moves back to pending, and the current one gets a stale marker
    // that makes the next apply send it again. The raster word is already back before that apply.
    s->reset();
    // The remembered values are pending again and the raster word is back.
    EXPECT_EQ(s->pending_state().blend_mode, 3u);
    EXPECT_EQ(s->current_state().blend_mode, kStaleBlendMode);
    EXPECT_EQ(s->current_state().raster_word, 0x1u);
    EXPECT_EQ(s->render_states[RS_cullmode], static_cast<u32>(D3DCULL_CCW));
    EXPECT_EQ(s->pending_state().vertex_kind, 1);
    EXPECT_EQ(s->changed, 1u);
    plat::d3d_reset_log();
    s->apply_material_state();
    EXPECT_EQ(s->current_state().blend_mode, 3u);
    EXPECT_EQ(s->current_state().filter_preset, 2u);
}

// Texture animations drive the global device layer.
TEST_F(Sys3dTest, TextureAnimationsLastOneApply) {
    ASSERT_TRUE(sys3d.init());
    // The device layer keeps a pointer to the animation, as the comparison with its address below
    // shows, so the object has to live until it is cleared or the layer is shut down.
    TexelTimeLinearCurve u(0.0f, 0.0f, 1.0f, 1000);
    TexCoordAnimation animation;
    animation.init(&u, nullptr);
    sys3d.set_vertex_kind(1);
    sys3d.set_stage_mode(19);
    sys3d.set_texture_animation(2, &animation);
    EXPECT_EQ(sys3d.changed, 1u);
    sys3d.apply_material_state();
    EXPECT_EQ(sys3d.stage_states[2][SS_texturetransformflags], static_cast<u32>(D3DTTFF_COUNT2));
    EXPECT_EQ(sys3d.current_state().texture_animation[2], &animation);

    sys3d.set_texture_animation(2, nullptr);
    sys3d.set_stage_mode(5);
    sys3d.apply_material_state();
    EXPECT_EQ(sys3d.stage_states[2][SS_texturetransformflags], static_cast<u32>(D3DTTFF_DISABLE));
    EXPECT_EQ(sys3d.current_state().texture_animation[2], nullptr);
    sys3d.shutdown();
}

// A mesh clears every stage's animation before each draw; with none pending
// or applied that is free, but one left on the device from the draw before
// must still end with the next draw, and a later one must still apply.
TEST_F(Sys3dTest, ClearingTextureAnimationsEndsTheOneLeftOnTheDevice) {
    ASSERT_TRUE(sys3d.init());
    TexelTimeLinearCurve u(0.0f, 0.0f, 1.0f, 1000);
    TexCoordAnimation animation;
    animation.init(&u, nullptr);
    sys3d.set_vertex_kind(1);
    sys3d.set_stage_mode(19);
    // With nothing to clear, this call may return early, but it must not stop the animation set
    // right after it from being applied.
    sys3d.clear_texture_animations();
    sys3d.set_texture_animation(1, &animation);
    sys3d.apply_material_state();
    ASSERT_EQ(sys3d.current_state().texture_animation[1], &animation);
    ASSERT_EQ(sys3d.stage_states[1][SS_texturetransformflags], static_cast<u32>(D3DTTFF_COUNT2));

    // The next draw has no animation: its clear must end the applied one.
    sys3d.clear_texture_animations();
    // Nothing is pending at this point, so the mark must come from the animation still applied on
    // the device. A clear that looked at pending entries alone would leave stage 1 transforming
    // its coordinates.
    EXPECT_EQ(sys3d.changed, 1u);
    sys3d.apply_material_state();
    EXPECT_EQ(sys3d.current_state().texture_animation[1], nullptr);
    EXPECT_EQ(sys3d.stage_states[1][SS_texturetransformflags], static_cast<u32>(D3DTTFF_DISABLE));

    // Nothing left anywhere: a draw after a clear has no animation either.
    sys3d.clear_texture_animations();
    sys3d.apply_material_state();
    for (i32 stage = 0; stage < Sys3d::kStages; ++stage)
        EXPECT_EQ(sys3d.current_state().texture_animation[stage], nullptr) << "stage " << stage;

    sys3d.clear_texture_animations();
    sys3d.set_texture_animation(3, &animation);
    sys3d.apply_material_state();
    EXPECT_EQ(sys3d.current_state().texture_animation[3], &animation);
    EXPECT_EQ(sys3d.stage_states[3][SS_texturetransformflags], static_cast<u32>(D3DTTFF_COUNT2));
    sys3d.shutdown();
}

TEST_F(Sys3dTest, CelShadingWithoutShadersTurnsTheNormalTowardsTheLight) {
    start();
    // A directional light shining down, seen from a camera turned a quarter
    // about y: towards the light is (0, 0, 1) in the world, (-1, 0, 0) for
    // the camera.
    D3DLIGHT9 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = {0.0f, 0.0f, -2.0f};
    // Any non-null pointer marks the light slot as taken, and the address of a local will do. It
    // has to be removed at the end of the test, before the local goes out of scope.
    int holder = 0;
    const i32 slot = s->alloc_light_index();
    ASSERT_GE(slot, 0);
    s->light_slots[slot] = &holder;
    s->device->SetLight(DWORD(slot), &sun);
    s->device->LightEnable(DWORD(slot), TRUE);
    // Vectors are rows multiplied from the left, so the world's (0, 0, 1) picks the third row of
    // the matrix, (-1, 0, 0).
    s->view_matrix = D3DMATRIX{};
    s->view_matrix._13 = 1.0f;
    s->view_matrix._22 = 1.0f;
    s->view_matrix._31 = -1.0f;
    s->view_matrix._44 = 1.0f;

    set_material(*s, 1, 30, 1, 0x200, 0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[1][SS_texcoordindex], 1u | D3DTSS_TCI_CAMERASPACENORMAL);
    EXPECT_EQ(s->stage_states[1][SS_texturetransformflags], u32(D3DTTFF_COUNT2));
    EXPECT_EQ(s->render_states[RS_lighting], 0u) << "the ramp shades the unlit colour";
    D3DMATRIX ramp{};
    s->device->GetTransform(D3DTS_TEXTURE1, &ramp);
    // The first column is the direction towards the light in camera space, scaled to length 1
    // although the light's direction has length 2. The first coordinate thus follows normal ·
    // light: a normal of (-1, 0, 0) facing the light contributes -1 * -1 = 1.
    EXPECT_FLOAT_EQ(ramp._11, -1.0f);
    EXPECT_FLOAT_EQ(ramp._21, 0.0f);
    EXPECT_FLOAT_EQ(ramp._31, 0.0f);
    EXPECT_FLOAT_EQ(ramp._42, 0.5f) << "the ramp's middle row";

    // The next material gets its coordinates and lighting back.
    set_material(*s, 1, 2, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[1][SS_texcoordindex], 1u);
    EXPECT_EQ(s->stage_states[1][SS_texturetransformflags], u32(D3DTTFF_DISABLE));
    EXPECT_EQ(s->render_states[RS_lighting], 1u);
    // Stage mode 30 without the cel flag leaves the coordinates alone.
    set_material(*s, 1, 30, 1, 0, 0);
    s->apply_material_state();
    EXPECT_EQ(s->stage_states[1][SS_texcoordindex], 1u);
    s->light_slots[slot] = nullptr;
}
