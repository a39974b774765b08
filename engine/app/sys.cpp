#include "engine/app/sys.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/entry.h"
#include "engine/app/help_system.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/tick_hooks.h"
#include "engine/audio/music.h"
#include "engine/audio/sound3d.h"
#include "engine/audio/sound_man.h"
#include "engine/audio/sound_res.h"
#include "engine/base/code_page.h"
#include "engine/base/game_set.h"
#include "engine/base/input_pump.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_directory.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/font.h"
#include "platform/d3d9.h"

namespace {
constexpr DWORD kWindowStyle = WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW;
}  // namespace

Sys::~Sys() { shutdown(); }

i32 Sys::init(HINSTANCE program_instance) {
    // The sound device opens while the window and the 3D device are made.
    sound3d.prepare();
    if (!SysAppBaseQV::init(program_instance)) return 0;
    // Long model reads keep the input devices polled.
    load_input_pump = [] { sys.update_input(); };
    mouse_cursor.set_shape(MouseCursor::kShapeBusy);
    if (!init_data()) return 0;
    std::strcpy(music_folder, "MUSIC\\");
    start_music(window);
    anim_factor = 1.0f;
    speed = 1;
    paused_speed = 1;
    running = 1;
    // The thumbnails of saved games are textures found by name.
    char save_folder[261 + 8];
    std::snprintf(save_folder, sizeof(save_folder), "%sSAVE\\", user_folder_path);
    texture_directory.add_folder(save_folder, true, nullptr, true);
    return 1;
}

i32 Sys::init_data() {
    // The fonts are measured while the sound device is still opening on its
    // own thread; its question, if any, still comes before the text tables.
    init_fonts(font_specs, kFontCount);
    sound3d.init();
    if (misc.file_exists("RESOURCE\\CODEPAGE.RES")) load_code_page("RESOURCE\\CODEPAGE.RES");
    for (const TextTable& table : text_tables) table.res->load(table.path);
    help_system.load("HELP.RES");
    game_set.init();
    // A data set without an STD set has no tables to open; the readers that
    // need one report it by name.
    i32 std_set = game_set.find_set("STD");
    if (std_set) game_set.open_set(std_set);
    std::memset(object_display_flags, 1, sizeof(object_display_flags));
    // The SOUND table and the sound manager start with the game's resources.
    return 1;
}

void Sys::release_data() {
    sound_man.deinit();
    sound_res.deinit();
    game_set.deinit();
    help_system.release();
    for (const FontSpec& f : font_specs) f.font->free();
    for (i32 i = kTextTableCount - 1; i >= 0; --i) text_tables[i].res->deinit();
    game_config.save();
    sound3d.deinit();
}

void Sys::shutdown() {
    if (!destroying) {
        pump_messages();
        return;
    }
    if (!initialised) return;
    quit = 1;
    if (tick_hooks) tick_hooks->release_game();
    release_music_script();
    release_data();
    music_manager.shutdown();
    SysAppBaseQV::shutdown();
}

void Sys::deactivate() {
    SysAppBaseQV::deactivate();
    sound_man.stop_all(false, true);
    sound_man.set_music_volume(0);
}

void Sys::activate() { SysAppBaseQV::activate(); }

LRESULT Sys::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE: close_requested = 1; return 0;
    case WM_CUT:
    case WM_COPY: {
        HWND owner = reinterpret_cast<HWND>(wparam);
        if (!owner || !OpenClipboard(owner)) return 0;
        EmptyClipboard();
        CloseClipboard();
        return 1;
    }
    case WM_ACTIVATEAPP:
        if (is_windowed()) {
            if (wparam) {
                activate();
                repaint = 1;
            } else {
                deactivate();
            }
        }
        break;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_KEYMENU) return 1;
        break;
    default: break;
    }
    return SysAppBaseQV::handle_message(hwnd, message, wparam, lparam);
}

i32 Sys::create_window() {
    WNDCLASSA window_class{};
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = sys_wnd_proc;
    window_class.hInstance = instance;
    // Stock black brush (BLACK_BRUSH) behind the client area.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(4));
    window_class.lpszClassName = "KQ";
    // A second application object (or a second init) finds the class taken.
    if (!RegisterClassA(&window_class)) {
        UnregisterClassA("KQ", instance);
        if (!RegisterClassA(&window_class)) return 0;
    }

    // The device sets the final size when it takes its display mode.
    const DisplayMode* preset = get_display_mode(current_display_preset);
    if (!preset) preset = get_display_mode(2);
    u32 client_w = u32(preset->width + 500);
    u32 client_h = u32(preset->height);
    RECT rect{0, 0, LONG(client_w), LONG(client_h)};
    if (IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION)) {
        D3DDISPLAYMODE desktop{};
        if (SUCCEEDED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
            rect.left = LONG((desktop.Width - client_w) / 2);
            rect.right = LONG((desktop.Width + client_w) / 2);
            rect.top = LONG((desktop.Height - client_h) / 2);
            rect.bottom = LONG((desktop.Height + client_h) / 2);
        }
        d3d->Release();
    }
    AdjustWindowRectEx(&rect, kWindowStyle, FALSE, kWindowExStyle);

    sys_set_message_target(this);
    HWND created = CreateWindowExA(kWindowExStyle, "KQ", "Vantrello 2", kWindowStyle, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!created) return 0;
    UpdateWindow(created);
    SetFocus(created);
    return 1;
}

void Sys::pause() {
    if (running != 1) return;
    running = 0;
    paused_speed = speed;
    paused_draw_base = draw_base;
    paused_at_ms = misc.get_time_ms();
    speed = 0;
    draw_base = 0;
    skipped_ticks = 0;
}

void Sys::resume() {
    if (running != 0) return;
    running = 1;
    speed = paused_speed;
    draw_base = paused_draw_base;
    paused_at_ms = 0;
    skipped_ticks = 0;
}

void Sys::set_speed(i16 new_speed, bool remember) {
    if (new_speed == 0) {
        pause();
        return;
    }
    if (remember) {
        draw_base = game_time_ms;
        skipped_ticks = 0;
        remembered_speed = running ? speed : paused_speed;
    } else {
        draw_base = 0;
        skipped_ticks = 0;
    }
    speed = new_speed;
    running = 1;
    paused_at_ms = 0;
}

void Sys::restore_speed(bool remembered) { set_speed(remembered ? remembered_speed : 1, false); }
