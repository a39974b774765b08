// The saved form of the items: the Object block, the item's 77 bytes of the
// record in the 32-bit layout and one 16-bit unit id per user slot, then
// each item class's own block after it, every block through its field table
// (interior_tables.h). It stands with the save, above the interiors it
// writes, so the items need nothing of the save's floor.
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/save/interior_tables.h"

// The 77-byte block goes through its field table (interior_tables.h).
i32 Item::save_item(File& file) {
    if (!Object::save(file)) return 0;
    u8 b[kSaveBlockSize];
    to_image(interior_tables::kItem, this, b);
    if (!file.write(b, kSaveBlockSize)) return 0;
    if (user_slot_count > 0) {
        u8* slots = static_cast<u8*>(MEM_ALLOC(2 * user_slot_count));
        for (i32 i = 0; i < user_slot_count; ++i) put16(slots + 2 * i, u16(user_slots[i]));
        const bool ok = file.write(slots, 2 * user_slot_count);
        MEM_DEL(slots);
        if (!ok) return 0;
    }
    return 1;
}

i32 Item::load_item(File& file) {
    u8 b[kSaveBlockSize];
    if (!Object::load(file) || !file.read_whole(b, kSaveBlockSize)) return 0;
    free_user_slots();
    from_image(interior_tables::kItem, b, this);
    const i16 slot_count = user_slot_count;
    user_slot_count = 0;
    // A negative count is a damaged file, not a block to allocate.
    if (slot_count < 0) return 0;
    anim_name[kAnimNameSize - 1] = 0;
    actor = 0;
    particle_holder.particle = 0;
    if (slot_count > 0) {
        u8* raw = static_cast<u8*>(MEM_ALLOC(2 * slot_count));
        const bool ok = file.read_whole(raw, 2 * slot_count);
        if (ok) {
            user_slot_count = slot_count;
            user_slots = static_cast<i16*>(MEM_ALLOC(i32(sizeof(i16)) * slot_count));
            for (i32 i = 0; i < slot_count; ++i) user_slots[i] = i16(get16(raw + 2 * i));
        }
        MEM_DEL(raw);
        if (!ok) return 0;
    }
    return 1;
}

i32 Item::save(File& file) { return save_item(file); }

i32 Item::save_empty_part(File& file) {
    const u8 none[1] = {};
    return file.write(none, 0) ? 1 : 0;
}

i32 Item::load_empty_part(File& file) {
    u8 none[1];
    return file.read_whole(none, 0) ? 1 : 0;
}

i32 Item::load(File& file) { return load_item(file); }

// The door's state time is one of the tick clock, which a new run does not
// share: its field table carries it as its age at the save. A state whose
// animation has played out (or that has none) is done however much older it
// gets, so it is saved as just done: a game saved, loaded and saved again at
// once saves the same bytes, however long the tick clock ran in between.
// Without its actor the door cannot tell its animation's length: a closed
// one (a computer company's door is never anything else) waits for walkers
// whatever its age and is saved as just closed, any other state's age is
// saved as it is.
i32 ItemLobbyDoor::save(File& file) {
    using namespace interior_tables;
    const u32 length = anim_length(state);
    if (get_actor() && sys.last_tick_time - state_time > length) state_time = sys.last_tick_time - length;
    if (!get_actor() && state == CLOSED) state_time = sys.last_tick_time;
    return save_item(file) && save_block<kLobbyDoorBytes>(file, kLobbyDoor, this) && walkers.write_file(file) ? 1 : 0;
}

i32 ItemLobbyDoor::load(File& file) {
    using namespace interior_tables;
    if (!load_item(file) || !load_block<kLobbyDoorBytes>(file, kLobbyDoor, this)) return 0;
    if (state > CLOSING) state = CLOSED;
    return walkers.read_file(file) ? 1 : 0;
}

i32 ItemRestroomDoor::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kRestroomDoorBytes>(file, kRestroomDoor, this) ? 1 : 0;
}

i32 ItemRestroomDoor::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kRestroomDoorBytes>(file, kRestroomDoor, this) ? 1 : 0;
}

i32 ItemFoodLift::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kFoodLiftBytes>(file, kFoodLift, this) ? 1 : 0;
}

i32 ItemFoodLift::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kFoodLiftBytes>(file, kFoodLift, this) ? 1 : 0;
}

// Each class's own block goes through its field table (interior_tables.h).
i32 ItemLight::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kLightBytes>(file, kLight, this) ? 1 : 0;
}

i32 ItemLight::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kLightBytes>(file, kLight, this) ? 1 : 0;
}

i32 ItemTV::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kTVBytes>(file, kTV, this) ? 1 : 0;
}

i32 ItemTV::load(File& file) {
    using namespace interior_tables;
    if (!load_item(file) || !load_block<kTVBytes>(file, kTV, this)) return 0;
    on_add();
    return 1;
}

i32 ItemIconArrow::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kIconArrowBytes>(file, kIconArrow, this) ? 1 : 0;
}

i32 ItemIconArrow::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kIconArrowBytes>(file, kIconArrow, this) ? 1 : 0;
}

i32 ItemWindowLight::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kWindowLightBytes>(file, kWindowLight, this) ? 1 : 0;
}

i32 ItemWindowLight::load(File& file) {
    using namespace interior_tables;
    if (!load_item(file) || !load_block<kWindowLightBytes>(file, kWindowLight, this)) return 0;
    effect_actor = 0;
    return 1;
}

// The stage's group and the prop's stage and row go through their field
// tables (interior_tables.h); the stage's props follow as a list.
i32 ItemStage::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kStageBytes>(file, kStage, this) && props.write_file(file) ? 1 : 0;
}

i32 ItemStage::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kStageBytes>(file, kStage, this) && props.read_file(file) ? 1 : 0;
}

i32 ItemPerform::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kPerformBytes>(file, kPerform, this) ? 1 : 0;
}

i32 ItemPerform::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kPerformBytes>(file, kPerform, this) ? 1 : 0;
}

// The chair's, the dining chair's, the table's and the seat item's own
// blocks go through their field tables (interior_tables.h).
i32 ItemChair::save_chair(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kChairBytes>(file, kChair, this) ? 1 : 0;
}

i32 ItemChair::load_chair(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kChairBytes>(file, kChair, this) ? 1 : 0;
}

i32 ItemChair::save(File& file) { return save_chair(file); }
i32 ItemChair::load(File& file) { return load_chair(file); }

i32 ItemDiningChair::save(File& file) {
    using namespace interior_tables;
    return save_chair(file) && save_block<kDiningChairBytes>(file, kDiningChair, this) && extra_items.write_file(file)
               ? 1
               : 0;
}

i32 ItemDiningChair::load(File& file) {
    using namespace interior_tables;
    return load_chair(file) && load_block<kDiningChairBytes>(file, kDiningChair, this) && extra_items.read_file(file)
               ? 1
               : 0;
}

i32 ItemDiningTable::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kDiningTableBytes>(file, kDiningTable, this) ? 1 : 0;
}

i32 ItemDiningTable::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kDiningTableBytes>(file, kDiningTable, this) ? 1 : 0;
}

i32 ItemSeatItem::save(File& file) {
    using namespace interior_tables;
    return save_item(file) && save_block<kSeatItemBytes>(file, kSeatItem, this) ? 1 : 0;
}

i32 ItemSeatItem::load(File& file) {
    using namespace interior_tables;
    return load_item(file) && load_block<kSeatItemBytes>(file, kSeatItem, this) ? 1 : 0;
}
