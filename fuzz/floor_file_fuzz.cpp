// Restaurant floor files: the frames of a ".FLR" FLIC animation cut to a
// grid, and a ".BMR" bitmap checked against a grid, each then built into a
// floor. Byte 0: the kind (even: FLR, odd: BMR); bytes 1 and 2: the grid's
// width and height in cells; the rest is the file.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/business/floor_file.h"
#include "game/interior/floor.h"
#include "tools/datagen/floor_file_writer.h"
#include "tools/datagen/texture_writer.h"

namespace {

std::string header(bool bitmap, u8 width, u8 height) {
    return std::string{char(bitmap ? 1 : 0), char(width), char(height)};
}

void build(const u8* data, i32 size, Floor::LayoutKind kind, i32 width, i32 height) {
    Floor floor;
    floor.init_plain(width, height, data, size, kind, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const datagen::FloorLayout street = datagen::sample_floor_layout(12, 14, true);
    const datagen::FloorLayout upper = datagen::sample_floor_layout(12, 14, false);
    std::vector<std::string> seeds = {
        header(false, 12, 14) + datagen::floor_flr_file(12, 14, {street, upper}),
        header(false, 10, 14) + datagen::floor_flr_file(12, 14, {street}),
        header(true, 5, 3) + datagen::bmp_file(datagen::solid_image(5, 3, 0xFF000000u), 24),
        header(true, 4, 3) + datagen::bmp_file(datagen::solid_image(4, 3, 0xFFECEC5Cu), 32),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        fuzz::Bytes in{data, size};
        const bool bitmap = in.take() & 1;
        const i32 width = in.take(), height = in.take();
        if (bitmap) {
            i32 rows_size = 0;
            const u8* rows =
                floor_bitmap_rows(in.data, u32(in.size), "FLX\\FUZZ.BMR", "FUZZ", width, height, &rows_size);
            if (rows) build(rows, rows_size, Floor::LAYOUT_BITMAP, width, height);
            return;
        }
        FloorFlic flic;
        if (!flic.open_mem(in.data, u32(in.size), "FLX\\FUZZ.FLR", width, height)) return;
        for (i32 i = 0; i < flic.frame_count() && i < 4; ++i)
            if (flic.next_frame()) build(flic.cells(), width * height, Floor::LAYOUT_FRAME, width, height);
    });
    return 0;
}
