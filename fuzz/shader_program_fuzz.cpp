// The shader program container (SHADER\*.pso and the functions given to
// the device): the reader, and the constant table made from it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"
#include "tools/datagen/pso_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string glsl = "uniform vec4 tFactorColor;\nuniform sampler2D baseMap;\nvoid main() {}\n";
    fuzz::setup(argc, argv, {datagen::pso_image(glsl, datagen::pso_constants(glsl)), datagen::pso_image("", {})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ShaderProgram program;
    if (!plat::read_shader_program(data, size, 0, &program)) return 0;
    // A stream that reads as a container also walks as one.
    std::vector<DWORD> tokens(program.tokens);
    std::memcpy(tokens.data(), data, program.tokens * sizeof(DWORD));
    if (plat::shader_program_tokens(tokens.data(), tokens[0] >> 16) != program.tokens) __builtin_trap();
    ID3DXConstantTable* table = nullptr;
    if (D3DXGetShaderConstantTable(tokens.data(), &table) == D3D_OK) {
        D3DXCONSTANTTABLE_DESC desc;
        table->GetDesc(&desc);
        for (UINT i = 0; i < desc.Constants; ++i) table->GetConstantByName(nullptr, program.constants[i].name.c_str());
        table->Release();
    }
    return 0;
}
