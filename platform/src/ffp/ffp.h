#pragma once
// The fixed-function pipeline of Direct3D 9 as generated GLSL: a compact key
// built from the device state at draw time, and the vertex and fragment
// programs of a key. Both are pure (no GL here), so the backend compiles one
// program per distinct key and caches it by the key.
//
// Generated programs follow gl_program_interface.h: attributes "in_*",
// varyings oD0, oD1, oT0..oT7 (vec4) and oFog, samplers "u_sampler<i>" bound
// to unit i. The vertex source is complete: it already contains
// `convention_glsl` and `screen_glsl` and ends with
// `gl_Position = vantrello_d3d_to_gl(...)`; nothing is to be prepended.
//
// Uniforms the backend uploads (names as in the source; a uniform the
// program does not use may be optimised away, so a missing location is
// not an error). Matrices are D3DMATRIX bytes uploaded with transpose
// GL_TRUE, so that GLSL's `v * M` is the row-vector product.
//   vertex:
//     mat4  u_world[4]              WORLDMATRIX(0..3); [MAX_INDEXED_WORLDS] with indexed blending
//     mat3  u_world_normal[MAX_INDEXED_WORLDS]  indexed blending with normals: the inverse
//                                   transpose of WORLDMATRIX(i) x VIEW's upper 3 x 3
//     mat4  u_view, u_projection
//     mat4  u_texture_matrix[8]     TEXTURE0..7
//     vec4  u_material[4]           diffuse, ambient, specular, emissive (r, g, b, a)
//     float u_material_power
//     vec4  u_ambient               the AMBIENT render state as colour
//     vec4  u_light_diffuse[8], u_light_specular[8], u_light_ambient[8]
//     vec4  u_light_position[8]     world space (xyz)
//     vec4  u_light_direction[8]    world space (xyz), not normalised
//     vec4  u_light_attenuation[8]  (range, attenuation0, 1, 2)
//     vec4  u_light_spot[8]         (falloff, cos(theta/2), cos(phi/2), 0)
//     vec4  u_clip_plane[6]         world space, plane i in slot i
//     vec4  u_point                 (POINTSIZE, POINTSIZE_MIN, POINTSIZE_MAX, viewport height)
//     vec4  u_point_scale           (POINTSCALE_A, _B, _C, 0)
//     plus u_half_pixel, u_screen, u_depth_range of gl_program_interface.h
//   both stages:
//     vec4  u_fog                   (FOGSTART, FOGEND, FOGDENSITY, 0)
//   fragment:
//     vec4  u_texture_factor        TEXTUREFACTOR as colour
//     vec4  u_stage_constant[8]     D3DTSS_CONSTANT as colour
//     vec4  u_bump_matrix[8]        (BUMPENVMAT00, 01, 10, 11) of stage i
//     vec4  u_bump_luminance[8]     (BUMPENVLSCALE, BUMPENVLOFFSET, 0, 0) of stage i
//     float u_alpha_ref             ALPHAREF, 0..255
//     vec4  u_fog_color             FOGCOLOR as colour
// Lights: slot k holds the k-th enabled light in index order (at most 8);
// `active_lights` gives those indices so uploads and the key agree.
#include <cstddef>
#include <string>

#include "platform/d3d9types.h"

namespace plat {
class DeviceImpl;
struct VertexLayout;
}  // namespace plat

namespace plat::ffp {

constexpr int MAX_LIGHTS = 8;
constexpr int MAX_STAGES = 8;
constexpr int MAX_CLIP_PLANES = 6;
// World matrices an indexed-blending program can reach (indices 0..63): the
// capability set's MaxVertexBlendMatrixIndex is one less.
constexpr int MAX_INDEXED_WORLDS = 64;
// Matrices one vertex blends: three weights and the rest.
constexpr int MAX_BLEND_MATRICES = 4;
enum IndexedBlend : BYTE { INDEXED_OFF = 0, INDEXED_UBYTE4 = 1, INDEXED_COLOR = 2 };

// The fog factor is the alpha of the vertex's specular colour (fog on, no
// vertex or table mode).
constexpr BYTE FOG_FROM_SPECULAR = 4;

enum TextureKind : BYTE { TEX_NONE = 0, TEX_2D = 1, TEX_CUBE = 2 };
// Where a material colour comes from, after COLORVERTEX and the vertex's
// colours are taken into account.
enum ColorSource : BYTE { SRC_MATERIAL = 0, SRC_DIFFUSE = 1, SRC_SPECULAR = 2 };

struct StageKey {
    BYTE color_op;      // D3DTOP; 0 for stages after the first disabled one
    BYTE color_arg[3];  // D3DTA with modifiers: arg0, arg1, arg2 (unused ones 0)
    BYTE alpha_op;
    BYTE alpha_arg[3];
    BYTE result_temp;      // RESULTARG is TEMP
    BYTE texture;          // TextureKind of the bound texture, if the stage samples it
    BYTE coord_index;      // vertex coordinate set (low bits of TEXCOORDINDEX)
    BYTE texgen;           // TEXCOORDINDEX >> 16 (0 pass-through, 1 normal, 2 position, 3 reflection, 4 sphere)
    BYTE transform_count;  // TEXTURETRANSFORMFLAGS count (0 = no transform)
    BYTE projected;
    BYTE coord_dims;  // components the vertex gives for the set used (0..4)
    BYTE pad;
};

// Plain bytes, every unused field zero, so equality and hash are bytewise.
// An operation that reads the texture of a stage without one becomes
// SELECTARG1 CURRENT (untextured draws keep their vertex colour and alpha).
struct FfpKey {
    // vertex input
    BYTE pretransformed;
    BYTE has_normal;
    BYTE has_point_size;
    BYTE blend_weights;  // world matrices blended minus one (0 = world 0 only)
    // lighting
    BYTE lighting;
    BYTE normalize_normals;
    BYTE local_viewer;
    BYTE specular;  // SPECULARENABLE
    BYTE diffuse_source, ambient_source, specular_source, emissive_source;
    BYTE light_count;
    BYTE light_type[MAX_LIGHTS];  // D3DLIGHTTYPE of slot k, 0 when unused
    // fog: one of the two modes is non-zero when fog is on
    BYTE fog_vertex;  // D3DFOGMODE computed per vertex, or FOG_FROM_SPECULAR
    BYTE fog_table;   // D3DFOGMODE computed per pixel
    BYTE range_fog;
    // the rest
    BYTE clip_planes;  // CLIPPLANEENABLE mask (6 bits)
    BYTE points;       // the draw is a point list
    BYTE point_scale;
    BYTE alpha_func;   // D3DCMPFUNC; 0 when the alpha test is off
    BYTE target_a8;    // the render target is A8: alpha goes to every channel
    BYTE stage_count;  // stages before the first disabled colour op (with a pixel
                       // shader: up to the last stage with a texture)
    // Indexed vertex blending: each blended matrix is WORLDMATRIX(index)
    // with the index from the vertex; 2 when the indices are a D3DCOLOR.
    BYTE indexed_blend;
    BYTE pad;
    StageKey stage[MAX_STAGES];

    bool operator==(const FfpKey& other) const;
    bool operator!=(const FfpKey& other) const { return !(*this == other); }
};

struct FfpKeyHash {
    std::size_t operator()(const FfpKey& key) const;
};

struct FfpSource {
    std::string vertex_source;
    std::string fragment_source;
};

// The two bump-mapping operations: they perturb the next stage's
// coordinates instead of producing a colour.
inline bool stage_is_bump(DWORD op) { return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE; }

// The key's texture-coordinate generation: D3DTSS_TCI_* >> 16.
enum TexGen : BYTE {
    TEXGEN_PASSTHRU = 0,
    TEXGEN_NORMAL = 1,
    TEXGEN_POSITION = 2,
    TEXGEN_REFLECTION = 3,
    TEXGEN_SPHERE = 4
};

// `layout` is the vertex layout of the draw, `primitive` its type;
// `pixel_shader` when a pixel shader takes the place of the stages' colour
// operations.
FfpKey build_key(const DeviceImpl& device, const VertexLayout& layout, D3DPRIMITIVETYPE primitive,
                 bool pixel_shader = false);
FfpSource generate(const FfpKey& key);

// The fragment stage of a pixel program (the GLSL of a shader container):
// the varyings oD0, oD1, oT0..oT7 and oFog are declared for it, it
// defines `vec4 shade()`, and the key's fog, alpha test and target write
// follow as for the fixed-function colour.
std::string pixel_program_source(const FfpKey& key, const std::string& program);

// The declarations of the varyings every program stage shares, as outputs
// (vertex) or inputs (fragment).
const char* varying_declarations(bool outputs);

// Indices of the lights in slots 0..count-1; returns count (<= 8).
int active_lights(const DeviceImpl& device, DWORD indices[MAX_LIGHTS]);

}  // namespace plat::ffp
