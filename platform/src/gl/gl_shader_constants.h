#pragma once
// The programmable path of the GL backend: where the constant registers of
// the bound vertex and pixel shaders go in a linked program. Each constant
// of a shader's table is a uniform of that name (a vec4 array for float
// registers, ivec4 for integer ones, bool for boolean ones; scalars, vec2,
// vec3 and mat4 take the registers' first components or four registers as
// columns); the device's register files feed them on every draw.
#include <GL/glcorearb.h>

#include <vector>

#include "../d3d9/front.h"

namespace plat::gl {

struct ShaderConstantBinding {
    GLint at = -1;
    GLenum type = 0;
    GLint size = 0;  // array elements of the uniform
    WORD set = 0;
    WORD index = 0;
    WORD count = 0;
};

struct ShaderBindings {
    std::vector<ShaderConstantBinding> vertex, pixel;
};

// Finds the uniforms of the shaders' constants in `program` (either shader
// may be null) and points its samplers at their stages.
void find_shader_constants(GLuint program, const ShaderProgram* vs, const ShaderProgram* ps, ShaderBindings* out);
void upload_shader_constants(const DeviceImpl& device, const ShaderBindings& bindings);

}  // namespace plat::gl
