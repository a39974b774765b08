// The shader program container (SHADER\*.pso and the functions given to
// the device): the reader, the token walks behind the device's Create calls
// and the D3DX size and constant-table calls, and the constant table. The
// input is copied into a heap block of exactly its whole tokens, so a walk
// that runs past the file's end is a sanitizer report, damaged or not.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/d3d9_headless.h"
#include "platform/d3dx9shader.h"
#include "platform/shader_program.h"
#include "tools/datagen/pso_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    // The second capability set: the device creates shaders.
    plat::d3d_select_caps_version(plat::D3D_CAPS_VERSION_SHADERS);
    const std::string glsl = "uniform vec4 tFactorColor;\nuniform sampler2D baseMap;\nvoid main() {}\n";
    const std::string pso = datagen::pso_image(glsl, datagen::pso_constants(glsl));
    fuzz::setup(argc, argv, {pso, datagen::pso_image("", {}), pso.substr(0, pso.size() / 2)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t words = size / sizeof(DWORD);
    if (words == 0) return 0;
    std::vector<DWORD> tokens(words);
    std::memcpy(tokens.data(), data, words * sizeof(DWORD));
    const UINT bytes = UINT(words * sizeof(DWORD));

    plat::ShaderProgram program;
    const bool read = plat::read_shader_program(tokens.data(), bytes, 0, &program);
    const DWORD kind = tokens[0] >> 16;
    const size_t walked = plat::shader_program_tokens(tokens.data(), kind, words);
    // A stream that reads as a container also walks as one.
    if (read && walked != program.tokens) __builtin_trap();
    if (walked > words) __builtin_trap();
    if (D3DXGetShaderSize(tokens.data(), bytes) > bytes) __builtin_trap();
    D3DXGetShaderVersion(tokens.data(), bytes);

    IDirect3DDevice9* device = fuzz::headless_device();
    IDirect3DPixelShader9* pixel = nullptr;
    if (device->CreatePixelShader(tokens.data(), bytes, &pixel) == D3D_OK) pixel->Release();
    IDirect3DVertexShader9* vertex = nullptr;
    if (device->CreateVertexShader(tokens.data(), bytes, &vertex) == D3D_OK) vertex->Release();

    ID3DXConstantTable* table = nullptr;
    if (D3DXGetShaderConstantTable(tokens.data(), bytes, &table) == D3D_OK) {
        D3DXCONSTANTTABLE_DESC desc;
        table->GetDesc(&desc);
        for (UINT i = 0; i < desc.Constants && i < program.constants.size(); ++i)
            table->GetConstantByName(nullptr, program.constants[i].name.c_str());
        table->Release();
    }
    return 0;
}
