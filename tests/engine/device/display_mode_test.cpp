/*
 * Checks how Sys3d turns the video configuration into Direct3D settings on a headless adapter:
 * display mode and formats, swap effect, multisampling, resets and the gamma ramp. Adapter modes,
 * video_config and the fast-mode flag are planted before creation, because that is where they take
 * effect. Results are read from present_params, from video_config, which mode selection may
 * rewrite, and from the platform layer's call counts and stored ramp. On a running device
 * set_display_mode does the reset that brings requested multisampling into force.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "tests/engine/device/sys3d_fixture.h"

using namespace sys3d_test;

namespace {

void set_modes(const std::vector<D3DDISPLAYMODE>& modes) {
    plat::d3d_set_adapter_modes(modes.data(), static_cast<UINT>(modes.size()));
}

D3DDISPLAYMODE mode(UINT w, UINT h, UINT hz) { return {w, h, hz, D3DFMT_X8R8G8B8}; }

}  // namespace

// Walks the fallbacks of mode selection and checks both results: the mode to use and the
// configuration written back. The two differ when the request has refresh 0: a 60 Hz mode is
// chosen, yet video_config keeps 0.
TEST_F(Sys3dTest, DisplayModeSelectionRules) {
    struct Case {
        const char* name;
        std::vector<D3DDISPLAYMODE> modes;
        i32 width, height, refresh;
        u32 chosen_w, chosen_h, chosen_hz;
        i32 config_w, config_h, config_hz;
    };
    // A request without a match falls back to 1024x768 at its lowest rate, so 60 wins over 75 and
    // 85. Without that size the smallest mode is taken: 640x480 rather than 800x600. To replace an
    // earlier candidate a mode must be smaller in both directions, so 1280x960, narrower but
    // taller than 1366x768, does not. A size outside the presets is passed over even when it
    // matches exactly, as 1024x600 is.
    const Case cases[] = {
        {"exact", {mode(1280, 1024, 60), mode(1280, 1024, 75)}, 1280, 1024, 75, 1280, 1024, 75, 1280, 1024, 75},
        {"refresh 0 takes any", {mode(1280, 1024, 60)}, 1280, 1024, 0, 1280, 1024, 60, 1280, 1024, 0},
        {"75 Hz only at 60: default resolution, lowest rate",
         {mode(1280, 1024, 60), mode(1024, 768, 75), mode(1024, 768, 60), mode(1024, 768, 85)},
         1280,
         1024,
         75,
         1024,
         768,
         60,
         1024,
         768,
         60},
        {"smallest", {mode(800, 600, 60), mode(640, 480, 60)}, 1600, 900, 60, 640, 480, 60, 640, 480, 60},
        {"not smaller in both",
         {mode(1366, 768, 60), mode(1280, 960, 60)},
         1600,
         900,
         60,
         1366,
         768,
         60,
         1366,
         768,
         60},
        {"not a preset", {mode(1024, 600, 60), mode(800, 600, 72)}, 1024, 600, 60, 800, 600, 72, 800, 600, 72},
    };
    for (const Case& c : cases) {
        plat::d3d_reset_hooks();
        set_modes(c.modes);
        video_config.width = c.width;
        video_config.height = c.height;
        video_config.refresh_rate = c.refresh;
        video_config.adapter = 3;  // beyond the adapter count
        // A fresh object for each case; inside the loop its name hides the global sys that holds
        // the flags.
        Sys3d sys;
        ASSERT_TRUE(sys.create_direct3d());
        // The outputs start at values that differ from the expected ones, so a call that succeeds
        // without writing adapter, format or chosen fails the checks.
        u32 adapter = 9;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        u32 index = 0;
        D3DDISPLAYMODE chosen{};
        ASSERT_TRUE(sys.select_display_mode(&adapter, &format, &index, &chosen)) << c.name;
        EXPECT_EQ(adapter, 0u);
        EXPECT_EQ(video_config.adapter, 0);
        EXPECT_EQ(format, D3DFMT_X8R8G8B8);
        EXPECT_EQ(chosen.Width, c.chosen_w) << c.name;
        EXPECT_EQ(chosen.Height, c.chosen_h) << c.name;
        EXPECT_EQ(chosen.RefreshRate, c.chosen_hz) << c.name;
        EXPECT_EQ(video_config.width, c.config_w) << c.name;
        EXPECT_EQ(video_config.height, c.config_h) << c.name;
        EXPECT_EQ(video_config.refresh_rate, c.config_hz) << c.name;
        sys.shutdown();
    }
}

// 1024x600 is not a preset, so no mode is left to fall back to, and init must report that through
// both its return value and stderr.
TEST_F(Sys3dTest, NoUsableModeFailsCreation) {
    set_modes({mode(1024, 600, 60)});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->init());
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("sys3d select display mode error"), std::string::npos) << out;
}

TEST_F(Sys3dTest, BackBufferCandidatesFollowTheAdapterFormat) {
    ASSERT_TRUE(s->create_direct3d());
    // Full screen: the first candidate the device takes as a target. (The
    // headless adapter has no 16-bit display formats, so only the 4-byte
    // list can be walked here.)
    EXPECT_EQ(s->choose_back_buffer_format(0, D3DFMT_X8R8G8B8, false), D3DFMT_A8R8G8B8);
    EXPECT_EQ(s->choose_back_buffer_format(0, D3DFMT_R5G6B5, false), D3DFMT_UNKNOWN);
    // Windowed: the desktop's format only.
    EXPECT_EQ(s->choose_back_buffer_format(0, D3DFMT_X8R8G8B8, true), D3DFMT_X8R8G8B8);
    EXPECT_EQ(s->choose_depth_format(0, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8), D3DFMT_D24S8);
}

TEST_F(Sys3dTest, FastModeFlipsAndPresentsImmediately) {
    const u8 saved = sys.flags[Sys::FLAG_FAST_MODE];
    sys.flags[Sys::FLAG_FAST_MODE] = 1;
    ASSERT_TRUE(s->init());
    EXPECT_EQ(s->present_params.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(s->present_params.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(s->present_params.BackBufferCount, 2u);
    sys.flags[Sys::FLAG_FAST_MODE] = 0;
    // The presentation parameters are built during init, so the cleared flag shows only after a
    // shutdown and a second init.
    s->shutdown();
    ASSERT_TRUE(s->init());
    EXPECT_EQ(s->present_params.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(s->present_params.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    sys.flags[Sys::FLAG_FAST_MODE] = saved;
}

TEST_F(Sys3dTest, MultisamplingDiscardsWhateverTheFastMode) {
    const u8 saved = sys.flags[Sys::FLAG_FAST_MODE];
    sys.flags[Sys::FLAG_FAST_MODE] = 1;
    // Direct3D 9 allows multisampling only with the discard swap effect, so it has to win over the
    // flip that fast mode asks for.
    video_config.multisample_type = 1;
    video_config.multisample_quality = 3;
    ASSERT_TRUE(s->init());
    sys.flags[Sys::FLAG_FAST_MODE] = saved;
    EXPECT_EQ(s->present_params.BackBufferCount, 3u);
    EXPECT_EQ(s->present_params.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(s->present_params.MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);
    EXPECT_EQ(s->present_params.MultiSampleQuality, 3u);
    EXPECT_EQ(s->present_params.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(s->ms_type_applied, 1u);
    EXPECT_EQ(s->ms_quality_applied, 3u);
    EXPECT_EQ(s->ms_levels, 8u);
    EXPECT_EQ(s->back_buffer_count(), 4u);
}

// set_multisample takes the quality first, then the type. With 8 levels the valid qualities are 0
// to 7, so 8 is refused, and a refused request leaves the earlier one as it was: none at first,
// then 7.
TEST_F(Sys3dTest, MultisampleRequests) {
    start();
    EXPECT_EQ(s->check_multisample(1), 8u);
    EXPECT_FALSE(s->set_multisample(8, 1));  // beyond the 8 levels of the type
    EXPECT_EQ(s->ms_type_requested, 0u);
    EXPECT_TRUE(s->set_multisample(7, 1));
    EXPECT_EQ(s->ms_quality_requested, 7u);
    EXPECT_FALSE(s->set_multisample(8, 1));
    EXPECT_EQ(s->ms_quality_requested, 7u);

    s->suppress_multisample();
    EXPECT_EQ(s->ms_suppressed, 1u);
    EXPECT_EQ(s->ms_type_requested, 0u);
    s->set_multisample_level(2);
    EXPECT_EQ(s->ms_type_requested, 1u);
    EXPECT_EQ(s->ms_quality_requested, 2u);
    EXPECT_EQ(s->ms_suppressed, 0u);
    // Requests take effect at the next reset.
    EXPECT_EQ(s->ms_type_applied, 0u);
    s->set_display_mode(true, 1);
    EXPECT_EQ(s->ms_type_applied, 1u);
    EXPECT_EQ(s->ms_quality_applied, 2u);
}

TEST_F(Sys3dTest, DisplayModeChangeResetsAndWritesTheConfiguration) {
    start();
    EXPECT_FALSE(s->display_change_needed(true, 2, false));
    EXPECT_TRUE(s->display_change_needed(true, 2, true));
    EXPECT_TRUE(s->display_change_needed(true, 0, false));
    EXPECT_FALSE(s->display_change_needed(true, 9, false));

    s->set_display_mode(true, 0);
    EXPECT_EQ(s->present_params.BackBufferWidth, 640u);
    EXPECT_EQ(video_config.width, 640);
    EXPECT_EQ(video_config.refresh_rate, 0);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 1u);
    EXPECT_EQ(current_display_mode.mode, 0);
    EXPECT_EQ(s->find_display_mode(1366, 768), 5);
    EXPECT_EQ(s->find_display_mode(1200, 900), 6);
    EXPECT_EQ(s->find_display_mode(1366, 767), -1);

    // Clearing the log drops the reset counted above, so the 0 below speaks for the unknown preset
    // alone.
    plat::d3d_reset_log();
    s->set_display_mode(true, 42);  // no such preset: nothing happens
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 0u);
}

TEST_F(Sys3dTest, GammaSettersClampAndTheRampFollowsTheFormula) {
    start();
    s->set_brightness(2.0f);
    EXPECT_EQ(s->brightness, 1.0f);
    s->set_gamma(0.0f);
    EXPECT_EQ(s->gamma, 0.01f);
    s->set_contrast(5.0f);
    EXPECT_EQ(s->contrast, 3.0f);
    s->set_color_offsets(300, -300, 7);
    EXPECT_EQ(s->color_offsets[0], 255);
    EXPECT_EQ(s->color_offsets[1], -255);
    EXPECT_EQ(s->color_offsets[2], 7);

    // These settings are neutral, so entry i becomes i * 257, which spreads 0..255 over 0..65535:
    // 255 * 257 = 65535, and entry 128 is 32896.
    s->set_brightness(0.0f);
    s->set_contrast(1.0f);
    s->set_gamma(1.0f);
    s->set_color_offsets(0, 0, 0);
    s->apply_gamma_ramp();
    D3DGAMMARAMP ramp{};
    ASSERT_TRUE(plat::d3d_gamma_ramp(&ramp));
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.green[255], 65535);
    EXPECT_NEAR(ramp.blue[128], 128 * 257, 1);

    // Brightness -0.5 takes 64 from the index, a colour offset is added before the division by
    // 255, and gamma 2 means the power 1/2. Red 255 therefore gives the root of 191 / 255; only
    // green gets the extra 10.
    s->set_gamma(2.0f);
    s->set_brightness(-0.5f);
    s->set_color_offsets(0, 10, 0);
    s->apply_gamma_ramp();
    ASSERT_TRUE(plat::d3d_gamma_ramp(&ramp));
    EXPECT_EQ(ramp.red[64], 0);  // 64 - 64 = 0
    // (100 + 10 - 64) / 255, square root, times 65535: 27834.3
    EXPECT_NEAR(ramp.green[100], 27834, 1);
    EXPECT_EQ(ramp.red[255], static_cast<WORD>(static_cast<u32>(std::pow(191.0f / 255.0f, 0.5f) * 65535.0f)));

    s->reset_gamma_ramp();
    ASSERT_TRUE(plat::d3d_gamma_ramp(&ramp));
    for (int i : {0, 1, 128, 255}) EXPECT_EQ(ramp.red[i], i * 257);
}
