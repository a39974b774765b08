// The credits script RESOURCE\CREDITS.RES: whatever the text holds, its
// stages are read within their strings, every stage is numbered by its
// place, and a text that does not begin with a stage is rejected.
#include <string>

#include "engine/base/text_file.h"
#include "fuzz/fuzz_support.h"
#include "interface/frontend/credits_screen.h"
#include "tools/datagen/credits_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {datagen::credits_script({{{"top_image", "CrFrame"},
                                           {"image_text1", "The team"},
                                           {"image_text1", "empty_line"},
                                           {"scroller_text", "<empty_line>"},
                                           {"start_time", "0"}},
                                          {{"model_name", "ChefMarc"}, {"action_name", "idle"}, {"delay_time", "5000"}},
                                          {{"scroller_image", "CrLogo"}, {"scroller_text_width", "300"}}}),
                 "StageInfo { delay_time 100 }", "top_image X\r\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        FileTxt file;
        file.open_mem(reinterpret_cast<const char*>(data), i32(size));
        CreditsScript script;
        script.parse(file, "RESOURCE\\CREDITS.RES");
        for (i32 i = 0; i < script.count; ++i) {
            const CreditsStage* s = script.stage(i);
            if (!s || s->number != i + 1) __builtin_trap();
            if (s->image_text1.length() > String::kMaxLength || s->scroller_text.length() > String::kMaxLength)
                __builtin_trap();
            if (s->action_index < 0) __builtin_trap();
        }
    });
    return 0;
}
