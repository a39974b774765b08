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
void upload_uniforms(const DeviceImpl& device, GLuint program);

}  // namespace plat::gl
