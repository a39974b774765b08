#pragma once
// Applies the device's render and sampler states to OpenGL for one draw:
// blend, depth, stencil, cull, fill, colour write, depth bias, viewport,
// and the fixed-function uniforms of a linked program.
#include <GL/glcorearb.h>

#include <cstddef>
#include <vector>

#include "../d3d9/front.h"

namespace plat::gl {

struct TargetInfo {
    bool alpha_only;   // A8 target: the alpha result lives in red
    bool has_depth;    // a depth surface is attached
    bool has_stencil;  // ... with a stencil plane
};

void apply_render_states(const DeviceImpl& device, const TargetInfo& target);
// Sampler object `sampler` takes the sampler states of stage `stage`;
// `levels` is the bound texture's level count.
void apply_sampler_states(const DeviceImpl& device, DWORD stage, GLuint sampler, UINT levels);
// One uniform of a linked program and the values last sent to it.
struct Uniform {
    GLint at = -1;  // -1: the program does not use it
    std::vector<float> sent;
    // True (and remembered) when `values` differ from what was sent.
    bool changed(const float* values, std::size_t count);
};

// The fixed-function uniforms of a linked program, found once when it is
// linked rather than by name on every draw. Values that did not change
// since the program last had them are not sent again: every change of a
// uniform makes the software rasteriser keep another copy of them all.
struct ProgramUniforms {
    Uniform world, world_normal, view, projection, texture_matrix;
    Uniform material, material_power, ambient;
    Uniform light_diffuse, light_specular, light_ambient, light_position, light_direction, light_attenuation,
        light_spot;
    Uniform clip_plane, point, point_scale, half_pixel, screen, depth_range, fog;
    Uniform texture_factor, stage_constant, bump_matrix, bump_luminance, alpha_ref, fog_color;
    // World matrices the program declares: 4, or every one an indexed
    // blend can reach.
    int world_count = 4;
    // Also points the program's samplers at their units, which never change.
    void find(GLuint program);
};

void upload_uniforms(const DeviceImpl& device, ProgramUniforms& at);

}  // namespace plat::gl
