// Translates the Direct3D 9 device state into GL calls for a draw. apply_render_states and
// apply_sampler_states set context and sampler state through small enum translators, and
// upload_uniforms sends the state that shaders compute with. ProgramUniforms::find must run once
// on a linked program before upload_uniforms, which in turn needs that program in use. Each
// Uniform remembers the floats last sent to it, so unchanged values cost a comparison and no GL
// call. Those records belong to one program and hold only while nothing else writes its uniforms.
#define GL_GLEXT_PROTOTYPES 1
#include "gl_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "../ffp/ffp.h"

namespace plat::gl {
namespace {

// Direct3D 9 passes float states as the bits of a DWORD: 0x3F800000 is 1.0. A numeric cast would
// give 1065353216 instead.
float as_float(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// D3DCOLOR packs alpha, red, green, blue from the top byte down, while GL wants r, g, b, a:
// 0x80FF0000 becomes (1, 0, 0, 0.502).
void color_of(D3DCOLOR c, float out[4]) {
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

GLenum compare(DWORD func) {
    // D3DCMP_NEVER (1) .. D3DCMP_ALWAYS (8) keep GL's order.
    if (func < 1 || func > 8) return GL_ALWAYS;
    // Both enums are consecutive: D3DCMP_LESSEQUAL (4) gives GL_NEVER + 3, which is GL_LEQUAL.
    return GL_NEVER + (func - 1);
}

// The names cross over: GL_INCR is the saturating form and matches INCRSAT, while Direct3D's plain
// INCR wraps. From 255 in an 8-bit buffer, INCRSAT stays at 255 and INCR goes to 0. Unknown values
// keep the stencil.
GLenum stencil_op(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Both APIs agree on the direction: SUBTRACT is source minus destination, REVSUBTRACT destination
// minus source. Unknown values add.
GLenum blend_op(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// On an A8 target only the alpha equation exists, and GL keeps it in red:
// the source's alpha arrives in red too, so every factor reads red.
GLenum blend_factor(DWORD factor, bool alpha_only) {
    switch (factor) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return alpha_only ? GL_SRC_COLOR : GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return alpha_only ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return alpha_only ? GL_DST_COLOR : GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return alpha_only ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    // Needs no alpha_only case, because apply_render_states puts the factor's alpha into all four
    // channels of the blend colour for such a target.
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// BOTHSRCALPHA / BOTHINVSRCALPHA as source factor set both factors.
void blend_pair(DWORD src, DWORD dst, bool alpha_only, GLenum* gl_src, GLenum* gl_dst) {
    // The caller's dst is dropped in both cases. Rewriting the pair as ordinary factors first lets
    // blend_factor apply the alpha_only rule to them as well.
    if (src == D3DBLEND_BOTHSRCALPHA) {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        src = D3DBLEND_INVSRCALPHA;
        dst = D3DBLEND_SRCALPHA;
    }
    *gl_src = blend_factor(src, alpha_only);
    *gl_dst = blend_factor(dst, alpha_only);
}

}  // namespace

// Sets everything from the device on each call and assumes nothing about the state GL was left in.
// `target` describes the bound attachments: depth and stencil states count only where the buffer
// exists.
void apply_render_states(const DeviceImpl& device, const TargetInfo& target) {
    const DWORD* rs = device.render_states;

    glViewport(static_cast<GLint>(device.viewport.X), static_cast<GLint>(device.viewport.Y),
               static_cast<GLsizei>(device.viewport.Width), static_cast<GLsizei>(device.viewport.Height));
    glDepthRangef(device.viewport.MinZ, device.viewport.MaxZ);

    // Direct3D's front faces are clockwise on screen. GL decides facing as
    // if the origin were lower left, so clockwise stays clockwise.
    glFrontFace(GL_CW);
    // Direct3D names the winding to remove, GL the side. With clockwise as front, culling CW
    // removes front faces and culling CCW removes back faces.
    switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default: glDisable(GL_CULL_FACE);
    }
    switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    // Without a depth test Direct3D does not write depth either, so the mask is closed along with
    // the test. glClear obeys the depth, stencil and colour masks set here, so a clear that
    // follows has to open the ones it needs.
    const bool depth = target.has_depth && rs[D3DRS_ZENABLE] != 0;
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compare(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    // Only the slope part goes through polygon offset. The constant bias is a plain depth value,
    // not a count of depth units, and upload_uniforms sends it in u_half_pixel. All three offset
    // switches are set because the fill mode may turn triangles into lines or points.
    const float slope = as_float(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (depth && slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glEnable(GL_POLYGON_OFFSET_POINT);
        glPolygonOffset(slope, 0.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
        glDisable(GL_POLYGON_OFFSET_POINT);
    }

    if (target.has_stencil && rs[D3DRS_STENCILENABLE]) {
        glEnable(GL_STENCIL_TEST);
        const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
        const GLuint mask = rs[D3DRS_STENCILMASK];
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
        glStencilFuncSeparate(GL_FRONT, compare(rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_FRONT, stencil_op(rs[D3DRS_STENCILFAIL]), stencil_op(rs[D3DRS_STENCILZFAIL]),
                            stencil_op(rs[D3DRS_STENCILPASS]));
        // Front means clockwise here, so the CCW states belong to GL_BACK. In one-sided mode the
        // back takes the same states as the front, as GL keeps separate settings for the two.
        // Reference and masks are shared.
        const bool two_sided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        glStencilFuncSeparate(GL_BACK, compare(rs[two_sided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, stencil_op(rs[two_sided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            stencil_op(rs[two_sided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            stencil_op(rs[two_sided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    } else {
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0);
    }

    // Bits 1, 2, 4 and 8 are red, green, blue and alpha. An alpha-only target stores its alpha in
    // red, so bit 8 decides the red mask there.
    const DWORD write = rs[D3DRS_COLORWRITEENABLE];
    if (target.alpha_only)
        glColorMask((write & 8) != 0, GL_FALSE, GL_FALSE, GL_FALSE);
    else
        glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);

    if (rs[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        float factor[4];
        color_of(rs[D3DRS_BLENDFACTOR], factor);
        if (target.alpha_only)
            glBlendColor(factor[3], factor[3], factor[3], factor[3]);
        else
            glBlendColor(factor[0], factor[1], factor[2], factor[3]);
        GLenum src, dst, src_alpha, dst_alpha;
        // Without separate alpha blending the colour states drive the alpha equation too.
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const DWORD alpha_src = separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND];
        const DWORD alpha_dst = separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND];
        const DWORD alpha_op = separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP];
        blend_pair(alpha_src, alpha_dst, target.alpha_only, &src_alpha, &dst_alpha);
        // The one stored channel is red, which GL blends with the colour equation, so the alpha
        // factors and operation go in both places. The colour blend states are ignored.
        if (target.alpha_only) {
            glBlendFuncSeparate(src_alpha, dst_alpha, src_alpha, dst_alpha);
            glBlendEquationSeparate(blend_op(alpha_op), blend_op(alpha_op));
        } else {
            blend_pair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], false, &src, &dst);
            glBlendFuncSeparate(src, dst, src_alpha, dst_alpha);
            glBlendEquationSeparate(blend_op(rs[D3DRS_BLENDOP]), blend_op(alpha_op));
        }
    } else {
        glDisable(GL_BLEND);
    }

    // Bit i switches clip distance i: a mask of 5 enables 0 and 2 and disables the other four.
    const DWORD planes = rs[D3DRS_CLIPPLANEENABLE];
    for (int i = 0; i < 6; ++i) {
        if (planes & (1u << i))
            glEnable(GL_CLIP_DISTANCE0 + i);
        else
            glDisable(GL_CLIP_DISTANCE0 + i);
    }
    // Takes the point size from gl_PointSize in the vertex program instead of the fixed
    // glPointSize value.
    glEnable(GL_PROGRAM_POINT_SIZE);
}

// Writes into the sampler object, which need not be bound. `levels` is the mip count of the
// texture it will be used with, so a sampler shared between textures has to be set again when that
// count changes.
void apply_sampler_states(const DeviceImpl& device, DWORD stage, GLuint sampler, UINT levels) {
    const DWORD* ss = device.sampler_states[stage];
    auto address = [](DWORD mode) -> GLint {
        switch (mode) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
        }
    };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(ss[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, address(ss[D3DSAMP_ADDRESSW]));
    float border[4];
    color_of(ss[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);

    const DWORD mag = ss[D3DSAMP_MAGFILTER], min = ss[D3DSAMP_MINFILTER], mip = ss[D3DSAMP_MIPFILTER];
    // The filter values rise from none and point to linear and anisotropic, so anisotropic counts
    // as linear here; the anisotropy itself is set further down.
    const bool mag_linear = mag >= D3DTEXF_LINEAR, min_linear = min >= D3DTEXF_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
    GLint min_filter;
    // A texture with a single level has nothing to choose between, so the mip filter is left out.
    if (mip == D3DTEXF_NONE || levels <= 1)
        min_filter = min_linear ? GL_LINEAR : GL_NEAREST;
    else if (mip == D3DTEXF_POINT)
        min_filter = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        min_filter = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min_filter);
    const bool anisotropic = mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC;
    // GL rejects a maximum below 1, so a state of 0 becomes 1.
    const DWORD max_anisotropy = ss[D3DSAMP_MAXANISOTROPY] ? ss[D3DSAMP_MAXANISOTROPY] : 1;
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, anisotropic ? static_cast<float>(max_anisotropy) : 1.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, as_float(ss[D3DSAMP_MIPMAPLODBIAS]));
    // MAXMIPLEVEL is the index of the most detailed level allowed, so it is GL's lower limit: 2
    // keeps levels 0 and 1 from being sampled.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
}

namespace {

// `count` is in vec4 elements, while changed() counts floats. The other senders follow the same
// pattern: they call GL only when the uniform exists and its value is new.
void vec4s(Uniform& u, const float* v, GLsizei count) {
    if (u.changed(v, 4 * static_cast<std::size_t>(count))) glUniform4fv(u.at, count, v);
}
void vec4(Uniform& u, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    vec4s(u, v, 1);
}
void scalar(Uniform& u, float v) {
    if (u.changed(&v, 1)) glUniform1f(u.at, v);
}
// The rows lie one after another in memory, and GL_TRUE makes GL read them as rows. The shader
// thus sees the matrix as Direct3D writes it, meant for a row vector on the left.
void matrices(Uniform& u, const D3DMATRIX* m, GLsizei count) {
    if (u.changed(&m[0].m[0][0], 16 * static_cast<std::size_t>(count)))
        glUniformMatrix4fv(u.at, count, GL_TRUE, &m[0].m[0][0]);
}

// For each world matrix, the inverse transpose of the upper 3 x 3 of world x
// view, rows first (a singular one gives zeros: such a normal vanishes).
void normal_matrices(Uniform& u, const D3DMATRIX* world, const D3DMATRIX& view, int count) {
    float out[ffp::MAX_INDEXED_WORLDS * 9];
    // Keeps the writes inside `out`, and the upload below uses the reduced count too.
    if (count > ffp::MAX_INDEXED_WORLDS) count = ffp::MAX_INDEXED_WORLDS;
    for (int i = 0; i < count; ++i) {
        float a[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[r][c] =
                    world[i].m[r][0] * view.m[0][c] + world[i].m[r][1] * view.m[1][c] + world[i].m[r][2] * view.m[2][c];
        // The inverse's transpose is the cofactor matrix over the determinant.
        float cof[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Taking the next two indices modulo 3 builds the signs into the cofactor. For r
                // 0, c 1 this is a[1][2] * a[2][0] - a[1][0] * a[2][2], already negated.
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                cof[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
            }
        // Expansion along the first row. A world that doubles x under an identity view has
        // cofactors (1, 2, 2) on the diagonal and determinant 2, giving (0.5, 1, 1): normals
        // shrink along the stretched axis.
        const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
        const float scale = det != 0.0f ? 1.0f / det : 0.0f;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[i * 9 + r * 3 + c] = cof[r][c] * scale;
    }
    if (u.changed(out, static_cast<std::size_t>(count) * 9)) glUniformMatrix3fv(u.at, count, GL_TRUE, out);
}

// Nothing is clamped, so components above 1 or below 0 reach the shader as they are.
void colour_value(const D3DCOLORVALUE& c, float* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

}  // namespace

// Tells whether the values must be sent, and records them as sent when it returns true, so the
// caller has to follow with the GL call. A uniform the program lacks has a negative location and
// never needs sending. A different count also counts as a change: going from two lights to three
// sends all three. Bytes are compared, so 0.0 and -0.0 differ and a repeated NaN does not.
bool Uniform::changed(const float* values, std::size_t count) {
    if (at < 0) return false;
    if (sent.size() == count && std::memcmp(sent.data(), values, count * sizeof(float)) == 0) return false;
    sent.assign(values, values + count);
    return true;
}

void upload_uniforms(const DeviceImpl& device, ProgramUniforms& at) {
    const DWORD* rs = device.render_states;
    const D3DVIEWPORT9& vp = device.viewport;

    // Bounded by both the program's array size and the number of matrices the device has set.
    const int worlds = std::min(at.world_count, static_cast<int>(device.worlds_set));
    matrices(at.world, device.world, worlds);
    // Tested here as well as in changed(), to save computing the inverses for a program that does
    // not use them.
    if (at.world_normal.at >= 0) normal_matrices(at.world_normal, device.world, device.view, worlds);
    matrices(at.view, &device.view, 1);
    matrices(at.projection, &device.projection, 1);
    matrices(at.texture_matrix, device.texture_transforms, 8);

    // One array of four vec4s in the order diffuse, ambient, specular, emissive; the shader's
    // indices depend on it.
    float material[16];
    colour_value(device.material.Diffuse, material);
    colour_value(device.material.Ambient, material + 4);
    colour_value(device.material.Specular, material + 8);
    colour_value(device.material.Emissive, material + 12);
    vec4s(at.material, material, 4);
    scalar(at.material_power, device.material.Power);
    float c[4];
    color_of(rs[D3DRS_AMBIENT], c);
    vec4s(at.ambient, c, 1);

    DWORD indices[ffp::MAX_LIGHTS];
    const int count = ffp::active_lights(device, indices);
    // Room for eight lights of four floats each. Light k takes floats 4k to 4k + 3, packed without
    // gaps whatever its index in the device. Components not assigned below, such as the
    // direction's w, stay 0.
    float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, position[32] = {}, direction[32] = {},
          attenuation[32] = {}, spot[32] = {};
    for (int k = 0; k < count; ++k) {
        const D3DLIGHT9& l = device.lights[indices[k]].light;
        colour_value(l.Diffuse, diffuse + 4 * k);
        colour_value(l.Specular, specular + 4 * k);
        colour_value(l.Ambient, ambient + 4 * k);
        position[4 * k] = l.Position.x;
        position[4 * k + 1] = l.Position.y;
        position[4 * k + 2] = l.Position.z;
        position[4 * k + 3] = 1.0f;
        direction[4 * k] = l.Direction.x;
        direction[4 * k + 1] = l.Direction.y;
        direction[4 * k + 2] = l.Direction.z;
        attenuation[4 * k] = l.Range;
        attenuation[4 * k + 1] = l.Attenuation0;
        attenuation[4 * k + 2] = l.Attenuation1;
        attenuation[4 * k + 3] = l.Attenuation2;
        spot[4 * k] = l.Falloff;
        // Theta and Phi are full cone angles, so the half angle is what the axis makes with the
        // cone's edge. The cosine can be compared with a dot product directly: a Theta of 90
        // degrees gives cos(45) = 0.707.
        spot[4 * k + 1] = std::cos(l.Theta * 0.5f);
        spot[4 * k + 2] = std::cos(l.Phi * 0.5f);
    }
    // With no active light the arrays and their records stay as they were, so switching the same
    // lights on again sends nothing.
    if (count > 0) {
        vec4s(at.light_diffuse, diffuse, count);
        vec4s(at.light_specular, specular, count);
        vec4s(at.light_ambient, ambient, count);
        vec4s(at.light_position, position, count);
        vec4s(at.light_direction, direction, count);
        vec4s(at.light_attenuation, attenuation, count);
        vec4s(at.light_spot, spot, count);
    }
    vec4s(at.clip_plane, &device.clip_planes[0][0], 6);
    // The point size states hold float bits. The viewport height shares the vector as its fourth
    // component.
    vec4(at.point, as_float(rs[D3DRS_POINTSIZE]), as_float(rs[D3DRS_POINTSIZE_MIN]), as_float(rs[D3DRS_POINTSIZE_MAX]),
         static_cast<float>(vp.Height));
    vec4(at.point_scale, as_float(rs[D3DRS_POINTSCALE_A]), as_float(rs[D3DRS_POINTSCALE_B]),
         as_float(rs[D3DRS_POINTSCALE_C]), 0.0f);
    // An empty viewport counts as 1 pixel, as the sizes are divisors here and in the shader's
    // screen conversion.
    const float width = vp.Width ? static_cast<float>(vp.Width) : 1.0f;
    const float height = vp.Height ? static_cast<float>(vp.Height) : 1.0f;
    // Clip space is 2 wide, so 1 / width is half a pixel: 0.00125 for 800 pixels. The y term is
    // negative because clip y points up while pixel rows go down. The depth bias travels as the
    // third component.
    vec4(at.half_pixel, 1.0f / width, -1.0f / height, as_float(rs[D3DRS_DEPTHBIAS]), 0.0f);
    vec4(at.screen, static_cast<float>(vp.X), static_cast<float>(vp.Y), width, height);
    const float depth_range[2] = {vp.MinZ, vp.MaxZ};
    if (at.depth_range.changed(depth_range, 2)) glUniform2f(at.depth_range.at, vp.MinZ, vp.MaxZ);
    vec4(at.fog, as_float(rs[D3DRS_FOGSTART]), as_float(rs[D3DRS_FOGEND]), as_float(rs[D3DRS_FOGDENSITY]), 0.0f);

    color_of(rs[D3DRS_TEXTUREFACTOR], c);
    vec4s(at.texture_factor, c, 1);
    // Only `luminance` is zeroed, as the loop fills two of its four components and all four of the
    // others. Without that, leftover stack values would make changed() report differences at
    // random.
    float constants[32], bump[32], luminance[32] = {};
    for (int i = 0; i < 8; ++i) {
        const DWORD* ts = device.stage_states[i];
        color_of(ts[D3DTSS_CONSTANT], constants + 4 * i);
        bump[4 * i] = as_float(ts[D3DTSS_BUMPENVMAT00]);
        bump[4 * i + 1] = as_float(ts[D3DTSS_BUMPENVMAT01]);
        bump[4 * i + 2] = as_float(ts[D3DTSS_BUMPENVMAT10]);
        bump[4 * i + 3] = as_float(ts[D3DTSS_BUMPENVMAT11]);
        luminance[4 * i] = as_float(ts[D3DTSS_BUMPENVLSCALE]);
        luminance[4 * i + 1] = as_float(ts[D3DTSS_BUMPENVLOFFSET]);
    }
    vec4s(at.stage_constant, constants, 8);
    vec4s(at.bump_matrix, bump, 8);
    vec4s(at.bump_luminance, luminance, 8);
    // Stays in 0..255, not scaled to 0..1; only the low byte of the state counts.
    scalar(at.alpha_ref, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
    color_of(rs[D3DRS_FOGCOLOR], c);
    vec4s(at.fog_color, c, 1);
}

// Needs world_count set beforehand, as the reservation for the world matrices depends on it. Names
// missing from the program get location -1, which later makes changed() return false.
void ProgramUniforms::find(GLuint program) {
    // Room for the largest value (eight matrices), so sending never allocates.
    constexpr std::size_t kMostFloats = 8 * 16;
    auto at = [program](Uniform& u, const char* name) {
        u.at = glGetUniformLocation(program, name);
        u.sent.reserve(kMostFloats);
    };
    at(world, "u_world");
    at(world_normal, "u_world_normal");
    // These two arrays can exceed the general reservation of 128 floats: 20 world matrices, for
    // instance, take 320. reserve does not shrink, so a smaller request here does no harm.
    world_normal.sent.reserve(static_cast<std::size_t>(ffp::MAX_INDEXED_WORLDS) * 9);
    world.sent.reserve(static_cast<std::size_t>(world_count) * 16);
    at(view, "u_view");
    at(projection, "u_projection");
    at(texture_matrix, "u_texture_matrix");
    at(material, "u_material");
    at(material_power, "u_material_power");
    at(ambient, "u_ambient");
    at(light_diffuse, "u_light_diffuse");
    at(light_specular, "u_light_specular");
    at(light_ambient, "u_light_ambient");
    at(light_position, "u_light_position");
    at(light_direction, "u_light_direction");
    at(light_attenuation, "u_light_attenuation");
    at(light_spot, "u_light_spot");
    at(clip_plane, "u_clip_plane");
    at(point, "u_point");
    at(point_scale, "u_point_scale");
    at(half_pixel, "u_half_pixel");
    at(screen, "u_screen");
    at(depth_range, "u_depth_range");
    at(fog, "u_fog");
    at(texture_factor, "u_texture_factor");
    at(stage_constant, "u_stage_constant");
    at(bump_matrix, "u_bump_matrix");
    at(bump_luminance, "u_bump_luminance");
    at(alpha_ref, "u_alpha_ref");
    at(fog_color, "u_fog_color");
    char name[16];
    // Stage i always samples from unit i, so this is set once per program and no upload touches it
    // again. A program without that sampler is skipped.
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "u_sampler%d", i);
        const GLint sampler = glGetUniformLocation(program, name);
        if (sampler >= 0) glProgramUniform1i(program, sampler, i);
    }
}

}  // namespace plat::gl
