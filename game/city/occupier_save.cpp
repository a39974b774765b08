// How occupiers are saved with the game: the Object block, the 13 occupier
// bytes, the placement matrix of every DirOccupier and each class's own
// fields, field by field in the 32-bit little-endian layout. Pointer slots of
// the layout are written as 1 when the data behind them follows, else 0, and
// only that is taken from them on reading.

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/building.h"
#include "game/city/occupier.h"

namespace {

// Bytes in the file: 16 floats for the matrix, two 32-bit values for a road, and 4 + 2 + 4 + 2 for
// an empty plot. A changed size shifts everything saved after it, so existing saves would be
// misread.
constexpr i32 kMatrixSize = 64, kRoadSize = 8, kEmptySpaceSize = 12, kBuildingBlockSize = 32;
// The most storeys a saved building may claim.
constexpr i32 kMaxStoreys = 1000;

}  // namespace

i32 Occupier::save_occupier(File& file) {
    if (!Object::save(file)) return 0;
    // Packed without padding, 2 + 1 + 5 * 2 = 13 bytes, so city starts at the odd offset 3 and a
    // plain struct copy would not match.
    u8 b[kSaveSize];
    put16(b, u16(id));
    b[2] = type;
    put16(b + 3, u16(city));
    put16(b + 5, u16(cell_x));
    put16(b + 7, u16(cell_y));
    put16(b + 9, u16(cells_wide));
    put16(b + 11, u16(cells_high));
    return file.write(b, kSaveSize) ? 1 : 0;
}

i32 Occupier::load_occupier(File& file) {
    u8 b[kSaveSize];
    // Object's part lies first in the file, so it is loaded first. The fields here are set only
    // once all 13 bytes are in, though Object's own may have changed by then.
    if (!Object::load(file) || !file.read_whole(b, kSaveSize)) return 0;
    id = i16(get16(b));
    type = b[2];
    city = i16(get16(b + 3));
    cell_x = i16(get16(b + 5));
    cell_y = i16(get16(b + 7));
    cells_wide = i16(get16(b + 9));
    cells_high = i16(get16(b + 11));
    return 1;
}

i32 DirOccupier::save_dir_occupier(File& file) {
    if (!save_occupier(file)) return 0;
    u8 b[kMatrixSize];
    // Row by row: i = 6 is row 1, column 2, at byte 24.
    for (i32 i = 0; i < 16; ++i) put_f32(b + 4 * i, matrix.m[i / 4][i % 4]);
    return file.write(b, kMatrixSize) ? 1 : 0;
}

i32 DirOccupier::load_dir_occupier(File& file) {
    u8 b[kMatrixSize];
    if (!load_occupier(file) || !file.read_whole(b, kMatrixSize)) return 0;
    for (i32 i = 0; i < 16; ++i) matrix.m[i / 4][i % 4] = get_f32(b + 4 * i);
    return 1;
}

i32 Road2Occupier::save(File& file) {
    if (!save_dir_occupier(file)) return 0;
    u8 b[kRoadSize];
    put32(b, u32(road_city_id));
    put32(b + 4, u32(road_number));
    return file.write(b, kRoadSize) ? 1 : 0;
}

i32 Road2Occupier::load(File& file) {
    u8 b[kRoadSize];
    if (!load_dir_occupier(file) || !file.read_whole(b, kRoadSize)) return 0;
    road_city_id = i32(get32(b));
    road_number = i32(get32(b + 4));
    return 1;
}

// An empty lot writes its placement matrix and its own 12 bytes as one
// 76-byte block after the occupier's, the same bytes a DirOccupier followed
// by them would hold.
i32 OccupierEmptySpace::save(File& file) {
    if (!save_occupier(file)) return 0;
    u8 b[kMatrixSize + kEmptySpaceSize];
    for (i32 i = 0; i < 16; ++i) put_f32(b + 4 * i, matrix.m[i / 4][i % 4]);
    u8* own = b + kMatrixSize;
    own[0] = street;
    own[1] = plot_width;
    own[2] = plot_height;
    own[3] = sale_state;
    put16(own + 4, u16(view_rating));
    // Offset 6 is not a multiple of four, so the float goes through put_f32 and not through a
    // float pointer.
    put_f32(own + 6, land);
    put16(own + 10, u16(spare));
    return file.write(b, kMatrixSize + kEmptySpaceSize) ? 1 : 0;
}

i32 OccupierEmptySpace::load(File& file) {
    u8 b[kMatrixSize + kEmptySpaceSize];
    if (!load_occupier(file) || !file.read_whole(b, kMatrixSize + kEmptySpaceSize)) return 0;
    for (i32 i = 0; i < 16; ++i) matrix.m[i / 4][i % 4] = get_f32(b + 4 * i);
    const u8* own = b + kMatrixSize;
    street = own[0];
    plot_width = own[1];
    plot_height = own[2];
    sale_state = own[3];
    view_rating = i16(get16(own + 4));
    land = get_f32(own + 6);
    spare = i16(get16(own + 10));
    return 1;
}

i32 Building::save(File& file) {
    if (!save_dir_occupier(file)) return 0;
    u8 b[kBuildingBlockSize] = {};
    put16(b, u16(building_record));
    put16(b + 2, u16(street));
    put16(b + 4, u16(storeys));
    put16(b + 6, u16(map_value));
    put16(b + 8, u16(sale_state));
    put16(b + 10, u16(view_rating));
    // Only this flag tells of the actors: load skips the slot and calls resize_upgrade_actors
    // instead.
    put32(b + 12, upgrade_actors ? 1 : 0);
    put32(b + 16, storey_looks ? 1 : 0);
    put16(b + 20, u16(storey_look_count));
    b[22] = spare[0];
    b[23] = spare[1];
    put_f32(b + 24, land_cost);
    put_f32(b + 28, land_value_);
    // Fixed block, upgrades, then looks: load reads in this order, and the look count in the block
    // tells how long the last part is.
    if (!file.write(b, kBuildingBlockSize) || !upgrades.write_file(file)) return 0;
    if (storey_looks) {
        u8 looks[2 * (kMaxStoreys + 1)];
        for (i32 i = 0; i < storey_look_count; ++i) put16(looks + 2 * i, u16(storey_looks[i]));
        if (!file.write(looks, 2 * storey_look_count)) return 0;
    }
    return 1;
}

i32 Building::load(File& file) {
    u8 b[kBuildingBlockSize];
    if (!load_dir_occupier(file) || !file.read_whole(b, kBuildingBlockSize)) return 0;
    building_record = i16(get16(b));
    street = i16(get16(b + 2));
    storeys = i16(get16(b + 4));
    map_value = i16(get16(b + 6));
    sale_state = i16(get16(b + 8));
    view_rating = i16(get16(b + 10));
    const bool has_looks = get32(b + 16) != 0;
    storey_look_count = i16(get16(b + 20));
    spare[0] = b[22];
    spare[1] = b[23];
    land_cost = get_f32(b + 24);
    land_value_ = get_f32(b + 28);
    if (!upgrades.read_file(file)) return 0;
    // A building loaded over an earlier state gives up its old looks here, and the pointer is
    // cleared at once so that the early returns below leave nothing dangling.
    if (storey_looks) MEM_DEL(storey_looks);
    storey_looks = nullptr;
    if (has_looks) {
        // The count comes from the file and sizes a read into a fixed buffer of 1001 entries, so
        // it is checked first. A set flag with a count of 0 is refused as well.
        if (storey_look_count < 1 || storey_look_count > kMaxStoreys + 1) {
            error.message("A saved building has %d storey looks", storey_look_count);
            storey_look_count = 0;
            return 0;
        }
        u8 looks[2 * (kMaxStoreys + 1)];
        if (!file.read_whole(looks, 2 * storey_look_count)) {
            storey_look_count = 0;
            return 0;
        }
        // Allocated only after the read has succeeded, so a file cut short leaves a null pointer
        // and a count of 0.
        storey_looks = static_cast<i16*>(MEM_ALLOC(storey_look_count * i32(sizeof(i16))));
        for (i32 i = 0; i < storey_look_count; ++i) storey_looks[i] = i16(get16(looks + 2 * i));
    } else {
        // Without looks the file's count is ignored, to match the null pointer.
        storey_look_count = 0;
    }
    // The old actors go before the resize, which comes last so that the upgrades and storeys just
    // read are in place.
    if (upgrade_actors) MEM_DEL(upgrade_actors);
    upgrade_actors = nullptr;
    resize_upgrade_actors();
    return 1;
}
