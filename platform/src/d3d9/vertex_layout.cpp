/*
 * Turns Direct3D 9 vertex descriptions into one common layout and reads single vertices through
 * it. A layout is built either from a packed FVF code or from a vertex declaration array, and both
 * paths first reset it so that an attribute with a negative offset means absent. The vertex reader
 * then needs only that layout and a byte pointer: it checks that the attributes it reads lie
 * within the supplied bytes, then widens each stored format to floats or packed colours.
 * Attributes that are missing receive fixed defaults, so callers get a fully filled vertex
 * whenever decoding succeeds.
 */
#include <cstring>

#include "formats.h"
#include "platform/d3d9_vertex.h"

namespace plat {
namespace {

// Zeroing alone is not enough, because offset 0 is a valid place for an attribute. Every slot is
// therefore set to offset -1 afterwards, which the readers test before touching vertex data.
void clear_layout(VertexLayout* layout) {
    std::memset(layout, 0, sizeof *layout);
    VertexAttribute none{-1, D3DDECLTYPE_UNUSED};
    layout->position = layout->blend_weight = layout->blend_indices = none;
    layout->normal = layout->point_size = layout->diffuse = layout->specular = none;
    for (VertexAttribute& t : layout->tex) t = none;
}

// Relies on the FLOAT1 to FLOAT4 type codes being consecutive, so 3 gives D3DDECLTYPE_FLOAT3. The
// count must be 1 to 4; callers skip the call when there are no floats.
BYTE float_type(UINT count) { return static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + (count - 1)); }

// The copy through memcpy lets p have any alignment, since vertex elements can start at any byte
// offset. The integer readers below work the same way, and none of them checks bounds.
float get_float(const BYTE* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
DWORD get_u32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
std::int16_t get_i16(const BYTE* p) {
    std::int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::uint16_t get_u16(const BYTE* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Expands one element to four floats the way the vertex fetch does:
// missing components 0 and the fourth 1.
void expand(BYTE type, const BYTE* p, float out[4]) {
    // Defaults go in first, so each case writes only the components its format stores. An unlisted
    // type leaves 0, 0, 0, 1.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (type) {
    // Each case reads its last component and falls into the next smaller format, so FLOAT2 starts
    // at y, then reads x, and keeps z at 0 and w at 1.
    case D3DDECLTYPE_FLOAT4: out[3] = get_float(p + 12); [[fallthrough]];
    case D3DDECLTYPE_FLOAT3: out[2] = get_float(p + 8); [[fallthrough]];
    case D3DDECLTYPE_FLOAT2: out[1] = get_float(p + 4); [[fallthrough]];
    case D3DDECLTYPE_FLOAT1: out[0] = get_float(p); break;
    case D3DDECLTYPE_D3DCOLOR: {
        // The colour is a 32-bit value with alpha in the top byte, then red, green and blue. Red
        // lands in out[0], so 0xFFFF0000 expands to 1, 0, 0, 1.
        DWORD c = get_u32(p);
        out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        out[2] = static_cast<float>(c & 0xFF) / 255.0f;
        out[3] = static_cast<float>(c >> 24) / 255.0f;
        break;
    }
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
        for (int i = 0; i < 4; ++i)
            out[i] = type == D3DDECLTYPE_UBYTE4 ? static_cast<float>(p[i]) : static_cast<float>(p[i]) / 255.0f;
        break;
    case D3DDECLTYPE_SHORT4:
        out[3] = get_i16(p + 6);
        out[2] = get_i16(p + 4);
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2:
        out[1] = get_i16(p + 2);
        out[0] = get_i16(p);
        break;
    case D3DDECLTYPE_SHORT4N:
        out[2] = static_cast<float>(get_i16(p + 4)) / 32767.0f;
        out[3] = static_cast<float>(get_i16(p + 6)) / 32767.0f;
        [[fallthrough]];
    case D3DDECLTYPE_SHORT2N:
        out[0] = static_cast<float>(get_i16(p)) / 32767.0f;
        out[1] = static_cast<float>(get_i16(p + 2)) / 32767.0f;
        break;
    case D3DDECLTYPE_USHORT4N:
        out[2] = static_cast<float>(get_u16(p + 4)) / 65535.0f;
        out[3] = static_cast<float>(get_u16(p + 6)) / 65535.0f;
        [[fallthrough]];
    case D3DDECLTYPE_USHORT2N:
        out[0] = static_cast<float>(get_u16(p)) / 65535.0f;
        out[1] = static_cast<float>(get_u16(p + 2)) / 65535.0f;
        break;
    case D3DDECLTYPE_UDEC3: {
        DWORD v = get_u32(p);
        // Three unsigned 10-bit fields from the low bits upward, left unnormalised at 0 to 1023.
        // The top two bits are ignored and w stays 1.
        out[0] = static_cast<float>(v & 1023);
        out[1] = static_cast<float>((v >> 10) & 1023);
        out[2] = static_cast<float>((v >> 20) & 1023);
        break;
    }
    case D3DDECLTYPE_DEC3N: {
        DWORD v = get_u32(p);
        for (int i = 0; i < 3; ++i) {
            int field = static_cast<int>((v >> (10 * i)) & 1023);
            // Sign-extends the 10-bit field: 513 becomes -511 and so -1.0, while 511 stays
            // positive and gives 1.0.
            if (field >= 512) field -= 1024;
            out[i] = static_cast<float>(field) / 511.0f;
        }
        break;
    }
    case D3DDECLTYPE_FLOAT16_4:
        out[2] = half_to_float(get_u16(p + 4));
        out[3] = half_to_float(get_u16(p + 6));
        [[fallthrough]];
    case D3DDECLTYPE_FLOAT16_2:
        out[0] = half_to_float(get_u16(p));
        out[1] = half_to_float(get_u16(p + 2));
        break;
    default: break;
    }
}

// An absent attribute always fits. The sign is tested before the cast, as -1 would otherwise turn
// into a huge unsigned offset. A FLOAT2 at offset 24 needs at least 32 bytes.
bool fits(const VertexAttribute& a, UINT available) {
    return a.offset < 0 || static_cast<UINT>(a.offset) + decl_type_size(a.type) <= available;
}

}  // namespace

// Byte size of one element, indexed by the declaration type code. Codes past the table,
// D3DDECLTYPE_UNUSED among them, give 0, which decode_declaration treats as invalid.
UINT decl_type_size(BYTE type) {
    static const BYTE sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < sizeof sizes ? sizes[type] : 0;
}

// Walks the FVF components in their fixed memory order, with a running offset that places each one
// directly after the last. On false the layout may be partly filled and should not be used.
bool decode_fvf(DWORD fvf, VertexLayout* layout) {
    clear_layout(layout);
    // The upper 16 bits hold the texture coordinate sizes. They are all let through here and
    // checked against the set count further down.
    const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                        D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR | 0xFFFF0000u;
    if (fvf & ~known) return false;
    const UINT tex_count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field is four bits wide and can reach 15, but the layout has eight slots. The
    // limit also keeps the shift in the next check meaningful; with exactly eight sets that check
    // is skipped, since it would shift by the full 32 bits.
    if (tex_count > 8) return false;
    // Size bits of coordinate sets that do not exist must be clear.
    if (tex_count < 8 && (fvf >> (16 + 2 * tex_count)) != 0) return false;
    const bool last_beta_packed = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
    if ((fvf & D3DFVF_LASTBETA_UBYTE4) && (fvf & D3DFVF_LASTBETA_D3DCOLOR)) return false;

    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    UINT betas = 0;
    switch (position) {
    case D3DFVF_XYZ: break;
    case D3DFVF_XYZRHW: layout->pretransformed = true; break;
    case D3DFVF_XYZW: break;
    case D3DFVF_XYZB1: betas = 1; break;
    case D3DFVF_XYZB2: betas = 2; break;
    case D3DFVF_XYZB3: betas = 3; break;
    case D3DFVF_XYZB4: betas = 4; break;
    case D3DFVF_XYZB5: betas = 5; break;
    default: return false;  // no position: the runtime refuses such a code
    }
    if (last_beta_packed && betas == 0) return false;
    if (betas == 5 && !last_beta_packed) return false;
    const UINT position_floats = (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) ? 4 : 3;
    layout->position = {0, float_type(position_floats)};
    offset = 4 * position_floats;
    if (betas) {
        // A packed last beta holds indices rather than a weight. XYZB4 with LASTBETA_UBYTE4 gives
        // three weights at offset 12 and the indices at 24; XYZB1 with it gives no weights, and
        // blend_weight stays absent.
        UINT weights = last_beta_packed ? betas - 1 : betas;
        layout->blend_weight_count = weights;
        if (weights) layout->blend_weight = {static_cast<int>(offset), float_type(weights > 4 ? 4 : weights)};
        offset += 4 * weights;
        if (last_beta_packed) {
            BYTE type = (fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR;
            layout->blend_indices = {static_cast<int>(offset), type};
            offset += 4;
        }
    }
    if (fvf & D3DFVF_NORMAL) {
        layout->normal = {static_cast<int>(offset), D3DDECLTYPE_FLOAT3};
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        layout->point_size = {static_cast<int>(offset), D3DDECLTYPE_FLOAT1};
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = {static_cast<int>(offset), D3DDECLTYPE_D3DCOLOR};
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout->specular = {static_cast<int>(offset), D3DDECLTYPE_D3DCOLOR};
        offset += 4;
    }
    layout->tex_count = tex_count;
    for (UINT i = 0; i < tex_count; ++i) {
        // Each set has a two-bit size code starting at bit 16, and the codes do not follow the
        // float count: 0 means two floats, 1 three, 2 four and 3 one.
        static const UINT floats_by_format[] = {2, 3, 4, 1};
        UINT floats = floats_by_format[(fvf >> (16 + 2 * i)) & 3];
        layout->tex[i] = {static_cast<int>(offset), float_type(floats)};
        offset += 4 * floats;
    }
    layout->size = offset;
    return true;
}

// Returns 0 for a code that decode_fvf refuses. Position, normal and one two-float coordinate set
// give 12 + 12 + 8 = 32.
UINT fvf_vertex_size(DWORD fvf) {
    VertexLayout layout;
    return decode_fvf(fvf, &layout) ? layout.size : 0;
}

// Fills the layout from stream 0 only. If two elements map to the same slot, the later one wins.
bool decode_declaration(const D3DVERTEXELEMENT9* elements, VertexLayout* layout) {
    clear_layout(layout);
    if (!elements) return false;
    for (UINT i = 0;; ++i) {
        // Tested before the element is read, so an array without an end marker cannot run the loop
        // past MAXD3DDECLLENGTH entries.
        if (i >= MAXD3DDECLLENGTH) return false;
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF) break;
        const UINT size = decl_type_size(e.Type);
        if (size == 0 || e.Stream >= 16) return false;
        // Elements of other streams must still have a valid type and stream number, but they add
        // neither attributes nor size.
        if (e.Stream != 0) continue;
        const VertexAttribute attribute{static_cast<int>(e.Offset), e.Type};
        VertexAttribute* slot = nullptr;
        switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT:
            if (e.UsageIndex == 0) {
                slot = &layout->position;
                layout->pretransformed = e.Usage == D3DDECLUSAGE_POSITIONT;
            }
            break;
        case D3DDECLUSAGE_BLENDWEIGHT:
            if (e.UsageIndex == 0) {
                slot = &layout->blend_weight;
                // The float type codes start at 0, so code plus one is the number of floats. Other
                // formats count as four weights.
                layout->blend_weight_count = e.Type <= D3DDECLTYPE_FLOAT4 ? e.Type + 1u : 4u;
            }
            break;
        case D3DDECLUSAGE_BLENDINDICES:
            if (e.UsageIndex == 0) slot = &layout->blend_indices;
            break;
        case D3DDECLUSAGE_NORMAL:
            if (e.UsageIndex == 0) slot = &layout->normal;
            break;
        case D3DDECLUSAGE_PSIZE:
            if (e.UsageIndex == 0) slot = &layout->point_size;
            break;
        case D3DDECLUSAGE_COLOR:
            if (e.UsageIndex == 0) slot = &layout->diffuse;
            if (e.UsageIndex == 1) slot = &layout->specular;
            break;
        case D3DDECLUSAGE_TEXCOORD:
            if (e.UsageIndex < 8) {
                slot = &layout->tex[e.UsageIndex];
                // Keeps the highest index plus one, not the number of sets seen. A lone TEXCOORD3
                // gives a count of 4 with slots 0 to 2 still absent.
                if (e.UsageIndex + 1u > layout->tex_count) layout->tex_count = e.UsageIndex + 1u;
            }
            break;
        default: break;  // tangents, binormals and the rest are for shaders only
        }
        if (slot) *slot = attribute;
        // Elements may come in any offset order, so the size is the furthest end seen. Usages
        // without a slot count too, because they still occupy bytes in the vertex.
        if (e.Offset + size > layout->size) layout->size = e.Offset + size;
    }
    return true;
}

// The available count is measured in bytes from data. All bounds checks come before the first
// write, so a false return leaves out untouched.
bool decode_vertex(const VertexLayout& layout, const BYTE* data, UINT available, DecodedVertex* out) {
    const VertexAttribute* all[] = {&layout.position,   &layout.blend_weight, &layout.blend_indices, &layout.normal,
                                    &layout.point_size, &layout.diffuse,      &layout.specular};
    for (const VertexAttribute* a : all)
        if (!fits(*a, available)) return false;
    for (const VertexAttribute& t : layout.tex)
        if (!fits(t, available)) return false;
    if (layout.blend_weight.offset >= 0 &&
        static_cast<UINT>(layout.blend_weight.offset) + 4 * layout.blend_weight_count > available)
        return false;

    std::memset(out, 0, sizeof *out);
    float v[4];
    out->position[3] = 1.0f;
    if (layout.position.offset >= 0) {
        expand(layout.position.type, data + layout.position.offset, v);
        std::memcpy(out->position, v, sizeof v);
    }
    if (layout.blend_weight.offset >= 0) {
        const bool floats = layout.blend_weight.type <= D3DDECLTYPE_FLOAT4;
        if (floats) {
            // Float weights are copied one by one instead of through expand, which would put 1 in
            // a missing fourth component. Two stored weights therefore leave the rest at 0.
            for (UINT i = 0; i < layout.blend_weight_count && i < 5; ++i)
                out->blend_weights[i] = get_float(data + layout.blend_weight.offset + 4 * i);
        } else {
            expand(layout.blend_weight.type, data + layout.blend_weight.offset, v);
            std::memcpy(out->blend_weights, v, sizeof v);
        }
    }
    // The four index bytes are copied raw, whatever the declared type. Every valid type is at
    // least four bytes long, so the earlier fit check covers this read.
    if (layout.blend_indices.offset >= 0) out->blend_indices = get_u32(data + layout.blend_indices.offset);
    if (layout.normal.offset >= 0) {
        expand(layout.normal.type, data + layout.normal.offset, v);
        std::memcpy(out->normal, v, sizeof out->normal);
    }
    if (layout.point_size.offset >= 0) {
        expand(layout.point_size.type, data + layout.point_size.offset, v);
        out->point_size = v[0];
    }
    // Missing diffuse means opaque white, while missing specular keeps the 0 from the memset.
    out->diffuse = 0xFFFFFFFFu;
    if (layout.diffuse.offset >= 0) {
        if (layout.diffuse.type == D3DDECLTYPE_D3DCOLOR) {
            out->diffuse = get_u32(data + layout.diffuse.offset);
        } else {
            expand(layout.diffuse.type, data + layout.diffuse.offset, v);
            // Adding 0.5 before truncation rounds to the nearest byte, so 0.5 becomes 128 and 1.0
            // becomes 255. A FLOAT3 colour gets alpha 255 from expand's default w.
            out->diffuse =
                D3DCOLOR_ARGB(static_cast<DWORD>(v[3] * 255.0f + 0.5f), static_cast<DWORD>(v[0] * 255.0f + 0.5f),
                              static_cast<DWORD>(v[1] * 255.0f + 0.5f), static_cast<DWORD>(v[2] * 255.0f + 0.5f));
        }
    }
    if (layout.specular.offset >= 0) {
        if (layout.specular.type == D3DDECLTYPE_D3DCOLOR) {
            out->specular = get_u32(data + layout.specular.offset);
        } else {
            expand(layout.specular.type, data + layout.specular.offset, v);
            out->specular =
                D3DCOLOR_ARGB(static_cast<DWORD>(v[3] * 255.0f + 0.5f), static_cast<DWORD>(v[0] * 255.0f + 0.5f),
                              static_cast<DWORD>(v[1] * 255.0f + 0.5f), static_cast<DWORD>(v[2] * 255.0f + 0.5f));
        }
    }
    for (int i = 0; i < 8; ++i) {
        // Goes through all eight slots without consulting tex_count, so an absent set reads as 0,
        // 0, 0, 1.
        out->tex[i][3] = 1.0f;
        if (layout.tex[i].offset >= 0) expand(layout.tex[i].type, data + layout.tex[i].offset, out->tex[i]);
    }
    return true;
}

}  // namespace plat
