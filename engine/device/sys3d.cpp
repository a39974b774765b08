/*
 * Starts, resets and shuts down a Direct3D 9 device, and translates pixel formats for it. init()
 * opens Direct3D first, then create_device() chooses a mode, creates the device and derives the
 * feature flags from its caps. device_state records how far startup got, and the present calls do
 * nothing before it is ready. reset() warns the registered listeners, releases what would block a
 * device Reset, then rebuilds it and tells the listeners again. The extra render targets remember
 * their sizes for that rebuild, and present_counter tracks the position in the swap chain.
 */
#include "engine/device/sys3d.h"

#include <cctype>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/input_pump.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/video_config.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9math.h"
#include "platform/msgbox.h"

namespace {

// Takes the pointer by reference so that it is null afterwards. A second call on the same pointer
// then does nothing, which shutdown() relies on. Only one reference is dropped, so the object
// lives on if something else still holds one.
template <typename T>
void release_ref(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// The search ignores case only on the description's side, so word must be given in lower case.
bool description_has(const String& description, const char* word) {
    // to_lower's buffer is shared, so lower-case again before each search.
    return std::strstr(description.to_lower(), word) != nullptr;
}

}  // namespace

const char* d3d_error_name(HRESULT result) { return plat::d3d_error_name(result); }

// Gives 0 for a format outside the list, R8G8B8 included, so a caller has to test for 0 before
// using the result as a size.
u32 format_bits_per_pixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A2R10G10B10: return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 16;
    default: return 0;
    }
}

// Counts stored bytes, padding included: X1R5G5B5 uses 15 bits for colour but gives 2. A format
// that is not listed gives 0.
u32 format_bytes_per_pixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16: return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4: return 1;
    default: return 0;
    }
}

// Uses the same format codes as the Surface and DisplayFormat classes. A code outside the list
// becomes D3DFMT_UNKNOWN.
D3DFORMAT texture_kind_to_d3d_format(i32 kind) {
    switch (kind) {
    case 2: return D3DFMT_X1R5G5B5;
    case 3: return D3DFMT_R5G6B5;
    case 5: return D3DFMT_R8G8B8;
    case 7: return D3DFMT_X8R8G8B8;
    case 8: return D3DFMT_P8;
    case 11: return D3DFMT_A8R8G8B8;
    default: return D3DFMT_UNKNOWN;
    }
}

// Not an exact inverse of texture_kind_to_d3d_format(): both 16-bit 5-5-5 formats become 2, so
// A1R5G5B5 converted there and back returns as X1R5G5B5, without its alpha bit. Unlisted formats
// give -1.
i32 d3d_format_to_texture_kind(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8: return 5;
    case D3DFMT_A8R8G8B8: return 11;
    case D3DFMT_X8R8G8B8: return 7;
    case D3DFMT_R5G6B5: return 3;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 2;
    case D3DFMT_P8: return 8;
    default: return -1;
    }
}

// ---------------------------------------------------------------------------
// Creation

bool Sys3d::init() {
    // The order matters, because create_device() refuses to run until create_direct3d() has raised
    // device_state to the adapter stage.
    if (!create_direct3d()) {
        error.message("sys3d init engine error");
        return false;
    }
    if (!create_device()) {
        error.message("sys3de init driver error");
        return false;
    }
    init_filter_presets();
    // Tells shutdown() that the frame statistics, dynamic buffers and shader pool have to be freed
    // too. It is set only after create_device() has succeeded.
    resources_created = true;

    // The shader sets exist only on devices that report shader versions.
    if (vertex_shaders_usable) {
        // The set lives inside this object and vertex_shader_set merely points at it, so a null
        // pointer means no vertex shaders and shutdown() calls deinit() without deleting anything.
        vertex_shader_storage.init(this);
        vertex_shader_set = &vertex_shader_storage;
    }
    // The test for an existing pool keeps a repeated init() from allocating a second one over the
    // first.
    if (ps_major > 0 && !pixel_shader_pool) pixel_shader_pool = mem_new<PixelShaderPool>();

    // -1 means that no shader is bound.
    bound_vertex_shader = -1;
    bound_pixel_shader = -1;
    present_counter = 0;
    light_count = 0;
    std::memset(light_slots, 0, sizeof light_slots);
    prime_material_state();
    for (i32 stage = 0; stage < kStages; ++stage) {
        bound_texture[stage] = nullptr;
        mark_stage_states_stale(stage);
    }
    mark_render_states_stale();
    set_default_filtering();

    D3DDISPLAYMODE display{};
    // If the adapter cannot report its mode now, the desktop format saved by create_device() is
    // used instead.
    const D3DFORMAT display_format =
        d3d->GetAdapterDisplayMode(adapter, &display) == D3D_OK ? display.Format : D3DFORMAT(desktop_mode.format);
    hdr_supported = hdr_pipeline.check_support(d3d, adapter, device_type, caps.PixelShaderVersion, display_format);
    model_scale = 1000.0f;
    ps20_four_textures = has_ps20_four_textures() ? 1 : 0;
    return true;
}

bool Sys3d::create_direct3d() {
    // The body runs at most once, since it raises device_state to the value the condition tests. A
    // repeated call therefore keeps the existing Direct3D object. A matrix stack that cannot be
    // created is left null and does not stop startup.
    while (device_state < DEVICE_STATE_DIRECT3D) {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d) return false;
        if (D3DXCreateMatrixStack(0, &matrix_stack) != D3D_OK) matrix_stack = nullptr;
        device_state = DEVICE_STATE_DIRECT3D;
    }
    if (device_state < DEVICE_STATE_ADAPTER) device_state = DEVICE_STATE_ADAPTER;
    return true;
}

// Logs the text and returns false, so a failing step can report and leave in one statement. The
// message goes through "%s", so a percent sign in it is not read as a format.
bool Sys3d::create_device_fail(const char* message) {
    error.message("%s", message);
    return false;
}

bool Sys3d::create_device() {
    if (device_state < DEVICE_STATE_ADAPTER) return false;
    present_counter = 0;
    device_type = D3DDEVTYPE_HAL;

    // 2 is hardware, 1 mixed and 0 software vertex processing. SOFTVP.SYS is tested last and so
    // wins when both marker files exist.
    vertex_processing = 2;
    if (misc.file_exists("MIXEDVP.SYS")) vertex_processing = 1;
    if (misc.file_exists("SOFTVP.SYS")) vertex_processing = 0;

    D3DFORMAT mode_format = D3DFMT_UNKNOWN;
    u32 mode_index = 0;
    D3DDISPLAYMODE mode{};
    if (!select_display_mode(&adapter, &mode_format, &mode_index, &mode))
        return create_device_fail("sys3d select display mode error");

    D3DDISPLAYMODE desktop{};
    if (d3d->GetAdapterDisplayMode(adapter, &desktop) != D3D_OK)
        return create_device_fail("sys3d get display mode error");
    desktop_mode = {desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format};

    // No device exists yet, so these are the adapter's caps. They are read again from the device
    // once it has been created.
    if (d3d->GetDeviceCaps(adapter, device_type, &caps) != D3D_OK) return false;
    // Without hardware transform and lighting the choice falls to software, whatever the marker
    // files asked for.
    if (!(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) vertex_processing = 0;

    ms_type_requested = static_cast<u32>(video_config.multisample_type);
    ms_quality_requested =
        video_config.multisample_quality < 0 ? 0u : static_cast<u32>(video_config.multisample_quality);
    // Quality counts from 0 and levels from 1, so quality 3 needs 4 levels.
    ms_levels = ms_quality_requested + 1;

    fill_present_parameters(adapter, mode, desktop, video_config.windowed != 0);

    u32 levels = check_multisample(1);
    // With quality 3 requested, 3 reported levels fail (3 <= 3) and 4 pass. A result of 0 does not
    // stop startup here. On failure the configuration is set back to no multisampling, so another
    // attempt that reads it asks for none.
    if (levels != 0 && levels <= ms_quality_requested) {
        video_config.multisample_type = 0;
        video_config.multisample_quality = 0;
        return create_device_fail("sys3d multisample init error");
    }

    RECT mode_rect{0, 0, static_cast<LONG>(mode.Width), static_cast<LONG>(mode.Height)};
    RECT desktop_rect{0, 0, static_cast<LONG>(desktop.Width), static_cast<LONG>(desktop.Height)};
    fit_window(mode_rect, desktop_rect, present_params.Windowed != 0);

    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (vertex_processing == 0)
        flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else if (vertex_processing == 1)
        flags = D3DCREATE_MIXED_VERTEXPROCESSING;

    HWND window = static_cast<HWND>(plat::main_window());
    // Saved before the call because CreateDevice may write a different count into present_params.
    UINT requested_buffers = present_params.BackBufferCount;
    HRESULT result = d3d->CreateDevice(adapter, device_type, window, flags, &present_params, &device);
    if (result != D3D_OK) {
        // Direct3D lowers a back-buffer count it cannot give; only then is
        // a second attempt worth making.
        if (present_params.BackBufferCount == requested_buffers) {
            device = nullptr;
            error.message("Create Device fails (%s)", d3d_error_name(result));
            return false;
        }
        result = d3d->CreateDevice(adapter, device_type, window, flags, &present_params, &device);
        if (result != D3D_OK) {
            device = nullptr;
            error.message("Create Device fails (%s)", d3d_error_name(result));
            return false;
        }
    }
    // The applied values follow the requested ones only after the device has accepted them, here
    // and in reset().
    ms_type_applied = ms_type_requested;
    ms_quality_applied = ms_quality_requested;

    i32 preset = find_display_mode(static_cast<i32>(mode.Width), static_cast<i32>(mode.Height));
    // The leading :: picks the global function; without it the name would find the member
    // select_display_mode() used above. A negative preset means that no entry matches this size,
    // and the current selection stays.
    if (preset >= 0) ::select_display_mode(preset);

    // The list starts empty with each new device, so listeners have to be added after this point.
    listener_head = nullptr;
    listener_tail = nullptr;
    device_state = DEVICE_STATE_READY;

    if (device->GetDeviceCaps(&caps) != D3D_OK) return create_device_fail("Cannot retrieve device caps");

    // The low 16 bits of a version hold major and minor in one byte each: 0xFFFF0104 gives major 1
    // and minor 4.
    vs_major = D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion);
    vs_minor = caps.VertexShaderVersion & 0xFF;
    ps_major = D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion);
    ps_minor = caps.PixelShaderVersion & 0xFF;

    D3DADAPTER_IDENTIFIER9 identifier{};
    // If the adapter cannot be identified the description stays empty, none of the words below is
    // found, and the adapter is not treated as weak.
    adapter_description.init();
    if (d3d->GetAdapterIdentifier(adapter, 0, &identifier) == D3D_OK)
        adapter_description.assign(identifier.Description);
    bool vs_capable = vs_major >= 1 && vertex_processing != 0;
    vertex_shaders_usable = 0;
    if (vs_capable) {
        // All three words must occur, in any order, before vertex shaders are ruled out; one or
        // two of them are not enough.
        bool weak_card = description_has(adapter_description, "mx") && description_has(adapter_description, "440") &&
                         description_has(adapter_description, "geforce4");
        vertex_shaders_usable = weak_card ? 0 : 1;
    }
    bump_shader_path =
        (vertex_shaders_usable && caps.MaxSimultaneousTextures >= 4 && (caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3))
            ? 1
            : 0;
    // Starts from vs_capable, not from vertex_shaders_usable, so an adapter ruled out by its name
    // still gets 1 here. SOFTBONE.SYS turns it off.
    gpu_skinning = vs_capable ? 1 : 0;
    if (misc.file_exists("SOFTBONE.SYS")) gpu_skinning = 0;

    // The mask drops the upper half, which marks the shader type, so plain comparison works: pixel
    // shader 2.0 is 0x0200 and passes the 0x0104 limit.
    shader_model_ok = (caps.VertexShaderVersion & 0xFFFF) >= 0x0101 && (caps.PixelShaderVersion & 0xFFFF) >= 0x0104;
    {
        UINT w = 256, h = 256, levels1 = 1;
        D3DFORMAT format = D3DFMT_G16R16;
        // The D3DX call can succeed after replacing the format with the nearest one the device
        // supports, so the format has to be compared afterwards as well.
        g16r16_target = (D3DXCheckTextureRequirements(device, &w, &h, &levels1, D3DUSAGE_RENDERTARGET, &format,
                                                      D3DPOOL_DEFAULT) == D3D_OK &&
                         format == D3DFMT_G16R16)
                            ? 1
                            : 0;
    }
    bump_env_usable = check_bump_env() ? 1 : 0;
    cube_maps = has_cube_maps() ? 1 : 0;

    // GetBackBuffer and GetDepthStencilSurface each add a reference. It must be released before a
    // device Reset and before the device itself goes.
    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer) != D3D_OK) {
        back_buffer = nullptr;
        return create_device_fail("Cannot create surface");
    }
    if (device->GetDepthStencilSurface(&depth_surface) != D3D_OK) {
        depth_surface = nullptr;
        return create_device_fail("Cannot create z buffer");
    }

    if (present_params.EnableAutoDepthStencil) {
        depth_format = present_params.AutoDepthStencilFormat;
    } else {
        D3DSURFACE_DESC desc{};
        depth_format = depth_surface->GetDesc(&desc) == D3D_OK ? desc.Format : D3DFMT_UNKNOWN;
    }
    // Any other depth format, such as D24X8 or D16, counts as having no stencil.
    stencil_bits = depth_format == D3DFMT_D15S1     ? 1
                   : depth_format == D3DFMT_D24S8   ? 8
                   : depth_format == D3DFMT_D24X4S4 ? 4
                                                    : 0;

    clip_plane_count = caps.MaxUserClipPlanes;
    // Drivers that report no clip planes are tested by trying them. The probe counts upwards from
    // the 0 found here.
    if (clip_plane_count == 0) probe_clip_planes();

    clear_and_present_all();

    // The two values differ only in bit 0x10, which is added for software vertex processing.
    dynamic_usage = vertex_processing == 0 ? 0x218u : 0x208u;

    set_default_filtering();
    current.blend_mode = kStaleBlendMode;
    current.stage_mode = kStaleStageMode;
    current.filter_preset = kStaleFilterPreset;
    pending.blend_mode = 0;
    pending.stage_mode = 1;
    pending.filter_preset = 0;

    create_dynamic_buffers();
    init_frame_stats();

    brightness = 0.0f;
    contrast = 1.0f;
    gamma = 1.0f;

    read_texture_factor();
    return true;
}

// Sets and enables planes one at a time, up to six, and stops at the first refusal, so
// clip_plane_count ends as the number of planes accepted in a row from plane 0. It only adds to
// the count, which must be 0 on entry.
void Sys3d::probe_clip_planes() {
    static const float zero_plane[4] = {0, 0, 0, 0};
    for (u32 plane = 0; plane < 6; ++plane) {
        if (device->SetClipPlane(plane, zero_plane) != D3D_OK) break;
        // The argument is a bit mask, one bit per plane: plane 2 gives 4. Each step enables just
        // the plane under test.
        if (set_clipplaneenable(1u << plane) != D3D_OK) break;
        ++clip_plane_count;
    }
    // Leaves clipping off again, however far the loop got.
    set_clipplaneenable(0);
}

// Makes one pass per buffer in the chain, so each is painted opaque black before it is shown; a
// flip chain with 2 back buffers takes 3 passes. It calls the device directly and leaves
// present_counter alone.
void Sys3d::clear_and_present_all() {
    u32 count = back_buffer_count();
    for (u32 i = 0; i < count; ++i) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

bool Sys3d::check_bump_env() {
    if (!(caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE))) return false;
    if (!(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP)) return false;
    IDirect3DTexture9* texture = nullptr;
    // Creating a small V8U8 texture tests that the format can really be used, which the caps bits
    // do not tell. It is released at once. This needs a live device, so the check comes after
    // CreateDevice.
    if (D3DXCreateTexture(device, 256, 256, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture) != D3D_OK) return false;
    release_ref(texture);
    return caps.MaxTextureBlendStages >= 2 && has_cube_maps();
}

bool Sys3d::has_cube_maps() const { return (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0; }

bool Sys3d::has_ps20_four_textures() const {
    return (caps.PixelShaderVersion & 0xFFFF) >= 0x0200 && caps.MaxSimultaneousTextures >= 4;
}

// ---------------------------------------------------------------------------
// Presentation, loss and reset

i32 Sys3d::test_cooperative_level() {
    if (!device) return -1;
    // 0 means the device can be used, 1 that it is lost but ready for reset(), and -1 that it is
    // missing, still lost or has failed.
    HRESULT result = device->TestCooperativeLevel();
    if (result == D3D_OK) return 0;
    if (result == D3DERR_DEVICENOTRESET) return 1;
    return -1;
}

// Flip and discard chains count the front buffer as well, so BackBufferCount 1 gives 2. A copy
// chain counts only its back buffers and can give 0.
u32 Sys3d::back_buffer_count() const {
    switch (present_params.SwapEffect) {
    case D3DSWAPEFFECT_DISCARD:
    case D3DSWAPEFFECT_FLIP: return present_params.BackBufferCount + 1;
    case D3DSWAPEFFECT_COPY: return present_params.BackBufferCount;
    default: return 1;
    }
}

void Sys3d::present() {
    if (device_state < DEVICE_STATE_READY) return;
    device->Present(nullptr, nullptr, nullptr, nullptr);
    ++present_counter;
    u32 count = back_buffer_count();
    // Keeps the counter below the chain length: with 2 buffers it goes 1, 0, 1, 0. The test for 0
    // avoids a division by zero.
    if (count != 0 && present_counter >= count) present_counter %= count;
}

// Presents as often as is needed to finish the current round: with 3 buffers and the counter at 1,
// that is twice. At 0 a round has just ended and nothing happens. The counter itself does not
// change.
void Sys3d::present_fill_buffers() {
    if (device_state < DEVICE_STATE_READY || present_counter == 0) return;
    for (u32 i = present_counter; i < back_buffer_count(); ++i) device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Presents as many times as the counter says, again without changing it.
void Sys3d::present_repeat() {
    if (device_state < DEVICE_STATE_READY || present_counter == 0) return;
    for (u32 i = 0; i < present_counter; ++i) device->Present(nullptr, nullptr, nullptr, nullptr);
}

// The links are stored in the listener itself, so it must stay alive until it is removed. A
// listener that already has an owner is ignored, which prevents double entries.
void Sys3d::add_device_listener(DeviceListener* listener) {
    if (listener->owner) return;
    listener->owner = this;
    listener->next = nullptr;
    listener->prev = listener_tail;
    if (listener_tail)
        listener_tail->next = listener;
    else
        listener_head = listener;
    listener_tail = listener;
}

// Head and tail move only if they point at this listener, so removing one after shutdown() has
// emptied the list leaves both null. Clearing owner allows the listener to be added again.
void Sys3d::remove_device_listener(DeviceListener* listener) {
    if (!listener->owner) return;
    if (listener->prev)
        listener->prev->next = listener->next;
    else if (listener_head == listener)
        listener_head = listener->next;
    if (listener->next)
        listener->next->prev = listener->prev;
    else if (listener_tail == listener)
        listener_tail = listener->prev;
    listener->next = nullptr;
    listener->prev = nullptr;
    listener->owner = nullptr;
}

void Sys3d::reset() {
    if (!device) return;
    // Newest first, so a listener that depends on an earlier one lets go before it. prev is read
    // before the callback because a listener that removes itself there clears its links. The
    // argument 0 means release, 1 further down means restore.
    for (DeviceListener* listener = listener_tail; listener;) {
        DeviceListener* prev = listener->prev;
        listener->callback(listener->user, 0, listener->data);
        listener = prev;
    }
    // Direct3D refuses a Reset while default-pool resources, extra depth surfaces or references to
    // the back buffer are still held, so all of these go first.
    release_dynamic_buffers();
    if (pixel_shader_pool) pixel_shader_pool->release_all();

    bool had_depth = extra_depth_surface != nullptr;
    bool had_texture = render_texture != nullptr;
    bool had_shadow = shadow_depth_surface != nullptr;
    // The sizes must be copied now, because the release calls below set them to 0 and the rebuild
    // would ask for 0 by 0 surfaces.
    u32 depth_w = extra_depth_width, depth_h = extra_depth_height;
    u32 texture_w = render_texture_width, texture_h = render_texture_height;
    u32 shadow_w = shadow_depth_width, shadow_h = shadow_depth_height;
    release_shadow_depth_surface();
    release_depth_surface();
    release_render_texture();
    release_ref(back_buffer);
    release_ref(depth_surface);
    if (vertex_shader_set) vertex_shader_set->release_all();
    bound_vertex_shader = -1;

    if (device->Reset(&present_params) != D3D_OK) {
        error.message("D3D RESET FAIL");
        return;
    }
    ms_type_applied = ms_type_requested;
    ms_quality_applied = ms_quality_requested;

    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer) != D3D_OK) back_buffer = nullptr;
    if (device->GetDepthStencilSurface(&depth_surface) != D3D_OK) depth_surface = nullptr;
    create_dynamic_buffers();

    if (had_depth) create_depth_surface(depth_w, depth_h);
    if (had_texture) create_render_texture(texture_w, texture_h);
    if (had_shadow) create_shadow_depth_surface(shadow_w, shadow_h);

    // Oldest first this time, after the device's own surfaces and buffers have been rebuilt, so
    // callbacks can use them. next is read early for the same reason as prev above.
    for (DeviceListener* listener = listener_head; listener;) {
        DeviceListener* next = listener->next;
        listener->callback(listener->user, 1, listener->data);
        pump_load_input();
        listener = next;
    }

    present_counter = 0;
    light_count = 0;
    // A Reset puts the device's states back to their defaults, so the cached values no longer
    // describe it and have to be sent again.
    set_default_filtering();
    reprime_material_state();
    reissue_state_caches();
    clear_and_present_all();
}

// ---------------------------------------------------------------------------
// Extra render targets

void Sys3d::create_depth_surface(u32 width, u32 height) {
    // Uses the main depth buffer's format without multisampling. The pointer is overwritten, so an
    // earlier surface must have been released. The size is stored only on success, for reset() to
    // use.
    HRESULT result = device->CreateDepthStencilSurface(width, height, depth_format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                       &extra_depth_surface);
    if (result != D3D_OK) {
        extra_depth_surface = nullptr;
        error.message("CreateDepthStencilSurface fails (%s)", d3d_error_name(result));
        return;
    }
    extra_depth_width = width;
    extra_depth_height = height;
}

void Sys3d::create_render_texture(u32 width, u32 height) {
    // Render targets must live in the default pool, which is why reset() has to release and
    // recreate this texture.
    HRESULT result = device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, present_params.BackBufferFormat,
                                           D3DPOOL_DEFAULT, &render_texture);
    if (result != D3D_OK) {
        render_texture = nullptr;
        error.message("CreateTexture fails (%s)", d3d_error_name(result));
        return;
    }
    render_texture_width = width;
    render_texture_height = height;
}

void Sys3d::create_shadow_depth_surface(u32 width, u32 height) {
    HRESULT result = device->CreateDepthStencilSurface(width, height, depth_format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                       &shadow_depth_surface);
    if (result != D3D_OK) {
        shadow_depth_surface = nullptr;
        error.message("CreateDepthStencilSurface fails (%s) for shadow_map_render_depth_buffer",
                      d3d_error_name(result));
        return;
    }
    shadow_depth_width = width;
    shadow_depth_height = height;
}

// Clearing the size together with the pointer keeps the two in step; with nothing allocated it
// only writes zeros.
void Sys3d::release_depth_surface() {
    release_ref(extra_depth_surface);
    extra_depth_width = extra_depth_height = 0;
}

void Sys3d::release_render_texture() {
    release_ref(render_texture);
    render_texture_width = render_texture_height = 0;
}

void Sys3d::release_shadow_depth_surface() {
    release_ref(shadow_depth_surface);
    shadow_depth_width = shadow_depth_height = 0;
}

// light_count is the highest number of slots handed out so far, and an empty slot below it is
// reused first. The caller has to fill light_slots at the returned index: until then the slot
// still counts as free and the next call returns it again. -1 means all slots are taken.
i32 Sys3d::alloc_light_index() {
    for (u32 i = 0; i < light_count; ++i) {
        if (!light_slots[i]) return static_cast<i32>(i);
    }
    if (light_count < kLightSlots) return static_cast<i32>(light_count++);
    return -1;
}

// The range tests come before light_slots is indexed, and the negative test before the cast to
// unsigned. out is meaningful only when the result is true.
bool Sys3d::device_light(i32 slot, D3DLIGHT9* out) const {
    if (slot < 0 || slot >= kLightSlots || u32(slot) >= light_count || !light_slots[slot] || !device) return false;
    return device->GetLight(DWORD(slot), out) == D3D_OK;
}

// ---------------------------------------------------------------------------
// Shutdown

void Sys3d::shutdown() {
    if (vertex_shader_set) {
        vertex_shader_set->deinit();
        vertex_shader_set = nullptr;
    }
    if (resources_created) {
        free_frame_stats();
        release_dynamic_buffers();
        release_depth_surface();
        release_render_texture();
        release_shadow_depth_surface();
        release_ref(depth_surface);
        release_ref(back_buffer);
        mem_delete(pixel_shader_pool);
        pixel_shader_pool = nullptr;
        resources_created = false;
    }
    // After a full startup these two are already null. The calls matter when create_device()
    // failed after obtaining the surfaces, since the block above is then skipped.
    release_ref(back_buffer);
    release_ref(depth_surface);
    // Comes after the resources made from the device, while the Direct3D object that created it is
    // released last of all.
    release_ref(device);
    release_ref(matrix_stack);
    if (shadow_volume_vertices) MEM_DEL(shadow_volume_vertices);
    if (shadow_volume_indices) MEM_DEL(shadow_volume_indices);
    if (shadow_edge_list) MEM_DEL(shadow_edge_list);
    shadow_volume_vertices = nullptr;
    shadow_volume_indices = nullptr;
    shadow_edge_list = nullptr;
    // The capacities go to 0 with the buffers, so no size is left describing freed memory.
    shadow_volume_vertex_capacity = shadow_volume_index_capacity = shadow_edge_capacity = shadow_edge_count = 0;
    release_ref(d3d);
    listener_head = nullptr;
    listener_tail = nullptr;
    device_state = DEVICE_STATE_NONE;
}
