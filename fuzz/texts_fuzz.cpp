// Text tables (T_*.TXR) and the text formatter on their texts, in each text
// mode. The first byte picks the mode and the argument values, the rest is
// the table.
//
// The formatter takes its arguments by the kinds the text's placeholders ask
// for, and a damaged text may ask for any kind. So every integer or string
// argument is passed as a pointer into two pages mapped where the low 32 bits
// of an address are a small number (0.., and -4096..-1), above the
// sanitizer's shadow memory: read as a string it
// is a terminated text, read as an integer it is that number. Floating point
// arguments travel apart from them and are always sane values.
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/base/text_format.h"
#include "engine/base/txt_res.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/txr_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\T_FUZZ.TXR";
constexpr uintptr_t kLowPage = 0x100100000000;   // integers 0..4095
constexpr uintptr_t kHighPage = 0x1001FFFFF000;  // integers -4096..-1
constexpr size_t kPage = 4096;

void map_page(uintptr_t at) {
    void* page = mmap(reinterpret_cast<void*>(at), kPage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (page != reinterpret_cast<void*>(at)) {
        std::perror("mmap");
        std::abort();
    }
    auto* bytes = static_cast<char*>(page);
    for (size_t i = 0; i < kPage; ++i) bytes[i] = char('a' + i % 26);
    // Short texts every so often, and two zero bytes at the end for two-byte units.
    for (size_t i = 40; i < kPage; i += 41) bytes[i] = 0;
    bytes[kPage - 1] = bytes[kPage - 2] = bytes[kPage - 3] = bytes[kPage - 4] = 0;
}

const char* arg_for(i32 value) {
    if (value >= 0) return reinterpret_cast<const char*>(kLowPage + size_t(value % 4096));
    return reinterpret_cast<const char*>(kHighPage + kPage - size_t(-(value % 4096 ? value % 4096 : -4096)));
}

const i32 kInts[16] = {0, 1, 2, 3, 4, 5, 7, 10, 99, 999, 1000, 3999, 4000, -1, -2, -1000};
const double kReals[8] = {0.0, 1.5, -0.005, 999.995, 1000.0, -123456.78, 1e9, 2147483647.0};

void use_mode(int mode) {
    char_routines = &char_routines_mode[mode];
    char_unit_size = mode == 2 ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    map_page(kLowPage);
    map_page(kHighPage);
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
    const char* a[9];
    for (int k = 0; k < 9; ++k) a[k] = arg_for(kInts[(pick + k * 5) % 16]);
    const double* r = kReals;
    use_mode(mode & 3);
    fuzz::attempt([&] {
        TxtRes table;
        table.load(kPath);
        const i32 count = table.count < 64 ? table.count : 64;
        for (i32 i = 0; i < count; ++i) {
            const TxtResEntry& e = table.entries[i];
            table.get_raw(e.key, e.number);
            table.get_raw_by_id(e.id);
            table.get_text(e.key, e.number, a[0], a[1], a[2], r[0 + pick % 2], r[1], r[2], r[3], r[4], r[5], r[6], r[7],
                           a[3], a[4], a[5], a[6], a[7], a[8]);
            table.get_text_by_id(e.id, a[0], a[1], a[2], r[pick % 8], r[1], r[2], r[3], r[4], r[5], r[6], r[7], a[3],
                                 a[4], a[5], a[6], a[7], a[8]);
        }
        // Lookups that may find nothing; a damaged table may hold them, so
        // they get arguments like every other call.
        table.get_text("NOKEY", 0, a[0], a[1], a[2], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], a[3], a[4], a[5],
                       a[6], a[7], a[8]);
        table.get_text_by_id(-5, a[0], a[1], a[2], r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], a[3], a[4], a[5],
                             a[6], a[7], a[8]);
    });
    use_mode(0);
    return 0;
}
