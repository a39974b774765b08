/*
 * Runs the device layer against the headless Direct3D device and compares its fields, its stderr
 * messages and the logged call counts with fixed values. A test either uses the fixture's object,
 * mostly through start(), which initialises it and then empties the call log, or builds a Sys3d
 * for each row of a table. Capabilities, limits and start-up failures have to be set before
 * init(), which is where the layer meets them. The listener tests write to one shared event list
 * and compare it as a whole, so they empty it right before the call they measure.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/device/sys3d_fixture.h"

using namespace sys3d_test;

namespace {

// The flags are read back from the device and not from Sys3d, so a test sees what really reached
// device creation. The struct starts zeroed, so a failed call yields 0 and not stray memory.
DWORD behaviour_flags(Sys3d& s) {
    D3DDEVICE_CREATION_PARAMETERS params{};
    EXPECT_EQ(s.device->GetCreationParameters(&params), D3D_OK);
    return params.BehaviorFlags;
}

}  // namespace

TEST_F(Sys3dTest, StartsWithTheCapabilitiesOfTheHeadlessDevice) {
    // init() is called directly because start() would empty the log, and the call counts at the
    // end of this test include the work done during start-up.
    ASSERT_TRUE(s->init());
    EXPECT_EQ(s->device_state, DEVICE_STATE_READY);
    EXPECT_EQ(s->vertex_processing, 2u);
    EXPECT_EQ(behaviour_flags(*s), D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(s->present_params.BackBufferWidth, 1024u);
    EXPECT_EQ(s->present_params.BackBufferHeight, 768u);
    EXPECT_EQ(s->present_params.BackBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(s->present_params.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(s->depth_format, D3DFMT_D24S8);
    EXPECT_EQ(s->stencil_bits, 8u);
    EXPECT_EQ(s->clip_plane_count, 6u);
    EXPECT_EQ(s->dynamic_usage, 0x208u);
    // No shaders in this capability set: nothing depends on them.
    EXPECT_EQ(s->vertex_shaders_usable, 0u);
    EXPECT_EQ(s->gpu_skinning, 0u);
    EXPECT_EQ(s->bump_shader_path, 0u);
    EXPECT_EQ(s->shader_model_ok, 0u);
    EXPECT_EQ(s->ps20_four_textures, 0u);
    EXPECT_EQ(s->cube_maps, 1u);
    EXPECT_EQ(s->bump_env_usable, 1u);
    EXPECT_EQ(s->g16r16_target, 1u);
    EXPECT_EQ(s->model_scale, 1000.0f);
    EXPECT_EQ(s->desktop_mode.width, 1920u);
    EXPECT_EQ(current_display_mode.mode, 2);
    // Every buffer of the swap chain was cleared and shown once.
    EXPECT_EQ(s->back_buffer_count(), 3u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Clear), 3u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present), 3u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::CreateVertexBuffer), 10u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::CreateIndexBuffer), 1u);
}

// The markers are looked up in the working folder. SOFTVP.SYS beats MIXEDVP.SYS when both exist,
// and without hardware transform the result is software processing (0) even if MIXEDVP.SYS asks
// for mixed.
TEST_F(Sys3dTest, MarkerFilesAndCapsChooseVertexProcessing) {
    struct Case {
        std::vector<const char*> markers;
        bool hardware_tnl;
        u32 processing;
        DWORD flags;
    };
    const Case cases[] = {
        {{}, true, 2, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {{"MIXEDVP.SYS"}, true, 1, D3DCREATE_MIXED_VERTEXPROCESSING},
        {{"SOFTVP.SYS"}, true, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {{"MIXEDVP.SYS", "SOFTVP.SYS"}, true, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {{"MIXEDVP.SYS"}, false, 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases) {
        // A fresh folder per row keeps one row's markers from reaching the next. It is declared
        // before the ScopedCwd, which is therefore destroyed first, while the folder still exists.
        TempDir folder;
        ScopedCwd in(folder.path());
        for (const char* marker : c.markers) folder.write(marker, "");
        D3DCAPS9 caps = plat::d3d_default_caps();
        if (!c.hardware_tnl) caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        plat::d3d_set_caps(caps);
        Sys3d sys;
        ASSERT_TRUE(sys.init());
        EXPECT_EQ(sys.vertex_processing, c.processing) << c.markers.size();
        EXPECT_EQ(behaviour_flags(sys), c.flags);
        // Software processing adds 0x10, D3DUSAGE_SOFTWAREPROCESSING, to the usage: 0x208 | 0x10 =
        // 0x218. Mixed processing keeps the hardware value.
        EXPECT_EQ(sys.dynamic_usage, c.processing == 0 ? 0x218u : 0x208u);
        sys.shutdown();
    }
}

// The adapter name is matched without regard to case and with trailing text allowed, so the AGP8X
// spelling is refused too while the MX 420 is not. Skinning is a separate decision: it stays 1 on
// the refused adapters and drops to 0 only in the row with SOFTBONE.SYS.
TEST_F(Sys3dTest, AdapterDescriptionDecidesVertexShadersButNotSkinning) {
    struct Case {
        const char* description;
        bool soft_bone;
        u32 usable;
        u32 skinning;
    };
    const Case cases[] = {
        {"NVIDIA GeForce4 MX 440", false, 0, 1},
        {"nvidia geforce4 mx 440 with agp8x", false, 0, 1},
        {"NVIDIA GeForce4 MX 420", false, 1, 1},
        {"Vantrello Virtual Adapter", true, 1, 0},
    };
    for (const Case& c : cases) {
        TempDir folder;
        ScopedCwd in(folder.path());
        if (c.soft_bone) folder.write("SOFTBONE.SYS", "");
        D3DCAPS9 caps = plat::d3d_default_caps();
        // The default capabilities give no usable vertex shaders, so without this version every
        // row would report 0 and the adapter name would make no difference.
        caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
        plat::d3d_set_caps(caps);
        plat::d3d_set_adapter_description(c.description);
        Sys3d sys;
        ASSERT_TRUE(sys.init());
        EXPECT_EQ(sys.vertex_shaders_usable, c.usable) << c.description;
        EXPECT_EQ(sys.gpu_skinning, c.skinning) << c.description;
        // The version is recorded for the refused adapters as well, so vs_major alone does not
        // tell whether shaders may be used.
        EXPECT_EQ(sys.vs_major, 1u);
        EXPECT_EQ(sys.vs_minor, 1u);
        sys.shutdown();
    }
}

// With a limit of one back buffer the first creation call is refused and the count comes back
// lowered to 1. The second call uses that count and succeeds, which makes two calls in the log.
TEST_F(Sys3dTest, CreationRetriesOnlyWhenTheBackBufferCountWasLowered) {
    plat::d3d_set_max_back_buffers(1);
    ASSERT_TRUE(s->init());
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::D3D_CreateDevice), 2u);
    EXPECT_EQ(s->present_params.BackBufferCount, 1u);
    // back_buffer_count() is one more than BackBufferCount, so 1 gives 2 here.
    EXPECT_EQ(s->back_buffer_count(), 2u);
}

// An injected refusal leaves the back buffer count as it was, so a second call would only repeat
// the same request. The layer stops after one call, reports both the step and the general failure,
// and leaves the device pointer null.
TEST_F(Sys3dTest, CreationRefusedWithTheCountUnchangedIsNotRetried) {
    plat::d3d_inject_failure(plat::D3DCall::D3D_CreateDevice, D3DERR_NOTAVAILABLE);
    // gtest allows one stderr capture at a time, so each capture is closed by GetCapturedStderr
    // before another begins. The text is hidden meanwhile, which is why the checks print it when
    // they fail.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->init());
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Create Device fails (D3DERR_NOTAVAILABLE)"), std::string::npos) << out;
    EXPECT_NE(out.find("sys3de init driver error"), std::string::npos) << out;
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::D3D_CreateDevice), 1u);
    EXPECT_EQ(s->device, nullptr);
}

// Quality 8 is the first value out of range. Both settings return to 0 on failure, so the refused
// request does not stay behind in the global configuration.
TEST_F(Sys3dTest, MultisampleRequestBeyondTheDeviceLevelsFailsAndClearsTheConfiguration) {
    video_config.multisample_type = 1;
    video_config.multisample_quality = 8;  // the device has 8 levels: 0..7
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->init());
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("sys3d multisample init error"), std::string::npos) << out;
    EXPECT_EQ(video_config.multisample_type, 0);
    EXPECT_EQ(video_config.multisample_quality, 0);
}

// The swap chain has three buffers, so the counter runs 0, 1, 2 and back to 0. The two helpers
// present without moving it, and a later present() carries on from where the counter stood.
TEST_F(Sys3dTest, PresentCounterWrapsAndTheDialogHelpersKeepIt) {
    start();
    s->present();
    s->present();
    EXPECT_EQ(s->present_counter, 2u);
    plat::d3d_reset_log();
    s->present_fill_buffers();
    // With the counter at 2, one more call completes the round of three.
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present), 1u);
    s->present_repeat();
    // The log was not emptied in between: 1 call from the fill plus 2 from the repeat makes 3, a
    // whole round, which is why the counter can stay at 2.
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present), 3u);
    EXPECT_EQ(s->present_counter, 2u);
    s->present();
    EXPECT_EQ(s->present_counter, 0u);
    plat::d3d_reset_log();
    s->present_fill_buffers();
    s->present_repeat();
    // At counter 0 the round is already complete, so neither helper presents anything.
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present), 0u);
}

// ---------------------------------------------------------------------------
// Listeners, loss and reset

namespace {

std::vector<std::string> events;

// Event 0 is a release and any other value counts as a restore. Name and data are joined without a
// space, so listener C with data 3 logs "release C3".
void record(void* user, i32 event, u32 data) {
    events.push_back(std::string(event == 0 ? "release " : "restore ") + static_cast<const char*>(user) +
                     std::to_string(data));
}

// Zeroing the struct leaves owner null, the state of a listener that is not registered. The list
// holds the listener's address, so register it only once it is in its final place and keep it
// there while it is registered.
DeviceListener make_listener(const char* name, u32 data) {
    DeviceListener l{};
    l.callback = record;
    // user is a plain void pointer, hence the cast; record only reads the name, so the string
    // literal is never written to.
    l.user = const_cast<char*>(name);
    l.data = data;
    return l;
}

}  // namespace

// Releasing in reverse order lets a later listener let go of its resources before an earlier one
// it may build on, and restoring runs the other way round.
TEST_F(Sys3dTest, ResetReleasesNewestFirstAndRestoresOldestFirst) {
    start();
    DeviceListener a = make_listener("A", 1), b = make_listener("B", 2), c = make_listener("C", 3);
    s->add_device_listener(&a);
    s->add_device_listener(&b);
    s->add_device_listener(&b);  // a second registration changes nothing
    s->add_device_listener(&c);
    events.clear();
    s->reset();
    EXPECT_EQ(events, (std::vector<std::string>{"release C3", "release B2", "release A1", "restore A1", "restore B2",
                                                "restore C3"}));

    s->remove_device_listener(&b);
    DeviceListener never = make_listener("N", 0);
    // Removing a listener that was never added must leave the list alone, and its owner stays
    // null.
    s->remove_device_listener(&never);
    EXPECT_EQ(never.owner, nullptr);
    events.clear();
    s->reset();
    // With the middle entry gone, A and C must be joined in both directions: the release order
    // shows one and the restore order the other.
    EXPECT_EQ(events, (std::vector<std::string>{"release C3", "release A1", "restore A1", "restore C3"}));
    EXPECT_EQ(s->listener_head, &a);
    EXPECT_EQ(s->listener_tail, &c);
}

namespace {

// The callback receives only the listener through user, so the layer it must be removed from is
// passed in this global, set before the reset.
Sys3d* remover_owner = nullptr;
void remove_self(void* user, i32 event, u32) {
    events.push_back(event == 0 ? "release self" : "restore self");
    if (event == 0) remover_owner->remove_device_listener(static_cast<DeviceListener*>(user));
}

}  // namespace

// The self-removing listener is the newest and so is called first. The release pass must still
// reach A after the current entry has left the list, and the restore pass must no longer see the
// removed one.
TEST_F(Sys3dTest, AListenerMayRemoveItselfDuringRelease) {
    start();
    DeviceListener a = make_listener("A", 1);
    DeviceListener self{};
    self.callback = remove_self;
    self.user = &self;
    remover_owner = s.get();
    s->add_device_listener(&a);
    s->add_device_listener(&self);
    events.clear();
    s->reset();
    EXPECT_EQ(events, (std::vector<std::string>{"release self", "release A1", "restore A1"}));
    EXPECT_EQ(s->listener_tail, &a);
}

// test_cooperative_level() goes from -1 (lost) to 1 (may be reset) to 0 (working). A reset tried
// while it is -1 releases everything but restores nothing.
TEST_F(Sys3dTest, AFailedResetRestoresNothingAndALaterResetRecovers) {
    start();
    DeviceListener a = make_listener("A", 1), b = make_listener("B", 2);
    s->add_device_listener(&a);
    s->add_device_listener(&b);
    s->create_render_texture(512, 512);
    plat::d3d_lose_device();
    EXPECT_EQ(s->test_cooperative_level(), -1);

    events.clear();
    testing::internal::CaptureStderr();
    s->reset();
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("D3D RESET FAIL"), std::string::npos) << out;
    EXPECT_EQ(events, (std::vector<std::string>{"release B2", "release A1"}));
    // The layer's own resources are gone after the failed reset and their pointers are null, so
    // code running before the next good reset has to check them.
    EXPECT_EQ(s->vertex_buffers[1], nullptr);
    EXPECT_EQ(s->back_buffer, nullptr);
    EXPECT_EQ(s->render_texture, nullptr);

    plat::d3d_allow_reset();
    EXPECT_EQ(s->test_cooperative_level(), 1);
    events.clear();
    s->reset();
    // Listeners get a second release with no restore in between, so a release callback must cope
    // with having nothing left to release.
    EXPECT_EQ(events, (std::vector<std::string>{"release B2", "release A1", "restore A1", "restore B2"}));
    EXPECT_EQ(s->test_cooperative_level(), 0);
    EXPECT_NE(s->back_buffer, nullptr);
    EXPECT_NE(s->vertex_buffers[1], nullptr);
    // The size of the texture was lost with the failed reset, so it is not
    // made again.
    EXPECT_EQ(s->render_texture, nullptr);
}

TEST_F(Sys3dTest, ExtraRenderTargetsComeBackAtTheirSizeAfterAReset) {
    start();
    s->create_render_texture(512, 512);
    s->create_shadow_depth_surface(256, 128);
    ASSERT_NE(s->render_texture, nullptr);
    s->reset();
    ASSERT_NE(s->render_texture, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(s->render_texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 512u);
    EXPECT_EQ(s->render_texture_width, 512u);
    EXPECT_EQ(s->shadow_depth_width, 256u);
    EXPECT_EQ(s->shadow_depth_height, 128u);
    // Only targets that existed before the reset are made again; this one was never requested and
    // stays null.
    EXPECT_EQ(s->extra_depth_surface, nullptr);
    s->release_render_texture();
    // Releasing also zeroes the recorded size, so none is left for a target that no longer exists.
    EXPECT_EQ(s->render_texture_width, 0u);
}

TEST_F(Sys3dTest, ExtraTargetFailureIsReportedAndLeavesItAbsent) {
    start();
    plat::d3d_inject_failure(plat::D3DCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    testing::internal::CaptureStderr();
    s->create_render_texture(64, 64);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("CreateTexture fails (D3DERR_OUTOFVIDEOMEMORY)"), std::string::npos) << out;
    EXPECT_EQ(s->render_texture, nullptr);
    EXPECT_EQ(s->render_texture_width, 0u);
}

// A slot is free while its pointer is null, and the lowest free index is handed out. Eight filled
// slots give -1, and emptying slot 3 makes 3 the next answer.
TEST_F(Sys3dTest, LightIndicesAfterAReset) {
    start();
    static int lights[9];
    s->reset();
    for (i32 i = 0; i < 8; ++i) {
        i32 index = s->alloc_light_index();
        ASSERT_EQ(index, i);
        s->light_slots[index] = &lights[i];
    }
    EXPECT_EQ(s->alloc_light_index(), -1);
    s->light_slots[3] = nullptr;
    EXPECT_EQ(s->alloc_light_index(), 3);
}

TEST_F(Sys3dTest, ResetWithoutADeviceDoesNothing) {
    DeviceListener a = make_listener("A", 1);
    s->add_device_listener(&a);
    events.clear();
    s->reset();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(s->test_cooperative_level(), -1);
    s->remove_device_listener(&a);
}

TEST(Sys3dFormats, NamesAndSizes) {
    EXPECT_STREQ(d3d_error_name(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    // A code without a known name is returned as hexadecimal digits with no prefix.
    EXPECT_STREQ(d3d_error_name(static_cast<HRESULT>(0x12345)), "12345");
    EXPECT_EQ(format_bits_per_pixel(D3DFMT_A2R10G10B10), 32u);
    EXPECT_EQ(format_bits_per_pixel(D3DFMT_A1R5G5B5), 16u);
    EXPECT_EQ(format_bits_per_pixel(D3DFMT_R8G8B8), 0u);
    EXPECT_EQ(format_bytes_per_pixel(D3DFMT_R8G8B8), 3u);
    EXPECT_EQ(format_bytes_per_pixel(D3DFMT_DXT3), 4u);
    EXPECT_EQ(format_bytes_per_pixel(D3DFMT_D15S1), 2u);
    EXPECT_EQ(format_bytes_per_pixel(D3DFMT_A4L4), 1u);
    EXPECT_EQ(format_bytes_per_pixel(D3DFMT_A16B16G16R16F), 0u);
    for (i32 kind : {2, 3, 5, 7, 8, 11}) EXPECT_EQ(d3d_format_to_texture_kind(texture_kind_to_d3d_format(kind)), kind);
    EXPECT_EQ(d3d_format_to_texture_kind(D3DFMT_A1R5G5B5), 2);
    // The two directions report a missing match differently: D3DFMT_UNKNOWN for a kind, -1 for a
    // format.
    EXPECT_EQ(texture_kind_to_d3d_format(4), D3DFMT_UNKNOWN);
    EXPECT_EQ(d3d_format_to_texture_kind(D3DFMT_DXT1), -1);
}

// When the caps report 0 planes, the layer counts the SetClipPlane calls that succeed before the
// first failure, up to 6. A failure after 3 successes gives 3, and one set to come after 100 is
// never reached.
TEST_F(Sys3dTest, ClipPlanesAreProbedWhenTheCapsReportNone) {
    struct Case {
        unsigned skip;  // SetClipPlane calls that succeed before one fails
        u32 planes;
    };
    for (const Case& c : {Case{100, 6}, Case{3, 3}, Case{0, 0}}) {
        // A failure set to come after 100 calls is still pending when its row ends, so the hooks
        // are cleared before the next row sets its own.
        plat::d3d_reset_hooks();
        D3DCAPS9 caps = plat::d3d_default_caps();
        caps.MaxUserClipPlanes = 0;
        plat::d3d_set_caps(caps);
        plat::d3d_inject_failure(plat::D3DCall::SetClipPlane, D3DERR_INVALIDCALL, c.skip);
        Sys3d sys;
        ASSERT_TRUE(sys.init());
        EXPECT_EQ(sys.clip_plane_count, c.planes) << c.skip;
        // 99 is a value the query must overwrite, so the 0 below proves that probing left all
        // planes disabled.
        DWORD enabled = 99;
        ASSERT_EQ(sys.device->GetRenderState(D3DRS_CLIPPLANEENABLE, &enabled), D3D_OK);
        EXPECT_EQ(enabled, 0u);
        sys.shutdown();
    }
}

// Some of these steps fail after the device exists, so shutdown() has to clean up a half-built
// layer; the fixture's count of live objects would show a leak.
TEST_F(Sys3dTest, CreationFailuresNameTheirStep) {
    struct Case {
        plat::D3DCall call;
        const char* message;
    };
    const Case cases[] = {
        {plat::D3DCall::D3D_GetAdapterDisplayMode, "sys3d get display mode error"},
        {plat::D3DCall::GetDeviceCaps, "Cannot retrieve device caps"},
        {plat::D3DCall::GetBackBuffer, "Cannot create surface"},
        {plat::D3DCall::GetDepthStencilSurface, "Cannot create z buffer"},
    };
    for (const Case& c : cases) {
        plat::d3d_reset_hooks();
        // A windowed mode choice reads the desktop mode itself; full screen,
        // the first read is the one after the mode is chosen.
        if (c.call == plat::D3DCall::D3D_GetAdapterDisplayMode) video_config.windowed = 0;
        plat::d3d_inject_failure(c.call, D3DERR_INVALIDCALL);
        Sys3d sys;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sys.init()) << c.message;
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("sys3de init driver error"), std::string::npos) << out;
        sys.shutdown();
        // Only the display mode row runs full screen, so windowed mode is put back for the rows
        // after it.
        video_config.windowed = 1;
    }
}
