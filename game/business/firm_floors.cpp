// A firm's storeys, built from its building's floor files in FLX\, and the
// fixed items every restaurant has, placed from marks in the grids: the
// lobby door, the stairs and the windows. The layout floor, where idle staff
// wait off stage, is built from the same files when first needed.
#include <cstdio>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_fixtures.h"
#include "game/business/floor_file.h"
#include "game/business/group.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"

namespace {

constexpr i32 kMaxPath = 260;

// Building records count from 1; an index outside the table gives null, which the callers must
// test.
const BuildingRecord* record_of(const Firm& firm) {
    return firm.building_record >= 1 && firm.building_record <= building_res.count
               ? building_res.get(firm.building_record)
               : nullptr;
}

// A whole file read into the tracked heap; null when it cannot be read.
u8* read_file_bytes(const char* path, u32* size) {
    File file;
    if (!file.open(path, false, false)) return nullptr;
    *size = file.size();
    // At least one byte is requested, so an empty file still gets a real buffer and null keeps
    // meaning failure. On success the caller owns the buffer and frees it with MEM_DEL.
    u8* bytes = static_cast<u8*>(MEM_ALLOC(i32(*size > 0 ? *size : 1)));
    const bool read = file.read_whole(bytes, i32(*size));
    file.close();
    if (!read) {
        MEM_DEL(bytes);
        return nullptr;
    }
    return bytes;
}

}  // namespace

Floor* Firm::get_floor(i32 i) const { return floor_array.get(get_floor_id(i)); }

Item* Firm::get_floor_stair(i32 i) const {
    const Floor* floor = get_floor(i);
    return floor ? item_array.get(floor->stair_item_id) : nullptr;
}

Floor* Firm::find_layout_floor() const { return layout_floor_id ? floor_array.get(layout_floor_id) : nullptr; }

// The second lookup returns null when the build failed. The id then still finds no floor, so the
// next call tries the files again.
Floor* Firm::get_layout_floor() {
    if (!find_layout_floor()) build_layout_floor();
    return find_layout_floor();
}

// Builds one floor from grid data and registers it in floor_array, returning its id there. When
// init refuses the data, the floor is deleted before it was ever registered, the reason is
// reported, and 0 tells the caller to stop.
i16 Firm::add_storey(const u8* data, i32 size, u8 kind, i16 level) {
    Floor* floor = mem_new<Floor>();
    const char* failure = nullptr;
    if (!floor->init(id, level, data, size, Floor::LayoutKind(kind), &failure)) {
        const BuildingRecord* r = record_of(*this);
        error.message("The floors of building %s cannot be built: %s", r ? r->name : "?", failure ? failure : "");
        mem_delete(floor);
        return 0;
    }
    floor->kind = Floor::KIND_FLOOR;
    return i16(floor_array.add(floor));
}

// The storeys, from "FLX\<model>[O].FLR" (a frame per storey) or else one
// "FLX\<model><suffix>.BMR" bitmap per storey.
void Firm::build_floors() {
    const BuildingRecord* r = record_of(*this);
    if (!r) return;
    // Checked before any file is opened, because the cell count w * h and both file readers rely
    // on these dimensions.
    if (const char* why = Floor::check_size(r->floor_width, r->floor_depth)) {
        error.message("The floor grid of building %s (%d x %d cells) is refused: %s", r->name, r->floor_width,
                      r->floor_depth, why);
        return;
    }
    const bool player = !is_ai_owned();
    const i32 w = r->floor_width, h = r->floor_depth;
    char path[kMaxPath];
    // A player's building with a single storey reads the file with the O suffix; every other case
    // reads the plain name.
    std::snprintf(path, sizeof path, "FLX\\%s%s.FLR", r->name, player && storeys == 1 ? "O" : "");
    if (misc.file_exists(path)) {
        FloorFlic flic;
        // Once an .FLR file exists the bitmaps are not tried, even if it fails to open; the firm
        // is then left without storeys.
        if (!flic.open_file(path, w, h)) return;
        const i32 main_floor = get_main_floor_index();
        for (i32 i = 1; i <= storeys; ++i) {
            // Basements below the first storey and storeys beyond the last
            // frame repeat the frame before.
            if (i == 1 || (i >= main_floor && flic.frame_count() >= i)) {
                // With main floor 3, four storeys and at least four frames, storey 1 calls
                // next_frame, storey 2 reuses its cells, and storeys 3 and 4 each call it again. A
                // failure ends the build only on storey 1, where there are no earlier cells to
                // reuse.
                if (!flic.next_frame() && i == 1) return;
            }
            const i16 floor_id = add_storey(flic.cells(), w * h, Floor::LAYOUT_FRAME, i16(i));
            // Stopping instead of skipping keeps a storey's place in the list equal to its level
            // number. Storeys already appended stay.
            if (!floor_id) return;
            floors.append(&floor_id);
        }
        return;
    }
    for (i32 j = 1; j <= storeys; ++j) {
        // Computer firms keep the empty suffix, so all their storeys read the same bitmap. A
        // player's single storey reads "-1", and storey 3 of a taller building reads "-23".
        char suffix[16] = "";
        if (player && storeys == 1)
            std::snprintf(suffix, sizeof suffix, "-1");
        else if (player)
            std::snprintf(suffix, sizeof suffix, "-2%d", j);
        std::snprintf(path, sizeof path, "FLX\\%s%s.BMR", r->name, suffix);
        // A missing bitmap ends the build without a message and leaves the storeys below it in
        // place.
        if (!misc.file_exists(path)) return;
        if (!add_bitmap_storey(path, r, i16(j), &floors)) return;
    }
}

// Serves both kinds of floor: with a list the new id is appended as a storey, and with a null list
// it becomes the layout floor. False means nothing was registered.
bool Firm::add_bitmap_storey(const char* path, const BuildingRecord* r, i16 level, DynArray* list) {
    u32 size = 0;
    u8* bytes = read_file_bytes(path, &size);
    if (!bytes) {
        error.message("The floor bitmap %s cannot be read", path);
        return false;
    }
    i32 data_size = 0;
    const u8* rows = floor_bitmap_rows(bytes, size, path, r->name, r->floor_width, r->floor_depth, &data_size);
    const i16 floor_id = rows ? add_storey(rows, data_size, Floor::LAYOUT_BITMAP, level) : 0;
    // The rows come out of this buffer, so it is freed only after add_storey has used them. Null
    // rows reach this point too, so a refused bitmap does not leak it.
    MEM_DEL(bytes);
    if (!floor_id) return false;
    if (list)
        list->append(&floor_id);
    else
        layout_floor_id = floor_id;
    return true;
}

void Firm::build_layout_floor() {
    const BuildingRecord* r = record_of(*this);
    // An unfit grid size is passed over silently here, while build_floors reports it.
    if (!r || Floor::check_size(r->floor_width, r->floor_depth)) return;
    char path[kMaxPath];
    std::snprintf(path, sizeof path, "FLX\\%sO.FLR", r->name);
    if (misc.file_exists(path)) {
        FloorFlic flic;
        if (!flic.open_file(path, r->floor_width, r->floor_depth) || !flic.next_frame()) return;
        // The floor gets kLayoutLevel instead of a storey number and is not put in the floors
        // list, so loops over the storeys do not meet it. A failed add_storey leaves the id at 0.
        layout_floor_id =
            add_storey(flic.cells(), r->floor_width * r->floor_depth, Floor::LAYOUT_FRAME, Floor::kLayoutLevel);
        return;
    }
    std::snprintf(path, sizeof path, "FLX\\%s-1.BMR", r->name);
    // The result can be ignored, as get_layout_floor looks the floor up again afterwards.
    if (misc.file_exists(path)) add_bitmap_storey(path, r, Floor::kLayoutLevel, nullptr);
}

void Firm::delete_layout_floor() {
    if (find_layout_floor()) floor_array.del(layout_floor_id);
    // Cleared even when the floor was already gone, so that a stale id cannot later find another
    // floor and the next request builds afresh.
    layout_floor_id = 0;
}

// Deletes the floors while the list still names them, then empties the lists and resets the
// customer count. The layout floor is left alone; delete_layout_floor handles that one.
void Firm::delete_floors() {
    for (i32 i = floors.count; i >= 1; --i)
        if (get_floor(i)) floor_array.del(get_floor_id(i));
    floors.clear(true);
    units.clear(true);
    staff_list.clear(true);
    rooms.clear(true);
    customer_count = 0;
}

// ---- fixed items

void Firm::place_lobby_door() {
    Floor* floor = get_floor(1);
    FixedItemSpot spot;
    const i32 info = lobby_door_info(firm_type);
    // The spot is filled only when the search succeeds, so this test must come before its use. On
    // any failure lobby_door_id keeps its previous value.
    if (!floor || !info || !find_lobby_door_spot(*floor, &spot)) return;
    lobby_door_id = floor->add_item(info, spot.direction, spot.x, spot.y, false, false);
}

void Firm::place_stairs() {
    // The corner is read from the first storey alone and used for all of them, so the stairs stand
    // at the same cell on every storey.
    Floor* first = get_floor(1);
    i32 x = 0, y = 0;
    if (!first || !find_stair_corner(*first, &x, &y)) return;
    for (i32 i = floors.count; i >= 1; --i) {
        Floor* floor = get_floor(i);
        // The last storey takes the top stair type; in a firm with one storey that is storey 1
        // itself.
        const i32 info = stair_info(i == floors.count);
        if (!floor || !info) continue;
        // The id is kept on the floor so that get_floor_stair can find the item again.
        floor->stair_item_id = floor->add_item(info, FIXED_FACING_UP, x, y, false, false);
    }
}

void Firm::place_windows() {
    const i32 info = window_info(firm_type);
    if (!info) return;
    // Unlike the stairs, windows follow each storey's own grid, so storeys may differ in number
    // and position.
    for (i32 i = 1; i <= floors.count; ++i) {
        Floor* floor = get_floor(i);
        if (!floor) continue;
        for_each_window_spot(
            *floor, [&](const FixedItemSpot& s) { floor->add_item(info, s.direction, s.x, s.y, false, false); });
    }
}

// Needs place_lobby_door to have set the door first. Without a first storey, a door id or a placed
// item it returns false and leaves the four outputs untouched.
bool Firm::get_door_waiting_area(i32* x1, i32* y1, i32* x2, i32* y2) const {
    const Floor* floor = get_floor(1);
    if (!floor || !lobby_door_id) return false;
    ItemPlacement door;
    floor->get_item_placement(lobby_door_id, &door);
    if (!door.item) return false;
    return door_waiting_area(door.x1, door.y1, door.x2, door.y2, door.direction, x1, y1, x2, y2);
}

// Sums over the firm's storeys; items on the layout floor are not counted, since that floor is not
// in the list.
i32 Firm::count_items(i32 item_class, i32 item_type) const {
    i32 n = 0;
    for (i32 i = 1; i <= floors.count; ++i)
        if (const Floor* floor = get_floor(i)) n += floor->count_items(item_class, item_type);
    return n;
}
