/*
 * Checks the device-state cache by counting the calls that reach the device: a setter should issue
 * a call only when the value differs from the cached one. Most tests bring the device up with
 * start(), act through s and then ask the call log how often a state was set, clearing the log
 * first where start-up calls would disturb the count. The rest covers what moves cache and device
 * together: a reset, a value read back from the device, filter presets cut down to the device's
 * abilities, and the states for depth-only drawing.
 */
#include "tests/engine/device/sys3d_fixture.h"

using namespace sys3d_test;
using plat::d3d_render_state_count;
using plat::d3d_sampler_state_count;
using plat::d3d_stage_state_count;

TEST_F(Sys3dTest, RenderStateCacheIssuesOnlyChanges) {
    start();
    // Without this the first set could be skipped, if start-up had already left 128 in the cache.
    s->mark_render_states_stale();
    s->set_alpharef(128);
    s->set_alpharef(128);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF), 1u);
    s->set_alpharef(4);
    s->set_alpharef(128);
    // Of the four sets, 128, 128, 4, 128, only the repeat is skipped, which leaves three calls,
    // two of them with 128.
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF), 3u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_ALPHAREF, 128), 2u);

    // The clip-plane setter answers the device's result, 0 when skipped.
    plat::d3d_inject_failure(plat::D3DCall::SetRenderState, D3DERR_INVALIDCALL);
    EXPECT_EQ(s->set_clipplaneenable(5), D3DERR_INVALIDCALL);
    EXPECT_EQ(s->set_clipplaneenable(5), D3D_OK);
}

TEST_F(Sys3dTest, StaleFilterEntriesHoldPointFiltering) {
    start();
    s->mark_stage_states_stale(0);
    // These two values match what a stale filter entry holds, so marking the stage stale does not
    // make them go out; the linear filter below differs and does.
    s->set_magfilter(0, D3DTEXF_POINT);
    s->set_maxanisotropy(0, 1);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_MAGFILTER), 0u);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_MAXANISOTROPY), 0u);
    s->set_magfilter(0, D3DTEXF_LINEAR);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), 1u);
    // Every other stage entry is stale at -1, so any value reaches the device.
    s->set_colorop(0, D3DTOP_DISABLE);
    s->set_addressu(0, D3DTADDRESS_WRAP);
    EXPECT_EQ(d3d_stage_state_count(0, D3DTSS_COLOROP), 1u);
    EXPECT_EQ(d3d_sampler_state_count(0, D3DSAMP_ADDRESSU), 1u);
}

TEST_F(Sys3dTest, ResetIssuesTheCachedStatesAgain) {
    start();
    s->set_colorop(3, D3DTOP_MODULATE);
    s->set_fogenable(1);
    // Render states are passed as DWORDs, so the float bias travels as its bit pattern, and the
    // cache compares those bits.
    s->set_depthbias(float_state_bits(-2e-5f));
    plat::d3d_reset_log();
    s->reset();
    // Exactly one call each: the log was cleared just before the reset, so the calls from the
    // setters above do not count.
    EXPECT_EQ(d3d_stage_state_count(3, D3DTSS_COLOROP, D3DTOP_MODULATE), 1u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_FOGENABLE, 1), 1u);
    EXPECT_EQ(d3d_render_state_count(D3DRS_DEPTHBIAS, float_state_bits(-2e-5f)), 1u);
    DWORD value = 0;
    ASSERT_EQ(s->device->GetTextureStageState(3, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    // Nothing is issued twice: the reset ends with the cache and device equal.
    plat::d3d_reset_log();
    s->set_colorop(3, D3DTOP_MODULATE);
    EXPECT_EQ(d3d_stage_state_count(3, D3DTSS_COLOROP), 0u);
}

TEST_F(Sys3dTest, TextureFactorIsReadBackIntoCacheAndTint) {
    start();
    // Written straight to the device, behind the cache's back. Until read_texture_factor runs, the
    // cache does not know this value.
    s->device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
    s->read_texture_factor();
    EXPECT_EQ(s->render_states[RS_texturefactor], 0x12345678u);
    EXPECT_EQ(s->current_state().tint_color, 0x12345678u);
    plat::d3d_reset_log();
    s->set_texturefactor(0x12345678);
    EXPECT_EQ(d3d_render_state_count(D3DRS_TEXTUREFACTOR), 0u);
}

TEST_F(Sys3dTest, FilterPresetsFollowTheFilterCaps) {
    D3DCAPS9 caps = plat::d3d_default_caps();
    caps.TextureFilterCaps &= ~(D3DPTFILTERCAPS_MAGFANISOTROPIC);
    caps.MaxSimultaneousTextures = 2;
    // The caps must be in place before init, which builds the presets from them; that is why this
    // test calls init itself instead of start().
    plat::d3d_set_caps(caps);
    plat::d3d_reset_log();
    ASSERT_TRUE(s->init());
    // Default filtering reaches only the stages the device has.
    EXPECT_GE(d3d_sampler_state_count(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), 1u);
    EXPECT_EQ(d3d_sampler_state_count(2, D3DSAMP_MINFILTER), 0u);

    const u32* aniso = s->get_filter_preset(5, 4);
    // In a preset, element 0 is the magnifying filter, element 1 the minifying one and element 3
    // the anisotropy. Only anisotropic magnification was taken from the caps, so only element 0
    // falls back to linear.
    EXPECT_EQ(aniso[0], static_cast<u32>(D3DTEXF_LINEAR));
    EXPECT_EQ(aniso[1], static_cast<u32>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(aniso[3], 2u);  // the number of simultaneous textures
    const u32* point = s->get_filter_preset(7, 2);
    EXPECT_EQ(point[0], static_cast<u32>(D3DTEXF_POINT));
    EXPECT_EQ(s->get_filter_preset(0, 5)[0], static_cast<u32>(D3DTEXF_LINEAR));  // no pyramidal filter

    s->select_filter_preset(0);
    s->apply_material_state();
    ASSERT_EQ(s->current_state().filter_preset, 0u);
    // Preset 0 is the one in use, so changing it must also mark the current state stale. The
    // device limits apply here too: the anisotropic magnifying filter is stored as linear.
    s->set_filter_preset(0, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8);
    EXPECT_EQ(s->get_filter_preset(0, 0)[0], static_cast<u32>(D3DTEXF_LINEAR));
    EXPECT_EQ(s->get_filter_preset(0, 0)[1], static_cast<u32>(D3DTEXF_ANISOTROPIC));
    // A changed preset makes the next apply issue the filters again.
    EXPECT_EQ(s->current_state().filter_preset, kStaleFilterPreset);
}

TEST_F(Sys3dTest, DepthOnlyStatesRespectTheColourOffMark) {
    start();
    // Starts from a full colour mask, so the first call shows that it is left alone and the
    // second, with the mark set, that it is cleared.
    s->set_colorwriteenable(0xF);
    s->set_depth_only_states();
    EXPECT_EQ(s->render_states[RS_colorwriteenable], 0xFu);
    EXPECT_EQ(s->render_states[RS_zenable], 1u);
    EXPECT_EQ(s->render_states[RS_alphablendenable], 0u);
    s->shadow_colour_off = 1;
    s->set_depth_only_states();
    EXPECT_EQ(s->render_states[RS_colorwriteenable], 0u);
}
