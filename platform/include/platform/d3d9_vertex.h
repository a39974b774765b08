#pragma once
// Vertex layouts: where each attribute of a vertex lies, decoded from a
// flexible-vertex-format code or from a vertex declaration (stream 0), and
// the decoding of one vertex into plain values.
#include "platform/d3d9types.h"

namespace plat {

// Offset -1: the attribute is absent. Type is a D3DDECLTYPE.
struct VertexAttribute {
    int offset;
    BYTE type;
};

struct VertexLayout {
    UINT size;            // bytes the format describes (a stream may step further)
    bool pretransformed;  // XYZRHW / POSITIONT: screen-space, no transforms
    VertexAttribute position;
    UINT blend_weight_count;  // floats at blend_weight.offset (0..5)
    VertexAttribute blend_weight;
    VertexAttribute blend_indices;  // packed indices (UBYTE4 or D3DCOLOR)
    VertexAttribute normal;
    VertexAttribute point_size;
    VertexAttribute diffuse;
    VertexAttribute specular;
    UINT tex_count;  // texture-coordinate sets; tex[i] for i < 8
    VertexAttribute tex[8];
};

// Fills the layout of an FVF code; false for codes the runtime refuses
// (no position, XYZB5 without a packed last beta where five floats would
// not fit a set, more than 8 coordinate sets, unknown bits).
bool decode_fvf(DWORD fvf, VertexLayout* layout);
// Bytes of one vertex of the FVF; 0 for an invalid code.
UINT fvf_vertex_size(DWORD fvf);
// Bytes of one element of a declaration type; 0 for D3DDECLTYPE_UNUSED and
// unknown types.
UINT decl_type_size(BYTE type);
// The layout of the stream-0 elements of a declaration ended by
// D3DDECL_END (at most MAXD3DDECLLENGTH elements); false for a malformed one.
bool decode_declaration(const D3DVERTEXELEMENT9* elements, VertexLayout* layout);

struct DecodedVertex {
    float position[4];  // x, y, z and rhw (pretransformed) or 1
    float blend_weights[5];
    DWORD blend_indices;
    float normal[3];
    float point_size;
    D3DCOLOR diffuse;   // 0xFFFFFFFF when the layout has none
    D3DCOLOR specular;  // 0 when the layout has none
    float tex[8][4];    // missing components 0, the fourth 1
};

// Decodes the vertex at `data`; `available` bytes may be read. False when
// the layout reaches beyond them.
bool decode_vertex(const VertexLayout& layout, const BYTE* data, UINT available, DecodedVertex* out);

}  // namespace plat
