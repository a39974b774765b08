#pragma once
// VertexShaderSet: turns the fixed-function state of a draw into a linked
// vertex shader. It owns a fragment linker loaded with the fragments of one
// shader container (SHADER\vs20.res or SHADER\vs11.res), builds one variant
// per distinct combination of vertex format, stage mode, texture-stage
// set-up, lights, fog and shadow options, keeps the variants for reuse, and
// loads their constants from the device state before each draw, reloading
// only the groups whose source changed (vertex_shader_constants.cpp).
#include "engine/base/types.h"
#include "engine/device/render_state.h"
#include "engine/device/scatter_params.h"
#include "platform/d3d9.h"

class Sys3d;
class ID3DXFragmentLinker;
struct VertexFormatInfo;

// Constant ids of the shader constant table (names in vertex_shader_set.cpp).
enum VertexShaderConstant : i32 {
    VSC_CONSTANT_VALUES = 0,
    VSC_WORLDVIEWPROJ = 1,
    VSC_WORLDVIEWPROJ_LIGHT = 2,
    VSC_WORLD = 3,
    VSC_MODEL_TO_WORLD = 4,
    VSC_EYE = 5,
    VSC_MATERIAL_AMBIENT = 6,
    VSC_MATERIAL_DIFFUSE = 7,
    VSC_WORLDVIEW = 8,
    VSC_WORLDVIEWIT = 9,
    VSC_MATERIAL_SPECULAR = 10,
    VSC_MATERIAL_EMISSIVE = 11,
    VSC_MATERIAL_SPECULAR_POWER = 12,
    VSC_HARDWARE_BONE_MATRIX = 13,
    VSC_VERTEX_BLEND_MATRIX_0 = 14,
    VSC_VERTEX_BLEND_MATRIX_1 = 15,
    VSC_ACCOUNT_POINT_LIGHT = 16,
    VSC_ACCOUNT_DIRECTIONAL_LIGHT = 17,
    VSC_ACCOUNT_SPOT_LIGHT = 18,
    VSC_FOG_CONSTANT = 19,
    VSC_AMBIENT_LIGHT_COLOR = 20,
    VSC_POINT_LIGHT_POSITION = 21,
    VSC_POINT_LIGHT_ATTENUATION = 22,
    VSC_POINT_LIGHT_AMBIENT = 23,
    VSC_POINT_LIGHT_DIFFUSE = 24,
    VSC_POINT_LIGHT_SPECULAR = 25,
    VSC_DIRECTIONAL_LIGHT_DIRECTION = 26,
    VSC_DIRECTIONAL_LIGHT_AMBIENT = 27,
    VSC_DIRECTIONAL_LIGHT_DIFFUSE = 28,
    VSC_DIRECTIONAL_LIGHT_SPECULAR = 29,
    VSC_SPOT_LIGHT_FIRST = 30,
    VSC_SPOT_LIGHT_LAST = 36,
    VSC_DOT3_LIGHT_DIRECTION = 37,
    VSC_DOT3_LIGHT_DIFFUSE = 38,
    VSC_SHADOW_MAP_LIGHT_DIFFUSE = 39,
    VSC_SHADOW_MAP_LIGHT_SPECULAR = 40,
    VSC_SHADOW_MAP_LIGHT_DIRECTION = 41,
    VSC_SUN_DIRECTION = 42,
    VSC_SUN_COLOR = 43,
    VSC_F_HG = 44,
    VSC_BETA1_PLUS_BETA2 = 45,
    VSC_ONE_OVER_BETA1_PLUS_BETA2 = 46,
    VSC_BETA_DASH_1 = 47,
    VSC_BETA_DASH_2 = 48,
    VSC_TERRAIN_REFLECTANCE = 49,
    VSC_TERM_MULTIPLIERS = 50,
    VSC_TEXTURE_TRANSFORM_0 = 53,
    VSC_CLIP_PLANE = 61,
    VSC_SCATTERING_FOG_CONSTANT = 62,
    VSC_CUBE_MAPPING = 63,
    VSC_CONSTANT_VALUES2 = 64,
    VSC_SHADOW_SLOPE_BIAS = 65,
    VSC_COUNT = 66,
};

// The groups `changed_bits` marks for reloading.
enum VertexShaderChange : u32 {
    VSCHANGE_SCATTER = 0x1,
    VSCHANGE_AMBIENT = 0x2,
    VSCHANGE_DIRECTIONAL = 0x4,
    VSCHANGE_POINT = 0x8,
    VSCHANGE_SPOT = 0x10,
    VSCHANGE_VIEW = 0x40,
    VSCHANGE_PROJECTION = 0x80,
    VSCHANGE_WORLD = 0x100,
    VSCHANGE_FOG = 0x200,
    VSCHANGE_ALL = 0xFFFFFFFFu,
};

// A scene light as the shadow constants read it.
struct ShaderLight {
    D3DLIGHT9 light;
    D3DMATRIX view_matrix;
    D3DMATRIX projection_matrix;
    i32 map_width;  // texels of its shadow map, 0 without one
};

// The view being drawn, as the constant loads and the pixel-shader pool see
// it. The scene layer gives one for the view it renders
// (engine/scene/view_shader_source.h).
class ShaderViewSource {
public:
    // The view is valid and has a scene.
    virtual bool has_scene() = 0;
    // The light whose shadow map is being rendered: the scene's light with
    // the casting byte set, else its last light; false without lights.
    virtual bool casting_light(ShaderLight* out) = 0;
    // The scene's lights that cast on receivers (switched on, not excluded
    // by the view's detail level), in order and brought up to date; at
    // most `max`, their count returned.
    virtual i32 receiving_lights(ShaderLight* out, i32 max) = 0;
    // The scene's sun light, when it has one.
    virtual bool sun_light(D3DLIGHT9* out) = 0;
    // The maps the shadow receivers sample: of the scene's lights that cast
    // on receivers and have a shadow map, the last one's map and its second
    // (filtered) map, null when it has none; false when no light qualifies.
    virtual bool receiver_maps(IDirect3DBaseTexture9** map, IDirect3DBaseTexture9** second) = 0;

protected:
    ~ShaderViewSource() = default;
};

struct VertexShaderVariant {
    const VertexFormatInfo* format;
    u32 flags;
    i32 fog_mode;
    IDirect3DVertexShader9* shader;
    IDirect3DVertexDeclaration9* declaration;
    i32 registers[VSC_COUNT];
    u8 lighting;
    u8 point_lights;
    u8 directional_lights;
    u8 spot_lights;
    u8 specular;
    i32 stage_mode;
    u32 mode_word;
    i32 index;
    u32 coord_index[8];
    u32 transform_flags[8];
};

class VertexShaderSet {
public:
    static constexpr i32 kStages = 8;
    static constexpr u32 kBoneLimit = 40;

    // Fixes the bone limit and the register counts from the device
    // layer's capabilities.
    void init(Sys3d* device_layer);
    void deinit();
    void release_all();
    // The variant for a draw, or null when the draw needs no vertex shader
    // or none could be built. `stages` is the device layer's cache of the
    // texture-stage states of stages 0-7.
    VertexShaderVariant* get_variant(i32 format_kind, i32 stage_mode, u32 mode_word, u32 flags,
                                     const u32 (*stages)[kStageStateCount]);
    void update_constants(VertexShaderVariant* variant);
    // Loads `count` registers (four 32-bit values each) of constant `id`
    // starting `start` registers into it; null means the current variant.
    void set_constant(VertexShaderVariant* variant, i32 id, i32 start, i32 count, const void* data);
    void set_scatter_params(const ScatterParams& params);
    VertexShaderVariant* current_variant() const { return current; }
    i32 register_count(i32 id) const { return id >= 0 && id < VSC_COUNT ? registers[id] : 0; }
    i32 variant_count() const { return count; }
    VertexShaderVariant* variant(i32 index) const { return index >= 0 && index < count ? variants[index] : nullptr; }
    // The bone limit, also the MAX_BONE_COUNT of the fragments.
    u32 bone_limit() const { return bones; }
    static const char* constant_name(i32 id);

    ShaderViewSource* view = nullptr;
    u32 changed_bits = VSCHANGE_ALL;
    // The game configuration's special-lights and dot3 switches; the
    // configuration record names no bytes for them, so both stay 0.
    u8 special_lights = 0;
    u8 dot3_switch = 0;
    i32 sun_light_index = -1;
    ScatterParams scatter{};

private:
    struct Key;
    i32 find_variant(const Key& key, bool* rebuild) const;
    VertexShaderVariant* create_variant(const Key& key, i32 rebuild_index);
    bool build_linker();
    void select_fragments(const VertexShaderVariant& v, ID3DXFragmentLinker* linker, const void** handles,
                          u32* count) const;
    void map_registers(VertexShaderVariant* v) const;
    void free_variant(VertexShaderVariant* v);
    // Constant loading groups (vertex_shader_constants.cpp).
    void load_transforms(VertexShaderVariant* v);
    void load_texture_transforms(VertexShaderVariant* v);
    void load_shadows(VertexShaderVariant* v);
    void load_scattering(VertexShaderVariant* v);
    void load_dot3(VertexShaderVariant* v);
    void load_lights(VertexShaderVariant* v);
    void load_fog(VertexShaderVariant* v);

    Sys3d* layer = nullptr;
    VertexShaderVariant** variants = nullptr;
    u32 capacity = 0;
    i32 count = 0;
    VertexShaderVariant* current = nullptr;
    ID3DXFragmentLinker* linker = nullptr;
    i32 registers[VSC_COUNT] = {};
    u32 bones = kBoneLimit;
    bool dot3_warned = false;
};
