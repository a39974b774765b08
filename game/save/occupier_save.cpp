// How occupiers are saved with the game: the Object block, the 13 occupier
// bytes, the placement matrix of every DirOccupier and each class's own
// fields, each block through its field table (world_tables.h).

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/building.h"
#include "game/city/occupier.h"
#include "game/save/world_tables.h"

using namespace world_tables;

namespace {

// The most storeys a saved building may claim.
constexpr i32 kMaxStoreys = 1000;

}  // namespace

// Runs base first and stops at the first failed write, so a 0 can leave part of the record in the
// file. Derived classes call this helper before writing their own block, and load_occupier has to
// read in the same order.
i32 Occupier::save_occupier(File& file) {
    return Object::save(file) && save_block<kOccupierBytes>(file, kOccupier, this) ? 1 : 0;
}

i32 Occupier::load_occupier(File& file) {
    return Object::load(file) && load_block<kOccupierBytes>(file, kOccupier, this) ? 1 : 0;
}

i32 DirOccupier::save_dir_occupier(File& file) {
    return save_occupier(file) && save_block<kMatrixBytes>(file, kDirOccupier, this) ? 1 : 0;
}

i32 DirOccupier::load_dir_occupier(File& file) {
    return load_occupier(file) && load_block<kMatrixBytes>(file, kDirOccupier, this) ? 1 : 0;
}

i32 Road2Occupier::save(File& file) {
    return save_dir_occupier(file) && save_block<kRoadBytes>(file, kRoad, this) ? 1 : 0;
}

i32 Road2Occupier::load(File& file) {
    return load_dir_occupier(file) && load_block<kRoadBytes>(file, kRoad, this) ? 1 : 0;
}

// An empty lot writes its placement matrix and its own 12 bytes as one
// 76-byte block after the occupier's.
i32 OccupierEmptySpace::save(File& file) {
    // Starts from save_occupier, not save_dir_occupier: the matrix is already inside this class's
    // own block and would otherwise be written twice.
    return save_occupier(file) && save_block<kEmptySpaceBytes>(file, kEmptySpace, this) ? 1 : 0;
}

i32 OccupierEmptySpace::load(File& file) {
    return load_occupier(file) && load_block<kEmptySpaceBytes>(file, kEmptySpace, this) ? 1 : 0;
}

i32 Building::save(File& file) {
    if (!save_dir_occupier(file)) return 0;
    if (!save_block<kBuildingBytes>(file, kBuilding, this) || !upgrades.write_file(file)) return 0;
    // The looks come last, after the upgrades list, with no count in front of them; three looks
    // add just 6 bytes.
    if (storey_looks) {
        u8 looks[2 * (kMaxStoreys + 1)];
        for (i32 i = 0; i < storey_look_count; ++i) put16(looks + 2 * i, u16(storey_looks[i]));
        if (!file.write(looks, 2 * storey_look_count)) return 0;
    }
    return 1;
}

i32 Building::load(File& file) {
    u32 present = 0;
    if (!load_dir_occupier(file) || !load_block<kBuildingBytes>(file, kBuilding, this, &present)) return 0;
    // Whether looks follow in the file is told by this bit, not by the storey_looks pointer, which
    // is freed and cleared below.
    const bool has_looks = present & kBuildingHasLooks;
    if (!upgrades.read_file(file)) return 0;
    if (storey_looks) MEM_DEL(storey_looks);
    storey_looks = nullptr;
    if (has_looks) {
        // The bound keeps the read inside the buffer: at most 1001 looks, or 2002 bytes. Each
        // failure from here on zeroes the count, so it agrees with the null array.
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
        storey_looks = static_cast<i16*>(MEM_ALLOC(storey_look_count * i32(sizeof(i16))));
        // The cast to i16 restores the sign: a look of -1 is stored as 0xFFFF and comes back as
        // -1.
        for (i32 i = 0; i < storey_look_count; ++i) storey_looks[i] = i16(get16(looks + 2 * i));
    } else {
        storey_look_count = 0;
    }
    // The old actor array is dropped before the resize, so nothing from before the load is carried
    // over.
    if (upgrade_actors) MEM_DEL(upgrade_actors);
    upgrade_actors = nullptr;
    resize_upgrade_actors();
    return 1;
}
