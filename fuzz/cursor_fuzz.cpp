// The mouse cursor's resources: CURSOR.RES (shape table), I_CURSOR.RES
// (images) and PAL_STD.RES (palette). The first byte picks which of the three
// files the input replaces; the other two stay well formed, as the writers
// made them. Every shape is then selected and painted; a palette input also
// goes through the device layer's two palette readers.
#include <string>
#include <vector>

#include "engine/app/mouse_cursor.h"
#include "engine/device/palette.h"
#include "engine/device/surface.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/cursor_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

const char* const kFiles[3] = {"RESOURCE\\CURSOR.RES", "RESOURCE\\I_CURSOR.RES", "RESOURCE\\PAL_STD.RES"};
std::string good[3];

void make_good_files() {
    using datagen::CursorShape;
    std::vector<CursorShape> shapes = {
        {"ARROW", 0, 0, 3, 2, std::string("\x01\x02\xff\x03\xff\x04", 6)},
        {"WAIT", 15, 31, 32, 32, std::string(32 * 32, '\x07')},
        {"DOT", 31, 31, 1, 1, std::string("\xff", 1)},
    };
    std::vector<std::string> images;
    for (const CursorShape& s : shapes) images.push_back(datagen::cursor_image(s));
    std::vector<std::uint32_t> offsets;
    good[1] = datagen::res_db_image(images, &offsets);
    good[0] = datagen::cursor_table_image(shapes, offsets);
    std::string rgb;
    for (int i = 0; i < 768; ++i) rgb.push_back(char(i * 7));
    good[2] = datagen::pal_std_image(rgb);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    make_good_files();
    std::vector<std::string> seeds;
    for (int which = 0; which < 3; ++which) seeds.push_back(std::string(1, char(which)) + good[which]);
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int which = data[0] % 3;
    for (int i = 0; i < 3; ++i) {
        if (i == which)
            fuzz::put(kFiles[i], data + 1, size - 1);
        else
            fuzz::put(kFiles[i], good[i]);
    }
    fuzz::attempt([&] {
        MouseCursor cursor;
        cursor.init(2);
        for (i32 n = -1; n <= cursor.shape_count + 1 && n < 64; ++n) {
            cursor.select_shape(n);
            cursor.move_to(10 + n, 20 - n);
            cursor.grow_tracked_area(5, 5);
        }
        cursor.select_shape(0);
        cursor.deinit();
        if (which == 2) {
            DisplayFormat display;
            display.load_palette(kFiles[2]);
            PaletteBuffer buffer;
            buffer.allocate();
            load_palette_entries(kFiles[2], buffer.table);
        }
    });
    return 0;
}
