// Floor map files: the cell types of a place's grid, run-length coded column
// by column ("FlrM", width, height, then runs of a code letter and a length
// 1..255). Place scripts load them to lay out a place in one step. A map is
// decoded whole before the grid is touched, so a damaged file leaves the
// place as it was.
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/place.h"

namespace {

// The code letters of cell types 0..14.
constexpr char kCodes[Floor::kCellTypeCount + 1] = "AOUISsWwLDdTuGg";

void refuse(const File& file, const char* why) {
    error.message("Error: The floor map file, \"%s\", %s; the place keeps its cells.", file.name, why);
}

}  // namespace

char floor_map::cell_code(u8 type) { return type < Floor::kCellTypeCount ? kCodes[type] : kCodes[Floor::OPEN]; }

u8 floor_map::cell_type(char code) {
    for (i32 t = 0; t < Floor::kCellTypeCount; ++t)
        if (kCodes[t] == code) return u8(t);
    return Floor::OPEN;
}

bool Place::write_floor_map(File& file) const {
    u8 header[floor_map::kHeaderBytes];
    std::memcpy(header, floor_map::kMagic, 4);
    header[4] = u8(width), header[5] = u8(u16(width) >> 8);
    header[6] = u8(height), header[7] = u8(u16(height) >> 8);
    if (!file.write(header, floor_map::kHeaderBytes)) return false;
    u8 last = 255;
    i32 run = 0;
    auto flush = [&] {
        const u8 pair[2] = {u8(floor_map::cell_code(last)), u8(run)};
        return file.write(pair, 2);
    };
    for (i32 x = 0; x < width; ++x)
        for (i32 y = 0; y < height; ++y) {
            const u8 type = cell(x, y)->type;
            if (type == last && run != 0 && run != floor_map::kMaxRun) {
                ++run;
                continue;
            }
            if (run && !flush()) return false;
            last = type;
            run = 1;
        }
    return !run || flush();
}

bool Place::read_floor_map(File& file) {
    u8 header[floor_map::kHeaderBytes];
    if (!file.read_whole(header, floor_map::kHeaderBytes) || std::memcmp(header, floor_map::kMagic, 4) != 0) {
        error.message("Error: The input file, \"%s\", is not a valid Floor Map file.", file.name);
        return false;
    }
    const i32 w = i16(header[4] | header[5] << 8), h = i16(header[6] | header[7] << 8);
    if (check_size(w, h)) {
        refuse(file, "gives a size outside 1 x 1 to 256 x 200 cells");
        return false;
    }
    // Decoded in file order, column by column.
    u8* types = static_cast<u8*>(MEM_ALLOC(w * h));
    const i32 total = w * h;
    const char* why = nullptr;
    for (i32 done = 0; done < total && !why;) {
        u8 pair[2];
        if (!file.read_whole(pair, 2))
            why = "ends before its grid is full";
        else if (pair[1] == 0 || pair[1] > total - done)
            why = "holds a run past the end of its grid";
        else {
            std::memset(types + done, floor_map::cell_type(char(pair[0])), pair[1]);
            done += pair[1];
        }
    }
    if (why) {
        MEM_DEL(types);
        refuse(file, why);
        return false;
    }
    resize_grid(w, h);
    for (i32 x = 0, i = 0; x < w; ++x)
        for (i32 y = 0; y < h; ++y) *cell(x, y) = Cell{types[i++], 0};
    MEM_DEL(types);
    compute_bounds();
    refresh_views();
    return true;
}

void Place::resize_grid(i32 grid_width, i32 grid_height) {
    if (check_size(grid_width, grid_height)) return;
    Cell* grown =
        static_cast<Cell*>(mem.alloc_zero(grid_width * grid_height * i32(sizeof(Cell)), "Floor.cpp", __LINE__));
    for (i32 y = 0; y < grid_height; ++y)
        for (i32 x = 0; x < grid_width; ++x) {
            u8 type = OPEN;
            if (x < width && y < height)
                type = cell(x, y)->type;
            else if (x == 0 || y == 0 || x == grid_width - 1 || y == grid_height - 1)
                type = WALL_CAN_SHARE;
            grown[y * grid_width + x] = Cell{type, 0};
        }
    free_grid();
    cells = grown;
    width = i16(grid_width);
    height = i16(grid_height);
    compute_bounds();
}
