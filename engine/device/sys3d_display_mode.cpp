// Choosing the adapter, display mode and formats, the presentation
// parameters and the window around them, display-mode changes,
// multisampling and the gamma ramp.
#include <cmath>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/device/display_mode.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/glow_state.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/msgbox.h"
#include "platform/win32.h"

namespace {

// Upper bound on the adapter numbers accepted from the configuration: 0 to 15 at most, fewer when
// Direct3D reports fewer.
constexpr u32 kMaxAdapters = 16;
// The size select_display_mode falls back to when the configured one is not offered.
constexpr i32 kDefaultWidth = 1024;
constexpr i32 kDefaultHeight = 768;

// Searched in this order, and an exact match ends the search, so a 32-bit mode wins over a 16-bit
// one of the same size and refresh rate.
const D3DFORMAT mode_search_formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                         D3DFMT_R5G6B5};
// In order of preference: eight stencil bits first, then four, then depth without stencil.
// D3DFMT_D16 is the last resort.
const D3DFORMAT depth_candidates[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32, D3DFMT_D16};

// The four back-buffer tables list formats of the adapter's own pixel size first and other sizes
// after. Each has seven entries; choose_back_buffer_format sets that count by hand, so a change in
// length must be made there too.
const D3DFORMAT back_buffer_555[] = {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4,
                                     D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8};
const D3DFORMAT back_buffer_16[] = {D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8};
const D3DFORMAT back_buffer_24[] = {D3DFMT_R8G8B8,   D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
                                    D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
const D3DFORMAT back_buffer_32[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,  D3DFMT_R5G6B5,
                                    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---------------------------------------------------------------------------
// Formats and modes

D3DFORMAT Sys3d::choose_depth_format(u32 adapter_index, D3DFORMAT adapter_format, D3DFORMAT back_buffer_format) {
    // A candidate must pass both tests: the device offers it as a depth surface under this adapter
    // format, and it can be paired with this back buffer. The first that passes wins.
    for (D3DFORMAT depth : depth_candidates) {
        if (d3d->CheckDeviceFormat(adapter_index, device_type, adapter_format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   depth) == D3D_OK &&
            d3d->CheckDepthStencilMatch(adapter_index, device_type, adapter_format, back_buffer_format, depth) ==
                D3D_OK)
            return depth;
    }
    // Callers read this as no usable depth buffer: choose_back_buffer_format rejects the colour
    // format, and fill_present_parameters turns the automatic depth buffer off.
    return D3DFMT_UNKNOWN;
}

// Builds a candidate list, then returns its first format that works as a render target, as a back
// buffer under the adapter format, and with at least one depth format. D3DFMT_UNKNOWN means that
// none did or that the desktop's mode could not be read.
D3DFORMAT Sys3d::choose_back_buffer_format(u32 adapter_index, D3DFORMAT adapter_format, bool windowed) {
    D3DFORMAT single[1];
    // Points at the one-entry array until a table is chosen, so the windowed and default cases
    // only have to fill in single[0].
    const D3DFORMAT* candidates = single;
    u32 count = 1;
    if (windowed) {
        D3DDISPLAYMODE current_mode{};
        if (d3d->GetAdapterDisplayMode(adapter_index, &current_mode) != D3D_OK) return D3DFMT_UNKNOWN;
        // In a window the only candidate is the format the desktop shows now, whatever
        // adapter_format says.
        single[0] = current_mode.Format;
    } else {
        // For example, D3DFMT_X8R8G8B8 takes four bytes, so back_buffer_32 is used and
        // D3DFMT_A8R8G8B8, the layout with alpha, is tried before the adapter's own.
        switch (format_bytes_per_pixel(adapter_format)) {
        case 2:
            candidates = (adapter_format == D3DFMT_X1R5G5B5 || adapter_format == D3DFMT_A1R5G5B5) ? back_buffer_555
                                                                                                  : back_buffer_16;
            count = 7;
            break;
        case 3:
            candidates = back_buffer_24;
            count = 7;
            break;
        case 4:
            candidates = back_buffer_32;
            count = 7;
            break;
        default: single[0] = adapter_format; break;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        D3DFORMAT candidate = candidates[i];
        if (d3d->CheckDeviceFormat(adapter_index, device_type, adapter_format, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                   candidate) != D3D_OK)
            continue;
        if (d3d->CheckDeviceType(adapter_index, device_type, adapter_format, candidate, windowed) != D3D_OK) continue;
        // Without this test a colour format could be chosen that leaves the device with no depth
        // buffer to go with it.
        if (choose_depth_format(adapter_index, adapter_format, candidate) == D3DFMT_UNKNOWN) continue;
        return candidate;
    }
    return D3DFMT_UNKNOWN;
}

// Presets are numbered from 0 without gaps: the walk stops at the first null from
// get_display_mode. The first preset of this size is returned, or -1.
i32 Sys3d::find_display_mode(i32 width, i32 height) const {
    for (i32 preset = 0; const DisplayMode* mode = get_display_mode(preset); ++preset) {
        if (mode->width == width && mode->height == height) return preset;
    }
    return -1;
}

// Turns the request in video_config into a mode the adapter really lists. An exact match wins,
// then the default size, then the smallest mode seen. A fallback is written back to video_config,
// so the configuration then describes the mode chosen. False means no adapter, no acceptable mode,
// or a failed read of the chosen one.
bool Sys3d::select_display_mode(u32* adapter_out, D3DFORMAT* format_out, u32* mode_index_out,
                                D3DDISPLAYMODE* mode_out) {
    u32 adapters = d3d->GetAdapterCount();
    if (adapters == 0) return false;
    if (adapters > kMaxAdapters) adapters = kMaxAdapters;
    // An adapter number out of range is reset in the configuration itself, not just for this call.
    if (video_config.adapter < 0 || static_cast<u32>(video_config.adapter) >= adapters) video_config.adapter = 0;
    u32 adapter_index = static_cast<u32>(video_config.adapter);
    bool windowed = video_config.windowed != 0;

    bool found = false;
    D3DFORMAT found_format = D3DFMT_UNKNOWN;
    u32 found_index = 0;
    bool have_default = false, have_smallest = false;
    D3DFORMAT default_format = D3DFMT_UNKNOWN, smallest_format = D3DFMT_UNKNOWN;
    u32 default_index = 0, smallest_index = 0;
    D3DDISPLAYMODE default_mode{}, smallest_mode{};

    for (D3DFORMAT format : mode_search_formats) {
        // Mode indices count within one format, so format and index must be kept together to find
        // a mode again.
        u32 count = d3d->GetAdapterModeCount(adapter_index, format);
        for (u32 index = 0; index < count && !found; ++index) {
            D3DDISPLAYMODE mode{};
            if (d3d->EnumAdapterModes(adapter_index, format, index, &mode) != D3D_OK) continue;
            // Only sizes in the preset table are considered, for the fallbacks too, so the result
            // can be mapped back to a preset.
            if (find_display_mode(static_cast<i32>(mode.Width), static_cast<i32>(mode.Height)) == -1) continue;
            u32 bits = format_bits_per_pixel(choose_back_buffer_format(adapter_index, mode.Format, windowed));
            if (bits != 16 && bits != 32) continue;
            // Size must match exactly. The refresh rate is ignored when either side gives 0: a
            // request for 0 takes the first listed rate, while a request for 75 passes over a mode
            // listed at 60.
            if (static_cast<i32>(mode.Width) == video_config.width &&
                static_cast<i32>(mode.Height) == video_config.height &&
                (static_cast<i32>(mode.RefreshRate) == video_config.refresh_rate || mode.RefreshRate == 0 ||
                 video_config.refresh_rate == 0)) {
                found = true;
                found_format = format;
                found_index = index;
                break;
            }
            // Keeps the default size at its lowest refresh rate. With 75, 60 and 60 listed, the
            // first 60 is held, since an equal rate does not replace it.
            if (static_cast<i32>(mode.Width) == kDefaultWidth && static_cast<i32>(mode.Height) == kDefaultHeight &&
                (!have_default || mode.RefreshRate < default_mode.RefreshRate)) {
                have_default = true;
                default_mode = mode;
                default_format = format;
                default_index = index;
            }
            // A new smallest mode must be smaller in both width and height, or have the same size
            // at a lower refresh rate.
            if (!have_smallest || (mode.Width < smallest_mode.Width && mode.Height < smallest_mode.Height) ||
                (mode.Width == smallest_mode.Width && mode.Height == smallest_mode.Height &&
                 mode.RefreshRate < smallest_mode.RefreshRate)) {
                have_smallest = true;
                smallest_mode = mode;
                smallest_format = format;
                smallest_index = index;
            }
        }
        if (found) break;
    }

    if (!found) {
        if (have_default) {
            found_format = default_format;
            found_index = default_index;
            video_config.width = kDefaultWidth;
            video_config.height = kDefaultHeight;
            video_config.refresh_rate = static_cast<i32>(default_mode.RefreshRate);
        } else if (have_smallest) {
            found_format = smallest_format;
            found_index = smallest_index;
            video_config.width = static_cast<i32>(smallest_mode.Width);
            video_config.height = static_cast<i32>(smallest_mode.Height);
            video_config.refresh_rate = static_cast<i32>(smallest_mode.RefreshRate);
        } else {
            return false;
        }
    }
    // The search kept only format and index for the winner, so the mode is read again here. The
    // other outputs are written after this succeeds.
    if (d3d->EnumAdapterModes(adapter_index, found_format, found_index, mode_out) != D3D_OK) return false;
    *adapter_out = adapter_index;
    *format_out = found_format;
    *mode_index_out = found_index;
    return true;
}

// ---------------------------------------------------------------------------
// Presentation parameters and the window

void Sys3d::fill_present_parameters(u32 adapter_index, const D3DDISPLAYMODE& mode, const D3DDISPLAYMODE& desktop,
                                    bool windowed) {
    // Starts from zero so that nothing from the previous mode survives. The multisample fields
    // come from the requested values, which is how a set_multisample call reaches the device at
    // the next reset.
    present_params = D3DPRESENT_PARAMETERS{};
    present_params.Windowed = windowed ? TRUE : FALSE;
    if (windowed && (desktop.Width < mode.Width || desktop.Height < mode.Height))
        error.message("Unsupported Display Mode");
    present_params.BackBufferWidth = mode.Width;
    present_params.BackBufferHeight = mode.Height;
    present_params.BackBufferFormat = choose_back_buffer_format(adapter_index, mode.Format, false);
    present_params.BackBufferCount = 2;
    present_params.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(ms_type_requested);
    present_params.MultiSampleQuality = ms_quality_requested;
    if (ms_type_requested != 0) present_params.BackBufferCount = ms_quality_requested != 0 ? ms_quality_requested : 1;
    present_params.SwapEffect = sys.fast_mode() ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_DISCARD;
    // Direct3D 9 accepts multisampling only with the discard swap effect, so this overrides the
    // flip that fast mode may have picked.
    if (ms_type_requested != 0) present_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present_params.hDeviceWindow = static_cast<HWND>(plat::main_window());
    // Must follow the choice of BackBufferFormat, because the depth format is tested against it.
    D3DFORMAT depth = choose_depth_format(adapter_index, mode.Format, present_params.BackBufferFormat);
    present_params.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN ? TRUE : FALSE;
    present_params.AutoDepthStencilFormat = depth;
    present_params.Flags = 0;
    // Direct3D requires 0 here for a windowed device.
    present_params.FullScreen_RefreshRateInHz = windowed ? 0 : mode.RefreshRate;
    // Fast mode presents without waiting for the vertical retrace; otherwise each present waits
    // for one.
    present_params.PresentationInterval = sys.fast_mode() ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
}

// Restyles, sizes and places the main window so that its client area has the size of mode_rect:
// centred on the desktop when windowed, at the origin when full screen. Does nothing before the
// window exists.
void Sys3d::fit_window(const RECT& mode_rect, const RECT& desktop_rect, bool windowed) {
    HWND window = static_cast<HWND>(plat::main_window());
    if (!window) return;
    LONG width = mode_rect.right - mode_rect.left;
    LONG height = mode_rect.bottom - mode_rect.top;
    LONG desktop_width = desktop_rect.right - desktop_rect.left;
    LONG desktop_height = desktop_rect.bottom - desktop_rect.top;
    DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    // A window keeps the style bits it has and gains a caption and buttons; full screen starts
    // from the bare popup style, which has no frame.
    if (windowed)
        style |= static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    DWORD ex_style = WS_EX_APPWINDOW;
    RECT rect{0, 0, width, height};
    // Centres the client area: 1024 by 768 on a 1920 by 1080 desktop gives left 448, top 156,
    // right 1472, bottom 924.
    if (windowed)
        rect = {(desktop_width - width) / 2, (desktop_height - height) / 2, (desktop_width + width) / 2,
                (desktop_height + height) / 2};
    // Grows the client rectangle by the frame that the style brings, so it has to come after the
    // style is settled and before the window is placed.
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(style));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(ex_style));
    if (windowed) {
        // When the frame pushes the top off the screen, the window moves down without changing
        // height: a top of -30 adds 30 to the bottom. The bottom must be adjusted before the top
        // is zeroed. The left edge below works alike.
        if (rect.top < 0) {
            rect.bottom -= rect.top;
            rect.top = 0;
        }
        if (rect.left < 0) {
            rect.right -= rect.left;
            rect.left = 0;
        }
    }
    SetWindowPos(window, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW);
}

// Switches to a preset, windowed or full screen: the request goes through video_config to
// select_display_mode, the device is reset with new parameters, then the window and the
// size-dependent effects follow. Nothing happens for an unknown preset or before the adapter
// stage.
void Sys3d::set_display_mode(bool windowed, i32 preset) {
    const DisplayMode* wanted = get_display_mode(preset);
    if (device_state < DEVICE_STATE_ADAPTER || !wanted) return;
    i32 width = wanted->width, height = wanted->height;
    device_type = D3DDEVTYPE_HAL;
    video_config.windowed = windowed ? 1 : 0;
    video_config.width = width;
    video_config.height = height;
    // Zero lets select_display_mode take any refresh rate for this size.
    video_config.refresh_rate = 0;
    video_config.multisample_type = static_cast<i32>(ms_type_requested);
    video_config.multisample_quality = static_cast<i32>(ms_quality_requested);

    D3DFORMAT format = D3DFMT_UNKNOWN;
    u32 mode_index = 0;
    D3DDISPLAYMODE mode{};
    u32 adapter_index = adapter;
    if (!select_display_mode(&adapter_index, &format, &mode_index, &mode)) return;
    D3DDISPLAYMODE display{};
    // Read before the reset, while the display still shows the old mode; the desktop bookkeeping
    // below depends on that.
    if (d3d->GetAdapterDisplayMode(adapter_index, &display) != D3D_OK) return;
    adapter = adapter_index;
    check_multisample(ms_type_requested);

    // Must be read before fill_present_parameters overwrites present_params.
    bool was_windowed = present_params.Windowed != 0;
    fill_present_parameters(adapter, mode, display, windowed);
    reset();

    RECT mode_rect{0, 0, static_cast<LONG>(mode.Width), static_cast<LONG>(mode.Height)};
    RECT desktop_rect{0, 0, static_cast<LONG>(display.Width), static_cast<LONG>(display.Height)};
    // Coming from full screen, the mode read above was the full-screen one, so the window is
    // centred by the desktop size saved on the way in.
    if (!was_windowed)
        desktop_rect = {0, 0, static_cast<LONG>(desktop_mode.width), static_cast<LONG>(desktop_mode.height)};
    fit_window(mode_rect, desktop_rect, windowed);
    // Saved only on the step from window to full screen, when display is still the desktop's own
    // mode. A change between two full-screen modes leaves it alone.
    if (was_windowed && !windowed) desktop_mode = {display.Width, display.Height, display.RefreshRate, display.Format};

    // The mode may be a fallback rather than the preset asked for, so the preset is looked up
    // again from its size. The leading :: picks the free function over the member of the same
    // name.
    i32 matching = find_display_mode(static_cast<i32>(mode.Width), static_cast<i32>(mode.Height));
    if (matching >= 0) ::select_display_mode(matching);
    // The screen effects' targets follow the back buffer's size.
    hdr_pipeline.check_size(present_params.BackBufferWidth, present_params.BackBufferHeight);
    object_glow_request_rebuild(true);
}

// Compares the request with the parameters last filled in. Size and windowing count, the refresh
// rate does not. An unknown preset needs no change, yet force answers true even then.
bool Sys3d::display_change_needed(bool windowed, i32 preset, bool force) {
    if (force) return true;
    const DisplayMode* wanted = get_display_mode(preset);
    if (!wanted) return false;
    if ((present_params.Windowed != 0) == windowed &&
        static_cast<u32>(wanted->width) == present_params.BackBufferWidth &&
        static_cast<u32>(wanted->height) == present_params.BackBufferHeight)
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Multisampling

u32 Sys3d::check_multisample(u32 type) {
    // Returns the number of quality levels for this type with the current back-buffer format and
    // windowing, or 0 when unsupported. Valid qualities run from 0 to one less than that number.
    DWORD levels = 0;
    if (d3d->CheckDeviceMultiSampleType(caps.AdapterOrdinal, caps.DeviceType, present_params.BackBufferFormat,
                                        present_params.Windowed, static_cast<D3DMULTISAMPLE_TYPE>(type),
                                        &levels) != D3D_OK)
        return 0;
    // Kept for set_multisample, which checks a new quality of the same type against it. A query
    // for type 0 must not overwrite it.
    if (type != 0) ms_levels = levels;
    return levels;
}

// Records a request that fill_present_parameters picks up later; the device is untouched here. A
// refused quality returns false and leaves the previous request standing.
bool Sys3d::set_multisample(u32 quality, u32 type) {
    if (type != ms_type_requested || quality != ms_quality_requested) {
        if (type == ms_type_requested) {
            if (quality >= ms_levels) return false;
        } else {
            // An unsupported type answers 0 levels, so every quality is refused.
            if (quality >= check_multisample(type)) return false;
        }
        ms_type_requested = type;
        ms_quality_requested = quality;
    }
    // Runs for an unchanged request too: asking again for a non-zero type lifts the suppression.
    if (type != 0) ms_suppressed = 0;
    return true;
}

// Zero or less turns multisampling off, 1 to 4 become the quality of type 1, and higher levels are
// ignored. Level 3 is refused, and the old request kept, if the device reports three levels or
// fewer.
void Sys3d::set_multisample_level(i32 level) {
    if (level <= 0)
        set_multisample(0, 0);
    else if (level <= 4)
        set_multisample(static_cast<u32>(level), 1);
}

void Sys3d::suppress_multisample() {
    ms_suppressed = 1;
    // This asks for type 0, which leaves the flag set just above in place.
    set_multisample_level(0);
    hdr_pipeline.clear_targets();
}

// Clears the flag only; the request that suppression dropped has to be made again.
void Sys3d::allow_multisample() { ms_suppressed = 0; }

// ---------------------------------------------------------------------------
// Gamma ramp

void Sys3d::set_brightness(float value) { brightness = clampf(value, -1.0f, 1.0f); }
// Like the brightness and gamma setters, this only stores the value; apply_gamma_ramp sends it.
void Sys3d::set_contrast(float value) { contrast = clampf(value, 0.01f, 3.0f); }
// The lower bound keeps the division by gamma in apply_gamma_ramp finite.
void Sys3d::set_gamma(float value) { gamma = clampf(value, 0.01f, 6.0f); }

void Sys3d::set_color_offsets(i32 red, i32 green, i32 blue) {
    const i32 values[3] = {red, green, blue};
    for (i32 i = 0; i < 3; ++i) color_offsets[i] = values[i] < -255 ? -255 : values[i] > 255 ? 255 : values[i];
}

// Builds each channel's 256 entries from offset, contrast, brightness and gamma, in that order.
// With offset 0, contrast 1, brightness 0 and gamma 1, entry 128 becomes 128 / 255 * 65535, about
// 32896. A brightness of 0.5 would first add 64.
void Sys3d::apply_gamma_ramp() {
    if (!device) return;
    D3DGAMMARAMP ramp{};
    WORD* channels[3] = {ramp.red, ramp.green, ramp.blue};
    for (i32 c = 0; c < 3; ++c) {
        for (i32 i = 0; i < 256; ++i) {
            float v = static_cast<float>(i + color_offsets[c]) * contrast + brightness * 128.0f;
            // A negative base with a fractional exponent gives no real number, so the floor comes
            // before the power. Values above 255 may pass, since the result is clamped afterwards.
            if (v < 0.0f) v = 0.0f;
            float out = std::pow(v / 255.0f, 1.0f / gamma) * 65535.0f;
            out = clampf(out, 0.0f, 65535.0f);
            channels[c][i] = static_cast<WORD>(static_cast<u32>(out));
        }
    }
    device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
}

// Sends the straight ramp, where entry i is i * 257 (0, 257, up to 65535). The stored brightness,
// contrast, gamma and offsets stay, so apply_gamma_ramp can bring them back.
void Sys3d::reset_gamma_ramp() {
    if (!device) return;
    D3DGAMMARAMP ramp{};
    for (i32 i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 65535 / 255);
    device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
}
