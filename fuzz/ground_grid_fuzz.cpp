// Ground grid files of city map sectors. Byte 0 picks the format (bit 0:
// 1 or 2) and whether the vertex planes are read (bit 1); the rest is the
// file. The grid size the stage file gives is taken from the file itself, so
// the planes are reached.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/city/ground_grid.h"
#include "tools/datagen/ground_grid_writer.h"

namespace {

std::string seed(int format) {
    datagen::GroundGridImage g;
    g.format = format;
    g.columns = 3;
    g.rows = 2;
    g.groups = {"Street"};
    g.materials = {"GRASS", "ROAD"};
    g.records.assign(12, {});
    g.records[0][0] = 1;
    g.records[0][11] = 1;
    g.records[0][13] = 2;
    g.records[4][0] = 1;
    g.records[4][11] = 2;
    g.records[4][format == 1 ? 15 : 31] = 1;
    g.subdivisions.push_back(std::vector<std::array<std::uint8_t, 5>>(9, {1, 2, 3, 4, 5}));
    return std::string(1, char(format == 1 ? 2 : 3)) + datagen::ground_grid_image(g);
}

// The format-2 seed with 2^31 - 1 columns and one row: a vertex count that
// wraps in 32 bits.
std::string widest() {
    std::string s = seed(2);
    const size_t at = 1 + size_t(u8(s[1]) | u8(s[2]) << 8);
    const char columns_rows[8] = {'\xFF', '\xFF', '\xFF', '\x7F', 1, 0, 0, 0};
    s.replace(at, 8, columns_rows, 8);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv, {seed(1), seed(2), widest()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int format = (data[0] & 1) ? 2 : 1;
    const bool vertices = data[0] & 2;
    const u8* file = data + 1;
    const i32 length = i32(size - 1);
    const i32 skip = format == 2 && length >= 2 ? (file[0] | file[1] << 8) : 0;
    i32 columns = 0, rows = 0;
    if (skip >= 0 && skip + 8 <= length) {
        const u8* p = file + skip;
        columns = i32(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24);
        rows = i32(u32(p[4]) | u32(p[5]) << 8 | u32(p[6]) << 16 | u32(p[7]) << 24);
    }
    fuzz::attempt([&] {
        GroundGrid grid;
        if (!grid.read(file, length, format, columns, rows, vertices, "FUZZ.GR2")) return;
        if (!grid.records) return;
        for (i32 x = 0; x <= grid.columns; ++x)
            for (i32 y = 0; y <= grid.rows; ++y) {
                volatile i32 sink = grid.height(x, y) + grid.group_number(x, y);
                (void)sink;
                if (const GroundGrid::Subdivision* s = grid.subdivision(x, y)) sink = s->height(s->n * (s->n + 2));
                if (grid.has_ground(x, y) && (x >= grid.columns || y >= grid.rows)) __builtin_trap();
            }
    });
    return 0;
}
