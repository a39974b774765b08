// The pixel-shader pool: entries made on first request from the chosen
// file, the named-constant tables of the HDR passes, the constants each
// group sets before its draws, and the release that lets changed switches
// take effect.
#include "engine/device/pixel_shader_pool.h"

#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/device/device_settings.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/shadow_map_setup.h"
#include "engine/device/sys3d.h"

namespace {

constexpr i32 kEntryGrowth = 2;
constexpr const char* kPoolSource = "..\\engine-source\\qv3d\\PSHADER";
constexpr float kGlowStrengthDivisor = 36.0f;
// Where the shadow receivers find the light's map: stage 5 the map itself,
// stage 4 its filtered copy.
constexpr i32 kReceiverMapStage = 5;
// bind_projected_map uses this stage too, with its own filter and address modes.
constexpr i32 kReceiverSoftStage = 4;

// Unpacks alpha from the top byte into w and red, green and blue into x, y and z: 0x80FF0000
// becomes (1, 0, 0, 0.502).
D3DXVECTOR4 colour_vector(u32 argb) {
    return D3DXVECTOR4(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                       float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
}

const D3DXVECTOR4 kWhite(1, 1, 1, 1);

// The eight HDR passes' constant names, in record order.
struct HdrTableNames {
    i32 pass;
    // Filled from the front, with nullptr after the last name. A name's position is the record
    // number that set_hdr_constants passes to handle_of, so the two must be changed together.
    const char* names[3];
};
constexpr HdrTableNames kHdrTables[] = {
    {HDR_PASS_BRIGHT, {"fBrightPassThreshold", "tcDownSampleOffsets", nullptr}},
    {HDR_PASS_BRIGHT_DOWNSAMPLE, {"tcDownSampleOffsets2", nullptr, nullptr}},
    {HDR_PASS_HBLUR, {"HBloomWeights", "HBloomOffsets", nullptr}},
    {HDR_PASS_VBLUR, {"VBloomWeights", "VBloomOffsets", nullptr}},
    {HDR_PASS_LUM_DOWNSAMPLE, {"tcLumOffsets", nullptr, nullptr}},
    {HDR_PASS_LUM_ITERATE, {"tcDSOffsets", nullptr, nullptr}},
    {HDR_PASS_LUM_ADAPT, {"g_fElapsedTime", nullptr, nullptr}},
    {HDR_PASS_TONE_MAP, {"fExposure", "fGaussianScalar", "bEnableBloom"}},
};

// One pass's table: its names are written by `define_constants`.
struct HdrPassConstantTable : PixelShaderConstantTable {
    // Creates one record per name, stopping at the first nullptr or after three.
    // PixelShaderEntry::bind calls this before it matches the shader's constants, because the
    // matching looks for names already in the records.
    void define_constants() override {
        i32 n_names = 0;
        while (n_names < 3 && table->names[n_names]) ++n_names;
        allocate(n_names);
        for (i32 i = 0; i < n_names; ++i) set_name(i, table->names[i]);
    }
    // Points into kHdrTables and is not owned; make_hdr_constant_table sets it before
    // define_constants reads it.
    const HdrTableNames* table = nullptr;
};

// The handle of record i of an own table, else the constant by name.
D3DXHANDLE handle_of(const PixelShaderEntry* e, i32 record, const char* name) {
    // An own table answers with the handle cached at bind time and ignores `name`; otherwise the
    // name is looked up on each call. A null answer means there is no such constant, and the
    // callers then skip it.
    if (e->own_table) {
        const PixelShaderConstantTable::Record* r = e->own_table->get(record);
        return r ? r->handle : nullptr;
    }
    return e->constant_table ? e->constant_table->GetConstantByName(nullptr, name) : nullptr;
}

// The pointer is borrowed: no reference is added, so callers must not release it.
ID3DXConstantTable* table_of(const PixelShaderEntry* e) {
    return e->own_table ? e->own_table->constant_table : e->constant_table;
}

// A constant the shader does not declare is skipped, so the same calls can serve shaders with
// different sets of constants.
void set_vector(ID3DXConstantTable* t, const char* name, const D3DXVECTOR4& v) {
    if (D3DXHANDLE h = t->GetConstantByName(nullptr, name)) t->SetVector(sys3d.device, h, &v);
}

void set_bool(ID3DXConstantTable* t, const char* name, bool v) {
    if (D3DXHANDLE h = t->GetConstantByName(nullptr, name)) t->SetBool(sys3d.device, h, v ? TRUE : FALSE);
}

bool is_dot3(u32 m) { return m == 9 || (m >= 46 && m <= 50); }

}  // namespace

// ---- named-constant tables ---------------------------------------------------

PixelShaderConstantTable::~PixelShaderConstantTable() { free(); }

// Records already held are not freed here, so the table must be new or freed before. The zeroed
// memory starts the records with empty names and null handles, and a null handle later means the
// shader lacks that constant.
void PixelShaderConstantTable::allocate(i32 count) {
    n = count;
    names = count > 0 ? static_cast<Record*>(MEM_ALLOC_ZERO(i32(sizeof(Record)) * count)) : nullptr;
}

// Frees the records and gives back the reference to the D3DX table. Both pointers are cleared, so
// the destructor finds nothing left to release after an explicit call.
void PixelShaderConstantTable::free() {
    if (names) MEM_DEL(names);
    names = nullptr;
    n = 0;
    if (constant_table) constant_table->Release();
    constant_table = nullptr;
}

// Compares against names as set_name stored them, so one that was cut to kNameChars no longer
// matches its full form.
PixelShaderConstantTable::Record* PixelShaderConstantTable::find(const char* name) const {
    for (i32 i = 0; i < n; ++i)
        if (std::strcmp(names[i].name, name) == 0) return &names[i];
    return nullptr;
}

void PixelShaderConstantTable::set_name(i32 i, const char* name) {
    Record* r = get(i);
    if (!r) return;
    // strncpy writes no terminator when the name fills the limit, so the next line adds it; the
    // array needs kNameChars + 1 characters.
    std::strncpy(r->name, name, kNameChars);
    r->name[kNameChars] = 0;
}

// Walks the constants the shader declares and stores the handle of each one whose name has a
// record. If the table is null or cannot be described, the handles stay as they were.
void PixelShaderConstantTable::bind(ID3DXConstantTable* constants) {
    D3DXCONSTANTTABLE_DESC desc{};
    if (!constants || constants->GetDesc(&desc) != D3D_OK) return;
    for (UINT i = 0; i < desc.Constants; ++i) {
        D3DXHANDLE handle = constants->GetConstant(nullptr, i);
        D3DXCONSTANT_DESC constant{};
        UINT count = 1;
        if (!handle || constants->GetConstantDesc(handle, &constant, &count) != D3D_OK) continue;
        // Samplers name texture stages, not values to be set, so they get no handle.
        if (constant.RegisterSet == D3DXRS_SAMPLER) continue;
        // A constant the pass does not name is left unset.
        if (Record* r = find(constant.Name)) r->handle = handle;
    }
}

// Gives a new table for a pass listed in kHdrTables and null for the others. The names are not in
// it yet: they arrive when PixelShaderEntry::bind calls define_constants, and the entry owns the
// table from then on.
PixelShaderConstantTable* make_hdr_constant_table(i32 pass) {
    for (const HdrTableNames& t : kHdrTables) {
        if (t.pass != pass) continue;
        auto* table = mem_new<HdrPassConstantTable>();
        table->table = &t;
        return table;
    }
    return nullptr;
}

// ---- entries -------------------------------------------------------------------

void PixelShaderEntry::bind(const DWORD* code, UINT bytes, PixelShaderConstantTable* table) {
    own_table = table;
    // Must come before the bind below, which can store handles only in records that already have
    // names.
    table->define_constants();
    // Our container declares no default values, so there are none to set.
    if (D3DXGetShaderConstantTable(code, bytes, &table->constant_table) != D3D_OK) table->constant_table = nullptr;
    // Also called when reading the constants failed; bind returns at once on null and the handles
    // stay null.
    table->bind(table->constant_table);
}

void PixelShaderEntry::release_own_table() {
    mem_delete(own_table);
    own_table = nullptr;
}

// ---- the pool ------------------------------------------------------------------

PixelShaderSettings PixelShaderPool::settings() const {
    // Takes a fresh snapshot for each request, so choose_pixel_shader sees the current
    // capabilities, switches and scene state.
    PixelShaderSettings s;
    // The low word holds the major and minor version: 0xFFFF0200 for shader model 2.0 becomes
    // 0x0200.
    s.ps_version = sys3d.caps.PixelShaderVersion & 0xFFFF;
    s.shader_effects = device_settings.shader_effects();
    s.specular = device_settings.specular();
    s.detail_maps = device_settings.detail_maps();
    s.quality_level = device_settings.quality_level();
    s.light_maps_enabled = sys3d.light_maps_enabled != 0;
    s.part_has_light_map = sys3d.part_has_light_map != 0;
    s.user_clip_planes = sys3d.caps.MaxUserClipPlanes != 0;
    s.clip_plane_enable = sys3d.render_states[RS_clipplaneenable];
    s.shadow_view = shadow_view != nullptr;
    s.full_shadow_folder = sys3d.g16r16_target != 0 || shadow_view_full_folder;
    return s;
}

// Matches on stage mode and group, not on the file. When a changed switch would choose another
// file for the same pair, the old entry is still returned until release_all empties the pool.
PixelShaderEntry* PixelShaderPool::find(const PixelShaderChoice& choice, i32 hdr_pass) const {
    for (i32 i = 0; i < count; ++i) {
        PixelShaderEntry* e = entries[i];
        if (e->stage_mode != i32(choice.stage_mode) || e->group != choice.group) continue;
        // HDR entries must also be the one recorded for the pass, which keeps apart passes that
        // share a stage mode. The range tests come first because the pass indexes shader_index.
        if (choice.group == PS_GROUP_HDR &&
            (hdr_pass < 0 || hdr_pass >= HdrPipeline::kPasses || hdr_pipeline.shader_index[hdr_pass] != e->index))
            continue;
        return e;
    }
    return nullptr;
}

void PixelShaderPool::append(PixelShaderEntry* entry) {
    if (count >= capacity) {
        // Capacity goes 0, 2, 4 and so on. The old pointers are copied in order, since an entry's
        // index is its position and must stay valid.
        const i32 grown = capacity + kEntryGrowth;
        auto** bigger = static_cast<PixelShaderEntry**>(mem.alloc_zero(grown * i32(sizeof(void*)), kPoolSource, 0));
        if (entries) {
            std::memcpy(bigger, entries, sizeof(void*) * size_t(count));
            mem.del(entries, kPoolSource, 0);
        }
        entries = bigger;
        capacity = grown;
    }
    entries[count++] = entry;
}

bool PixelShaderPool::was_refused(const char* file) const {
    // refused_count keeps rising past the size of the list, so it is capped to the slots that
    // exist.
    const i32 kept = refused_count < kRefusedKept ? refused_count : kRefusedKept;
    for (i32 i = 0; i < kept; ++i)
        if (std::strcmp(refused[i], file) == 0) return true;
    return false;
}

void PixelShaderPool::remember_refused(const char* file) {
    std::fprintf(stderr, "Pixel shader \"%s\" is damaged or cut short; drawing without it\n", file);
    // The list is a ring: once full, the oldest name is overwritten, and that file may then be
    // tried again.
    char* slot = refused[refused_count % kRefusedKept];
    std::snprintf(slot, kPixelShaderNameSize, "%s", file);
    ++refused_count;
}

// Loads the chosen file, makes the device shader and adds an entry for it. On failure it returns
// null and adds nothing. An empty file name or a file refused before ends the call without
// touching the disk.
PixelShaderEntry* PixelShaderPool::create(const PixelShaderChoice& choice, i32 hdr_pass) {
    if (!choice.file[0] || was_refused(choice.file)) return nullptr;
    if (!misc.file_exists(choice.file)) {
        // A missing file is reported as a fatal error, unlike a damaged one, which is remembered
        // and drawn without.
        error.message("Invalid shader %s", choice.file);
        error.fatal("sorry, your 3D graphics card is not capable of running %s. The game will quite now.", game_title);
        return nullptr;
    }
    FileMem file;
    if (!file.open(choice.file, true, false)) return nullptr;
    // Bytes after the last full word are ignored: a file of 10 bytes gives 2 words, and 8 bytes
    // are read.
    const i32 size = file.size();
    // Bytecode is whole 32-bit words; a short file is not a shader.
    const i32 words = size / 4;
    if (words <= 0) return nullptr;
    auto* code = static_cast<DWORD*>(MEM_ALLOC_ZERO(words * 4));
    file.read(code, words * 4);

    const UINT bytes = UINT(words) * 4;
    IDirect3DPixelShader9* shader = nullptr;
    // Remembering the file spares later requests from loading and refusing it again. The code
    // buffer has to be freed on this path too.
    if (sys3d.device->CreatePixelShader(code, bytes, &shader) != D3D_OK || !shader) {
        MEM_DEL(code);
        remember_refused(choice.file);
        return nullptr;
    }
    auto* entry = mem_new<PixelShaderEntry>();
    entry->stage_mode = i32(choice.stage_mode);
    entry->group = choice.group;
    entry->shader = shader;
    // The count before append is the position the entry is about to take; nothing may be added to
    // the pool in between.
    entry->index = count;
    if (choice.group == PS_GROUP_HDR) {
        if (PixelShaderConstantTable* table = make_hdr_constant_table(hdr_pass)) entry->bind(code, bytes, table);
        // The pass is used as an index without a test, so an HDR choice has to come with a valid
        // pass number. Recording the index is what lets find recognise this entry next time.
        hdr_pipeline.shader_index[hdr_pass] = entry->index;
    } else if (D3DXGetShaderConstantTable(code, bytes, &entry->constant_table) != D3D_OK) {
        entry->constant_table = nullptr;
    }
    append(entry);
    // The bytecode is kept until here because the constant tables are read from it after the
    // shader has been made.
    MEM_DEL(code);
    return entry;
}

// Chooses a shader for the current state, returns the pooled entry if there is one and otherwise
// creates it. Null means no shader was chosen or it could not be made. The unnamed second argument
// has no effect.
PixelShaderEntry* PixelShaderPool::get_shader(u8 vertex_kind, i32, i32 stage_mode, i32 effect_flags) {
    const i32 hdr_pass = hdr_pipeline.current_pass;
    const PixelShaderChoice choice =
        choose_pixel_shader(settings(), vertex_kind, u32(stage_mode), u32(effect_flags), hdr_pass);
    if (choice.group == PS_GROUP_NONE) return nullptr;
    if (PixelShaderEntry* e = find(choice, hdr_pass)) return e;
    return create(choice, hdr_pass);
}

// Works by the pipeline's current pass, not by a pass stored in the entry, so `e` must be the
// entry requested for that pass. The record numbers follow the order of names in kHdrTables.
void PixelShaderPool::set_hdr_constants(PixelShaderEntry* e) {
    ID3DXConstantTable* t = table_of(e);
    if (!t) return;
    IDirect3DDevice9* d = sys3d.device;
    HdrPipeline& hdr = hdr_pipeline;
    auto set_float = [&](i32 record, const char* name, float v) {
        if (D3DXHANDLE h = handle_of(e, record, name)) t->SetFloat(d, h, v);
    };
    auto set_vectors = [&](i32 record, const char* name, const D3DXVECTOR4* v, UINT n) {
        if (D3DXHANDLE h = handle_of(e, record, name)) t->SetVectorArray(d, h, v, n);
    };
    auto set_floats = [&](i32 record, const char* name, const float* v, UINT n) {
        if (D3DXHANDLE h = handle_of(e, record, name)) t->SetFloatArray(d, h, v, n);
    };
    switch (hdr.current_pass) {
    case HDR_PASS_BRIGHT:
        set_float(0, "fBrightPassThreshold", hdr.bright_pass_threshold);
        set_vectors(1, "tcDownSampleOffsets", hdr.scene_offsets, 4);
        break;
    case HDR_PASS_BRIGHT_DOWNSAMPLE: set_vectors(0, "tcDownSampleOffsets2", hdr.bright_offsets, 16); break;
    case HDR_PASS_HBLUR:
        set_floats(0, "HBloomWeights", hdr.h_weights, HdrPipeline::kTaps);
        set_floats(1, "HBloomOffsets", hdr.h_offsets, HdrPipeline::kTaps);
        break;
    case HDR_PASS_VBLUR:
        set_floats(0, "VBloomWeights", hdr.v_weights, HdrPipeline::kTaps);
        set_floats(1, "VBloomOffsets", hdr.v_offsets, HdrPipeline::kTaps);
        break;
    case HDR_PASS_LUM_DOWNSAMPLE: set_vectors(0, "tcLumOffsets", hdr.scene_offsets, 4); break;
    case HDR_PASS_LUM_ITERATE: set_vectors(0, "tcDSOffsets", hdr.luminance_step_offsets(), HdrPipeline::kTaps); break;
    case HDR_PASS_LUM_ADAPT: set_float(0, "g_fElapsedTime", HdrPipeline::elapsed_seconds(sys.elapsed_ms)); break;
    case HDR_PASS_TONE_MAP:
        set_float(0, "fExposure", hdr.exposure);
        set_float(1, "fGaussianScalar", hdr.gaussian_scalar);
        if (D3DXHANDLE h = handle_of(e, 2, "bEnableBloom")) t->SetBool(d, h, hdr.bloom ? TRUE : FALSE);
        break;
    default: break;
    }
}

// Sets constants in two steps: first by group in the switch, then for the shadow groups, whose
// cases leave the switch with break and go on below it. A null entry or missing device does
// nothing.
void PixelShaderPool::set_constants(PixelShaderEntry* e, bool tint) {
    if (!e || !sys3d.device) return;
    IDirect3DDevice9* d = sys3d.device;
    const D3DXVECTOR4 factor = colour_vector(sys3d.current.tint_color);
    // With tint off the shader gets white, which leaves a multiplied colour unchanged. Constants
    // that use `factor` directly receive the tint colour whether tint is on or not.
    const D3DXVECTOR4& tint_or_white = tint ? factor : kWhite;
    const u32 m = u32(e->stage_mode);
    ID3DXConstantTable* t = table_of(e);

    switch (e->group) {
    // Written straight to register 0, so this group needs no constant table.
    case PS_GROUP_CLIP: d->SetPixelShaderConstantF(0, &tint_or_white.x, 1); break;
    case PS_GROUP_GLOW_EFFECT: {
        // The glow effect's four tap weights at strength 1.
        const float s = 1.0f / kGlowStrengthDivisor;
        const float weights[4] = {8 * s, 6 * s, 4 * s, 2 * s};
        // Each weight is repeated in the four components of its own register, 0 to 3. With s =
        // 1/36 the weights are about 0.222, 0.167, 0.111 and 0.056.
        for (u32 i = 0; i < 4; ++i) {
            const D3DXVECTOR4 v(weights[i], weights[i], weights[i], weights[i]);
            d->SetPixelShaderConstantF(i, &v.x, 1);
        }
        break;
    }
    case PS_GROUP_HDR: set_hdr_constants(e); break;
    case PS_GROUP_DOT3:
        if (!t) break;
        set_bool(t, "bHemiLighting", false);
        if (m == 48 || m == 50) set_bool(t, "bUseWhiteSpecular", tint);
        set_vector(t, "dot3LightDiffuse", main_light_diffuse());
        break;
    case PS_GROUP_CUBEMAP:
    case PS_GROUP_CUBEMAP_SPECULAR:
    case PS_GROUP_SHADOW_RECEIVE:
        if (!t) break;
        // Receivers with a dot3 stage mode take the light constants and leave the switch; the
        // other modes go on to the colour constants further down.
        if (e->group == PS_GROUP_SHADOW_RECEIVE && is_dot3(m)) {
            set_bool(t, "bHemiLighting", false);
            const D3DXVECTOR4 diffuse = main_light_diffuse();
            if (D3DXHANDLE h = t->GetConstantByName(nullptr, "dot3LightDiffuse")) t->SetFloatArray(d, h, &diffuse.x, 4);
            if (m == 48 || m == 50) {
                set_bool(t, "bUseWhiteSpecular", tint);
                if (D3DXHANDLE h = t->GetConstantByName(nullptr, "specularMethod"))
                    t->SetInt(d, h, device_settings.specular_method() ? 1 : 0);
            }
            break;
        }
        if (m == 14) set_vector(t, "tFactorColor", tint_or_white);
        if (m == 15) set_vector(t, "dyeColor", factor);
        if (m == 17 || m == 18) set_vector(t, "lightMapBlendColor", factor);
        break;
    case PS_GROUP_OBJECT_GLOW_BLUR:
        // Without a table or weights the shader's constants stay as they were. Mode 58 takes the
        // horizontal set and mode 59 the vertical one.
        if (!t || !glow_weights) break;
        if (m == 58) {
            if (D3DXHANDLE h = t->GetConstantByName(nullptr, "HBloomWeights"))
                t->SetFloatArray(d, h, glow_weights->h_weights, GlowBlurWeights::kTaps);
            if (D3DXHANDLE h = t->GetConstantByName(nullptr, "HBloomOffsets"))
                t->SetFloatArray(d, h, glow_weights->h_offsets, GlowBlurWeights::kTaps);
        } else if (m == 59) {
            if (D3DXHANDLE h = t->GetConstantByName(nullptr, "VBloomWeights"))
                t->SetFloatArray(d, h, glow_weights->v_weights, GlowBlurWeights::kTaps);
            if (D3DXHANDLE h = t->GetConstantByName(nullptr, "VBloomOffsets"))
                t->SetFloatArray(d, h, glow_weights->v_offsets, GlowBlurWeights::kTaps);
        }
        break;
    default: break;
    }

    // PS_GROUP_CUBEMAP_SOFT_SHADOW has no case in the switch, so this is where its constants are
    // set.
    if (e->group == PS_GROUP_SHADOW_RECEIVE || e->group == PS_GROUP_CUBEMAP_SOFT_SHADOW) {
        if (!shadow_view) return;
        // Modes outside this list take their colour from register 0. A listed mode may have been
        // given it by name instead, as mode 14 was with tFactorColor in the receiver group.
        const bool own_colour = !(m == 9 || (m >= 12 && m <= 18) || (m >= 46 && m <= 50) || m == 54 || m == 55);
        if (own_colour) d->SetPixelShaderConstantF(0, &tint_or_white.x, 1);
        // The tint colour's alpha byte serves as the reflectivity: 0x80 gives 128 / 255, about
        // 0.502.
        if ((m == 54 || m == 55) && t)
            if (D3DXHANDLE h = t->GetConstantByName(nullptr, "reflectivity"))
                t->SetFloat(d, h, float(sys3d.current.tint_color >> 24) / 255.0f);
        bind_receiver_maps(m);
    }
    if (e->group == PS_GROUP_SHADOW_RENDER) bind_projected_map();
}

// The caller must have checked that shadow_view is set. Without a scene or maps, the stages keep
// what was bound before.
void PixelShaderPool::bind_receiver_maps(u32 m) {
    if (!shadow_view->has_scene()) return;
    IDirect3DBaseTexture9* map = nullptr;
    IDirect3DBaseTexture9* second = nullptr;
    if (!shadow_view->receiver_maps(&map, &second)) return;
    // Stage 5 holds the map itself, read texel by texel; the stages the
    // light-map and cube-map programs keep for their own textures are left
    // alone, the others sample the filtered map on stage 4.
    sys3d.bind_stage_texture(kReceiverMapStage, map);
    sys3d.set_addressu(kReceiverMapStage, D3DTADDRESS_WRAP);
    sys3d.set_addressv(kReceiverMapStage, D3DTADDRESS_WRAP);
    sys3d.set_magfilter(kReceiverMapStage, D3DTEXF_POINT);
    sys3d.set_minfilter(kReceiverMapStage, D3DTEXF_POINT);
    sys3d.set_mipfilter(kReceiverMapStage, D3DTEXF_NONE);
    if (m >= 12 && m <= 18) return;
    // Without a filtered copy the plain map is bound here as well, so stage 4 still has shadow
    // data to sample.
    sys3d.bind_stage_texture(kReceiverSoftStage, second ? second : map);
    sys3d.set_addressu(kReceiverSoftStage, D3DTADDRESS_WRAP);
    sys3d.set_addressv(kReceiverSoftStage, D3DTADDRESS_WRAP);
    sys3d.set_magfilter(kReceiverSoftStage, D3DTEXF_LINEAR);
    sys3d.set_minfilter(kReceiverSoftStage, D3DTEXF_LINEAR);
    sys3d.set_mipfilter(kReceiverSoftStage, D3DTEXF_NONE);
}

void PixelShaderPool::bind_projected_map() {
    // Only a shadow-map setup in its 8-bit colour mode draws projected; the
    // views' own pass never sets one up, so this stays idle in the game.
    if (!shadow_view || !shadow_view->has_scene() || shadow_map_setup.mode != SHADOW_MAP_COLOUR_RAMP) return;
    // Projected coordinates are divided by their last component before the texture is sampled, as
    // a map seen from the light needs.
    sys3d.set_texturetransformflags(kReceiverSoftStage, D3DTTFF_PROJECTED);
    sys3d.bind_stage_texture(kReceiverSoftStage, shadow_map_setup.shadow_texture_device());
    sys3d.set_magfilter(kReceiverSoftStage, D3DTEXF_POINT);
    sys3d.set_minfilter(kReceiverSoftStage, D3DTEXF_POINT);
    sys3d.set_mipfilter(kReceiverSoftStage, D3DTEXF_NONE);
    // Clamping makes points outside the map read its edge texels instead of a repeated copy of the
    // map.
    sys3d.set_addressu(kReceiverSoftStage, D3DTADDRESS_CLAMP);
    sys3d.set_addressv(kReceiverSoftStage, D3DTADDRESS_CLAMP);
}

D3DXVECTOR4 PixelShaderPool::main_light_diffuse() const {
    // The vertex-shader set's sun is the light the dot3 shaders light by;
    // without one they show red, which stands out.
    D3DLIGHT9 light{};
    // The light is copied into the local struct; its alpha is ignored and w is fixed at 1.
    if (sys3d.vertex_shader_set && sys3d.device_light(sys3d.vertex_shader_set->sun_light_index, &light))
        return D3DXVECTOR4(light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, 1);
    return D3DXVECTOR4(1, 0, 0, 1);
}

// Releases each entry's constant tables and shader, then the entry and the array, leaving the pool
// as empty as at the start. Later requests create shaders again under the current settings. Entry
// pointers handed out by get_shader are invalid afterwards.
void PixelShaderPool::release_all() {
    for (i32 i = 0; i < count; ++i) {
        PixelShaderEntry* e = entries[i];
        if (e->constant_table) e->constant_table->Release();
        e->release_own_table();
        if (e->shader) e->shader->Release();
        mem_delete(e);
    }
    if (entries) mem.del(entries, kPoolSource, 0);
    entries = nullptr;
    count = 0;
    capacity = 0;
    // With the count at 0 was_refused finds no names, so files refused earlier get another try.
    refused_count = 0;
    // Indices start again at 0: the bound one no longer names its shader,
    // and the HDR passes' records would name other passes' new entries.
    sys3d.bound_pixel_shader = -1;
    // -1 matches no entry, so find cannot return an HDR shader before create has recorded a new
    // index for the pass.
    for (i32& index : hdr_pipeline.shader_index) index = -1;
}
