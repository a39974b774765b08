#pragma once
// One storey of a restaurant, or the ground of a story place: a grid of
// square cells (16 world units on a side) saying for every cell whether it is
// open floor, wall, door, covered by an item or occupied by a unit, and in
// which room it lies; plus the ids of the rooms, items, item sets and units on
// it. Every placement check, free-cell search and path search runs on this
// grid. Floors live in `floor_array` under their 1-based id.
//
// The grid, its life cycle and the free-cell searches are defined in
// floor.cpp and floor_search.cpp; what the floor does with rooms, items and
// item sets in floor_contents.cpp; what it does with its units, which steps
// and reads the people, with them in game/units/floor_units.cpp.
#include "engine/base/dyn_array.h"
#include "engine/math/vector.h"
#include "platform/d3d9types.h"

class Building;
class File;
class Firm;
class TextureRes;
class Item;
class ItemSet;
class Place;
class Room;
class SceneGroup;
class TextureBase;
class Unit;
struct CellBox;
struct ItemPlacement;
struct UnitAppearance;

class Floor {
public:
    // Cell types; the values are stored in saves and named by place scripts.
    enum CellType : u8 {
        AIR = 0,  // not part of the floor
        OPEN = 1,
        BLOCKED_UNIT = 2,
        BLOCKED_ITEM = 3,
        WALL_CAN_SHARE = 4,  // a room's border may lie on it
        WALL_NOT_SHARE = 5,
        WINDOW_ARCH = 6,
        WINDOW_RECT = 7,
        LOBBY_DOOR = 8,
        DOOR = 9,  // wall under a restroom door
        DOOR_FRAME = 10,
        STAIR = 11,
        UNIT_ON_FRAME = 12,  // a door frame with a unit in it
        STAGE = 13,
        UNIT_ON_STAGE = 14,
    };
    static constexpr i32 kCellTypeCount = 15;

    // The type and the low byte of the type of the room whose interior holds
    // the cell (0 outside rooms).
    struct Cell {
        u8 type;
        u8 room_value;
    };
    static_assert(sizeof(Cell) == 2, "a cell is saved as two bytes");

    // Kinds stored in saves ahead of each floor.
    enum Kind : u8 { KIND_FLOOR = 1, KIND_PLACE = 2 };
    // Storey numbers: a firm's storeys count from 1; its layout floor (where
    // idle staff wait off stage) is -1.
    static constexpr i16 kLayoutLevel = -1;

    static constexpr float kCellSize = 16.0f;
    static constexpr float kStoreyHeight = 160.0f;
    // The largest grid the path finder's stamp grid covers.
    static constexpr i32 kMaxWidth = 256, kMaxHeight = 200;
    // The room value of open floor outside rooms, as the texture tables name it.
    static constexpr i32 kTextureRoomFloor = -2;

    // Grow steps of the id lists.
    static constexpr i32 kRoomGrow = 5, kLooseItemGrow = 50, kUnitGrow = 20, kSetGrow = 20, kAllItemGrow = 20;

    // Saved record: the fields from id through the runtime references as the
    // 32-bit layout holds them.
    static constexpr i32 kSavedRecordBytes = 114;

    Floor();
    virtual ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    virtual void deinit();
    virtual Place* as_place() { return nullptr; }
    virtual bool save(File& file);
    virtual bool load(File& file);

    // ---- life cycle (floor.cpp) ---------------------------------------------
    // Layout kinds: one byte per cell of a floor-file frame, or the pixel
    // rows of a 24-bit bitmap as its file stores them (each row padded to a
    // multiple of 4 bytes, the first stored row giving grid row 0).
    enum LayoutKind : u8 { LAYOUT_FRAME = 1, LAYOUT_BITMAP = 2 };
    // "FLC" and "BMP", the names the floor files use; 0 for anything else.
    static LayoutKind layout_kind(const char* name);
    // Bytes of one stored row of a layout.
    static i32 layout_row_bytes(LayoutKind kind, i32 width);

    // A storey of a building: its grid size comes from the building's
    // BUILDING record. False, with nothing built, when the building or its
    // record is missing, the grid is empty or beyond kMaxWidth x kMaxHeight,
    // or the data is shorter than the grid; `failure` (may be null) then
    // names the cause.
    bool init(i16 building, i16 storey, const u8* data, i32 data_size, LayoutKind kind, const char** failure);
    // A place's floor of the given size: from the data, or with null data the
    // plain rectangle walled on its border. False as for init.
    bool init_plain(i32 grid_width, i32 grid_height, const u8* data, i32 data_size, LayoutKind kind,
                    const char** failure);
    // Why a grid of that size cannot be built; null when it can.
    static const char* check_size(i32 grid_width, i32 grid_height);

    // Textures of floors and rooms: `preferred` when it allows the room
    // value for the firm type, else the first from record 1 that does, else 1.
    static i16 pick_texture(const TextureRes& table, i32 preferred, i32 room, i32 firm_type);
    // The firm type of a building's BUILDING record; -1 without one.
    static i32 firm_type_of(const Building* building);

    // ---- lookups (null or 0 when out of range) --------------------------------
    Room* get_room(i32 i) const;
    // The item and item-set lookups are defined in floor_contents.cpp with
    // their arrays, the unit lookup with the units.
    Item* get_loose_item(i32 i) const;
    Item* get_item(i32 i) const;
    Unit* get_unit(i32 i) const;
    ItemSet* get_loose_item_set(i32 i) const;
    ItemSet* get_item_set(i32 i) const;
    Firm* get_firm() const;
    // A box about the middle of the grid in the world, through the storey's
    // transform.
    Box3* box_to_world(Box3* out, const Box3* local) const;
    void update_transform();

    // ---- grid (floor.cpp) -----------------------------------------------------
    bool in_grid(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Cell* cell(i32 x, i32 y) const { return &cells[y * width + x]; }
    // AIR for cells outside the grid.
    u8 cell_type(i32 x, i32 y) const { return in_grid(x, y) ? cell(x, y)->type : u8(AIR); }
    // The part of the rectangle inside the grid is written; the view showing
    // the floor is asked to refresh.
    void set_cells(i32 x1, i32 y1, i32 x2, i32 y2, u8 type);
    // A cell's type changed where no view shows a difference: a unit's mark
    // on the cells it stands on (drawn alike with and without it), or a path
    // search's opening of its target, undone before the search returns. The
    // views are not told, so that their floor meshes are not rebuilt.
    void set_cell_unseen(i32 x, i32 y, u8 type) {
        if (in_grid(x, y)) cell(x, y)->type = type;
    }
    void set_cell_values(i32 x1, i32 y1, i32 x2, i32 y2, u8 value);
    bool is_area_open(i32 x1, i32 y1, i32 x2, i32 y2, bool allow_units) const;
    i16 get_room_at(i32 x, i32 y) const;
    bool fits_on_open_cells(i32 info, i32 direction, i32 x1, i32 y1, i32 x2, i32 y2) const;
    // Nothing calls these two.
    void block_area(i32 x1, i32 y1, i32 x2, i32 y2) { set_cells(x1, y1, x2, y2, BLOCKED_UNIT); }
    void open_area(i32 x1, i32 y1, i32 x2, i32 y2) { set_cells(x1, y1, x2, y2, OPEN); }

    // ---- rooms on the grid (floor.cpp) ----------------------------------------
    void mark_room(const Room* room);
    void unmark_room(const Room* room);

    // ---- free-cell searches (floor_search.cpp) --------------------------------
    // Spots are 2 x 2 cells named by their top-left cell. Room filter -1
    // accepts any spot, 0 only spots outside every room, a room id only spots
    // in that room.
    bool spot_is_free(i32 x1, i32 y1, i32 x2, i32 y2) const;
    bool find_free_cell(i32 x, i32 y, i32* out_x, i32* out_y, i32 room_filter, u8 rings, bool full_scan) const;
    bool find_random_free_cell(i32* out_x, i32* out_y, i32 room_filter) const;
    bool find_spot_for_unit(i32 unit_type, i32* out_x, i32* out_y, i16* out_room) const;
    // The first open spot of the band in front of a door rectangle facing
    // `direction`: 99 random tries, then a scan. Each spot tried is written
    // out.
    bool find_spot_before_door(i32 x1, i32 y1, i32 x2, i32 y2, i32 direction, i32* out_x, i32* out_y) const;
    bool find_random_spot_near(i32 x, i32 y, i32* out_x, i32* out_y, i32 room_filter) const;

    // ---- contents (floor_contents.cpp, with the items) --------------------------
    i16 add_room(i16 room_type, i16 x1, i16 y1, i16 x2, i16 y2);
    void remove_room(i32 i);
    void rebuild_outer_walls();
    void mark_all_rooms();
    void mark_item_cells(i32 info, i32 direction, i32 x1, i32 y1, i32 x2, i32 y2);
    void unmark_item_cells(i32 info, i32 direction, i32 x1, i32 y1, i32 x2, i32 y2);
    i32 add_room_item(i16 room_id, i32 info, i32 direction, i32 x, i32 y);
    void count_dining_seat(i32 delta);
    i32 count_items(i32 item_class, i32 item_type) const;
    i32 pick_random_free_item(i32 item_class, i32 item_type, i16 room_id, ItemPlacement* out);
    i32 add_item_set(i32 set_type, i32 direction, i32 x, i32 y, bool pay, bool no_fade);
    float remove_loose_item_set(i32 index, i16 room_id, bool refund, bool immediate);
    float remove_item_set(i32 index, bool refund, bool immediate);
    // A new unit of the type on the cell, wearing the look (null: none yet),
    // with its class's three set-up values; its id, 0 when refused.
    i16 add_unit(i32 unit_type, i32 x, i32 y, const UnitAppearance* look, i32 arg_a, i32 arg_b, i32 arg_c);
    void attach_unit(i16 unit_id, bool notify);
    void remove_unit(i32 i);
    void detach_unit(i32 i, bool notify);
    // Every unit of the floor goes, its staff paid first (at the floor's end).
    void release_units();
    // Whether a unit of the floor stands in the room, or one of the items it
    // uses or heads for lies in it; whether every unit standing in the room
    // keeps its 2 x 2 cells inside the box; whether a unit's 2 x 2 cells
    // overlap the box.
    bool unit_uses_room(const Room& room) const;
    bool units_fit(const Room& room, const CellBox& box) const;
    bool unit_over(const CellBox& box) const;
    void step();
    void process_items();
    // The 2 x 2 footprints of units (unit_walk.cpp): every cell open or an
    // open door frame; and the cells a unit takes (kOccupy) or leaves (kFree).
    static constexpr i32 kFree = 1, kOccupy = 2;
    bool is_walkable_area(i32 x1, i32 y1, i32 x2, i32 y2) const;
    void set_unit_cells(i32 x1, i32 y1, i32 x2, i32 y2, i32 mode);

    // ---- adding and removing items (floor_items.cpp, with the items) -----------
    i32 add_item(i32 info, i32 direction, i32 x, i32 y, bool pay, bool no_fade);
    float remove_item(i32 index, bool refund, bool immediate);
    float remove_item_by_id(i32 item_id, bool refund, bool immediate);
    float remove_loose_item(i32 index, i16 room_id, bool refund, bool immediate);
    void mark_item_removal(Item* item);
    void get_item_placement(i32 item_id, ItemPlacement* out) const;
    bool find_usable_item(i32 x, i32 y, i32 info, ItemPlacement* out) const;

    // ---- the dining seats (floor_seats.cpp) -------------------------------------
    // The ids of all_items that name a dining table or dining chair, in its
    // order (an id listed twice there is listed twice here): the seat counts
    // and the party's table search run every game minute on every floor of a
    // firm, and read these instead of every item. Each reader still checks
    // every item it takes, as a scan of all_items would. Rebuilt from
    // all_items by the first reader after it went stale, into kept storage.
    const DynArray& seat_items() const;
    // Asks the memory for the seats' item records before a reader walks
    // them: in a city of many restaurants they have left the caches since
    // the last game minute, and a walk would wait on each in turn. Reads
    // nothing a reader depends on and changes nothing.
    void read_ahead_seats() const;
    // Every writer of all_items tells the floor about the id it listed or
    // took off: a seat, or an id naming no item, makes the index stale; the
    // dishes and props that come and go all the time do not.
    void note_item_listed(i32 item_id);
    void mark_seats_stale() { seats_stale = true; }

    // ---- placement checks (floor_checks.cpp, floor_item_checks.cpp) -----------
    // Each answers at its first failing test and leaves that test's text for
    // the city view's status line; none changes the floor.
    // Flags of find_item_in_box: only wall items, or no wall items.
    static constexpr i32 kBoxWallItems = 1, kBoxNoWallItems = 2;
    // A room must be wider and deeper than this from wall to wall.
    static constexpr i32 kMinRoomSpan = 7;
    // Edit modes of the room checks.
    enum RoomEdit : i32 { ROOM_EDIT_NEW = 0, ROOM_EDIT_RESIZE = 1, ROOM_EDIT_MOVE = 2 };
    bool can_afford(i32 index, bool is_set) const;
    bool door_clearance_ok(bool is_room, i32 x1, i32 y1, i32 x2, i32 y2, i32 room_type, i32 edit_mode,
                           i32 edited_room) const;
    bool lobby_door_clearance_ok(bool is_room, i32 x1, i32 y1, i32 x2, i32 y2) const;
    bool room_size_ok(i32 x1, i32 y1, i32 x2, i32 y2) const;
    bool is_clear_of_tableware(i32 item_id, i32 x, i32 y) const;
    // The last loose item whose box meets the rectangle and whose heights
    // meet low..high; 0 when none.
    i32 find_item_in_box(i32 x1, i32 y1, i32 x2, i32 y2, float low, float high, i32 flags) const;
    bool can_place_item_set(i32 set_type, i32 direction, i32 x, i32 y);
    bool can_move_item_set(const ItemSet* set);
    bool can_place_item(i32 info, i32 direction, i32 x, i32 y);
    bool can_place_wall_item(i32 info, i32 direction, i32 x, i32 y);
    // The room the door joins; 0 when refused.
    i16 can_place_door(i32 info, i32 direction, i32 x, i32 y);
    bool can_place_c_item(i32 info, i32 direction, i32 x, i32 y);
    bool can_move_item(Item* item);
    // The use spots of the item set being placed, turned with its first
    // member placed at (x, y), are open (and, asked so, lie in rooms).
    bool pending_set_spots_open(i32 direction, i32 x, i32 y, bool in_rooms) const;
    // Finders by footprint (filters as OverlapFilter), from the last item.
    i32 find_item_at(i32 x, i32 y, i32 filter) const;
    i32 find_any_item_at(i32 x, i32 y, i32 filter) const;
    i32 find_overlapping_loose_item(i32 info, i32 direction, i32 x, i32 y, i32 filter) const;
    i32 find_overlapping_item(i32 info, i32 direction, i32 x, i32 y, i32 filter) const;

    // ---- room edits (floor_room_edits.cpp) --------------------------------------
    bool can_place_room(i32 x1, i32 y1, i32 x2, i32 y2, i32 room_type, i32 mode, i32 room_id);
    bool can_remove_room(const Room* room);
    bool can_resize_room(float x1, float y1, float x2, float y2, i32 old_x1, i32 old_y1, i32 old_x2, i32 old_y2,
                         i32 room_id);
    bool can_move_room(i32 room_id, i32 dx, i32 dy, const D3DMATRIX& matrix, i32 turn);
    bool is_area_free_for_room(i32 x1, i32 y1, i32 x2, i32 y2) const;
    void resize_room(i32 room_id, i32 x1, i32 y1, i32 x2, i32 y2);
    void move_room(i32 room_id, i32 x1, i32 y1, i32 x2, i32 y2, i32 dx, i32 dy, const D3DMATRIX& matrix, i32 turn);
    // Removes, with refund, every movable item that no longer fits where it
    // stands, until none is left; the total refund.
    float revalidate_items(bool refund, bool immediate);

    // ---- the record, in its saved order ---------------------------------------
    u16 id = 0;
    i16 level = 0;
    i16 building_id = 0;
    u8 kind = 0;
    Cell* cells = nullptr;
    i16 width = 0, height = 0;
    i32 floor_cell_count = 0;
    // Lowest x, lowest y, highest x, highest y of the cells that are not AIR.
    i16 bound_x1 = 0, bound_y1 = 0, bound_x2 = 0, bound_y2 = 0;
    i16 floor_texture = 0, wall_texture = 0;  // 1-based in the texture tables
    i32 stair_item_id = 0;
    i16 item_cursor = 0;  // next index of the per-frame item step
    u8 pending_removals = 0;
    D3DMATRIX transform{};
    // The city view's: kept in saves as bytes, zeroed by a load.
    SceneGroup* floor_group = nullptr;
    SceneGroup* unit_group = nullptr;
    TextureBase* reflection_target = nullptr;

    DynArray rooms;            // i16 room ids
    DynArray loose_items;      // i32 ids of the items outside rooms, owned
    DynArray units;            // i16 unit ids
    DynArray loose_item_sets;  // i32 ids of the sets outside rooms, owned
    DynArray all_items;        // i32 ids of every item on the floor
    DynArray all_item_sets;    // i32 ids of every set on the floor

private:
    // The seat index (not saved): stale until built, and built again when
    // a writer marks it or a seat came to an id anywhere since
    // (ItemArray::seat_stamp).
    mutable DynArray seat_index;
    mutable u32 seat_index_stamp = 0;
    mutable bool seats_stale = true;

protected:
    // Builds the grid from the layout (or the plain rectangle for null data)
    // and the bounds.
    bool build_grid(i32 grid_width, i32 grid_height, const u8* data, i32 data_size, LayoutKind kind,
                    const char** failure);
    void compute_bounds();
    void choose_textures();
    void free_grid();
    // The view that shows this floor rebuilds its floor meshes.
    void refresh_views() const;
    template <class Write>
    void write_cells(i32 x1, i32 y1, i32 x2, i32 y2, Write write);
    // Both ends of a spot lie in the filter's room (-1 any, 0 none).
    bool meets_room_filter(i32 x, i32 y, i32 room_filter) const;
    // Room edits (floor_room_edits.cpp): an item moved along its wall, the
    // revalidation and refresh after an edit, and the next item the
    // revalidation removes (the all-items index of a misplaced one, the id
    // of a blocked one; 0 when none).
    void shift_item(Item* item, i32 dx, i32 dy);
    void finish_room_edit();
    i32 find_misplaced_item();
    i32 find_blocked_item();
    // The food lift's check on every storey of the firm.
    bool can_place_food_lift(i32 info, i32 direction, i32 x, i32 y);
    // One pass of find_free_cell's rings and scan with the given spot test.
    bool search_rings(i32 x, i32 y, i32* out_x, i32* out_y, i32 room_filter, u8 rings, bool full_scan,
                      bool use_spot_test) const;
};

class FloorArray {
public:
    static constexpr i32 kGrowStep = 300;

    FloorArray() { floors.init(i32(sizeof(Floor*)), kGrowStep, 0, 0); }
    // At exit the views may be gone already: the floors go without asking
    // them to refresh.
    ~FloorArray() {
        at_exit = 1;
        deinit();
    }
    FloorArray(const FloorArray&) = delete;
    FloorArray& operator=(const FloorArray&) = delete;

    void init() {}
    void deinit();
    // The floor of an id; null outside 1..count or for a freed slot.
    Floor* get(i32 id) const;
    i32 count() const { return floors.count; }
    // Adopts a floor made with mem_new: stores and returns its id.
    u16 add(Floor* floor);
    void del(i32 id);
    // A plain floor, added; nothing in the game calls it.
    u16 create_floor();

    // The section of a saved game; a load that fails leaves the array empty.
    bool save(File& file) const;
    bool load(File& file);

    DynArrayB floors;  // Floor pointers
    u8 at_exit = 0;
};

extern FloorArray floor_array;
