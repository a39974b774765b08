#pragma once
// Writer of the shader program container (SHADER\*.pso): a GLSL pixel
// program with its constant table in a shader-shaped token stream (the
// layout is described in platform/shader_program.h, whose reader this
// mirrors without sharing code). The constant table is taken from the
// program's own uniform declarations.
#include <string>
#include <vector>

namespace datagen {

struct PsoConstant {
    std::string name;
    unsigned set;    // 0 bool, 1 int4, 2 float4, 3 sampler
    unsigned index;  // first register, or the texture stage of a sampler
    unsigned count;  // registers
};

// The constants of a GLSL program, one per `uniform` declaration, in order:
// float, vecN and matN (N registers) take float registers, int and ivecN
// integer ones, bool boolean ones, each set counted from 0; an array of a
// literal size takes that many times as many. A sampler takes the stage
// of its `layout(binding = n)`, or the next stage not yet named. Throws
// std::invalid_argument on a declaration it cannot size.
std::vector<PsoConstant> pso_constants(const std::string& glsl);

// The container image: version token for pixel shader major.minor, the GLSL
// block, the constant table, the end token.
std::string pso_image(const std::string& glsl, const std::vector<PsoConstant>& constants, unsigned major = 2,
                      unsigned minor = 0);

// Every "<name>.ps.glsl" under `shader_dir` (sub-folders kept) becomes
// "<out>/SHADER/<name>.pso", its include lines replaced by the files of its
// own folder. The programs of "shadow/" are built into both "shadowmf/"
// and "shadowmi/", whose include files they take first. Throws
// std::invalid_argument on an include that is found nowhere.
void sample_pixel_programs(const std::string& shader_dir, const std::string& out);

// The vertex fragment containers: each "vs20/<NAME>.glsl" is record NAME of
// "<out>/SHADER/vs20.res"; vs11.res holds the same records with those of
// "vs11/" in their place.
void sample_vertex_fragments(const std::string& shader_dir, const std::string& out);

// Every shader file of the sample set from platform/shaders: the pixel
// programs and the two vertex fragment containers.
void sample_shaders(const std::string& shader_dir, const std::string& out);

}  // namespace datagen
