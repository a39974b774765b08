// The floor record: building its cell grid from a floor-file frame, a
// bitmap or the plain rectangle, its life cycle, lookups, the grid
// operations and the floor array. The grid is bounded by what the path
// finder's stamp grid covers, and every write is clipped to the grid, so
// neither a large layout nor a rectangle off the edge can reach memory
// beyond the cells.
#include "game/business/people_hooks.h"
#include "game/interior/floor.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "game/city/building.h"
#include "game/city/occupier_array.h"
#include "game/city/game_view_hooks.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/business/firm.h"
#include "game/res/firm_res.h"
#include "game/res/item_res.h"
#include "game/res/texture_res.h"
#include "platform/d3dx9math.h"

namespace {

constexpr i32 kCityMode = 3;  // the game mode of the city view
// What the city view rebuilds when floors or rooms come or go.
constexpr u16 kRefreshFloorsAndRooms = 0x0F;

// Frame codes 0..7 and the cell types they give; codes above 7 are AIR.
constexpr u8 kFrameCodeTypes[] = {Floor::OPEN,           Floor::WALL_CAN_SHARE, Floor::AIR,         Floor::LOBBY_DOOR,
                                  Floor::WALL_NOT_SHARE, Floor::WINDOW_RECT,    Floor::WINDOW_ARCH, Floor::STAIR};
// The frame code that marks cells outside the building's outline.
constexpr u8 kFrameOutside = 2;

struct ColourType {
    u32 colour;  // 0xRRGGBB
    u8 type;
};
constexpr ColourType kBitmapColours[] = {
    {0x000000, Floor::OPEN},        {0xECEC5C, Floor::WALL_CAN_SHARE}, {0x00FFFF, Floor::WALL_NOT_SHARE},
    {0x00D100, Floor::WINDOW_ARCH}, {0x0000FF, Floor::WINDOW_RECT},    {0xFF0000, Floor::LOBBY_DOOR},
    {0xFFFFFF, Floor::STAIR},
};
// The colour of cells outside the building's outline.
constexpr u32 kBitmapOutside = 0xFF00FF;

// Only an exact match with a table entry counts: 0xECEC5C gives WALL_CAN_SHARE, while 0xECEC5D
// gives AIR, as the outside colour does.
u8 bitmap_type(u32 colour) {
    for (const ColourType& c : kBitmapColours)
        if (c.colour == colour) return c.type;
    return Floor::AIR;
}

Building* building_of(i16 id) {
    Occupier* occupier = occupier_array.get_occupier(id);
    return occupier ? occupier->as_building() : nullptr;
}

// Record numbers start at 1. A null building is accepted, so a lookup by id can be passed straight
// in and fails here with the same null as a number out of range.
const BuildingRecord* record_of(const Building* building) {
    if (!building || building->building_record < 1 || building->building_record > building_res.count) return nullptr;
    return building_res.get(building->building_record);
}

}  // namespace

// The element sizes must agree with the casts of the readers: deinit and get_room read a room
// entry as i16, while items and sets carry i32 ids.
Floor::Floor() {
    rooms.init(i32(sizeof(i16)), kRoomGrow, 0);
    loose_items.init(i32(sizeof(i32)), kLooseItemGrow, 0);
    units.init(i32(sizeof(i16)), kUnitGrow, 0);
    loose_item_sets.init(i32(sizeof(i32)), kSetGrow, 0);
    all_items.init(i32(sizeof(i32)), kAllItemGrow, 0);
    all_item_sets.init(i32(sizeof(i32)), kAllItemGrow, 0);
    seat_index.init(i32(sizeof(i32)), kAllItemGrow, 0);
}

// A destructor cannot reach an override in a derived class, so this releases only what Floor
// itself holds; a derived floor has to release its own part before.
Floor::~Floor() { Floor::deinit(); }

// The comparison is case-sensitive, so "flc" gives 0. build_grid refuses kind 0 when there is data
// and ignores the kind when there is none.
Floor::LayoutKind Floor::layout_kind(const char* name) {
    if (!name) return LayoutKind(0);
    if (std::strcmp(name, "FLC") == 0) return LAYOUT_FRAME;
    if (std::strcmp(name, "BMP") == 0) return LAYOUT_BITMAP;
    return LayoutKind(0);
}

i32 Floor::layout_row_bytes(LayoutKind kind, i32 grid_width) {
    // Three bytes per pixel, rounded up to a multiple of 4: 5 cells take 15 bytes and are stored
    // as 16, while 4 cells take 12 and need no padding.
    if (kind == LAYOUT_BITMAP) return (grid_width * 3 + 3) & ~3;
    return grid_width;
}

// A preference of 0 means no preference, since it lies below the first record. The final fallback
// to 1 is returned even when record 1 does not allow the room value.
i16 Floor::pick_texture(const TextureRes& table, i32 preferred, i32 room, i32 firm_type) {
    if (preferred >= 1 && preferred <= table.count && table.get(preferred)->allows(room, firm_type))
        return i16(preferred);
    const i32 n = table.next_allowed(room, firm_type, 1);
    return i16(n >= 1 ? n : 1);
}

i32 Floor::firm_type_of(const Building* building) {
    const BuildingRecord* record = record_of(building);
    return record ? record->firm_type : -1;
}

const char* Floor::check_size(i32 grid_width, i32 grid_height) {
    if (grid_width < 1 || grid_height < 1) return "the floor grid is empty";
    if (grid_width > kMaxWidth || grid_height > kMaxHeight) return "the floor grid is larger than 256 x 200 cells";
    return nullptr;
}

bool Floor::init(i16 building, i16 storey, const u8* data, i32 data_size, LayoutKind kind, const char** failure) {
    const BuildingRecord* record = record_of(building_of(building));
    if (!record) {
        if (failure) *failure = "the floor's building has no BUILDING record";
        return false;
    }
    // The grid comes first because it is the last step that can fail; until it succeeds the floor
    // keeps its building, storey and previous grid.
    if (!build_grid(record->floor_width, record->floor_depth, data, data_size, kind, failure)) return false;
    building_id = building;
    level = storey;
    // Reads building_id and level, so both must be set by now; choose_textures below needs
    // building_id too.
    update_transform();
    item_cursor = 1;
    choose_textures();
    return true;
}

bool Floor::init_plain(i32 grid_width, i32 grid_height, const u8* data, i32 data_size, LayoutKind kind,
                       const char** failure) {
    if (!build_grid(grid_width, grid_height, data, data_size, kind, failure)) return false;
    level = 1;
    item_cursor = 1;
    // A floor built this way takes no building to be placed by, so its grid coordinates are used
    // as world coordinates unchanged.
    D3DXMatrixIdentity(&transform);
    return true;
}

bool Floor::build_grid(i32 grid_width, i32 grid_height, const u8* data, i32 data_size, LayoutKind kind,
                       const char** failure) {
    const char* why = check_size(grid_width, grid_height);
    // The kind matters only when there is data; the plain rectangle is built under any kind.
    if (!why && data && kind != LAYOUT_FRAME && kind != LAYOUT_BITMAP) why = "the floor layout is of an unknown kind";
    // The padding of every row counts, the last one included: a bitmap 5 cells wide and 4 high
    // needs 16 * 4 = 64 bytes, not 60.
    if (!why && data && i64(layout_row_bytes(kind, grid_width)) * grid_height > data_size)
        why = "the floor layout is smaller than its grid";
    if (why) {
        if (failure) *failure = why;
        return false;
    }
    // The old grid goes only after all checks have passed, so a refused layout leaves it usable.
    // This call also zeroes width and height, so the new size has to be set after it.
    free_grid();
    width = i16(grid_width);
    height = i16(grid_height);
    const i32 n = grid_width * grid_height;
    cells = static_cast<Cell*>(mem.alloc_zero(n * i32(sizeof(Cell)), "Floor.cpp", __LINE__));
    // Starts at the full rectangle and drops by one for each cell with the outside code or colour.
    // Other AIR cells stay counted: frame codes 0, 2 and 9 give OPEN, AIR and AIR, and a count of
    // 2.
    floor_cell_count = n;
    const i32 row_bytes = layout_row_bytes(kind, grid_width);
    for (i32 y = 0; y < grid_height; ++y) {
        for (i32 x = 0; x < grid_width; ++x) {
            u8 type;
            if (!data) {
                // Without a layout the outermost ring becomes wall: a 4 x 3 grid keeps only (1, 1)
                // and (2, 1) open.
                const bool border = x == 0 || y == 0 || x == grid_width - 1 || y == grid_height - 1;
                type = border ? WALL_CAN_SHARE : OPEN;
            } else if (kind == LAYOUT_FRAME) {
                const u8 code = data[y * row_bytes + x];
                type = code < std::size(kFrameCodeTypes) ? kFrameCodeTypes[code] : u8(AIR);
                if (code == kFrameOutside) --floor_cell_count;
            } else {
                // Rows keep the padding the bitmap file stores them with.
                const u8* p = data + y * row_bytes + x * 3;
                // The bitmap stores blue first, so the bytes 5C EC EC must be turned round to give
                // 0xECEC5C as the colour table writes it.
                const u32 colour = u32(p[2]) << 16 | u32(p[1]) << 8 | p[0];
                type = bitmap_type(colour);
                if (colour == kBitmapOutside) --floor_cell_count;
            }
            // Only the type is set; room_value stays 0, outside every room, from the zeroed
            // allocation.
            cell(x, y)->type = type;
        }
    }
    compute_bounds();
    return true;
}

// The bounds start inside out, lowest at the far edge and highest at 0, so that the first cell
// that is not AIR pulls them in. A grid wider than one cell and all AIR keeps bound_x1 above
// bound_x2. The cell writes below do not update the bounds.
void Floor::compute_bounds() {
    bound_x1 = i16(width - 1);
    bound_y1 = i16(height - 1);
    bound_x2 = bound_y2 = 0;
    for (i32 y = 0; y < height; ++y) {
        for (i32 x = 0; x < width; ++x) {
            if (cell(x, y)->type == AIR) continue;
            bound_x1 = i16(std::min<i32>(bound_x1, x));
            bound_y1 = i16(std::min<i32>(bound_y1, y));
            bound_x2 = i16(std::max<i32>(bound_x2, x));
            bound_y2 = i16(std::max<i32>(bound_y2, y));
        }
    }
}

// Without a building record the firm type is -1; without firm info the preference is 0, so
// pick_texture searches the table from record 1.
void Floor::choose_textures() {
    const i32 firm_type = firm_type_of(building_of(building_id));
    const FirmInfo* info = firm_res.get_info(firm_type);
    floor_texture =
        pick_texture(floor_texture_res, info ? info->textures[Room::FIRM_FLOOR] : 0, kTextureRoomFloor, firm_type);
    wall_texture =
        pick_texture(wall_texture_res, info ? info->textures[Room::FIRM_WALL] : 0, kTextureRoomFloor, firm_type);
}

// With width and height at 0, in_grid refuses every coordinate, so the checked lookups and clipped
// writes never touch the null cells.
void Floor::free_grid() {
    if (cells) mem.del(cells, "Floor.cpp", __LINE__);
    cells = nullptr;
    width = height = 0;
}

// Each owning list is walked for its ids before it is cleared. The contents go before the grid,
// which therefore still exists while rooms, items and units are being removed.
void Floor::deinit() {
    if (!floor_array.at_exit) game_views.refresh_city(kRefreshFloorsAndRooms);
    for (i32 i = rooms.count; i >= 1; --i) room_array.del(*static_cast<i16*>(rooms.get(i)));
    rooms.clear(true);
    for (i32 i = loose_item_sets.count; i >= 1; --i) item_set_array.del(id_list_at(loose_item_sets, i));
    loose_item_sets.clear(true);
    all_item_sets.clear(true);
    for (i32 i = loose_items.count; i >= 1; --i) item_array.del(id_list_at(loose_items, i));
    loose_items.clear(true);
    // Cleared without deleting anything: this list repeats ids owned by loose_items or by the
    // rooms, whose items have been dealt with above. all_item_sets is treated the same way.
    all_items.clear(true);
    seat_index.release();
    seats_stale = true;
    people_hooks.release_units(*this);
    free_grid();
    if (reflection_target) {
        // Releasing and then clearing the pointer keeps the destructor from releasing the target
        // again after an explicit deinit.
        texture_manager.release(reflection_target);
        reflection_target = nullptr;
    }
}

Room* Floor::get_room(i32 i) const {
    const i16* id_ptr = i >= 1 && i <= rooms.count ? static_cast<i16*>(rooms.get(i)) : nullptr;
    return id_ptr ? room_array.get(*id_ptr) : nullptr;
}

Firm* Floor::get_firm() const {
    Occupier* occupier = occupier_array.get_occupier(building_id);
    return occupier ? occupier->as_firm() : nullptr;
}

Box3* Floor::box_to_world(Box3* out, const Box3* local) const {
    // The grid's cells lie from the transform's origin (the building's
    // corner), so the box about the grid's middle is moved there first:
    // through the building's position instead, a group's box would miss the
    // items of the storey's near half, which then neither draw nor pick.
    const float mid_x = float(width) * kCellSize / 2.0f, mid_y = float(height) * kCellSize / 2.0f;
    // The bits of i pick the corner: i = 5 takes max x, min y and max z. All eight are needed
    // because the transform may turn the box. The first one restarts the output box, so out must
    // not be the same box as local, which is read again for each corner.
    for (i32 i = 0; i < 8; ++i) {
        const D3DVECTOR corner{((i & 1) ? local->max.x : local->min.x) + mid_x,
                               ((i & 2) ? local->max.y : local->min.y) + mid_y, (i & 4) ? local->max.z : local->min.z};
        D3DVECTOR p;
        D3DXVec3TransformCoord(&p, &corner, &transform);
        if (i == 0)
            out->set_point(&p);
        else
            out->add_point(&p);
    }
    return out;
}

// Storey 1 lies at height 0 and storey 3 at (3 - 1) * 160 = 320; the layout floor, level -1, lands
// at -320. Must run again when the level or building changes.
void Floor::update_transform() {
    const Building* building = building_of(building_id);
    if (building)
        building->floor_matrix(&transform, float(level - 1) * kStoreyHeight);
    else
        D3DXMatrixIdentity(&transform);
}

void Floor::refresh_views() const {
    if (floor_array.at_exit) return;
    // The city view is asked only while it shows this very floor, so edits to other storeys cost
    // no mesh rebuild.
    if (game_views.city_camera() && sys.game_mode == kCityMode && game_views.shown_floor_id() == id) {
        game_views.refresh_city(kRefreshFloorMeshes);
        return;
    }
    if (sys.game_mode == GAME_MODE_PLACE && game_views.shown_place_id() == id) game_views.refresh_place_overlay();
}

// Runs `write` on every cell of the part of the rectangle inside the grid,
// row by row, then has the views refresh.
template <class Write>
void Floor::write_cells(i32 x1, i32 y1, i32 x2, i32 y2, Write write) {
    // Corners are clipped, never swapped. A reversed rectangle, or one wholly off the grid, ends
    // with its start past its end and writes nothing, though the views are still asked to refresh.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width - 1);
    y2 = std::min(y2, height - 1);
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x) write(*cell(x, y));
    refresh_views();
}

// Changes the type and leaves room_value alone; set_cell_values does the reverse, so marking a
// room takes both.
void Floor::set_cells(i32 x1, i32 y1, i32 x2, i32 y2, u8 type) {
    write_cells(x1, y1, x2, y2, [type](Cell& c) { c.type = type; });
}

void Floor::set_cell_values(i32 x1, i32 y1, i32 x2, i32 y2, u8 value) {
    write_cells(x1, y1, x2, y2, [value](Cell& c) { c.room_value = value; });
}

// Unlike the writes, this does not clip: an area reaching over the edge is refused, as is a
// reversed one. With allow_units a BLOCKED_UNIT cell passes, but a unit in a door frame or on a
// stage still refuses the area.
bool Floor::is_area_open(i32 x1, i32 y1, i32 x2, i32 y2, bool allow_units) const {
    if (!in_grid(x1, y1) || !in_grid(x2, y2) || x2 < x1 || y2 < y1) return false;
    for (i32 y = y1; y <= y2; ++y) {
        for (i32 x = x1; x <= x2; ++x) {
            const u8 type = cell(x, y)->type;
            if (type != OPEN && !(allow_units && type == BLOCKED_UNIT)) return false;
        }
    }
    return true;
}

// Searches from the last room back, so if two interiors held the cell the later one in the list
// would win.
i16 Floor::get_room_at(i32 x, i32 y) const {
    for (i32 i = rooms.count; i >= 1; --i) {
        const Room* room = get_room(i);
        if (room && room->interior_holds(x, y)) return room->id;
    }
    return 0;
}

// Only cells the item covers must be open, so a gap in its footprint may lie over a wall. The
// corners must come in order, since a reversed rectangle tests no cell and passes.
bool Floor::fits_on_open_cells(i32 info, i32 direction, i32 x1, i32 y1, i32 x2, i32 y2) const {
    if (!in_grid(x1, y1) || !in_grid(x2, y2)) return false;
    ItemInfo* item = item_res.get_info(info);
    for (i32 y = y1; y <= y2; ++y) {
        for (i32 x = x1; x <= x2; ++x) {
            // The footprint is asked in offsets from the top-left corner: cell (12, 7) of a
            // rectangle starting at (10, 5) is its cell (2, 2). With no item record, every cell
            // counts as covered.
            const bool occupied = !item || item->is_cell_occupied(direction, x - x1, y - y1);
            if (occupied && cell(x, y)->type != OPEN) return false;
        }
    }
    return true;
}

// The interior's sub-values and, for a walled room, the border lines. The
// floor-contents code calls these; they are plain grid writes, clipped like
// every other.
void Floor::mark_room(const Room* room) {
    // The interior leaves out the border: a room from x 2 to 9 marks 3 to 8.
    set_cell_values(room->x1 + 1, room->y1 + 1, room->x2 - 1, room->y2 - 1, u8(room->room_type & 0xFF));
    if (room->room_type == Room::kWithoutWalls) return;
    // The lines overwrite whatever type was there, so a DOOR or window on the border becomes plain
    // wall and has to be marked again afterwards.
    set_cells(room->x1, room->y1, room->x1, room->y2, WALL_CAN_SHARE);
    set_cells(room->x2, room->y1, room->x2, room->y2, WALL_CAN_SHARE);
    set_cells(room->x1, room->y1, room->x2, room->y1, WALL_CAN_SHARE);
    set_cells(room->x1, room->y2, room->x2, room->y2, WALL_CAN_SHARE);
}

void Floor::unmark_room(const Room* room) {
    set_cell_values(room->x1 + 1, room->y1 + 1, room->x2 - 1, room->y2 - 1, 0);
    if (room->room_type == Room::kWithoutWalls) return;
    // The whole border opens, including stretches shared with a neighbouring room or the outer
    // wall; those have to be marked again before the grid is relied on.
    set_cells(room->x1, room->y1, room->x1, room->y2, OPEN);
    set_cells(room->x2, room->y1, room->x2, room->y2, OPEN);
    set_cells(room->x1, room->y1, room->x2, room->y1, OPEN);
    set_cells(room->x1, room->y2, room->x2, room->y2, OPEN);
}

// ---- the floor array -----------------------------------------------------------

Floor* FloorArray::get(i32 id) const {
    if (id < 1 || id > floors.count) return nullptr;
    return *static_cast<Floor**>(floors.get(id));
}

// The slot number becomes the id only here. A floor not yet added has id 0, and refresh_views
// compares this id with the shown one.
u16 FloorArray::add(Floor* floor) {
    const i32 slot = floors.add(&floor);
    floor->id = u16(slot);
    return floor->id;
}

void FloorArray::del(i32 id) {
    Floor* floor = get(id);
    if (!floor) return;
    // The floor is destroyed while its slot still holds it, so code reached from its deinit can
    // still find it by id; the slot is freed only afterwards.
    mem_delete(floor);
    floors.remove(id);
}

void FloorArray::deinit() {
    // The count may include freed slots; del skips them because get gives null.
    for (i32 id = floors.count; id >= 1; --id) del(id);
    floors.clear(true);
}

// Made with mem_new because del releases with mem_delete. The floor has no grid until one of the
// init methods builds it.
u16 FloorArray::create_floor() { return add(mem_new<Floor>()); }
