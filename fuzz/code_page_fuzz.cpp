// RESOURCE\CODEPAGE.RES, then the routines of the mode it chose walked over
// a text holding every byte value. The text-mode globals are put back after
// every input.
#include <cstring>
#include <string>

#include "engine/base/code_page.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/codepage_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\CODEPAGE.RES";

struct Saved {
    const CharRoutines* routines;
    i32 unit;
    u8 leads[256];
    MbCodePage mb;
};

void walk_every_byte() {
    // Bytes 1..255, then zero bytes enough to end a text in any mode.
    char text[260] = {};
    for (int b = 1; b < 256; ++b) text[b - 1] = char(b);
    char copy[600] = {};
    const CharRoutines& r = *char_routines;
    r.char_count(text);
    r.byte_length(text);
    r.copy(copy, text);
    r.upper(copy);
    r.lower(copy);
    r.compare(copy, text);
    r.collate_nocase(copy, text);
    r.find_char(text, 0x8140);
    r.find_last_char(text, 'a');
    for (const char* p = text; r.get_char(p); p = r.next_char(p)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv,
                {datagen::codepage_image({"English_United States.1252", 1252, 0, ""}),
                 datagen::codepage_image({"Japanese", 932, 1, ""}),
                 datagen::codepage_image({"none", 0, 3, "81-9f,e0-fc"}), datagen::codepage_image({"none", 0, 2, ""})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    Saved saved = {char_routines, char_unit_size, {}, mb_code_page};
    std::memcpy(saved.leads, lead_byte_table, sizeof saved.leads);
    fuzz::attempt([&] {
        load_code_page(kPath);
        walk_every_byte();
    });
    char_routines = saved.routines;
    char_unit_size = saved.unit;
    std::memcpy(lead_byte_table, saved.leads, sizeof saved.leads);
    mb_code_page = saved.mb;
    return 0;
}
