// The vertex-shader set: its constant table, the variant cache with its
// keys, and how a variant is built: the fragment linker loaded from the
// shader container, the fragment list of a variant, its declaration and
// the registers of its constants.
#include "engine/device/vertex_shader_set.h"

#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "platform/d3dx9shader.h"

namespace {

// Chooses the device call in set_constant. Float, integer and bool constants live in separate
// register files, so the kind must agree with the shader's declaration.
enum ConstantKind : u8 { KIND_BOOL = 1, KIND_INT = 2, KIND_FLOAT = 3 };

// The name is what map_registers looks up in the compiled shader. The register count is the upper
// limit for uploads, before init lowers some of them for the device.
struct ConstantRow {
    const char* name;
    u8 kind;
    i32 registers;
};

// Indexed by the VSC_ ids, so the rows must stay in the order of that enumeration. The names are
// matched as strings against the shader's constants and must keep their exact spelling,
// term_multpliers included: a name that is not found gets register -1 and set_constant then skips
// it without a message.
const ConstantRow kConstants[VSC_COUNT] = {
    {"constant_values", KIND_FLOAT, 1},
    {"worldviewproj", KIND_FLOAT, 4},
    {"worldviewprojLight", KIND_FLOAT, 4},
    {"world", KIND_FLOAT, 3},
    {"model_to_world", KIND_FLOAT, 3},
    {"eye", KIND_FLOAT, 1},
    {"material_ambient", KIND_FLOAT, 1},
    {"material_diffuse", KIND_FLOAT, 1},
    {"worldview", KIND_FLOAT, 3},
    {"worldviewit", KIND_FLOAT, 3},
    {"material_specular", KIND_FLOAT, 1},
    {"material_emissive", KIND_FLOAT, 1},
    {"material_specular_power", KIND_FLOAT, 1},
    {"hardware_bone_matrix", KIND_FLOAT, 120},
    {"vertex_blend_matrix_0", KIND_FLOAT, 3},
    {"vertex_blend_matrix_1", KIND_FLOAT, 3},
    {"account_point_light", KIND_INT, 1},
    {"account_directional_light", KIND_INT, 1},
    {"account_spot_light", KIND_INT, 1},
    {"fog_constant", KIND_FLOAT, 1},
    {"ambient_light_color", KIND_FLOAT, 1},
    {"point_light_position", KIND_FLOAT, 8},
    {"point_light_attenuation", KIND_FLOAT, 8},
    {"point_light_ambient", KIND_FLOAT, 8},
    {"point_light_diffuse", KIND_FLOAT, 8},
    {"point_light_specular", KIND_FLOAT, 8},
    {"directional_light_direction", KIND_FLOAT, 4},
    {"directional_light_ambient", KIND_FLOAT, 4},
    {"directional_light_diffuse", KIND_FLOAT, 4},
    {"directional_light_specular", KIND_FLOAT, 4},
    {"spot_light_position", KIND_FLOAT, 2},
    {"spot_light_direction", KIND_FLOAT, 2},
    {"spot_light_attenuation", KIND_FLOAT, 2},
    {"spot_light_ambient", KIND_FLOAT, 2},
    {"spot_light_diffuse", KIND_FLOAT, 2},
    {"spot_light_specular", KIND_FLOAT, 2},
    {"spot_light_falloff", KIND_FLOAT, 2},
    {"dot3_light_direction", KIND_FLOAT, 2},
    {"dot3_light_diffuse", KIND_FLOAT, 2},
    {"shadow_map_directional_light_diffuse", KIND_FLOAT, 4},
    {"shadow_map_directional_light_specular", KIND_FLOAT, 4},
    {"shadow_map_directional_light_direction", KIND_FLOAT, 4},
    {"sun_direction", KIND_FLOAT, 1},
    {"sun_color", KIND_FLOAT, 1},
    {"f_hg", KIND_FLOAT, 1},
    {"beta1_plus_beta2", KIND_FLOAT, 1},
    {"one_over_beta1_plus_beta2", KIND_FLOAT, 1},
    {"beta_dash_1", KIND_FLOAT, 1},
    {"beta_dash_2", KIND_FLOAT, 1},
    {"terrain_reflectance", KIND_FLOAT, 1},
    {"term_multpliers", KIND_FLOAT, 1},
    {"texture_coordinate_transformation1_1", KIND_FLOAT, 1},
    {"texture_coordinate_transformation1_2", KIND_FLOAT, 1},
    {"texture_transform_0", KIND_FLOAT, 4},
    {"texture_transform_1", KIND_FLOAT, 4},
    {"texture_transform_2", KIND_FLOAT, 4},
    {"texture_transform_3", KIND_FLOAT, 4},
    {"texture_transform_4", KIND_FLOAT, 4},
    {"texture_transform_5", KIND_FLOAT, 4},
    {"texture_transform_6", KIND_FLOAT, 4},
    {"texture_transform_7", KIND_FLOAT, 4},
    {"clip_plane", KIND_FLOAT, 1},
    {"scattering_fog_constant", KIND_FLOAT, 1},
    {"cube_mapping_texture_transformation", KIND_FLOAT, 3},
    {"constant_values2", KIND_FLOAT, 1},
    {"shadow_slope_bias", KIND_FLOAT, 1},
};

// The records of a shader container, gathered in this order.
const char* const kRecords[] = {"DEFAULT", "FOG",    "H_SKIN",   "H_BLEND", "LIGHT", "SCATTER",
                                "XFORM",   "CLIP_P", "CELSHADE", "MORPH",   "SM"};
constexpr u32 kLinkerCache = 20480;
// The first size of the variant array and also the step by which it grows.
constexpr u32 kFirstCapacity = 8;
// Size of the handle array in create_variant. FragmentList::add stops at this limit, so the two
// have to change together.
constexpr u32 kMaxFragments = 96;
constexpr u32 kGenerationBits = 0x30000 | 0x40000;  // any D3DTSS_TCI_* generation mode
// A request with none of these bits gets no variant unless its format is the skinned one. Flags of
// 0x2 alone, for example, give 0x7B4D & 0x2 = 0.
constexpr u32 kNeedsShader = 0x7B4D;
constexpr u32 kNoShader = 0x10000;
constexpr u32 kShadowRender = 0x2000;
constexpr u32 kShadowReceive = 0x4000;
constexpr u32 kScattering = 0x40;
constexpr u32 kScatterStage = 0x800;
constexpr u32 kBump = 0x1;
constexpr i32 kLegacyLightRegisters = 1;
// Constant registers held back from the bones when the vertex shader version is 1.
constexpr u32 kLegacyReserved = 18;
constexpr i32 kKindTangent = 5;
constexpr i32 kKindSkinned = 7;
constexpr i32 kKindBlended = 8;

bool is_one_of(i32 value, std::initializer_list<i32> list) {
    for (i32 v : list)
        if (v == value) return true;
    return false;
}

// The container being gathered, for the include handler.
ResLX* gathering = nullptr;

// Resolves includes inside the shader records from the same container that is being gathered. It
// works through the gathering pointer, which build_linker sets before the compiler runs and resets
// on each way out. Item numbers of zero or below count as not found.
class IncludeCallback final : public ID3DXInclude {
public:
    HRESULT Open(D3DXINCLUDE_TYPE, const char* name, const void*, const void** data, UINT* bytes) override {
        if (!gathering || !name) return 1;
        const i32 n = gathering->find(name);
        if (n <= 0) return 1;
        *data = gathering->read(n);
        *bytes = static_cast<UINT>(gathering->item_size(n));
        return D3D_OK;
    }
    HRESULT Close(const void*) override { return D3D_OK; }
};

// Kind 5 is described here and not by its FVF. Each offset is the previous one plus that element's
// size: the colour at 24 takes 4 bytes, the float pair at 28 takes 8, and so on. The last element
// ends at 72, which has to match the vertices in the buffer.
const D3DVERTEXELEMENT9 kTangentElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 48, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, 60, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    D3DDECL_END(),
};

// Layout of kind 7, which has no FVF to derive it from. The SHORT2 at 48 takes 4 bytes, so the
// next element starts at 52. The final float pair ends at 72 bytes.
const D3DVERTEXELEMENT9 kSkinnedElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, 48, D3DDECLTYPE_SHORT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, 52, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    {0, 60, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 64, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// Room for a message of the shader compiler, as the error box shows it.
constexpr int kCompilerMessageRoom = 1024;

// Ends the game with the shader compiler's message. The buffers are given
// back first: the message is copied out, so nothing is left held on the way
// out (a refused file ends only its own attempt where the fatal path throws).
void fatal_with_errors(ID3DXBuffer* errors, ID3DXBuffer* other) {
    char text[kCompilerMessageRoom];
    // The message goes through a "%s" format here and again below, so percent signs in the
    // compiler's text are not taken as format directives. Text beyond 1023 characters is cut. The
    // errors buffer must not be null, while other may be.
    std::snprintf(text, sizeof text, "%s", static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
    if (other) other->Release();
    error.fatal("%s", text);
}

}  // namespace

// What a draw asks for.
struct VertexShaderSet::Key {
    // Compared by address in find_variant, so the same kind must yield the same descriptor pointer
    // each time.
    const VertexFormatInfo* format;
    i32 kind;
    u32 flags;
    i32 fog_mode;
    i32 stage_mode;
    // Only the bits 0xF000 take part in the comparison of variants; they choose the source of the
    // ambient colour in select_fragments.
    u32 mode_word;
    // All ones in this array or the next means that the stage state was not set.
    u32 coord_index[8];
    u32 transform_flags[8];
    u8 lighting, specular, point_lights, directional_lights, spot_lights;
};

// An id out of range gives an empty string and not null, so the result can be printed directly.
const char* VertexShaderSet::constant_name(i32 id) { return id >= 0 && id < VSC_COUNT ? kConstants[id].name : ""; }

// Resets the set and works out the register limits for the device. The layer's shader version and
// capabilities must already be known. Pointers are overwritten without being released, so a set
// that still holds variants needs deinit first.
void VertexShaderSet::init(Sys3d* device_layer) {
    layer = device_layer;
    variants = nullptr;
    capacity = 0;
    count = 0;
    current = nullptr;
    linker = nullptr;
    view = nullptr;
    changed_bits = VSCHANGE_ALL;
    scatter.init();
    sun_light_index = -1;
    dot3_warned = false;
    // Works on a copy of the table's limits because the branch below shrinks some of them for
    // older devices.
    for (i32 id = 0; id < VSC_COUNT; ++id) registers[id] = kConstants[id].registers;
    if (layer->vs_major == 1) {
        // Leaves room for a single light of each type. The loop depends on the point, directional
        // and spot light ids being contiguous in the enumeration.
        for (i32 id = VSC_POINT_LIGHT_POSITION; id <= VSC_SPOT_LIGHT_LAST; ++id) registers[id] = kLegacyLightRegisters;
        // Each bone takes three registers. A device with 96 constants gives (96 - 18) / 3 = 26
        // bones, or 78 registers, unless kBoneLimit is lower.
        const u32 limit = (layer->caps.MaxVertexShaderConst - kLegacyReserved) / 3;
        bones = limit < kBoneLimit ? limit : kBoneLimit;
        registers[VSC_HARDWARE_BONE_MATRIX] = static_cast<i32>(bones * 3);
    } else {
        // The table's 120 registers make 40 bones.
        bones = static_cast<u32>(registers[VSC_HARDWARE_BONE_MATRIX] / 3);
    }
    // The layer is told the same limit that build_linker compiles into the shaders as
    // MAX_BONE_COUNT.
    layer->max_shader_bones = bones;
}

// Accepts null and half-built variants, which is why create_variant can use it on its failure
// paths. It does not touch the variants array or current; the caller has to deal with both.
void VertexShaderSet::free_variant(VertexShaderVariant* v) {
    if (!v) return;
    if (v->shader) v->shader->Release();
    if (v->declaration) v->declaration->Release();
    MEM_DEL(v);
}

// Frees the cached variants and the linker. Because the pointers and counts go back to zero, the
// next create_variant builds the linker and the array afresh.
void VertexShaderSet::release_all() {
    for (i32 i = 0; i < count; ++i) free_variant(variants[i]);
    if (variants) MEM_DEL(variants);
    variants = nullptr;
    capacity = 0;
    count = 0;
    if (linker) linker->Release();
    linker = nullptr;
}

void VertexShaderSet::deinit() {
    release_all();
    current = nullptr;
}

void VertexShaderSet::set_scatter_params(const ScatterParams& params) {
    scatter = params;
    // update_constants sees this bit at the next draw with a scattering variant and recomputes the
    // derived terms there.
    changed_bits |= VSCHANGE_SCATTER;
}

// Uploads part of a constant to wherever the variant's shader placed it. Two arrays named
// registers meet here: the variant's holds the first register of each constant or -1, and the
// set's holds how many registers may be written. Callers can therefore send every value without
// asking whether the shader uses it. A null variant means the current one.
void VertexShaderSet::set_constant(VertexShaderVariant* variant, i32 id, i32 start, i32 count_wanted,
                                   const void* data) {
    VertexShaderVariant* v = variant ? variant : current;
    if (!v || id < 0 || id >= VSC_COUNT || !data || start < 0 || count_wanted <= 0) return;
    if (v->registers[id] == -1 || start >= registers[id]) return;
    // Clips the upload so that it cannot spill into the next constant. With a limit of 4
    // registers, a start of 2 and 8 wanted, only 2 are written. For float and integer constants,
    // data must hold four values per register written.
    const i32 n = count_wanted < registers[id] - start ? count_wanted : registers[id] - start;
    const UINT at = static_cast<UINT>(v->registers[id] + start);
    switch (kConstants[id].kind) {
    case KIND_BOOL: layer->device->SetVertexShaderConstantB(at, static_cast<const BOOL*>(data), UINT(n)); break;
    case KIND_INT: layer->device->SetVertexShaderConstantI(at, static_cast<const int*>(data), UINT(n)); break;
    default: layer->device->SetVertexShaderConstantF(at, static_cast<const float*>(data), UINT(n)); break;
    }
}

// ---------------------------------------------------------------------------
// Variants

VertexShaderVariant* VertexShaderSet::get_variant(i32 format_kind, i32 stage_mode, u32 mode_word, u32 flags,
                                                  const u32 (*stages)[kStageStateCount]) {
    // A null result means that no variant serves this request. On such a return, current keeps
    // pointing at the variant chosen before.
    if (flags & kNoShader) return nullptr;
    if (!(flags & kNeedsShader) && format_kind != kKindSkinned) return nullptr;
    const VertexFormatInfo* format = vertex_format_info(format_kind);
    if (!format || !layer->device) return nullptr;

    // Zeroed first, so the lighting and light-type fields that the branches below skip compare as
    // off.
    Key key{};
    key.format = format;
    key.kind = format_kind;
    key.flags = flags;
    key.fog_mode = layer->fog_mode;
    key.stage_mode = stage_mode;
    key.mode_word = mode_word;
    for (i32 s = 0; s < kStages; ++s) {
        key.coord_index[s] = stages ? stages[s][SS_texcoordindex] : 0xFFFFFFFFu;
        key.transform_flags[s] = stages ? stages[s][SS_texturetransformflags] : 0xFFFFFFFFu;
    }
    // Only the value 1 counts as on; any other stored value is read as off.
    const u32 lighting_state = layer->render_states[RS_lighting] == 1 ? 1 : 0;
    // The first matching case decides. Scattering and formats without normals switch lighting off;
    // the tangent format with bump mapping forces it on whatever the render state says, leaving
    // specular off; shadow rendering needs neither; bit 0x1000 forces specular. Everything else
    // follows the render states.
    if ((flags & kScattering) || format->no_normal) {
        key.lighting = key.specular = 0;
    } else if ((flags & kBump) && format_kind == kKindTangent) {
        key.lighting = 1;
    } else if (flags & kShadowRender) {
        key.lighting = key.specular = 0;
    } else if (flags & 0x1000) {
        key.specular = 1;
        key.lighting = static_cast<u8>(lighting_state);
    } else {
        key.lighting = static_cast<u8>(lighting_state);
        key.specular = layer->render_states[RS_specularenable] == 1 ? 1 : 0;
    }
    // Records which types of light are present, not how many. One point light and three share a
    // variant, because the number travels as a constant. An unlit request skips this, so switching
    // lights does not create further variants for it.
    if (key.lighting) {
        for (u32 slot = 0; slot < layer->light_count && slot < Sys3d::kLightSlots; ++slot) {
            D3DLIGHT9 light{};
            if (!layer->light_slots[slot] || layer->device->GetLight(slot, &light) != D3D_OK) continue;
            if (light.Type == D3DLIGHT_POINT) key.point_lights = 1;
            if (light.Type == D3DLIGHT_SPOT) key.spot_lights = 1;
            if (light.Type == D3DLIGHT_DIRECTIONAL) key.directional_lights = 1;
        }
    }
    // Applied after the lights are gathered so that it overrides what they set: with shader
    // version 1, these formats do without specular and spot lights.
    if ((format_kind == kKindSkinned || format_kind == kKindBlended) && layer->vs_major == 1) {
        key.specular = 0;
        key.spot_lights = 0;
    }

    // When rebuild comes back true, found is the slot of a variant to be replaced, not one to be
    // used. Its index goes on to create_variant; otherwise -1 asks for a new slot.
    bool rebuild = false;
    const i32 found = find_variant(key, &rebuild);
    VertexShaderVariant* v = nullptr;
    if (found >= 0 && !rebuild)
        v = variants[found];
    else
        v = create_variant(key, rebuild ? found : -1);
    // Changed only on success, so a failed build does not leave current null by itself.
    if (v) current = v;
    return v;
}

// Searches the cache in order. It returns a usable index, the index of an entry to rebuild with
// rebuild set, or -1 when a new entry is needed.
i32 VertexShaderSet::find_variant(const Key& key, bool* rebuild) const {
    *rebuild = false;
    for (i32 i = 0; i < count; ++i) {
        const VertexShaderVariant& v = *variants[i];
        // These fields must match exactly. Point and spot lights are left out on purpose of this
        // test because a variant that has them can also serve a request without them; directional
        // lights have to agree.
        if ((v.mode_word & 0xF000) != (key.mode_word & 0xF000) || v.format != key.format || v.flags != key.flags ||
            v.fog_mode != key.fog_mode || v.lighting != key.lighting || v.specular != key.specular ||
            v.directional_lights != key.directional_lights)
            continue;
        // One-sided: a variant built with point lights passes for a request without any, while one
        // built without them is replaced when a request needs them. The slot is reused, so the
        // cache does not grow for this.
        const bool lacks_lights = (key.point_lights && !v.point_lights) || (key.spot_lights && !v.spot_lights);
        // A variant of another stage mode may still be shared if its texture coordinate setup is
        // identical. Cube modes 14 to 16, shadow passes and scatter stages are excluded, because
        // there the mode itself or its pass decides the shader.
        if (v.stage_mode != key.stage_mode) {
            if (is_one_of(key.stage_mode, {14, 15, 16}) || (key.flags & (kShadowRender | kShadowReceive))) continue;
            if (lacks_lights) {
                *rebuild = true;
                return i;
            }
            if (key.flags & kScatterStage) continue;
        } else if (lacks_lights) {
            *rebuild = true;
            return i;
        }
        // All eight stages must agree in both arrays, since select_fragments builds fragment names
        // from these values.
        if (std::memcmp(v.coord_index, key.coord_index, sizeof v.coord_index) == 0 &&
            std::memcmp(v.transform_flags, key.transform_flags, sizeof v.transform_flags) == 0)
            return i;
    }
    return -1;
}

// Creates the linker and feeds it the compiled fragments of each record found. On failure to open
// the container the linker is released and set to null, so the next create_variant tries again.
bool VertexShaderSet::build_linker() {
    if (D3DXCreateFragmentLinker(layer->device, kLinkerCache, &linker) != D3D_OK) {
        linker = nullptr;
        return false;
    }
    const char* path = layer->vs_major < 2 ? "SHADER\\vs11.res" : "SHADER\\vs20.res";
    ResLX container;
    // A missing or damaged container leaves the device on fixed-function
    // drawing rather than ending the game.
    if (!container.try_open(path, true)) {
        error.message("Cannot open the vertex shader fragments %s", path);
        linker->Release();
        linker = nullptr;
        return false;
    }
    // Points at a local object, so it has to be null again before this function is left. The error
    // paths reset it before calling the fatal handler, because that call may not return.
    gathering = &container;
    IncludeCallback include;
    char bone_text[16];
    // The bone array in the shader is sized from the limit found by init, keeping it in step with
    // the registers set_constant may write.
    std::snprintf(bone_text, sizeof bone_text, "%u", bones);
    const D3DXMACRO defines[] = {{"MAX_BONE_COUNT", bone_text}, {nullptr, nullptr}};
    for (const char* record : kRecords) {
        const i32 n = container.find(record);
        // A container need not hold every record; missing ones are skipped without an error.
        if (n <= 0) continue;
        const u8* bytes = container.read(n);
        ID3DXBuffer* fragments = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr =
            D3DXGatherFragments(reinterpret_cast<const char*>(bytes), static_cast<UINT>(container.item_size(n)),
                                defines, &include, 0, &fragments, &errors);
        // A buffer of one byte holds just the terminator and counts as empty. Anything longer is
        // treated as fatal, even if the call itself succeeded.
        if (errors && errors->GetBufferSize() > 1) {
            gathering = nullptr;
            fatal_with_errors(errors, fragments);
            return false;
        }
        if (errors) errors->Release();
        if (FAILED(hr) || !fragments) {
            gathering = nullptr;
            if (fragments) fragments->Release();
            error.fatal("Cannot gather the vertex shader fragments of %s", record);
            return false;
        }
        linker->AddFragments(static_cast<const DWORD*>(fragments->GetBufferPointer()));
        fragments->Release();
    }
    gathering = nullptr;
    container.close();
    return true;
}

// Builds a variant from a key: descriptor fields, vertex declaration, fragment list, linked
// shader, then register map. It enters the cache only after all of that has worked, so a failure
// returns null with the existing entries intact, including the one that was to be rebuilt.
VertexShaderVariant* VertexShaderSet::create_variant(const Key& key, i32 rebuild_index) {
    // The linker is made on first need, so a set that is asked for no variant does not open the
    // container.
    if (!linker && !build_linker()) return nullptr;
    if (!variants || capacity < 1) {
        variants = static_cast<VertexShaderVariant**>(MEM_ALLOC_ZERO(sizeof(VertexShaderVariant*) * kFirstCapacity));
        if (!variants) error.mem_exhausted();
        capacity = kFirstCapacity;
    } else if (rebuild_index < 0 && static_cast<u32>(count) >= capacity) {
        // Reached when the array is full and a new slot is needed: with 8 variants in 8 places it
        // grows to 16. A rebuild takes over an existing slot and needs no room.
        auto* grown = static_cast<VertexShaderVariant**>(
            MEM_RESIZE(variants, sizeof(VertexShaderVariant*) * (capacity + kFirstCapacity)));
        if (!grown) error.mem_exhausted();
        variants = grown;
        capacity += kFirstCapacity;
    }
    // Zeroed memory matters here: shader and declaration start as null, so free_variant can be
    // called at any point from now on.
    auto* v = static_cast<VertexShaderVariant*>(MEM_ALLOC_ZERO(sizeof(VertexShaderVariant)));
    if (!v) error.mem_exhausted();
    v->format = key.format;
    v->flags = key.flags;
    v->fog_mode = key.fog_mode;
    v->lighting = key.lighting;
    v->point_lights = key.point_lights;
    v->directional_lights = key.directional_lights;
    v->spot_lights = key.spot_lights;
    v->specular = key.specular;
    v->stage_mode = key.stage_mode;
    v->mode_word = key.mode_word;
    std::memcpy(v->coord_index, key.coord_index, sizeof v->coord_index);
    std::memcpy(v->transform_flags, key.transform_flags, sizeof v->transform_flags);

    // Room for the declaration derived from an FVF, including its end marker. The tangent and
    // skinned formats bypass it with their fixed tables.
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1];
    const D3DVERTEXELEMENT9* list = elements;
    if (key.kind == kKindTangent)
        list = kTangentElements;
    else if (key.kind == kKindSkinned)
        list = kSkinnedElements;
    else if (D3DXDeclaratorFromFVF(key.format->fvf, elements) != D3D_OK)
        list = nullptr;
    // With no usable element list the declaration stays null, and the check after linking discards
    // the variant.
    if (list) layer->device->CreateVertexDeclaration(list, &v->declaration);

    const void* handles[kMaxFragments];
    u32 fragment_count = 0;
    // Reads the fields copied from the key above, so it cannot run before them.
    select_fragments(*v, linker, handles, &fragment_count);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = linker->LinkVertexShader(layer->vs_major < 2 ? "vs_1_1" : "vs_2_0", 0,
                                                reinterpret_cast<D3DXHANDLE*>(handles), fragment_count, &code, &errors);
    if (errors && errors->GetBufferSize() > 1) {
        // Freed before the fatal call, which may leave this function without coming back.
        free_variant(v);
        fatal_with_errors(errors, code);
        return nullptr;
    }
    if (errors) errors->Release();
    if (hr == D3D_OK && code &&
        layer->device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(),
                                          &v->shader) != D3D_OK)
        v->shader = nullptr;
    // Both objects are required for a draw, so a variant with only one of them is dropped. The
    // code buffer can exist even when creating the shader failed and needs its own release.
    if (!v->shader || !v->declaration) {
        if (code) code->Release();
        free_variant(v);
        return nullptr;
    }
    map_registers(v);
    // The code buffer cannot be null here: the shader was created from it, and a variant without a
    // shader has already returned.
    code->Release();

    if (rebuild_index >= 0) {
        free_variant(variants[rebuild_index]);
        // The old variant is already freed, so only its address is compared and nothing is read
        // through it. get_variant then makes the replacement current.
        if (current == variants[rebuild_index]) current = nullptr;
        v->index = rebuild_index;
        variants[rebuild_index] = v;
    } else {
        v->index = count;
        variants[count++] = v;
    }
    return v;
}

// Asks the compiled shader where each constant ended up. Constants absent from the shader keep -1,
// the value that makes set_constant skip them. If the function code or its table cannot be read,
// all of them stay at -1.
void VertexShaderSet::map_registers(VertexShaderVariant* v) const {
    for (i32 id = 0; id < VSC_COUNT; ++id) v->registers[id] = -1;
    UINT size = 0;
    // The first call passes no buffer and only reports the size; the second one below fetches the
    // code.
    if (v->shader->GetFunction(nullptr, &size) != D3D_OK || size == 0) return;
    auto* block = static_cast<DWORD*>(MEM_ALLOC(size));
    if (!block) error.mem_exhausted();
    ID3DXConstantTable* table = nullptr;
    if (v->shader->GetFunction(block, &size) == D3D_OK && D3DXGetShaderConstantTable(block, size, &table) == D3D_OK) {
        for (i32 id = 0; id < VSC_COUNT; ++id) {
            D3DXHANDLE handle = table->GetConstantByName(nullptr, kConstants[id].name);
            D3DXCONSTANT_DESC desc{};
            // Capacity of desc on input: one description, even if the constant has several.
            UINT n = 1;
            if (handle && table->GetConstantDesc(handle, &desc, &n) == D3D_OK)
                v->registers[id] = static_cast<i32>(desc.RegisterIndex);
        }
        table->Release();
    }
    MEM_DEL(block);
}

// ---------------------------------------------------------------------------
// The fragment list of a variant

namespace {

// Collects the fragment handles in the order of the calls and remembers which shared inputs have
// been computed. The flags keep a later step from adding the same calculation again. Code that
// adds such a fragment directly must set the flag itself.
struct FragmentList {
    ID3DXFragmentLinker* linker;
    const void** handles;
    u32 count;
    bool position = false, normal = false, eye = false;

    void add(const char* name) {
        // A name the linker does not know is dropped without a message, as is anything beyond
        // kMaxFragments. A misspelt name therefore shows up only as a missing effect or a failed
        // link.
        D3DXHANDLE h = linker->GetFragmentHandleByName(name);
        if (h && count < kMaxFragments) handles[count++] = h;
    }
    void position_once() {
        if (!position) add("calculate_objectspace_position");
        position = true;
    }
    void normal_once() {
        if (!normal) add("calculate_objectspace_normal");
        normal = true;
    }
    // Does not bring in the position. Callers that depend on it request the position separately.
    void eye_once() {
        if (!eye) add("create_normalized_eye_to_vertex");
        eye = true;
    }
};

// The same rule as in load_texture_transforms: zero is disabled and all ones is not set, so
// neither counts as a transform.
bool transformed_stage(u32 flags) { return flags != 0 && flags != 0xFFFFFFFFu; }

}  // namespace

// Turns the variant's fields into a list of named fragments, section by section: position, texture
// coordinates, shadows, lighting, colours and fog. handles must have room for kMaxFragments
// entries. A new fragment that depends on a field needs that field in Key as well, or find_variant
// could return a shader built for another value.
void VertexShaderSet::select_fragments(const VertexShaderVariant& v, ID3DXFragmentLinker* from, const void** handles,
                                       u32* out_count) const {
    FragmentList f{from, handles, 0};
    const i32 kind = v.format->kind;
    const u32 fvf = v.format->fvf;
    const u32 flags = v.flags;
    const i32 mode = v.stage_mode;
    // The shadow maps here are G16R16 colour maps: never hardware depth.
    const bool no_hardware_depth = true;
    // Skinned and tangent vertices are described by element tables and not by their FVF, so they
    // are recognised by kind.
    const bool has_xyz = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ || kind == kKindSkinned || kind == kKindTangent;

    // A shadow map pass needs only position and depth. It has its own short list and returns
    // before any lighting, colour or fog fragment.
    if (flags & kShadowRender) {
        if (kind == kKindSkinned) {
            f.add("calculate_skin_vertex_render_shadow_map");
        } else if (kind == kKindBlended) {
            f.add("calculate_blend_vertex_render_shadow_map");
        } else if (has_xyz) {
            f.add("transform_and_write_proj_light");
            // Added only if the mode has none of the bits 0x33. Mode 4 gets the coordinate; mode
            // 16 does not, since 16 & 0x30 is not zero.
            if (!(mode & 0x3) && !(mode & 0x30)) f.add("write_default_texture_coordinate_0");
            if (no_hardware_depth) f.add("transform_and_write_object_normal");
        }
        if (no_hardware_depth) {
            for (const char* name : {"clear_smpick4", "generate_rcp_proj_light", "compute_depth_and_write_smpick4_x",
                                     "sub_slope_depth_bias_smpick4_x", "write_smpick4"})
                f.add(name);
        }
        f.add("write_proj_light");
        *out_count = f.count;
        return;
    }

    // 1. Position.
    if (kind == kKindSkinned) {
        f.add(flags & kShadowReceive ? "calculate_skin_vertex_apply_shadow_map" : "calculate_skin_vertex");
        // The skinning fragment stands in for both calculations. Marking them done keeps
        // position_once and normal_once from adding the unskinned versions later.
        f.position = f.normal = true;
    } else if (kind == kKindBlended) {
        if (flags & kShadowReceive) f.add("calculate_blend_vertex_apply_shadow_map");
        f.position = f.normal = true;
    } else if (has_xyz) {
        f.add("transform_and_write_position");
        if (flags & kShadowReceive) {
            f.add("transform_and_write_proj_light");
            f.add("transform_and_write_object_normal");
        }
    } else {
        f.add("write_untransformed_position");
    }
    // 2, 3.
    if (fvf & D3DFVF_PSIZE) f.add("write_vertex_psize");
    if (flags & (0x4 | 0x8)) f.add("clear_texture_coordinates");
    // 4. Texture coordinates.
    auto stage_loops = [&]() {
        char name[128];
        for (i32 s = 0; s < kStages; ++s) {
            const u32 c = v.coord_index[s];
            // Handles only stages that read another stage's set. Unset stages, generated
            // coordinates and a stage using its own index are skipped. Stage 1 with index 0 gives
            // write_custom_texture_coordinate_1_from_0, while stage 2 with index 2 is left to the
            // next loop.
            if (c == 0xFFFFFFFFu || (c & kGenerationBits) || c == static_cast<u32>(s)) continue;
            std::snprintf(name, sizeof name,
                          transformed_stage(v.transform_flags[s])
                              ? "write_custom_transformed_texture_coordinate_%d_from_%u"
                              : "write_custom_texture_coordinate_%d_from_%u",
                          s, c & 0xFFFF);
            f.add(name);
        }
        // One fragment per texture set in the vertex format: a format with two sets gets
        // coordinates 0 and 1, each in its plain or transformed form.
        for (u32 j = 0; j < v.format->texture_sets && j < static_cast<u32>(kStages); ++j) {
            std::snprintf(name, sizeof name, "%s%u",
                          transformed_stage(v.transform_flags[j]) ? "write_transformed_texture_coordinate_"
                                                                  : "write_default_texture_coordinate_",
                          j);
            f.add(name);
        }
    };
    // The first matching case supplies the coordinates. Scatter stages take precedence over
    // specular, which in turn takes precedence over the special modes; the general loops run only
    // when nothing else applies.
    if (flags & kScatterStage) {
        if (mode == 27)
            f.add("write_stage_scattering_texture_blend_coordinates");
        else if (mode == 28)
            f.add("write_stage_scattering_lightmap_coordinates");
        else if (mode == 29)
            f.add("write_stage_scattering_texture_blend_lightmap_coordinates");
        else if (mode == 54) {
            f.add("write_default_texture_coordinate_0");
            f.add("write_transformed_camera_pos_to_texture_coordinate_1");
        } else {
            stage_loops();
        }
    } else if (v.specular) {
        f.add("write_stage_specular_coordinates");
    } else if (mode == 24) {
        f.add("write_stage_scattering_texture_blend_coordinates");
    } else if (kind == kKindSkinned && is_one_of(mode, {14, 15, 16, 17, 18})) {
        // Adds nothing for this format, as the skinning fragment has already marked the normal as
        // done. The eye vector is still missing and comes from the next call.
        f.normal_once();
        f.eye_once();
        f.add("calculate_cube_mapping_texture_coordinates");
        f.add("write_cube_mapping_texture_coordinates_1");
        f.add("write_default_texture_coordinate_0");
    } else if (mode == 54) {
        f.add("write_default_texture_coordinate_0");
        f.add("write_transformed_camera_pos_to_texture_coordinate_1");
    } else {
        stage_loops();
    }
    // 5. Receiving a shadow map.
    if (flags & kShadowReceive) {
        f.add("generate_rcp_proj_light");
        f.add("clear_smpick5");
        f.add("clear_smpick4");
        if (no_hardware_depth) f.add("compute_depth_and_write_smpick4_x");
        f.add("compute_texture_coordinates_and_write_smpick5");
        f.add("compute_falloff_and_write_smpick4_y");
    }
    // 6. Lighting.
    const bool lit_format = !v.format->no_normal;
    // Scattering takes the place of ordinary lighting. get_variant keeps lighting off for this
    // flag, so the two agree, and the colour section below is skipped as well.
    if (flags & kScattering) {
        f.add("calculate_objectspace_position");
        f.position = true;
        f.add("transform_to_eyespace");
        f.eye_once();
        f.add(flags & kShadowReceive ? "scattering_to_shadow" : "scattering");
    } else if (lit_format) {
        if (v.lighting) {
            f.add("clear_diffuse_color");
            f.add("clear_specular_color");
            // Skinned and blended vertices already have their position and normal from section 1;
            // adding the object-space versions would compute them from the unblended vertex.
            if (kind != kKindSkinned && kind != kKindBlended) {
                f.add("calculate_objectspace_position");
                f.add("calculate_objectspace_normal");
                f.position = f.normal = true;
            }
            // Specular variants use the full light fragments and need the eye vector for them. The
            // others take the no_specular forms and compute the eye only for a scatter stage.
            if (v.specular) {
                f.add("transform_normal_to_eyespace");
                f.eye_once();
                if (v.point_lights) f.add("add_point_light");
                if (v.directional_lights) f.add("add_directional_light");
                if (v.spot_lights) f.add("add_spot_light");
            } else {
                if (flags & kScatterStage) {
                    f.add("transform_normal_to_eyespace");
                    f.eye_once();
                }
                const bool special = special_lights && (flags & kScatterStage);
                if (v.directional_lights)
                    f.add(special ? "add_directional_light_special" : "add_directional_light_no_specular");
                if (v.point_lights) f.add(special ? "add_point_light_special" : "add_point_light_no_specular");
                if (v.spot_lights) f.add("add_spot_light_no_specular");
            }
            // Reads the light that load_dot3 uploads for the tangent format.
            if ((flags & kBump) && kind == kKindTangent) f.add("calculate_dot3_light");
        } else {
            f.add("set_default_diffuse_color");
            f.add("set_default_specular_color");
        }
    }
    // 7. Colours.
    if (!(flags & kScattering)) {
        DWORD colour_vertex = 0, diffuse_source = 0, specular_source = 0;
        layer->device->GetRenderState(D3DRS_COLORVERTEX, &colour_vertex);
        layer->device->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &diffuse_source);
        layer->device->GetRenderState(D3DRS_SPECULARMATERIALSOURCE, &specular_source);
        const bool receive = (flags & kShadowReceive) != 0;
        // Used next to several colour fragments below; it adds nothing unless the variant receives
        // shadows.
        auto shadow_picks = [&]() {
            if (receive) {
                f.add("write_smpick5");
                f.add("write_smpick4");
            }
        };
        // Only one branch writes the colours. Bit 0x200 comes first, then formats without normals,
        // which pass their vertex colours through unlit, then lit variants, and last the unlit
        // ones.
        if (flags & 0x200) {
            f.add("write_vertex_diffuse_color");
            f.add("write_cel_shade_texture_coordinate");
        } else if (!lit_format) {
            f.add("write_vertex_diffuse_color");
            f.add("write_vertex_specular_color");
        } else if (v.lighting) {
            if (mode == 22 || mode == 27) {
                f.add("calculate_world_ambient_with_material");
            } else {
                // The bits find_variant compares. 0x0000 takes ambient from the material, 0x1000
                // and 0x2000 from the first or second vertex colour, and any other value, such as
                // 0x3000, clears it.
                switch (v.mode_word & 0xF000) {
                case 0: f.add("calculate_world_ambient_with_material"); break;
                case 0x1000: f.add("calculate_world_ambient_with_vertex_color_1"); break;
                case 0x2000: f.add("calculate_world_ambient_with_vertex_color_2"); break;
                default: f.add("clear_world_ambient"); break;
                }
            }
            if (diffuse_source != D3DMCS_MATERIAL) {
                if ((flags & kBump) && kind == kKindTangent) {
                    f.add("write_diffuse_color_with_vertex_diffuse");
                    f.add("write_diffuse_color_to_T6");
                    shadow_picks();
                } else if ((fvf & D3DFVF_DIFFUSE) || kind == kKindSkinned || kind == kKindBlended) {
                    // Skinned and blended formats are taken to carry a vertex colour whatever
                    // their FVF says; the skinned table, for one, has it at offset 60.
                    f.add("write_diffuse_color_with_vertex_diffuse");
                    shadow_picks();
                } else {
                    f.add("write_diffuse_color");
                }
            } else {
                f.add("write_diffuse_color_with_material_diffuse");
            }
            if ((flags & kBump) && kind == kKindTangent)
                f.add("write_specular_color");
            else if (specular_source != D3DMCS_MATERIAL)
                f.add(fvf & D3DFVF_SPECULAR ? "write_specular_color_with_vertex_specular" : "write_specular_color");
            else
                f.add("write_specular_color_with_material_specular");
        } else if (mode == 54) {
            f.add("write_diffuse_color_with_vertex_diffuse_without_ambient");
            shadow_picks();
        } else if (colour_vertex) {
            shadow_picks();
            f.add("write_diffuse_color_with_vertex_diffuse_without_ambient");
        } else {
            shadow_picks();
            f.add("clear_world_ambient");
            f.add("write_diffuse_color");
        }
    }
    // 8. A clip plane in the shader for devices without clip planes.
    if (kind == kKindSkinned && layer->caps.MaxUserClipPlanes == 0 && layer->ps_major >= 1)
        f.add("clip_plane_fragment");
    // 9. Fog.
    const char* fog_to_texture =
        layer->fog_mode == 1 ? "write_fog_to_texture_coordinate_1" : "write_fog_to_texture_coordinate_2";
    // At most one kind of fog is added, scattering first. Bit 0x2 writes the device's fog factor,
    // whereas 0x4 and 0x8 put it into a texture coordinate: number 1 when the fog mode is 1,
    // otherwise number 2. This is why fog_mode is part of the key.
    if (flags & kScatterStage) {
        f.add("calculate_objectspace_position");
        f.position = true;
        f.add("transform_to_eyespace");
        f.eye_once();
        f.add("scattering_fog");
    } else if (flags & 0x2) {
        f.position_once();
        f.eye_once();
        f.add("calculate_linear_normal_fog_factor");
        f.add("write_d3d_fog_factor");
    } else if (flags & 0x4) {
        f.add("transform_to_eyespace");
        f.eye_once();
        f.add("calculate_linear_normal_fog_factor");
        f.add(fog_to_texture);
    } else if (flags & 0x8) {
        f.add("transform_to_eyespace");
        f.eye_once();
        f.add("calculate_objectspace_position");
        f.add("calculate_height_fog_factor");
        f.add(fog_to_texture);
    }
    // 10. The eye in texture space for bump mapping.
    if ((flags & kBump) && kind == kKindTangent) {
        // Moving the eye vector into texture space needs position and eye first. The normal is
        // requested only afterwards, for the cube mapping coordinates that follow it.
        f.position_once();
        f.eye_once();
        f.add("transform_normalized_eye_to_texture_space");
        f.add("write_texture_space_normalized_eye_to_texture_coordinates_2");
        f.normal_once();
        f.add("calculate_cube_mapping_texture_coordinates");
        f.add("write_cube_mapping_texture_coordinates_3");
    }
    // 11. Cube mapping.
    if (is_one_of(mode, {14, 15, 16, 17, 18, 55})) {
        // The once calls matter here, since lighting, fog or bump mapping may have added any of
        // these three already.
        f.position_once();
        f.normal_once();
        f.eye_once();
        f.add("calculate_cube_mapping_texture_coordinates");
        f.add("write_cube_mapping_texture_coordinates_1");
    }
    *out_count = f.count;
}
