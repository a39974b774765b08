// Feeding shader constant registers to the uniforms of a linked program.
#define GL_GLEXT_PROTOTYPES 1
#include "gl_shader_constants.h"

#include <algorithm>

namespace plat::gl {
namespace {

constexpr UINT kIntRegisters = 16;
constexpr UINT kBoolRegisters = 16;

// Rebuilds `out` from the shader's constant table, asking the linked program for the type, array
// size and location of each name. Only float, integer and boolean constants end up in the list;
// samplers are settled here once. It uses glProgramUniform, so the program need not be bound.
void find(GLuint program, const ShaderProgram& shader, std::vector<ShaderConstantBinding>* out) {
    out->clear();
    for (const ShaderConstant& c : shader.constants) {
        const GLuint index = glGetProgramResourceIndex(program, GL_UNIFORM, c.name.c_str());
        if (index == GL_INVALID_INDEX) continue;  // declared but optimised away
        const GLenum properties[3] = {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION};
        GLint values[3] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, index, 3, properties, 3, nullptr, values);
        // A uniform without a location cannot be set through glUniform.
        if (values[2] < 0) continue;
        if (c.register_set == SHADER_SET_SAMPLER) {
            // The sampler's register number becomes its texture unit, which stays in the program
            // and needs no upload per draw.
            glProgramUniform1i(program, values[2], c.register_index);
            continue;
        }
        ShaderConstantBinding b;
        b.at = values[2];
        b.type = static_cast<GLenum>(values[0]);
        b.size = std::max(values[1], 1);
        b.set = c.register_set;
        b.index = c.register_index;
        b.count = c.register_count;
        out->push_back(b);
    }
}

// Registers of `b` that exist in a file of `file_size`.
GLsizei available(const ShaderConstantBinding& b, UINT file_size) {
    // Tested first because the unsigned subtraction below would wrap. In a file of 256 registers,
    // index 250 with count 10 leaves 6.
    if (b.index >= file_size) return 0;
    return static_cast<GLsizei>(std::min<UINT>(b.count, file_size - b.index));
}

void upload_floats(const ShaderConstantBinding& b, const float (*registers)[4], UINT file_size) {
    GLsizei n = available(b, file_size);
    const float* first = registers[b.index];
    // Four registers make one matrix, so 8 available registers fill 2 elements. GL_FALSE makes
    // each register a column.
    if (b.type == GL_FLOAT_MAT4) {
        n = std::min<GLsizei>(n / 4, b.size);
        if (n) glUniformMatrix4fv(b.at, n, GL_FALSE, first);
        return;
    }
    // The register count and the array size can differ, as the linker may shorten an array; the
    // smaller one bounds both the read and the write.
    n = std::min<GLsizei>(n, b.size);
    if (n == 0) return;
    if (b.type == GL_FLOAT_VEC4) {
        glUniform4fv(b.at, n, first);
        return;
    }
    // Narrower uniforms take the first components of each register; at
    // most a few elements, so one register at a time.
    for (GLsizei i = 0; i < n; ++i) {
        // Elements of a uniform array have consecutive locations, so element i is at b.at + i and
        // takes register b.index + i.
        const float* r = registers[b.index + i];
        switch (b.type) {
        case GL_FLOAT: glUniform1f(b.at + i, r[0]); break;
        case GL_FLOAT_VEC2: glUniform2f(b.at + i, r[0], r[1]); break;
        case GL_FLOAT_VEC3: glUniform3f(b.at + i, r[0], r[1], r[2]); break;
        default: return;
        }
    }
}

// Same rule as for narrow floats: one register per element, of which the uniform takes its first
// components. A type not listed sends nothing.
void upload_ints(const ShaderConstantBinding& b, const int (*registers)[4]) {
    const GLsizei n = std::min<GLsizei>(available(b, kIntRegisters), b.size);
    for (GLsizei i = 0; i < n; ++i) {
        const int* r = registers[b.index + i];
        switch (b.type) {
        case GL_INT_VEC4: glUniform4i(b.at + i, r[0], r[1], r[2], r[3]); break;
        case GL_INT_VEC3: glUniform3i(b.at + i, r[0], r[1], r[2]); break;
        case GL_INT_VEC2: glUniform2i(b.at + i, r[0], r[1]); break;
        case GL_INT: glUniform1i(b.at + i, r[0]); break;
        default: return;
        }
    }
}

void upload_bools(const ShaderConstantBinding& b, const BOOL* registers) {
    const GLsizei n = std::min<GLsizei>(available(b, kBoolRegisters), b.size);
    // A boolean register is a single value, not a group of four. The comparison turns any non-zero
    // BOOL into 1.
    for (GLsizei i = 0; i < n; ++i) glUniform1i(b.at + i, registers[b.index + i] != 0);
}

void upload(const std::vector<ShaderConstantBinding>& list, const float (*floats)[4], UINT float_count,
            const int (*ints)[4], const BOOL* bools) {
    for (const ShaderConstantBinding& b : list) {
        switch (b.set) {
        case SHADER_SET_FLOAT4: upload_floats(b, floats, float_count); break;
        case SHADER_SET_INT4: upload_ints(b, ints); break;
        case SHADER_SET_BOOL: upload_bools(b, bools); break;
        default: break;
        }
    }
}

}  // namespace

// A null shader leaves its list untouched, so the caller passes bindings whose list for that stage
// is empty.
void find_shader_constants(GLuint program, const ShaderProgram* vs, const ShaderProgram* ps, ShaderBindings* out) {
    if (vs) find(program, *vs, &out->vertex);
    if (ps) find(program, *ps, &out->pixel);
}

// glUniform writes to the current program, so the program these bindings were found in must be in
// use. Nothing is compared with earlier values: each call sends every bound constant again.
void upload_shader_constants(const DeviceImpl& device, const ShaderBindings& bindings) {
    upload(bindings.vertex, device.vs_float, VS_FLOAT_CONSTANTS, device.vs_int, device.vs_bool);
    upload(bindings.pixel, device.ps_float, PS_FLOAT_CONSTANTS, device.ps_int, device.ps_bool);
}

}  // namespace plat::gl
