// RESOURCE\ITEM.BIN, the item tables' binary cache: the whole input is the
// image, read into the item tables and, when accepted, written again,
// compared with its own image and every definition's footprint asked for.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/res/item_res.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // An empty table, and one of counts the bytes do not hold.
    std::string empty(83, '\0');
    std::string overcounted = empty;
    overcounted[0] = 2;
    fuzz::setup(argc, argv, {empty, overcounted});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        ItemRes table;
        if (!table.read_bin(data, i32(size))) return;
        const std::vector<u8> again = table.bin_image();
        if (!table.matches_bin(again.data(), i32(again.size()))) __builtin_trap();
        for (i32 i = 1; i <= table.info_count; ++i) {
            const ItemInfo* info = table.get_info(i);
            (void)info->get_width(2);
            (void)info->get_theme(1);
        }
    });
    return 0;
}
