#pragma once
// What the GL backend feeds every program, fixed-function or not: the
// attribute locations of vertex fetch (one per D3D9 vertex register of the
// fixed pipeline) and the varyings both stages share, named after the D3D9
// output registers. No GL header here: the generator includes it as well.
namespace plat::gl {

// Vertex attributes. Colours arrive as normalised vec4 in r, g, b, a order
// (the BGRA bytes are swizzled by the fetch). Absent attributes read their
// D3D9 default: position w 1, diffuse (1,1,1,1), specular (0,0,0,0),
// texture coordinates (0,0,0,1), point size 1.
enum AttributeLocation : int {
    ATTR_POSITION = 0,       // vec4 in_position: xyz (w 1), or XYZRHW x, y, z, rhw
    ATTR_BLEND_WEIGHT = 1,   // vec4 in_blend_weight
    ATTR_BLEND_INDICES = 2,  // vec4 in_blend_indices (unnormalised byte values)
    ATTR_NORMAL = 3,         // vec3 in_normal
    ATTR_POINT_SIZE = 4,     // float in_point_size
    ATTR_DIFFUSE = 5,        // vec4 in_diffuse
    ATTR_SPECULAR = 6,       // vec4 in_specular
    ATTR_TEXCOORD0 = 7,      // vec4 in_texcoord0 .. in_texcoord7 at 7..14
    ATTR_COUNT = 15,
};

inline const char* const attribute_names[ATTR_COUNT] = {
    "in_position",  "in_blend_weight", "in_blend_indices", "in_normal",    "in_point_size",
    "in_diffuse",   "in_specular",     "in_texcoord0",     "in_texcoord1", "in_texcoord2",
    "in_texcoord3", "in_texcoord4",    "in_texcoord5",     "in_texcoord6", "in_texcoord7",
};

// Varyings (vertex out / fragment in), all `smooth` unless the program says
// otherwise: vec4 oD0, oD1, oT0..oT7; float oFog. Point size goes through
// gl_PointSize, the position through gl_Position.
//
// Every vertex program computes the D3D9 clip-space position and ends with
//     gl_Position = vantrello_d3d_to_gl(position);
// where the function (the text of `convention_glsl` below, which every
// vertex program includes) moves pixel centres by half a pixel and adds the
// depth bias; the backend sets its uniform.
inline const char* const convention_glsl =
    "uniform vec4 u_half_pixel;  // (1/viewport width, -1/viewport height, depth bias, 0)\n"
    "vec4 vantrello_d3d_to_gl(vec4 p) {\n"
    "    return vec4(p.x + u_half_pixel.x * p.w, p.y + u_half_pixel.y * p.w, p.z + u_half_pixel.z * p.w, p.w);\n"
    "}\n";

// Pre-transformed (XYZRHW) vertices: screen x, y relative to the target,
// z in the viewport's depth range, rhw. The backend sets this uniform; the
// program turns screen coordinates into D3D9 clip space with
//     vantrello_screen_to_clip(in_position)
// and then applies vantrello_d3d_to_gl like any other position.
inline const char* const screen_glsl =
    "uniform vec4 u_screen;  // (viewport x, y, width, height)\n"
    "uniform vec2 u_depth_range;  // (MinZ, MaxZ)\n"
    "vec4 vantrello_screen_to_clip(vec4 v) {\n"
    "    float w = v.w != 0.0 ? 1.0 / v.w : 1.0;\n"
    "    float x = (v.x - u_screen.x) / u_screen.z * 2.0 - 1.0;\n"
    "    float y = 1.0 - (v.y - u_screen.y) / u_screen.w * 2.0;\n"
    "    float range = u_depth_range.y - u_depth_range.x;\n"
    "    float z = range != 0.0 ? (v.z - u_depth_range.x) / range : 0.0;\n"
    "    return vec4(x, y, z, 1.0) * w;\n"
    "}\n";

// Texture units: sampler of stage i is bound to unit i (sampler2D or
// samplerCube as the bound texture says); names "u_sampler0".."u_sampler7".

}  // namespace plat::gl
