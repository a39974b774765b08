// Texture-control records: the input is the text of one record of
// RESOURCE\textctrl.res, read through the table's loader; the record then
// shifts a few clock times and windows an effect, as materials use it.
#include <string>

#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {datagen::crlf_text("Name BLINK\nPeriod 4000\nOffset 1000\n"),
                 datagen::crlf_text("Name Odd\nPeriod -7\nOffset -2147483648\n")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::attempt([&] {
        fuzz::put(TexControlRes::kPath, datagen::res_lx_image({{"A", text}}));
        TexControlRes res;
        res.init();
        TexEffect effect{};
        effect.layer_count = 1;
        effect.layers[0].stages[0].u.rate = 0.5f;
        effect.layers[0].stages[0].v = {TEX_CURVE_SIN, 0, {1, -3, 0}, 1};
        for (i32 n = 1; n <= res.count; ++n) {
            const TexControl* control = res.get(n);
            res.find(control->name);
            for (u32 t : {0u, 3500u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
                control->effect_time(t);
                TexEffect::in_window_at(control, &effect, t);
            }
        }
        res.deinit();
    });
    return 0;
}
