// The effect-file reader (D3DXCreateEffectFromFileA, the shadow-map setup's
// effect): the input is the file; a refused file gives its error, an
// accepted one is released again.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/d3dx9effect.h"

namespace {

constexpr const char* kPath = "BasicHLSL.fx";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string effect =
        "float4x4 g_mWorldViewProjection;\nfloat g_fTime;\ntexture g_MeshTexture;\n"
        "technique RenderScene { pass P0 { VertexShader = compile vs_2_0 RenderSceneVS(); } }\n";
    fuzz::setup(argc, argv, {effect, std::string("technique T {}\n")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr =
            D3DXCreateEffectFromFileA(fuzz::headless_device(), kPath, nullptr, nullptr, 0, nullptr, &effect, &errors);
        if (hr == D3D_OK && effect) {
            // The text is kept whole, up to its terminator.
            const char* text = effect->source_text();
            if (!text || std::strlen(text) > size) __builtin_trap();
            effect->Release();
        }
        if (errors) errors->Release();
    });
    return 0;
}
