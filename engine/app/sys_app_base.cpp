/*
 * Brings the engine up, keeps its device-bound parts in step with the window, and takes it down
 * again. init starts the base, then the 3D device, and then the surfaces, scene, view, input,
 * cursor and model directory that build on it. Window messages and display mode changes later lead
 * to activate, deactivate, restore_device or set_display_mode. The order to keep is that surfaces
 * taken from the device are released before it is reset, changed or shut down, and taken anew
 * after a reset or change.
 */
#include "engine/app/sys_app_base.h"

#include <cstdio>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/async_file.h"
#include "engine/base/error.h"
#include "engine/base/file_replace.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/device/display_mode.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/fx/particle_manager.h"
#include "engine/texfx/tex_anim.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "engine/fx/water.h"
#include "engine/model/model_dir.h"
#include "engine/model/model3d.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "platform/d3d9_gl.h"
#include "platform/d3dx9.h"
#include "platform/files.h"
#include "platform/video.h"

namespace {

// The models' least first-level distance after the device start and after
// the whole engine start.
constexpr float kDeviceLodMinDistance = 1000.0f;
constexpr float kEngineLodMinDistance = 500.0f;
// The folders whose model packs the model directory indexes.
constexpr const char* kModelFolders[] = {"item", "unit", "anim", "model"};

}  // namespace

void SysAppBaseQV::idle_hook() {}

i32 SysAppBaseQV::init(HINSTANCE program_instance) {
    flags[FLAG_FAST_MODE] = 1;
    flags[FLAG_CLEARED_AT_START] = 0;
    scratch = shared_read_buffer();
    idle_hook();
    if (!SysBase::init(program_instance)) return 0;
    // Comes after the base init, since it needs `window`, and before init_resource_dirs starts
    // sys3d.
    attach_window_renderer();
    return init_resource_dirs();
}

void SysAppBaseQV::attach_window_renderer() {
    if (!window || plat::video_backend() != plat::VideoBackend::gl) return;
    // A failure here is only reported; init goes on without the window's context.
    if (!plat::d3d_use_window_gl_backend(window))
        std::fprintf(stderr, "vantrello: no OpenGL context for the window; drawing headless\n");
}

// Once a device exists its present parameters decide; before that the `windowed` field is all
// there is to go by.
bool SysAppBaseQV::is_windowed() const { return sys3d.device ? sys3d.present_params.Windowed != 0 : windowed != 0; }

bool SysAppBaseQV::device_ready() const { return sys3d.device && sys3d.device_state >= DEVICE_STATE_READY; }

i32 SysAppBaseQV::init_resource_dirs() {
    select_display_mode(current_display_preset);
    if (!sys3d.init()) return 0;
    // The models' least first-level distance as a fresh device has it; the
    // engine narrows it once everything is up.
    lod_min_distance = kDeviceLodMinDistance;
    // From here the field repeats what the device really took, which may differ from what was
    // asked for.
    windowed = is_windowed() ? 1 : 0;
    display_format.init(sys3d.device);
    display_format.load_palette("RESOURCE\\PAL_STD.RES");
    screen_surface.attach(sys3d.back_buffer);
    if (!screen_surface.surface) return 0;
    depth_surface.attach(sys3d.depth_surface);
    async_file_loader.start();
    texture_directory.init();
    texture_manager.init();
    if (sys3d.hdr_supported) hdr_pipeline.set_defaults();
    main_scene.init();
    main_view.init();
    // The viewport's right and bottom edges are inclusive: a mode 800 wide ends at 799.
    main_view.set_viewport(&screen_surface, &depth_surface, 0, 0, current_display_mode.width - 1,
                           current_display_mode.height - 1);
    main_view.set_scene(&main_scene);
    canvas.recreate();
    // The input device gets addresses, not copies, so a later change of `windowed` in
    // set_display_mode shows through the same pointer.
    input_device.windowed_flag = &windowed;
    input_device.display_mode = &current_display_mode;
    input_device.init(instance, window, nullptr);
    // The cursor follows the input device because its starting place is read from input_device.x
    // and y below.
    mouse_cursor.init(i32(sys3d.back_buffer_count()));
    mouse_cursor.set_shape(1);
    mouse_cursor.move_to(input_device.x, input_device.y);
    particle_manager.forget_finished();
    tex_effect_res.init();
    tex_control_res.init();
    tex_anim_res.init();
    model_dir.init();
    for (const char* folder : kModelFolders) model_dir.add_folder(folder, 1, nullptr);
    // The scan comes after every folder of kModelFolders has been added.
    model_dir.scan(true);
    water_list.forget_reflection_targets();
    lod_min_distance = kEngineLodMinDistance;
    return 1;
}

void SysAppBaseQV::release_engine() {
    particle_manager.forget_finished();
    water_list.clear();
    tex_effect_res.deinit();
    tex_control_res.deinit();
    tex_anim_res.deinit();
    model_dir.deinit();
    mouse_cursor.deinit();
    input_device.release_devices();
    canvas.free();
    main_view.free();
    main_scene.free();
    hdr_pipeline.release();
    texture_manager.deinit();
    texture_directory.deinit();
    async_file_loader.stop();
    game_config.save();
    video_config.save();
    // The surfaces go back only when the display format was set up, and before sys3d.shutdown, as
    // they refer to the device's buffers.
    if (display_format.is_ready()) {
        main_view.free();
        main_scene.free();
        screen_surface.unlock();
        screen_surface.release();
        depth_surface.release();
        display_format.release();
    }
    sys3d.shutdown();
}

void SysAppBaseQV::restore_device() {
    // Only a positive level leads to a reset. At 0, the level capture_screen asks for, nothing
    // needs restoring; a negative one leaves the surfaces untouched, and the next activate tests
    // again.
    if (sys3d.test_cooperative_level() <= 0) return;
    // A reset needs every reference to the old swap chain given back.
    screen_surface.release();
    depth_surface.release();
    sys3d.reset();
    screen_surface.replace(sys3d.back_buffer);
    depth_surface.replace(sys3d.depth_surface);
}

void SysAppBaseQV::set_display_mode(u8 windowed_flag, i32 mode, u8 force) {
    if (!sys3d.display_change_needed(windowed_flag != 0, mode, force != 0)) return;
    // Whatever holds on to the old buffers is let go before the device changes mode; the surfaces
    // are then pointed at the new buffers, and the canvas is rebuilt last of the drawing parts.
    screen_surface.release();
    depth_surface.release();
    canvas.free();
    sys3d.set_display_mode(windowed_flag != 0, mode);
    screen_surface.replace(sys3d.back_buffer);
    depth_surface.replace(sys3d.depth_surface);
    windowed = is_windowed() ? 1 : 0;
    // The views can take the back buffer only now that screen_surface refers to the new one.
    if (tick_hooks) tick_hooks->views_take_back_buffer();
    particle_manager.forget_finished();
    canvas.recreate();
    input_device.release_devices();
    input_device.init(instance, window, nullptr);
    // The cursor is set up for the number of back buffers, which the new mode may have changed.
    // Without a ready device the old cursor stays as it is.
    if (device_ready()) {
        mouse_cursor.deinit();
        mouse_cursor.init(i32(sys3d.back_buffer_count()));
    }
    mouse_cursor.set_shape(1);
    mouse_cursor.move_to(input_device.x, input_device.y);
}

void SysAppBaseQV::apply_video_config(u8 force) {
    i32 mode = sys3d.find_display_mode(video_config.width, video_config.height);
    // A configured size that no display mode matches gives a negative index, and the present mode
    // is kept.
    if (mode >= 0) set_display_mode(video_config.windowed > 0 ? 1 : 0, mode, force);
}

void SysAppBaseQV::present() {
    if (!device_ready()) return;
    // The cursor is drawn last, so that it lies over everything else in the frame.
    mouse_cursor.draw(0, 0, current_display_mode.width - 1, current_display_mode.height - 1, input_device.x,
                      input_device.y, -1);
    sys3d.present();
}

void SysAppBaseQV::capture_screen() {
    if (!device_ready() || sys3d.test_cooperative_level() != 0) return;
    plat::create_folder("Screenshot");
    char path[32];
    bool found = false;
    // Takes the first free name from KQ00.BMP to KQ99.BMP: with 00 and 01 present the shot becomes
    // KQ02.BMP. When all hundred exist, nothing is saved and no message appears.
    for (i32 i = 0; i < 100 && !found; ++i) {
        std::snprintf(path, sizeof(path), "Screenshot\\KQ%s%d.BMP", i < 10 ? "0" : "", int(i));
        found = !misc.file_exists(path);
    }
    if (!found) return;
    // Without the marker "capture_interface.sys" the shot is to show the 3D
    // view alone, drawn again without the interface. That redraw belongs to
    // the views, which this build does not have yet: the back buffer is
    // saved as the last frame left it in both cases.
    FileReplace shot;
    if (!shot.prepare(path)) return;
    // The bitmap is written to the temporary path, and the message below names the final file only
    // after the commit has succeeded.
    if (D3DXSaveSurfaceToFileA(shot.temp_path(), D3DXIFF_BMP, sys3d.back_buffer, nullptr, nullptr) != D3D_OK) return;
    if (!shot.commit()) return;
    char text[96];
    std::snprintf(text, sizeof(text), "The current screen has been captured to file %s.", path);
    msg_box.show(text);
}

void SysAppBaseQV::shutdown() {
    // Until `destroying` is set, a call only pumps messages and releases nothing. Sys::shutdown
    // makes the same test before it releases the game's data and calls this one.
    if (!destroying) {
        pump_messages();
        return;
    }
    if (!initialised) return;
    quit = 1;
    release_engine();
    SysBase::shutdown();
}

void SysAppBaseQV::deactivate() {
    // The gamma ramp is put back first, while the device is still ready, so the desktop is not
    // left with the game's brightness.
    if (device_ready()) sys3d.reset_gamma_ramp();
    SysBase::deactivate();
    input_device.unacquire();
}

void SysAppBaseQV::activate() {
    SysBase::activate();
    // The device is restored before the gamma ramp is applied, since the ramp needs a ready
    // device.
    restore_device();
    if (device_ready()) sys3d.apply_gamma_ramp();
    input_device.acquire();
    if (mouse_cursor.shape) mouse_cursor.set_shape(mouse_cursor.shape);
}

// Corrects a rectangle being dragged so that its client area stays 4:3. The frame size is taken
// off before the ratio is applied and added back after it. The side that moves in answer is one
// the user is not holding, except at the top corners, where the top follows the width.
void sys_keep_aspect(WPARAM edge, RECT* r, i32 frame_w, i32 frame_h) {
    // 64-bit intermediates: a wild rectangle must not overflow the products.
    switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT:
    case WMSZ_BOTTOMLEFT:
    case WMSZ_BOTTOMRIGHT: {
        i64 w = i64(r->right) - r->left - frame_w;
        // With a frame of 16 by 39, a window 816 wide has a client width of 800, so the bottom
        // goes to top + 39 + 600. Multiplying before dividing keeps the rounding loss below one
        // pixel.
        r->bottom = LONG(r->top + frame_h + w * 3 / 4);
        break;
    }
    case WMSZ_TOPLEFT:
    case WMSZ_TOPRIGHT: {
        i64 w = i64(r->right) - r->left - frame_w;
        // The bottom edge stays put here and the top moves, as the drag is at the upper side.
        r->top = LONG(r->bottom - frame_h - w * 3 / 4);
        break;
    }
    case WMSZ_TOP:
    case WMSZ_BOTTOM: {
        i64 h = i64(r->bottom) - r->top - frame_h;
        // Height leads when only the top or bottom edge is dragged: a client height of 600 sets
        // the width to 800.
        r->right = LONG(r->left + frame_w + h * 4 / 3);
        break;
    }
    default: break;
    }
}

LRESULT SysAppBaseQV::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wparam itself, so they are masked off before the
        // comparison.
        if ((wparam & 0xFFF0) == SC_MONITORPOWER) ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case WM_ERASEBKGND:
        if (is_windowed() && device_ready()) {
            // Showing the last frame again takes the place of erasing, and returning 1 tells
            // Windows that the background is done, which avoids a flash of the class brush.
            sys3d.present_repeat();
            return 1;
        }
        break;
    case WM_ACTIVATEAPP:
        if (is_windowed()) {
            if (wparam) {
                input_device.acquire();
                input_device.drain();
            } else {
                input_device.unacquire();
            }
            return DefWindowProcA(hwnd, message, wparam, lparam);
        }
        break;
    case WM_SIZE:
        if (is_windowed()) {
            // Every size other than minimised counts as active. Both calls below are virtual, so
            // with Sys a minimise also stops the sounds.
            active = wparam != SIZE_MINIMIZED;
            if (active) {
                activate();
                repaint = 1;
            } else {
                deactivate();
            }
            // The message ends here for a windowed program; SysBase::handle_message sees it only
            // in full screen.
            return DefWindowProcA(hwnd, message, wparam, lparam);
        }
        break;
    case WM_SIZING: {
        RECT window_rect{};
        RECT client{};
        GetWindowRect(hwnd, &window_rect);
        GetClientRect(hwnd, &client);
        // The frame is measured on the window as it stands, because lparam holds only the proposed
        // outer rectangle: 816 outside and 800 inside give 16.
        i32 frame_w = (window_rect.right - window_rect.left) - (client.right - client.left);
        i32 frame_h = (window_rect.bottom - window_rect.top) - (client.bottom - client.top);
        if (lparam) sys_keep_aspect(wparam, reinterpret_cast<RECT*>(lparam), frame_w, frame_h);
        break;
    }
    default: break;
    }
    return SysBase::handle_message(hwnd, message, wparam, lparam);
}
