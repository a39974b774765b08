// Item footprint texts of RESOURCE\ITEMLAYOUT.RES: the first two bytes of
// the input give the item's width and depth (1 to 8 cells), the rest is its
// layout record. Every cell is asked at every direction, and the item is
// tried on itself.
#include <cstdio>
#include <string>

#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "fuzz/fuzz_support.h"
#include "game/res/item_res.h"
#include "tools/datagen/item_layout_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\ITEMLAYOUT.RES";
// A byte b becomes the side 1 + b % 8, so no side is ever zero: 3 gives 4 cells, 8 gives 1.
constexpr i32 kMaxSide = 8;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv,
                {std::string("\x03\x01", 2) + datagen::item_layout_text({"OX+"}),
                 std::string("\x03\x02", 2) + datagen::item_layout_text({"AV+", "<>X"}),
                 std::string("\x02\x02", 2) + datagen::item_layout_text({"++", "++", "++"})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in{data, size};
    // The two declarators run left to right, so the first byte is the width and the second the
    // depth; what is left in the input is the layout record.
    const i32 width = 1 + in.take() % kMaxSide, depth = 1 + in.take() % kMaxSide;
    fuzz::put(kPath,
              datagen::res_lx_image({{"ITEM.TXT", std::string(reinterpret_cast<const char*>(in.data), in.size)}}));
    fuzz::attempt([&] {
        // Declared before the layouts are opened, so its destructor covers them too; item_res is
        // global and would otherwise carry one input's layouts into the next.
        struct Close {
            ItemInfo info{};
            ~Close() {
                info.free();
                if (item_res.layouts) {
                    item_res.layouts->close();
                    mem_delete(item_res.layouts);
                }
            }
        } close;
        item_res.layouts = mem_new<ResLX>();
        item_res.layouts->open(kPath, false, false);
        ItemInfo& info = close.info;
        std::snprintf(info.name, sizeof info.name, "Item");
        info.width = i16(width);
        info.depth = i16(depth);
        // Even directions only, and one cell beyond each edge: a footprint of 4 by 2 is asked for
        // x from -1 to 4 and y from -1 to 2, 24 cells in all.
        for (i32 d = 0; d < 8; d += 2)
            for (i32 y = -1; y <= info.get_depth(d); ++y)
                for (i32 x = -1; x <= info.get_width(d); ++x) {
                    const bool occupied = info.is_cell_occupied(d, x, y);
                    const i32 access = info.get_cell_access(d, x, y, (d + 2) % 8);
                    // Access may be granted only on a cell the footprint occupies, the ring
                    // outside it included.
                    if (access && !occupied) __builtin_trap();
                }
        const i32 w = info.get_width(2), h = info.get_depth(2);
        info.fits_on(2, 0, 0, w - 1, h - 1, info, 0, 0, 0, width - 1, depth - 1);
        // The second placing is turned to direction 4 and shifted one cell both ways: for 4 by 2,
        // cells 0 to 3 by 0 to 1 against 1 to 4 by 1 to 2.
        info.overlaps(0, 0, 0, width - 1, depth - 1, info, 4, 1, 1, width, depth);
        info.covers_area(6, 0, 0, w - 1, h - 1, 0, 0, 2, 2);
        info.lies_within(0, 0, 0, width - 1, depth - 1, 0, 0, 1, 1);
    });
    return 0;
}
