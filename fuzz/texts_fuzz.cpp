// Text tables (T_*.TXR) and the text formatter on their texts, in each text
// mode. The first byte picks the mode and the argument values, the rest is
// the table.
//
// Arguments go in with the kinds callers really pass (integers, reals and
// strings, in mixed orders and fewer than the placeholders may ask for), so a
// damaged text asking for another kind than the caller gives reaches the
// formatter exactly as it would in the game.
#include <string>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/base/text_format.h"
#include "engine/base/txt_res.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/txr_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\T_FUZZ.TXR";
const i32 kInts[16] = {0, 1, 2, 3, 4, 5, 7, 10, 99, 999, 1000, 3999, 4000, -1, -2, -1000};
const char* const kStrings[4] = {"", "Ann", "a longer name of a guest", "\x82\xa0"};
const double kReals[8] = {0.0, 1.5, -0.005, 999.995, 1000.0, -123456.78, 1e9, 2147483647.0};

void use_mode(int mode) {
    char_routines = &char_routines_mode[mode];
    char_unit_size = mode == 2 ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Lead bytes for modes 1 and 3, set once (quietly, without the box).
    for (int b = 0x81; b <= 0x9F; ++b) lead_byte_table[b] = mb_code_page.lead[b] = 1;
    for (int b = 0xE0; b <= 0xFC; ++b) lead_byte_table[b] = mb_code_page.lead[b] = 1;
    mb_code_page.number = 932;
    using datagen::TxrEntry;
    const std::vector<TxrEntry> entries = {
        {1, "MENU", 1, "Plain text"},
        {2, "MENU", 2, "%1d guests, %2s and %3f"},
        {5, "SHOP", 1, "%1j{none|one|two|many} %1p{item|items} %2q{no|one|some} %3?{yes|no}"},
        {9, "SHOP", 2, "%2,2d %1,3z %1,4d %1r 100%% %9s"},
        {12, "X", 0, "\x82\xa0 %1s \x81"},
    };
    std::vector<std::string> seeds;
    for (u8 mode : {0, 1, 3, 0x44, 0x87}) seeds.push_back(std::string(1, char(mode)) + datagen::txr_image(entries));
    fuzz::setup(argc, argv, seeds);
    return 0;
}

// Mode byte: bits 0-1 the text mode, bits 2-7 pick the argument values.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    fuzz::put(kPath, data + 1, size - 1);
    const i32 pick = mode >> 2;
    i32 n[9];
    for (int k = 0; k < 9; ++k) n[k] = kInts[(pick + k * 5) % 16];
    const double* r = kReals + pick % 8;
    const char* t = kStrings[pick % 4];
    use_mode(mode & 3);
    fuzz::attempt([&] {
        TxtRes table;
        table.load(kPath);
        const i32 count = table.count < 64 ? table.count : 64;
        for (i32 i = 0; i < count; ++i) {
            const TxtResEntry& e = table.entries[i];
            table.get_raw(e.key, e.number);
            table.get_raw_by_id(e.id);
            table.get_text(e.key, e.number, n[0], t, r[0], n[1], n[2], t, n[3], n[4], n[5]);
            table.get_text(e.key, e.number, t, r[0], n[0]);
            table.get_text_by_id(e.id, r[0], n[0], t, n[1]);
            table.get_text_by_id(e.id);
        }
        // Lookups that may find nothing.
        table.get_text("NOKEY", 0, n[0], t, r[0]);
        table.get_text_by_id(-5, t, n[0]);
    });
    use_mode(0);
    return 0;
}
