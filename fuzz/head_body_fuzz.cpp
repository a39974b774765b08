// The player's custom head and body file USERDATA\HEADBODY\HEADBODY.RES,
// loaded and looked through.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/res/head_body_res.h"
#include "tools/datagen/head_body_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The first image has no entries, so the loop over them does nothing; the second has two that
    // differ in every field.
    std::vector<std::string> seeds = {
        datagen::head_body_image({}),
        datagen::head_body_image({{"BodyAnna", "HeadAnna", "WAITER", 'F', "Anna Lindqvist", 1, 0},
                                  {"BodyMarco", "HeadMarco", "CHEF", 'M', "Marco Bellandi", 0, 1}}),
        datagen::head_body_image({{"BodyAnna", "HeadAnna", "WAITER", 'F', "Anna", 1, 0}}, 9),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // `init` takes no path, so the input has to stand at the reader's own path before it is
    // called.
    fuzz::put(ModelHeadBodyRes::kPath, data, size);
    fuzz::attempt([&] {
        ModelHeadBodyRes res;
        res.init();
        // Entries are numbered from 1 up to and including `count`.
        for (i32 n = 1; n <= res.count; ++n) {
            const HeadBodyEntry* e = res.get(n);
            // Both searches get strings from the entry itself, so names taken from the input go
            // through the comparisons; the answers are not needed.
            res.contains(e->body_name, e->head_name, e->job);
            res.name_in_use(n, 1, e->head_name);
        }
    });
    return 0;
}
