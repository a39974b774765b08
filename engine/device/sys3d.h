#pragma once
// Sys3d: the one Direct3D 9 device layer. It owns the device and its
// presentation, the caches of render, stage and sampler states, the pending
// and current material state, the shared dynamic buffers, the extra render
// targets, multisampling and gamma, and the list of device listeners that
// are released and restored around a reset.
#include <cstring>

#include "engine/base/dyn_array.h"
#include "engine/base/string.h"
#include "engine/base/types.h"
#include "engine/device/device_listener.h"
#include "engine/device/material_state.h"
#include "engine/device/render_state.h"
#include "engine/device/vertex_format.h"
#include "engine/device/vertex_shader_set.h"
#include "platform/d3d9.h"

class ID3DXMatrixStack;
class PixelShaderPool;
struct PixelShaderEntry;

struct DisplayModeRecord {
    u32 width;
    u32 height;
    u32 refresh_rate;
    u32 format;
};

// How far the device has come up: Direct3D and the matrix stack exist, the
// adapter is ready for a display mode, the device is created and drawable.
enum DeviceState : u32 {
    DEVICE_STATE_NONE = 0,
    DEVICE_STATE_DIRECT3D = 1,
    DEVICE_STATE_ADAPTER = 2,
    DEVICE_STATE_READY = 3,
};

class Sys3d {
public:
    static constexpr i32 kStages = 8;
    static constexpr i32 kFilterPresets = 7;
    static constexpr i32 kLightSlots = 8;
    static constexpr i32 kStatCounters = 11;

    Sys3d() = default;
    ~Sys3d() { shutdown(); }
    Sys3d(const Sys3d&) = delete;
    Sys3d& operator=(const Sys3d&) = delete;

    // ---- lifecycle --------------------------------------------------------
    bool init();
    void shutdown();
    bool create_direct3d();
    bool create_device();
    i32 test_cooperative_level();
    void reset();
    void add_device_listener(DeviceListener* listener);
    void remove_device_listener(DeviceListener* listener);
    u32 back_buffer_count() const;
    void present();
    void present_fill_buffers();
    void present_repeat();
    void create_depth_surface(u32 width, u32 height);
    void create_render_texture(u32 width, u32 height);
    void create_shadow_depth_surface(u32 width, u32 height);
    void release_depth_surface();
    void release_render_texture();
    void release_shadow_depth_surface();
    i32 alloc_light_index();
    // The light of an occupied device light slot, read back from the device.
    bool device_light(i32 slot, D3DLIGHT9* out) const;
    bool check_bump_env();
    bool has_cube_maps() const;
    bool has_ps20_four_textures() const;

    // ---- render-state cache -----------------------------------------------
// Render-state setters answer the device's result when they issue the
// call and 0 when the cache already holds the value.
#define SYS3D_RS_SETTER(name, state) \
    HRESULT set_##name(u32 value) { return set_render_state(RS_##name, value); }
#define SYS3D_SS_SETTER(name, kind, state) \
    void set_##name(i32 stage, u32 value) { set_stage_state(stage, SS_##name, value); }
    SYS3D_RENDER_STATES(SYS3D_RS_SETTER)
    SYS3D_STAGE_STATES(SYS3D_SS_SETTER)
#undef SYS3D_RS_SETTER
#undef SYS3D_SS_SETTER
    // The fog states by the names the view's fog uses.
    HRESULT set_fog_enable(u32 value) { return set_fogenable(value); }
    HRESULT set_fog_color(u32 value) { return set_fogcolor(value); }
    HRESULT set_fog_table_mode(u32 value) { return set_fogtablemode(value); }
    HRESULT set_fog_start(u32 bits) { return set_fogstart(bits); }
    HRESULT set_fog_end(u32 bits) { return set_fogend(bits); }
    HRESULT set_range_fog_enable(u32 value) { return set_rangefogenable(value); }
    HRESULT set_fog_vertex_mode(u32 value) { return set_fogvertexmode(value); }
    HRESULT set_color_write_enable(u32 mask) { return set_colorwriteenable(mask); }
    void set_color_op(i32 stage, u32 value) { set_colorop(stage, value); }
    void set_alpha_op(i32 stage, u32 value) { set_alphaop(stage, value); }
    // The cache's answer is read inline: most requests of a material change
    // find the value already set, and only a change reaches the device.
    HRESULT set_render_state(i32 index, u32 value) {
        return render_states[index] == value ? D3D_OK : issue_render_state(index, value);
    }
    void set_stage_state(i32 stage, i32 index, u32 value) {
        if (stage_states[stage][index] != value) issue_stage_state(stage, index, value);
    }
    HRESULT issue_render_state(i32 index, u32 value);
    void issue_stage_state(i32 stage, i32 index, u32 value);
    void mark_render_states_stale();
    void mark_stage_states_stale(i32 stage);
    void apply_render_states(const u32* values);
    void apply_stage_states(i32 stage, const u32* values);
    void apply_filter_block(i32 stage, const u32* values);
    void read_texture_factor();
    void set_default_filtering();
    void init_filter_presets();
    const u32* get_filter_preset(i32 stage, i32 preset) const;
    void set_filter_preset(i32 stage, i32 preset, u32 mag, u32 min, u32 mip, u32 anisotropy);
    void set_depth_only_states();
    // Binds a texture to a stage unless the stage already holds it.
    void bind_stage_texture(i32 stage, IDirect3DBaseTexture9* texture);
    void reissue_state_caches();
    // The cached setters the mesh paths use (plane_draw_state.cpp).
    void set_cull_mode(u32 value);
    void set_z_enable(u32 value);
    void set_z_write_enable(u32 value);
    void set_texcoord_index(i32 stage, u32 value);
    void set_light_map_allowed(u8 allowed);
    // Marks constant groups of the vertex-shader set for reloading (nothing
    // without a set).
    void mark_vertex_shader_changes(u32 bits) {
        if (vertex_shader_set) vertex_shader_set->changed_bits |= bits;
    }

    // ---- vertex formats, dynamic buffers, statistics ----------------------
    void create_dynamic_buffers();
    void release_dynamic_buffers();
    u32 append_vertices(i32 kind, const void* source, u32 count);
    u32 append_vertices_of_kind(i32 kind, const void* source, u32 count);
    u32 append_indices(const u16* source, u32 count, u16 base);
    void draw_primitive(i32 primitive_kind, u32 start, u32 count);
    void draw_indexed(i32 primitive_kind, u32 start, u32 count);
    void init_frame_stats();
    void free_frame_stats();
    void begin_frame_stats();
    void end_frame_stats();
    void log_texture(const char* name);
    void log_draw(u32 primitive_count);
    bool write_command_log(const char* path);

    // ---- material state ---------------------------------------------------
    // Every draw sets each of these; they are inline, and a value that the
    // pending and the applied state already hold changes nothing.
    void set_blend_mode(u32 value) {
        if (value == pending.blend_mode) return;
        pending.blend_mode = value;
        if (value != current.blend_mode) changed = 1;
    }
    void set_stage_mode(u32 value) {
        // A texture effect moves with the clock: its program runs at every draw.
        const bool effect = (value >> 24) == 1;
        if (value == pending.stage_mode && !effect) return;
        pending.stage_mode = value;
        if (value != current.stage_mode || effect) changed = 1;
    }
    void select_filter_preset(u32 value) {
        if (value == pending.filter_preset) return;
        pending.filter_preset = value;
        if (value != current.filter_preset) changed = 1;
    }
    void set_effect_flags(u32 value) {
        if (value == pending.effect_flags) return;
        pending.effect_flags = value;
        if (value != current.effect_flags) changed = 1;
    }
    void set_raster_word(u32 value) {
        if (value == pending.raster_word) return;
        pending.raster_word = value;
        if (value != current.raster_word) changed = 1;
    }
    void set_tint_color(u32 value) {
        if (value == current.tint_color && value == pending.tint_color) return;
        pending.tint_color = value;
        changed = 1;
    }
    void set_glow_pass(i32 value) {
        if (value == pending.glow_pass) return;
        pending.glow_pass = value;
        if (value != current.glow_pass) changed = 1;
    }
    void set_effect_clock(i32 value) { effect_clock = value; }
    void set_texture_animation(i32 stage, TexCoordAnimation* animation) {
        pending.texture_animation[stage] = animation;
        if (animation) animations_held = 1;
        if (animation != current.texture_animation[stage] || animation) changed = 1;
    }
    // set_texture_animation(stage, nullptr) for every stage. Nearly every
    // draw asks it with no animation pending or applied: then it is one test.
    void clear_texture_animations() {
        if (!animations_held) return;
        u8 held = 0;
        for (i32 stage = 0; stage < kStages; ++stage) {
            pending.texture_animation[stage] = nullptr;
            if (current.texture_animation[stage]) {
                changed = 1;
                held = 1;
            }
        }
        animations_held = held;
    }
    void set_vertex_kind(u8 kind) {
        if (kind == pending.vertex_kind) return;
        pending.vertex_kind = kind;
        changed = 1;
    }
    void set_light_map_layer(i32 layer) {
        if (layer == pending.light_map_layer) return;
        pending.light_map_layer = layer;
        changed = 1;
    }
    u32 filter_effect_flags(u32 flags) const;
    void set_mirrored(i32 flag);
    void apply_material_state();
    void prime_material_state();
    void reprime_material_state();
    // A draw set its own vertex layout: the next commit sets the material's
    // again.
    void forget_vertex_layout();
    const MaterialState& pending_state() const { return pending; }
    // The lighting colours of the material on the device, as the mesh's
    // material holds them (four BGRA colours and the power): the parts drawn
    // in a row mostly share them, and only a change goes to the device.
    // True when `colours` differ from what the device holds (now held).
    static constexpr i32 kMaterialColourBytes = 20;
    bool hold_material_colours(const void* colours) {
        if (material_colours_held && std::memcmp(material_colours, colours, kMaterialColourBytes) == 0) return false;
        std::memcpy(material_colours, colours, kMaterialColourBytes);
        material_colours_held = 1;
        return true;
    }
    // Whoever sets a material on the device another way calls this.
    void forget_material_colours() { material_colours_held = 0; }
    // Whoever binds a shader or a vertex layout past the commit calls this.
    void forget_fixed_function_bindings() {
        if (blend_kept) end_kept_blend();
        fixed_function_fvf = 0;
        no_pixel_shader = 0;
        shaders_off = 0;
    }
    const MaterialState& current_state() const { return current; }

    // ---- display modes, formats, multisampling, gamma ---------------------
    bool select_display_mode(u32* adapter, D3DFORMAT* format, u32* mode_index, D3DDISPLAYMODE* mode);
    D3DFORMAT choose_back_buffer_format(u32 adapter, D3DFORMAT adapter_format, bool windowed);
    D3DFORMAT choose_depth_format(u32 adapter, D3DFORMAT adapter_format, D3DFORMAT back_buffer_format);
    void fill_present_parameters(u32 adapter, const D3DDISPLAYMODE& mode, const D3DDISPLAYMODE& desktop, bool windowed);
    void fit_window(const RECT& mode_rect, const RECT& desktop_rect, bool windowed);
    void set_display_mode(bool windowed, i32 preset);
    bool display_change_needed(bool windowed, i32 preset, bool force);
    i32 find_display_mode(i32 width, i32 height) const;
    u32 check_multisample(u32 type);
    bool set_multisample(u32 quality, u32 type);
    void set_multisample_level(i32 level);
    void suppress_multisample();
    void allow_multisample();
    void set_brightness(float value);
    void set_contrast(float value);
    void set_gamma(float value);
    void set_color_offsets(i32 red, i32 green, i32 blue);
    void apply_gamma_ramp();
    void reset_gamma_ramp();

    // ---- fields -----------------------------------------------------------
    u32 device_state = DEVICE_STATE_NONE;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* back_buffer = nullptr;
    IDirect3DSurface9* depth_surface = nullptr;
    D3DDEVTYPE device_type = D3DDEVTYPE_HAL;
    u32 vertex_processing = 0;
    u32 adapter = 0;
    D3DPRESENT_PARAMETERS present_params{};
    D3DCAPS9 caps{};
    ID3DXMatrixStack* matrix_stack = nullptr;
    u32 present_counter = 0;
    DisplayModeRecord desktop_mode{};
    bool resources_created = false;

    u32 vertex_shaders_usable = 0;
    u32 bump_shader_path = 0;
    u32 gpu_skinning = 0;
    u32 bump_env_usable = 0;
    u32 cube_maps = 0;
    u8 shader_model_ok = 0;
    u8 g16r16_target = 0;
    u32 vs_major = 0, vs_minor = 0, ps_major = 0, ps_minor = 0;
    u8 hdr_supported = 0;
    u8 ps20_four_textures = 0;
    D3DFORMAT depth_format = D3DFMT_UNKNOWN;
    u32 stencil_bits = 0;
    u32 clip_plane_count = 0;
    u32 dynamic_usage = 0;
    String adapter_description;

    IDirect3DSurface9* extra_depth_surface = nullptr;
    u32 extra_depth_width = 0, extra_depth_height = 0;
    IDirect3DTexture9* render_texture = nullptr;
    u32 render_texture_width = 0, render_texture_height = 0;
    IDirect3DSurface9* shadow_depth_surface = nullptr;
    u32 shadow_depth_width = 0, shadow_depth_height = 0;

    PixelShaderPool* pixel_shader_pool = nullptr;
    // The vertex-shader set, on devices with usable vertex shaders only
    // (then it points at the storage below).
    VertexShaderSet* vertex_shader_set = nullptr;
    VertexShaderSet vertex_shader_storage;
    // The bone limit of hardware skinning, written by the vertex-shader set.
    u32 max_shader_bones = 0;
    // The fog's texture-coordinate choice for the vertex shaders: 1 writes
    // texture fog into set 1, anything else into set 2.
    i32 fog_mode = 0;
    i32 bound_vertex_shader = -1;
    i32 bound_pixel_shader = -1;
    // What the commit's fixed-function path last left on the device: no
    // vertex shader and this FVF (0: not known), and no pixel shader. Most
    // draws keep them; only a change is sent.
    u32 fixed_function_fvf = 0;
    u8 no_pixel_shader = 0;
    // Set while the layout alone is unknown (a draw set its own): no vertex
    // shader is bound, and the next commit sends the layout without it.
    u8 shaders_off = 0;
    u32 vertex_shader_switches = 0;
    u32 pixel_shader_switches = 0;

    DeviceListener* listener_head = nullptr;
    DeviceListener* listener_tail = nullptr;

    void* light_slots[kLightSlots] = {};
    u32 light_count = 0;
    // Called (and cleared by its owner) before the next commit or shared
    // buffer draw: lights wanted for a draw that may not come are put on the
    // device only when it does.
    void (*before_draw)() = nullptr;
    void run_before_draw() {
        if (before_draw) before_draw();
        if (blend_kept && !commit_for_blend) end_kept_blend();
        commit_for_blend = 0;
    }
    // A device-blended draw (PlaneBlend) leaves its layout and its two blend
    // states on the device: people are mostly drawn one after another, and
    // the next one sets the same. Any other draw gives them back first (its
    // commit, its shared-buffer draw, or a layout bound past the commit), as
    // the blend's finish did at once: the states off, the layout forgotten
    // so that the commit sends its own. The device holds the same state at
    // every draw as when each blend gave them back.
    u8 blend_kept = 0;
    // Its D3DRS_VERTEXBLEND, which a blend of other weights sets again.
    u32 kept_vertex_blend = 0;
    // Set by a device-blended draw right before its commit: that commit
    // keeps them.
    u8 commit_for_blend = 0;
    void end_kept_blend();

    // What the model readers of the scene take as their shared scale.
    float model_scale = 0.0f;
    // The view-space position of the bump-mapped water drawn last (y
    // flipped), handed over by the mesh's texture-effect frames.
    D3DVECTOR water_position{};
    // Set by the shadow-map pass while it wants colour writes off.
    u8 shadow_colour_off = 0;
    // Scratch arrays of the stencil shadow-volume builds, shared by all
    // meshes and kept from one build to the next: kind-1 vertices, 16-bit
    // indices, and the silhouette edges (pairs of vertex indices), each with
    // its capacity in entries.
    void* shadow_volume_vertices = nullptr;
    i32 shadow_volume_vertex_capacity = 0;
    u16* shadow_volume_indices = nullptr;
    i32 shadow_volume_index_capacity = 0;
    u16* shadow_edge_list = nullptr;
    i32 shadow_edge_capacity = 0;
    i32 shadow_edge_count = 0;

    u32 render_states[kRenderStateCount] = {};
    u32 stage_states[kStages][kStageStateCount] = {};
    IDirect3DBaseTexture9* bound_texture[kStages] = {};
    u32 filter_presets[kStages][kFilterPresets][4] = {};

    IDirect3DVertexBuffer9* vertex_buffers[kVertexKinds] = {};
    u32 vertex_positions[kVertexKinds] = {};
    IDirect3DIndexBuffer9* index_buffer = nullptr;
    u32 index_position = 0;
    IDirect3DVertexBuffer9* last_buffer = nullptr;
    i32 last_kind = 127;
    u32 last_first_vertex = 0;
    u32 last_stride = 0;
    u32 last_vertex_count = 0;
    u32 last_first_index = 0;
    u32 last_index_count = 0;

    u32 stats[kStatCounters] = {};
    u32 last_stats[kStatCounters] = {};
    u32 stat_sums[kStatCounters] = {};
    u32 stat_averages[kStatCounters] = {};
    u32 stat_frames = 0;
    u32 stat_period_start = 0;
    // Command logs of this frame and of the last one, by index.
    DynArray command_logs[2];
    i32 writing_log = 0;

    MaterialState pending{};
    MaterialState current{};
    u32 changed = 0;
    u8 material_colours[kMaterialColourBytes] = {};
    u8 material_colours_held = 0;
    i32 effect_clock = 0;
    u8 vertex_shader_in_use = 0;
    // Stage 1 carries the fixed-function cel-shading coordinates.
    u8 cel_stage_set = 0;
    u32 cel_saved_lighting = 0;
    i32 mirrored = 0;
    u32 animation_time = 0;
    // Clear only while no pending or applied texture animation is left.
    u8 animations_held = 0;
    u32 texture_transform_requests[kStages] = {};
    // Set while a request may be standing: the commits walk them only then.
    u8 transform_requests_held = 0;
    void request_texture_transform(i32 stage, u32 flags) {
        texture_transform_requests[stage] = flags;
        if (flags) transform_requests_held = 1;
    }
    u8 light_maps_enabled = 0;
    u8 part_has_light_map = 0;
    // Copies of the transforms last set by the views and the mesh paths;
    // world_mode is 1 while the world is the identity, 2 while it is a mesh
    // node's, 0 before either.
    u32 world_mode = 0;
    D3DMATRIX world_matrix{};
    D3DMATRIX object_matrix{};
    D3DMATRIX view_matrix{};
    D3DMATRIX projection_matrix{};
    // The game configuration's shader-effects switch, pushed by its apply;
    // always off on a device without pixel shaders.
    u8 shader_effects = 0;

    u32 ms_type_requested = 0;
    u32 ms_type_applied = 0;
    u32 ms_levels = 0;
    u32 ms_quality_requested = 0;
    u32 ms_quality_applied = 0;
    u8 ms_suppressed = 0;
    float brightness = 0.0f;
    float contrast = 0.0f;
    float gamma = 0.0f;
    i32 color_offsets[3] = {};

private:
    bool create_device_fail(const char* message);
    void clear_and_present_all();
    void probe_clip_planes();
    void set_render_state_direct(D3DRENDERSTATETYPE state, u32 value);
    void apply_blend_mode();
    void apply_stage_mode();
    void apply_filter_preset();
    void apply_raster_word();
    void apply_texture_animations();
    void apply_texture_transform_requests();
    void bind_shaders();
    // Cel shading without a vertex shader (cel_shade.cpp): stage 1's ramp
    // coordinate from the camera-space normal turned towards the light.
    // Every commit asks it; only a cel-shaded material, or a cel set-up to
    // give back, has anything to do.
    static constexpr u32 kCelShadeFlag = 0x200;
    void apply_fixed_cel_shading(bool fixed_function) {
        if (cel_stage_set || (fixed_function && (current.effect_flags & kCelShadeFlag)))
            run_fixed_cel_shading(fixed_function);
    }
    void run_fixed_cel_shading(bool fixed_function);
    void end_fixed_cel_shading();
    // The pool's shader for the draw `state` describes; null without a pool.
    PixelShaderEntry* choose_pixel_shader(const MaterialState& state);
    void compute_blend_and_tint_stages();
    void undo_stage_program(u32 previous);
    void run_stage_program(u32 mode);
    void run_glow_mask_program(u32 mode);
    // Top byte 1: the layer of a texture effect, evaluated at the effect clock.
    void run_texture_effect_program(u32 mode);
    void set_layer_stages(i32 layers);
    void set_reflection(i32 stage, u32 texcoord, bool viewer_and_normals = true);
    void issue_cull(u32 cull_bits);
};

extern Sys3d sys3d;

const char* d3d_error_name(HRESULT result);
u32 format_bits_per_pixel(D3DFORMAT format);
u32 format_bytes_per_pixel(D3DFORMAT format);
D3DFORMAT texture_kind_to_d3d_format(i32 kind);
i32 d3d_format_to_texture_kind(D3DFORMAT format);
