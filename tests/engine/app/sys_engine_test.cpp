// The engine's start and stop on the headless device, device loss, display
// mode changes, the drawn frame, presenting and screenshots.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/app/entry.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/model/model3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/model_dir.h"
#include "platform/d3d9_headless.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "sys_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/cursor_writer.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

// 256 entries of three equal bytes, 768 in all. Entry i holds the value i in each channel, which
// lets a test name the expected colour of any entry, as the start test does with 200.
std::string grey_palette() {
    std::string rgb;
    for (int i = 0; i < 256; ++i) rgb.append(3, char(i));
    return rgb;
}

// The smallest shape that still has rows and columns: one byte per pixel, so the string must hold
// width * height = 4 bytes.
datagen::CursorShape arrow() {
    datagen::CursorShape s;
    s.name = "ARROW";
    s.width = 2;
    s.height = 2;
    s.pixels = std::string("\x01\x02\x03\xFF", 4);
    return s;
}

// A working folder with what the engine start reads (palette and cursor
// resources), a per-user folder for the configuration files, and a window.
class SysEngine : public SysFixture {
protected:
    void SetUp() override {
        SysFixture::SetUp();
        plat::d3d_reset_hooks();
        plat::d3d_reset_log();
        // Counted before the engine creates anything. TearDown compares against this number, so
        // objects that were already alive do not count as leaks.
        baseline = plat::d3d_live_objects();
        datagen::write_cursors(dir.file("RESOURCE"), {arrow()});
        datagen::write_file(dir.file("RESOURCE/PAL_STD.RES"), datagen::pal_std_image(grey_palette()));
        // The texture tables that the start must find, and a model pack.
        datagen::write_res_lx(dir.file("RESOURCE/texteff.res"),
                              {{"A", datagen::crlf_text("Version 2\nLayers 0\nName Ripple\n")}});
        datagen::write_res_lx(dir.file("RESOURCE/textctrl.res"),
                              {{"A", datagen::crlf_text("Name Blink\nPeriod 100\nOffset 0\n")}});
        datagen::write_res_lx(dir.file("MODEL/PROPS.RES"), {{"CRATE.SMO", "mesh"}});
        // The engine opens its resource files by relative paths, so the folder must be current
        // before the start. Screenshots land in this folder too.
        cwd = std::make_unique<ScopedCwd>(dir.path());
        // The slash at the end is needed because file names are appended directly: CONFIG.DAT must
        // end up inside the home folder.
        std::strcpy(user_folder_path, (home.path() + "/").c_str());
        video_config.reset();
        video_config.windowed = 1;
        // These are globals that outlive a test, so they are set here and put back in TearDown.
        // The zeroed mode lets a test see that a selection really took place.
        current_display_preset = 2;
        current_display_mode = DisplayMode{};
        tick_hooks = nullptr;
        ASSERT_EQ(app.create_window(), 1);
    }

    // Releases the engine even if the test already did so or never started it, so release_engine
    // must bear being called twice. The live objects are counted only after the release. The
    // working folder is given up before dir is destroyed along with the fixture.
    void TearDown() override {
        app.release_engine();
        EXPECT_EQ(plat::d3d_live_objects(), baseline) << "an object of the device outlived the engine";
        plat::d3d_reset_hooks();
        user_folder_path[0] = 0;
        current_display_preset = 2;
        current_display_mode = DisplayMode{};
        cwd.reset();
        SysFixture::TearDown();
    }

    // Clears the call log after the start, so that tests count only the device calls they cause
    // themselves. A failed assertion here returns from this helper but does not end the calling
    // test.
    void start() {
        ASSERT_EQ(app.init_resource_dirs(), 1);
        plat::d3d_reset_log();
    }

    // Game data and per-user files live in separate folders, so a configuration file written to
    // the wrong one is noticed.
    TempDir dir;
    TempDir home;
    std::unique_ptr<ScopedCwd> cwd;
    unsigned baseline = 0;
};

TEST_F(SysEngine, StartWiresTheEngineAndStopReleasesEverything) {
    current_display_preset = 1;
    // Zeroed first, so that the 500 checked below can come only from the start.
    lod_min_distance = 0;
    start();
    EXPECT_EQ(lod_min_distance, 500) << "the models' least level distance as the engine start leaves it";
    // The device took the configured 1024 x 768, which selected preset 2
    // after the start had selected the current preset.
    EXPECT_EQ(sys3d.device_state, DEVICE_STATE_READY);
    EXPECT_EQ(current_display_mode.mode, 2);
    EXPECT_EQ(current_display_mode.width, 1024);
    EXPECT_TRUE(display_format.is_ready());
    EXPECT_EQ(display_format.palette_loaded, 1);
    EXPECT_EQ(display_format.palette[200][0], 200);
    ASSERT_NE(screen_surface.surface, nullptr);
    // The wrapper holds the device's own back buffer, not a copy. After each device reset it must
    // therefore be wrapped again, which the restore and mode change tests check.
    EXPECT_EQ(screen_surface.surface, sys3d.back_buffer);
    EXPECT_EQ(screen_surface.width, 1024);
    EXPECT_EQ(depth_surface.surface, sys3d.depth_surface);
    EXPECT_EQ(texture_directory.initialised, 1u);
    EXPECT_EQ(input_device.display_mode, &current_display_mode);
    EXPECT_EQ(input_device.z, 50);
    EXPECT_EQ(mouse_cursor.initialised, 1);
    EXPECT_EQ(mouse_cursor.shape, 1);
    // The names are written as Ripple and Blink in the scripts; the lookups here differ in case
    // and must still find them.
    EXPECT_EQ(tex_effect_res.find("RIPPLE"), 1);
    EXPECT_EQ(tex_control_res.find("blink"), 1);
    EXPECT_EQ(model_dir.roots[0].folders[3].path, std::string("model"));
    // The model is found by folder and name, with a backslash and in another case than the pack's
    // entry CRATE.SMO.
    EXPECT_NE(model_dir.find("MODEL\\crate.smo"), nullptr);

    app.release_engine();
    EXPECT_EQ(tex_effect_res.initialised, 0);
    EXPECT_EQ(tex_control_res.initialised, 0);
    EXPECT_EQ(model_dir.initialised, 0);
    EXPECT_EQ(sys3d.device, nullptr);
    EXPECT_EQ(screen_surface.surface, nullptr);
    EXPECT_EQ(depth_surface.surface, nullptr);
    EXPECT_FALSE(display_format.is_ready());
    EXPECT_EQ(mouse_cursor.initialised, 0);
    EXPECT_EQ(texture_directory.initialised, 0u);
    EXPECT_EQ(plat::d3d_live_objects(), baseline);
    // Both configuration files have a fixed size, so a field added to or dropped from either of
    // them shows up here.
    EXPECT_EQ(TempDir::read(home.file("CONFIG.DAT")).size(), 216u);
    EXPECT_EQ(TempDir::read(home.file("VCONFIG.DAT")).size(), 29u);
}

// process_input asks the game through tick_hooks whether it is busy, and puts back the normal
// cursor only if the busy one is showing. The three parts vary one condition at a time: busy or
// not, another shape, no game at all.
TEST_F(SysEngine, TheBusyCursorGivesWayOnceNothingIsBusy) {
    // Eight shapes, so that the hourglass (8) exists.
    datagen::write_cursors(dir.file("RESOURCE"), std::vector<datagen::CursorShape>(8, arrow()));
    start();
    tick_hooks = &hooks;
    // Set after start(), which itself leaves the cursor on shape 1.
    mouse_cursor.set_shape(MouseCursor::kShapeBusy);
    hooks.game_busy = true;
    app.process_input();
    EXPECT_EQ(mouse_cursor.shape, MouseCursor::kShapeBusy) << "a long operation still runs";
    hooks.game_busy = false;
    app.process_input();
    EXPECT_EQ(mouse_cursor.shape, MouseCursor::kShapeNormal);
    // Another shape a view chose stays.
    mouse_cursor.set_shape(3);
    app.process_input();
    EXPECT_EQ(mouse_cursor.shape, 3);
    // Without a game nothing is busy.
    tick_hooks = nullptr;
    mouse_cursor.set_shape(MouseCursor::kShapeBusy);
    app.process_input();
    EXPECT_EQ(mouse_cursor.shape, MouseCursor::kShapeNormal);
}

// Calls init_resource_dirs directly, because start() asserts success. Preset 0 is chosen for its
// width of 640, which differs both from the zeroed record and from the 1024 a working device would
// select.
TEST_F(SysEngine, FailedDeviceStartAnswersZeroAndStartsNothingElse) {
    current_display_preset = 0;
    plat::d3d_inject_failure(plat::D3DCall::D3D_CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(app.init_resource_dirs(), 0);
    // Only the preset selection ran before the device start.
    EXPECT_EQ(current_display_mode.width, 640);
    EXPECT_FALSE(display_format.is_ready());
    EXPECT_EQ(screen_surface.surface, nullptr);
    EXPECT_EQ(texture_directory.initialised, 0u);
    EXPECT_EQ(mouse_cursor.initialised, 0);
}

TEST_F(SysEngine, RestoreAfterALossResetsAndWrapsTheNewSurfaces) {
    start();
    // Serial numbers tell the old surfaces from the new ones. Pointers would not do, since a new
    // surface may be given the address of a freed one.
    const unsigned old_back = plat::d3d_serial(screen_surface.surface);
    const unsigned old_depth = plat::d3d_serial(depth_surface.surface);
    plat::d3d_lose_device();
    app.restore_device();  // still lost: nothing to do yet
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 0u);

    // A lost device goes through two stages: first it cannot be reset, then it can. restore_device
    // is called in each stage, and once more when the device works, and only the middle call may
    // reset it.
    plat::d3d_allow_reset();
    app.restore_device();
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 1u);
    EXPECT_EQ(sys3d.test_cooperative_level(), 0);
    ASSERT_NE(screen_surface.surface, nullptr);
    EXPECT_EQ(screen_surface.surface, sys3d.back_buffer);
    EXPECT_EQ(depth_surface.surface, sys3d.depth_surface);
    EXPECT_NE(plat::d3d_serial(screen_surface.surface), old_back);
    EXPECT_NE(plat::d3d_serial(depth_surface.surface), old_depth);

    app.restore_device();  // a working device is left alone
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 1u);
}

TEST_F(SysEngine, DisplayModeChangeResizesAndRestartsInput) {
    start();
    // The second argument is the preset and the third forces the change. The start left preset 2
    // active, so this call must not reach the device.
    app.set_display_mode(1, 2, 0);  // the mode in use: nothing to change
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 0u);

    // A marker value: the input start sets z to 50, so finding 50 again proves that the input
    // device was restarted.
    input_device.z = 7;
    app.set_display_mode(1, 1, 0);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 1u);
    EXPECT_EQ(sys3d.present_params.BackBufferWidth, 800u);
    EXPECT_EQ(current_display_mode.mode, 1);
    EXPECT_EQ(current_display_mode.height, 600);
    EXPECT_EQ(screen_surface.surface, sys3d.back_buffer);
    EXPECT_EQ(screen_surface.width, 800);
    EXPECT_EQ(screen_surface.height, 600);
    EXPECT_EQ(depth_surface.surface, sys3d.depth_surface);
    EXPECT_EQ(input_device.z, 50);  // the devices started again on the new mode
    EXPECT_EQ(mouse_cursor.initialised, 1);
    EXPECT_EQ(mouse_cursor.shape, 1);

    app.set_display_mode(1, 1, 1);  // forced: the same mode is set again
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 2u);

    // The video options apply the configured size by its preset.
    video_config.width = 1280;
    video_config.height = 960;
    app.apply_video_config(0);
    EXPECT_EQ(current_display_mode.mode, 3);
    EXPECT_EQ(screen_surface.height, 960);
    video_config.width = 1000;  // no preset of that size: nothing changes
    // No preset is 1000 wide, so the count stays at 3 even though 1 is passed this time.
    app.apply_video_config(1);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Reset), 3u);
}

TEST_F(SysEngine, FramesWithoutAViewAreClearedToBlack) {
    start();
    // Paints the target green first, so that the black read back below must come from draw_frame.
    sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    app.draw_frame();
    // Pixels are read between lock and unlock. The mask drops the top byte, so only the colour is
    // compared, at the first and the last pixel of the 1024 x 768 surface.
    screen_surface.lock();
    EXPECT_EQ(screen_surface.get_pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(screen_surface.get_pixel(1023, 767) & 0xFFFFFF, 0u);
    screen_surface.unlock();

    // A view that draws owns the frame.
    tick_hooks = &hooks;
    // Both the hooks and a game mode are set here, and the log is emptied because the clears above
    // were counted too.
    app.game_mode = GAME_MODE_CITY;
    plat::d3d_reset_log();
    app.draw_frame();
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Clear), 0u);
    EXPECT_EQ(hooks.draws, 1);
}

TEST_F(SysEngine, PresentShowsTheCursorAndTheFrameOnlyWithADevice) {
    app.present();  // no device yet
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present), 0u);
    start();
    // Hides the cursor, so that its being visible afterwards is the work of present.
    sys3d.device->ShowCursor(FALSE);
    input_device.x = 5000;  // beyond the screen: the cursor stays on it
    input_device.y = 20;
    app.present();
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present), 1u);
    plat::CursorState cursor;
    ASSERT_TRUE(plat::d3d_cursor_state(&cursor));
    EXPECT_TRUE(cursor.visible);
    // The shape in the file is only 2 x 2, but the cursor handed to the device is 32 wide.
    EXPECT_EQ(cursor.width, 32u);
    // 5000 is held to the last column, 1024 - 1 = 1023, while 20 lies on the screen and stays as
    // it is.
    EXPECT_EQ(mouse_cursor.mouse_x(), 1023);
    EXPECT_EQ(mouse_cursor.mouse_y(), 20);
}

// The number has at least two digits: 3 gives KQ03 and 10 gives KQ10. The path uses a forward
// slash to reach the file, while the message shown to the player has a backslash.
std::string shot(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Screenshot/KQ%02d.BMP", i);
    return name;
}

TEST_F(SysEngine, ScreenshotTakesTheFirstFreeNameAndSaysSo) {
    start();
    // Leaves a gap at 3 with 4 to 9 taken, so the search must stop at the first free name and not
    // go on from the highest one.
    for (int i = 0; i < 10; ++i)
        if (i != 3) dir.write(shot(i), "x");
    ::testing::internal::CaptureStderr();
    app.capture_screen();
    std::string said = ::testing::internal::GetCapturedStderr();
    std::string bmp = TempDir::read(dir.file(shot(3)));
    // 54 bytes of headers and three bytes per pixel. A row takes 1024 * 3 = 3072 bytes, a multiple
    // of four, so the BMP format needs no padding.
    ASSERT_GE(bmp.size(), 54u + 1024u * 768u * 3u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_NE(said.find("The current screen has been captured to file Screenshot\\KQ03.BMP."), std::string::npos)
        << said;

    // Past the single digits the name has two digits of its own.
    dir.write(shot(3), "x");
    app.capture_screen();
    EXPECT_EQ(TempDir::read(dir.file(shot(10))).substr(0, 2), "BM");
}

TEST_F(SysEngine, ScreenshotDoesNothingWhenAllNamesAreTakenOrTheDeviceIsLost) {
    start();
    for (int i = 0; i < 100; ++i) dir.write(shot(i), "x");
    // The count is a running total, so the test compares it with its value before the call rather
    // than with zero.
    int boxes = plat::message_box_count();
    app.capture_screen();
    EXPECT_EQ(plat::message_box_count(), boxes);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(TempDir::read(dir.file(shot(i))), "x") << i;

    // A second, empty folder in which every name is free: now only the lost device can keep the
    // screenshot from being taken. An absent file reads as an empty string, which the last check
    // relies on.
    TempDir other;
    ScopedCwd in(other.path());
    plat::d3d_lose_device();
    app.capture_screen();
    EXPECT_EQ(plat::message_box_count(), boxes);
    EXPECT_EQ(TempDir::read(other.file(shot(0))), "");
}

}  // namespace

namespace {

TEST_F(SysEngine, AltSAndPrintScreenTakeScreenshots) {
    start();
    struct Case {
        i32 key;
        u16 modifiers;
        bool shot;
    } cases[] = {
        {31, InputDevice::LEFT_ALT, true},                             // Alt+S
        {31, InputDevice::RIGHT_ALT | InputDevice::LEFT_SHIFT, true},  // either case
        {31, InputDevice::LEFT_ALT | InputDevice::LEFT_CTRL, false},   // refused with Ctrl held
        {31, 0, false},                                                // S alone
        {183, 0, true},                                                // Print Screen
    };
    // Each screenshot takes the next free number, so after n of them KQ(n-1) is the newest and
    // KQ(n) must not exist. The two refused cases leave the count at 2, with KQ01 present and KQ02
    // absent; Print Screen then writes KQ02. The first case must take a shot, or the index would
    // be -1.
    int taken = 0;
    for (const Case& c : cases) {
        input_device.event_type = 2;
        // Written straight into the input device as its current event, which process_app_keys
        // reads. With both flags at 0 the event counts as a key press.
        input_device.event_is_mouse = 0;
        input_device.event_is_controller = 0;
        input_device.event_key = c.key;
        input_device.event_modifiers = c.modifiers;
        ::testing::internal::CaptureStderr();
        app.process_app_keys();
        ::testing::internal::GetCapturedStderr();
        if (c.shot) ++taken;
        EXPECT_EQ(TempDir::read(dir.file(shot(taken - 1))).substr(0, 2), taken ? "BM" : "") << c.key;
        EXPECT_EQ(TempDir::read(dir.file(shot(taken))), "") << c.key << " " << c.modifiers;
    }
}

}  // namespace

namespace {

TEST_F(SysEngine, DrawnFramesAgeTheTextureCacheAndCompleteBackgroundLoads) {
    // Written before the start, so that the texture is already there when the engine sets up its
    // texture directory.
    dir.write("TEXTURE/CRATE.TGA", datagen::tga_file(datagen::solid_image(4, 4, 0xFF804020), 32, false));
    start();
    TextureBase* loading = texture_manager.load("CRATE", TextureManager::LOAD_IMAGE, true, false);
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(texture_manager.pending.count, 1);
    // The loader thread reads the file; a drawn frame completes the load.
    for (int i = 0; i < 200 && texture_manager.pending.count; ++i) {
        // Gives the loader thread time between frames. The loop ends as soon as nothing is pending
        // and gives up after 200 waits of 5 ms, about a second.
        plat::sleep_alertable(5);
        app.draw_frame();
    }
    EXPECT_EQ(texture_manager.pending.count, 0);

    // Releasing moves the texture to the cache instead of freeing it. Its age is counted in drawn
    // frames: the cache still holds it after two and drops it on the third.
    texture_manager.release(loading);
    ASSERT_EQ(texture_manager.cache.count, 1);
    app.draw_frame();
    app.draw_frame();
    EXPECT_EQ(texture_manager.cache.count, 1) << "a released texture survives two frames";
    app.draw_frame();
    EXPECT_EQ(texture_manager.cache.count, 0);
}

}  // namespace
