// Texture animation scripts: the input is one script, read both as the
// record of RESOURCE\textran.res and as a ".TTI" file below RESOURCE\. A
// script with a syntax error must end in the fatal report; an accepted one
// is looked up by its model and every animator's curves are evaluated.
#include <string>

#include "engine/texfx/tex_anim.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"

namespace {

const char* const kFountain =
    "; a fountain\n[HEADER]\nVersion 1.1\n[MODEL]\nName FOUNTAIN\nKind Static\n[CURVE]\n{ LINEAR 0 0 1 2000 }\n"
    "{ CONST 0 0 }\n{ SIN 0 1 0.1 4000 0 }\n{ COS 0 1 0.1 4000 10 }\n{ CONST2 0 1 50 }\n{ COMPOSE 0 4 9 }\n"
    "[/CURVE]\n[ANIMUV]\n( label idle )\n{ 0 0 0 1 1 1 WRAP CLAMP }\n( label run )\n{ 0 0 5 2 1 0 MIRROR WRAP }\n"
    "{ 1 3 2 -1 0 1 BORDER MIRRORONCE }\n[/ANIMUV]\n";
const char* const kFlag =
    "[MODEL]\nName FLAG\nKind Animated\n[ANIMUV]\n{ 0 0 0 -1 }\n[/ANIMUV]\n[HEADER]\nVersion 1.0\n"
    "[CURVE]\n{ SIN 0 2 0.05 1000 0 }\n[/CURVE]\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv, {datagen::crlf_text(kFountain), datagen::crlf_text(kFlag)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::attempt([&] {
        fuzz::put(TexAnimRes::kContainer, datagen::res_lx_image({{"A", text}}));
        fuzz::put("RESOURCE\\SUB\\FUZZ.TTI", text);
        TexAnimRes res;
        res.init();
        for (i32 n = 1; n <= res.file_count; ++n) {
            const TexAnimFile* file = res.find_file(res.file(n)->model_name);
            if (!file) continue;
            for (i32 kind = 0; kind <= 2; ++kind) res.anim_of_file(file, kind, "run");
        }
        for (i32 n = 1; n <= res.anim_count; ++n) {
            const TexAnim* anim = res.anim(n);
            res.find_anim(anim->model_name, 0, anim->label);
            for (i32 i = 0; i < anim->count; ++i)
                for (TexelTimeCurve* curve : {anim->stages[i].animator.u_curve, anim->stages[i].animator.v_curve})
                    if (curve)
                        for (u32 t : {0u, 777u, 100000u, 0xFFFFFFFFu}) curve->value(t);
        }
        res.deinit();
    });
    return 0;
}
