// The state key: only what changes the generated programs goes in, and what
// a stage or mode does not read stays zero, so that states differing only in
// unread values share one program.
#include <cstring>

#include "../d3d9/front.h"
#include "ffp.h"

namespace plat::ffp {

// Equality and hash walk the raw bytes, so a changed layout has to be noticed here. A new field
// must either fit the size or update these numbers along with it.
static_assert(sizeof(StageKey) == 16, "StageKey is compared bytewise");
static_assert(sizeof(FfpKey) == 32 + 16 * MAX_STAGES, "FfpKey is compared bytewise");

// Holds only if every byte is defined, padding included; build_key ensures that by clearing the
// whole key first.
bool FfpKey::operator==(const FfpKey& other) const { return std::memcmp(this, &other, sizeof(FfpKey)) == 0; }

// A 64-bit FNV-1a over the same bytes that equality compares, so equal keys give equal hashes. The
// multiplication wraps by design, and the cast drops the upper half where size_t has 32 bits.
std::size_t FfpKeyHash::operator()(const FfpKey& key) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < sizeof(FfpKey); ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

// Collects the enabled lights of a known type in rising slot order and returns how many there are,
// at most MAX_LIGHTS. With slots 0 and 3 enabled, indices holds 0 and 3, and the key's light 1 is
// device light 3. Entries past the count are not written.
int active_lights(const DeviceImpl& device, DWORD indices[MAX_LIGHTS]) {
    int count = 0;
    for (std::size_t i = 0; i < device.lights.size() && count < MAX_LIGHTS; ++i) {
        const LightSlot& slot = device.lights[i];
        if (!slot.enabled) continue;
        D3DLIGHTTYPE type = slot.light.Type;
        if (type != D3DLIGHT_POINT && type != D3DLIGHT_SPOT && type != D3DLIGHT_DIRECTIONAL) continue;
        indices[count++] = static_cast<DWORD>(i);
    }
    return count;
}

namespace {

// Number of components a declared type supplies. The default of 4 covers the remaining formats,
// and an unused element counts as 0.
BYTE components_of(BYTE decl_type) {
    switch (decl_type) {
    case D3DDECLTYPE_FLOAT1: return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2: return 2;
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N: return 3;
    case D3DDECLTYPE_UNUSED: return 0;
    default: return 4;
    }
}

// Which of arg0, arg1, arg2 an operation reads (bit 0 = arg0).
unsigned args_read(DWORD op) {
    // The bits match the order of the argument arrays: 2 is arg1 alone, 4 is arg2 alone, 6 both
    // and 7 all three. Operations giving 0 keep their arguments out of the key.
    switch (op) {
    case D3DTOP_SELECTARG1: return 2;
    case D3DTOP_SELECTARG2: return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return 7;
    case D3DTOP_DISABLE:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE: return 0;
    default: return 6;
    }
}

// Some operations use the stage's texture without naming it as an argument. For the others only
// arguments that are actually read count, so a leftover texture argument does not cause a sample.
bool reads_texture(DWORD op, const BYTE args[3]) {
    if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM || op == D3DTOP_BUMPENVMAP ||
        op == D3DTOP_BUMPENVMAPLUMINANCE)
        return true;
    for (int a = 0; a < 3; ++a)
        if ((args_read(op) >> a & 1) && (args[a] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) return true;
    return false;
}

// Absent vertex colours read their defaults in the fetch, so they enter the
// key only here.
BYTE material_source(const DeviceImpl& device, D3DRENDERSTATETYPE state, const VertexLayout& layout) {
    // Falls back to the material when vertex colours are switched off or the layout lacks the
    // chosen one; a negative offset marks an absent element.
    if (!device.render_states[D3DRS_COLORVERTEX]) return SRC_MATERIAL;
    DWORD source = device.render_states[state];
    if (source == D3DMCS_COLOR1 && layout.diffuse.offset >= 0) return SRC_DIFFUSE;
    if (source == D3DMCS_COLOR2 && layout.specular.offset >= 0) return SRC_SPECULAR;
    return SRC_MATERIAL;
}

// A texture that is neither 2D nor cube counts as none, so the generator declares no sampler for
// it.
BYTE texture_kind(const DeviceImpl& device, UINT stage) {
    ResourceCore* texture = device.textures[stage].get();
    if (!texture) return TEX_NONE;
    if (texture->as_texture()) return TEX_2D;
    if (texture->as_cube_texture()) return TEX_CUBE;
    return TEX_NONE;
}

// Where the stage's texture coordinates come from and how they are
// transformed.
void stage_coordinates(const DeviceImpl& device, const VertexLayout& layout, UINT i, StageKey& stage) {
    // Fills fields of a stage that is still zero there: a transform count above 4 is simply not
    // stored and so means no transform.
    const DWORD* ss = device.stage_states[i];
    DWORD index = ss[D3DTSS_TEXCOORDINDEX];
    // The low half names the set and the high half the generator, so 0x00020001 is set 1 with
    // generator 2. A set number of 8 or more falls back to set 0.
    stage.coord_index = static_cast<BYTE>((index & 0xFFFF) < 8 ? index & 0xFFFF : 0);
    DWORD texgen = index >> 16;
    // A pre-transformed vertex has no camera-space normal or position to generate from, so it
    // passes its own coordinates through.
    stage.texgen = layout.pretransformed || texgen > TEXGEN_SPHERE ? BYTE(TEXGEN_PASSTHRU) : static_cast<BYTE>(texgen);
    DWORD flags = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
    DWORD transform_count = flags & 0xFF;
    if (transform_count <= 4) stage.transform_count = static_cast<BYTE>(transform_count);
    // The projected flag lies outside the low byte that holds the count. With a count of 1 or none
    // it is dropped.
    stage.projected = (flags & D3DTTFF_PROJECTED) && stage.transform_count > 1;
    // The component count matters only for fetched coordinates. A set the layout does not supply
    // gets 0, which makes the generator add no trailing 1.
    if (stage.texgen == TEXGEN_PASSTHRU)
        stage.coord_dims = stage.coord_index < layout.tex_count ? components_of(layout.tex[stage.coord_index].type) : 0;
}

// Works in passes because a stage's need for a texture depends on its neighbour: first the
// operations are recorded, then textures and coordinates are resolved, and last the extra stages
// of a pixel shader are added.
void build_stages(const DeviceImpl& device, const VertexLayout& layout, bool pixel_shader, FfpKey& key) {
    int count = 0;
    for (UINT i = 0; i < MAX_STAGES; ++i) {
        const DWORD* ss = device.stage_states[i];
        DWORD color_op = ss[D3DTSS_COLOROP];
        // The first disabled or invalid colour operation ends the cascade, even if later stages
        // are set up.
        if (color_op < D3DTOP_SELECTARG1 || color_op > D3DTOP_LERP) break;
        StageKey& stage = key.stage[i];
        stage.color_op = static_cast<BYTE>(color_op);
        DWORD alpha_op = ss[D3DTSS_ALPHAOP];
        // Unlike the colour operation, a bad alpha operation does not end the cascade; it turns
        // into one that keeps the current alpha.
        if (alpha_op < D3DTOP_DISABLE || alpha_op > D3DTOP_LERP) alpha_op = D3DTOP_DISABLE;
        stage.alpha_op = static_cast<BYTE>(alpha_op);
        const D3DTEXTURESTAGESTATETYPE color_args[3] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
        const D3DTEXTURESTAGESTATETYPE alpha_args[3] = {D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
        for (int a = 0; a < 3; ++a) {
            // Arguments that the operation does not read stay zero. The mask keeps the selector
            // together with the complement and alpha-replicate bits.
            if (args_read(color_op) >> a & 1) stage.color_arg[a] = static_cast<BYTE>(ss[color_args[a]] & 0x3F);
            if (args_read(alpha_op) >> a & 1) stage.alpha_arg[a] = static_cast<BYTE>(ss[alpha_args[a]] & 0x3F);
        }
        stage.result_temp = ss[D3DTSS_RESULTARG] == D3DTA_TEMP;
        ++count;
    }
    key.stage_count = static_cast<BYTE>(count);

    for (int i = 0; i < count; ++i) {
        StageKey& stage = key.stage[i];
        const StageKey* previous = i > 0 ? &key.stage[i - 1] : nullptr;
        // The preceding stage counts too, since PREMODULATE multiplies by this stage's texture. It
        // may already have been rewritten below, in which case that need is gone.
        bool samples = reads_texture(stage.color_op, stage.color_arg) ||
                       reads_texture(stage.alpha_op, stage.alpha_arg) ||
                       (previous && previous->color_op == D3DTOP_PREMODULATE);
        if (!samples) continue;
        stage.texture = texture_kind(device, static_cast<UINT>(i));
        if (stage.texture == TEX_NONE) {
            // An operation on a stage without a texture passes the current
            // value on, so untextured draws keep their vertex colour and alpha.
            const BYTE pass[3] = {0, D3DTA_CURRENT, 0};
            // Colour and alpha are replaced separately, so an alpha operation that does not touch
            // the texture survives. On stage 0 the current value is the diffuse colour. Bump
            // operations are left out because they already pass the value on.
            if (reads_texture(stage.color_op, stage.color_arg) && !stage_is_bump(stage.color_op)) {
                stage.color_op = D3DTOP_SELECTARG1;
                std::memcpy(stage.color_arg, pass, 3);
            }
            if (reads_texture(stage.alpha_op, stage.alpha_arg) && !stage_is_bump(stage.alpha_op)) {
                stage.alpha_op = D3DTOP_SELECTARG1;
                std::memcpy(stage.alpha_arg, pass, 3);
            }
            continue;
        }
        stage_coordinates(device, layout, static_cast<UINT>(i), stage);
    }
    // A pixel shader samples its textures with the coordinates the vertex
    // stage makes for each stage, whatever the stages' colour operations
    // say: every stage with a texture gets its coordinates.
    if (!pixel_shader) return;
    // Visits all stages, also those beyond the cascade, and skips those resolved above.
    for (int i = 0; i < MAX_STAGES; ++i) {
        StageKey& stage = key.stage[i];
        if (stage.texture != TEX_NONE) continue;
        stage.texture = texture_kind(device, static_cast<UINT>(i));
        if (stage.texture == TEX_NONE) continue;
        stage_coordinates(device, layout, static_cast<UINT>(i), stage);
        // The vertex generator loops up to stage_count, so it must reach the highest textured
        // stage. Gaps in between have no texture and get no coordinates.
        if (i >= key.stage_count) key.stage_count = static_cast<BYTE>(i + 1);
    }
}

}  // namespace

// Reduces device state and vertex layout to the key that selects a program. Later steps correct
// earlier ones: the normal and local viewer fields are settled only once the stages are known.
FfpKey build_key(const DeviceImpl& device, const VertexLayout& layout, D3DPRIMITIVETYPE primitive, bool pixel_shader) {
    FfpKey key;
    // Clears padding as well as fields, which the bytewise comparison needs, and gives every field
    // not set below its neutral zero.
    std::memset(&key, 0, sizeof key);
    const DWORD* rs = device.render_states;

    key.pretransformed = layout.pretransformed;
    key.has_normal = layout.normal.offset >= 0;
    bool transformed = !layout.pretransformed;

    DWORD blend = rs[D3DRS_VERTEXBLEND];
    // Beyond the render state, the layout must supply indices. Weights themselves are optional
    // here, because a missing count lowers the number to 0 below.
    const bool indexed = transformed && rs[D3DRS_INDEXEDVERTEXBLENDENABLE] && layout.blend_indices.offset >= 0 &&
                         (blend == D3DVBF_0WEIGHTS || (blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS));
    if (indexed) {
        // One index more than weights: the last matrix takes what the
        // weights leave; with 0 weights the vertex follows one matrix.
        DWORD weights = blend == D3DVBF_0WEIGHTS            ? 0
                        : blend < layout.blend_weight_count ? blend
                                                            : layout.blend_weight_count;
        key.blend_weights = static_cast<BYTE>(weights);
        // The two forms reach the shader on different scales, which is why the key keeps them
        // apart.
        key.indexed_blend = layout.blend_indices.type == D3DDECLTYPE_D3DCOLOR ? INDEXED_COLOR : INDEXED_UBYTE4;
    } else if (transformed && blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS && layout.blend_weight.offset >= 0) {
        // A state asking for three weights on a layout with two gives 2, hence three matrices, so
        // the shader does not read a weight the vertex lacks.
        DWORD weights = blend < layout.blend_weight_count ? blend : layout.blend_weight_count;
        key.blend_weights = static_cast<BYTE>(weights);
    }

    key.lighting = transformed && rs[D3DRS_LIGHTING];
    // Comparing with zero turns any non-zero state into 1, so that such states do not create
    // separate keys.
    key.specular = rs[D3DRS_SPECULARENABLE] != 0;
    if (key.lighting) {
        key.normalize_normals = rs[D3DRS_NORMALIZENORMALS] != 0;
        // Lighting reads the viewer mode only for highlights, so without specular it stays zero
        // here; reflection coordinates may set it again further down.
        key.local_viewer = key.specular && rs[D3DRS_LOCALVIEWER];
        key.diffuse_source = material_source(device, D3DRS_DIFFUSEMATERIALSOURCE, layout);
        key.ambient_source = material_source(device, D3DRS_AMBIENTMATERIALSOURCE, layout);
        key.specular_source = key.specular ? material_source(device, D3DRS_SPECULARMATERIALSOURCE, layout) : 0;
        key.emissive_source = material_source(device, D3DRS_EMISSIVEMATERIALSOURCE, layout);
        DWORD indices[MAX_LIGHTS];
        int count = active_lights(device, indices);
        key.light_count = static_cast<BYTE>(count);
        // Packed in the order active_lights returns, which the generated uniform indices follow.
        for (int k = 0; k < count; ++k) key.light_type[k] = static_cast<BYTE>(device.lights[indices[k]].light.Type);
    }
    bool normals_used = key.lighting && key.has_normal;

    if (rs[D3DRS_FOGENABLE]) {
        DWORD table = rs[D3DRS_FOGTABLEMODE];
        DWORD vertex = rs[D3DRS_FOGVERTEXMODE];
        // Table fog wins over vertex fog when both are set, so at most one of the two fields is
        // non-zero.
        if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR) {
            key.fog_table = static_cast<BYTE>(table);
        } else if (transformed && vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR) {
            key.fog_vertex = static_cast<BYTE>(vertex);
            key.range_fog = rs[D3DRS_RANGEFOGENABLE] != 0;
        } else {
            // With fog enabled but no usable mode, the factor comes from the specular alpha.
            // Pre-transformed vertices end here even with a vertex mode set, as they have no
            // camera distance.
            key.fog_vertex = FOG_FROM_SPECULAR;
        }
    }

    // Six bits, one for each entry of the shader's plane array.
    if (transformed) key.clip_planes = static_cast<BYTE>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    if (primitive == D3DPT_POINTLIST) {
        key.points = 1;
        key.has_point_size = layout.point_size.offset >= 0;
        // Scaling needs the distance to the eye, which a pre-transformed vertex does not have.
        key.point_scale = transformed && rs[D3DRS_POINTSCALEENABLE];
    }
    // ALWAYS and values outside the enumeration stay zero, for which the generator emits no test,
    // so these states share programs with a disabled alpha test.
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS && rs[D3DRS_ALPHAFUNC] >= D3DCMP_NEVER &&
        rs[D3DRS_ALPHAFUNC] <= D3DCMP_GREATEREQUAL)
        key.alpha_func = static_cast<BYTE>(rs[D3DRS_ALPHAFUNC]);
    key.target_a8 = device.render_target && device.render_target->format == D3DFMT_A8;

    build_stages(device, layout, pixel_shader, key);
    // Normals matter only to lighting and the texgen modes that read them.
    bool texgen_normal = false;
    // Position generation is left out since it does not use the normal. The scan has to follow
    // build_stages, which fills in the generators.
    for (int i = 0; i < key.stage_count; ++i)
        if (key.stage[i].texgen == TEXGEN_NORMAL || key.stage[i].texgen >= TEXGEN_REFLECTION) texgen_normal = true;
    bool texgen_reflection = false;
    for (int i = 0; i < key.stage_count; ++i)
        if (key.stage[i].texgen >= TEXGEN_REFLECTION) texgen_reflection = true;
    // Restores the viewer mode that was dropped when specular lighting was off, because reflection
    // and sphere coordinates choose their eye ray by it.
    if (texgen_reflection) key.local_viewer = rs[D3DRS_LOCALVIEWER] != 0;
    // A layout with an unread normal thus shares its program with one that has none, and the
    // shader skips the matrix inverse.
    if (!normals_used && !texgen_normal) key.has_normal = 0;
    return key;
}

}  // namespace plat::ffp
