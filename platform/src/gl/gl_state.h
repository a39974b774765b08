#pragma once
// Applies the device's render and sampler states to OpenGL for one draw:
// blend, depth, stencil, cull, fill, colour write, depth bias, viewport,
// and the fixed-function uniforms of a linked program.
#include <GL/glcorearb.h>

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
// Where a linked program keeps the fixed-function uniforms (-1 for those
// it does not use), found once when it is linked rather than by name on
// every draw.
struct UniformLocations {
    GLint world = -1, view = -1, projection = -1, texture_matrix = -1;
    GLint material = -1, material_power = -1, ambient = -1;
    GLint light_diffuse = -1, light_specular = -1, light_ambient = -1, light_position = -1, light_direction = -1,
          light_attenuation = -1, light_spot = -1;
    GLint clip_plane = -1, point = -1, point_scale = -1, half_pixel = -1, screen = -1, depth_range = -1, fog = -1;
    GLint texture_factor = -1, stage_constant = -1, bump_matrix = -1, bump_luminance = -1, alpha_ref = -1,
          fog_color = -1;
    // Also points the program's samplers at their units, which never change.
    void find(GLuint program);
};

void upload_uniforms(const DeviceImpl& device, const UniformLocations& at);

}  // namespace plat::gl
