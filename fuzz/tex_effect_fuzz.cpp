// Texture-effect scripts: the input is the text of one record of
// RESOURCE\texteff.res, read through the table's loader; every layer and
// stage of the record is then evaluated at a few times, as the renderer
// would, and looked up by its name.
#include <string>

#include "engine/texfx/tex_effect.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"

namespace {

// Version 1 seed with one layer and one stage. It sets a different change type on each path
// evaluated below: Sin for alpha, Linear for U and Cos for V, plus three frames with their own
// times.
const char* const kShift =
    "Version 1\nLayers 1\nName WATERFLOW\nMaterial 1\nStages 1\nBaseAlpha 255\nSpare 0\n"
    "AlphaArg1 texture\nAlphaArg2 diffuse\nAlphaArg3 complement\nAlphaOp modulate\nColorArg1 texture\n"
    "ColorArg2 diffuse\nColorOp modulate\nResultArg temp\nReserved disable\nFrameTime 100\nFrameCount 3\n"
    "Texture WATER\nLayerSecondsPerFrameCustomBegin 100 200 300 End\nAlphaChangeType Sin\nAlphaChangePara1 50\n"
    "AlphaChangePara2 1\nUShiftType Linear\nURate 0.5\nUWrap true\nVShiftType Cos\nVShiftPara1 0.1\n"
    "VShiftPara2 2000\nVRate 0\nVWrap true\nBump true\nM00 1\nM01 0\nM10 0\nM11 1\nLScale 1\nLOffset 0\n"
    "Reflection false\nProjection true\nUOffset 0\nVOffset 0\nUScale 1\nVScale 1\n";
// Version 2 seed: it adds a Stage line, leaves out the alpha, colour and frame settings, and
// brings in the 1/x^2 shift that the first seed lacks.
const char* const kVersion2 =
    "Version 2\nLayers 1\nName AWNING\nMaterial 1\nStages 1\nStage 1\nTexture AWNING\nURate 0\nUWrap true\n"
    "VShiftType 1/x^2\nVShiftPara1 0.05\nVShiftPara2 0.25\nVRate 0\nVWrap true\nUOffset 0\nVOffset 0\n"
    "UScale 1\nVScale 1\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv, {datagen::crlf_text(kShift), datagen::crlf_text(kVersion2)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built from pointer and length, so zero bytes inside the input are kept and an empty input
    // gives an empty text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::attempt([&] {
        // The same text goes in under two record names, so an accepted script puts its own Name in
        // the container twice and the lookup below meets a duplicate.
        fuzz::put(TexEffectRes::kPath, datagen::res_lx_image({{"A", text}, {"B", text}}));
        TexEffectRes res;
        res.init();
        // Records are numbered from 1, so count itself is a valid index.
        for (i32 n = 1; n <= res.count; ++n) {
            const TexEffect* effect = res.get(n);
            res.find(effect->name);
            // Runs to the fixed maxima, not the layer and stage numbers the script states, so
            // slots it never filled are evaluated too.
            for (i32 layer = 0; layer < TexEffect::kMaxLayers; ++layer)
                for (i32 stage = 0; stage < TexEffect::kMaxStages; ++stage)
                    for (u32 t : {0u, 499u, 1000u, 123456u, 0xFFFFFFFFu}) {
                        // Results are dropped, as only the evaluation matters; the last time is
                        // the largest u32, where adding to it would wrap.
                        effect->u_shift(t, layer, stage);
                        effect->v_shift(t, layer, stage);
                        effect->alpha_change(t, layer, stage);
                    }
        }
        res.deinit();
    });
    return 0;
}
