#pragma once
// Furniture and equipment definitions: the item classes (ITEMCLAS), item
// types (ITEMTYPE), one item definition per ITEM row and per recipe serving
// stage, and the firm types each item suits (ITEMTHM). Classes and types are
// referred to by their row numbers, which the furnishing rules use as fixed
// numbers; item definitions by their 1-based index. Models load on first use
// and stay until the table goes; the footprint of an item (which cells of
// its rectangle it occupies, and which carry other items) comes from its
// text in RESOURCE\ITEMLAYOUT.RES.
#include <vector>

#include "engine/base/types.h"

class ActorDef;
class ResLX;

// Room entries of an item type besides room type numbers.
constexpr i16 ITEM_ROOM_ANY = -1, ITEM_ROOM_FLOOR = -2, ITEM_ROOM_GROUND = -3;
constexpr i32 ITEM_TYPE_ROOMS = 6;
constexpr i32 ITEM_USE_POINTS = 4;
// The firm types whose decoration items are counted apart.
constexpr i32 ITEM_THEME_COUNT = 16;

enum ItemTypeFlag : u8 {
    ITEM_FLAG_USABLE = 0x01,
    ITEM_FLAG_HOLDABLE = 0x02,
    ITEM_FLAG_SURFACE = 0x04,
    ITEM_FLAG_PLACEABLE = 0x08,
    ITEM_FLAG_SETS_CELLS = 0x10,
    ITEM_FLAG_SPARE = 0x20,
    ITEM_FLAG_CATALOGUE = 0x40,
};

enum ItemShadowKind : u8 { ITEM_SHADOW_RECT = 1, ITEM_SHADOW_OTHER = 2, ITEM_SHADOW_NONE = 4 };

// Recipe food items: class and type of a dish placed like furniture.
constexpr i16 ITEM_FOOD_CLASS = 8, ITEM_FOOD_TYPE = 65;
constexpr i32 ITEM_SERVING_STAGES = 3;

struct ItemClass {
    i16 index;
    char name[9];
    char description[33];
};

struct ItemType {
    i16 item_class;
    i16 index;
    char name[33];
    char description[49];
    u8 placement;  // 'W' wall, 'G' floor, 'O' on another item, 'C'
    u8 flags;      // ItemTypeFlag
    i16 rooms[ITEM_TYPE_ROOMS];
    u8 against_wall;

    // Room type r, ITEM_ROOM_FLOOR for open floor; ITEM_ROOM_ANY asks nothing.
    bool allows_room(i32 room) const;
};

struct BinImageIn;

struct ItemInfo {
    i16 item_class;
    i16 type;
    i16 index;
    char name[21];  // also its model's and layout's name
    char description[65];
    char animation[21];  // empty for a static model
    i16 comfort;
    i16 decoration;
    i16 music;
    i16 fourth_value;
    float price;
    i16 width;  // cells at direction 0
    i16 depth;
    i16 top_height;    // where an item standing on it stands
    i16 mount_height;  // where it stands above the floor
    i16 user_capacity;
    i16 use_side_count;  // 4 less the use directions that are not valid
    i16 use_x[ITEM_USE_POINTS];
    i16 use_y[ITEM_USE_POINTS];
    u8 side3_use;
    u8 side2_use;
    u8 use_dir[ITEM_USE_POINTS];
    u8 upkeep_percent;
    i16 shadow;
    u8 shadow_kind;  // ItemShadowKind
    u8 shadow_value1, shadow_value2;
    i32 particle_script;
    float particle_offset[3];
    u8 reserved[8];
    char particle_file[21];
    u16* themes;  // firm types it suits; none: every type
    i16 theme_count;
    u16* suppliers;
    i16 supplier_count;
    ActorDef* model;
    u32 model_loaded_at;
    u32 model_used_at;
    u8 height_range_known;
    float lowest, highest;
    u8* layout;  // width x depth, row after row; null: every cell solid and a surface
    u8 layout_tried;

    i32 get_width(i32 direction) const { return direction == 2 || direction == 6 ? depth : width; }
    i32 get_depth(i32 direction) const { return direction == 2 || direction == 6 ? width : depth; }
    ActorDef* get_model();
    void touch_model();
    void release_model();
    bool release_model_if_idle();
    void get_height_range(float& low, float& high);
    // No theme list, or firm type -1, or the type in the list.
    bool has_theme(i32 firm_type) const;
    bool fits_room_and_theme(i32 room, i32 firm_type) const;
    void add_theme(i32 firm_type);
    u16 get_theme(i32 n) const { return n >= 1 && n <= theme_count ? themes[n - 1] : 0; }
    void add_supplier(i32 supplier);
    bool has_supplier(i32 supplier) const;
    void free();

    // One definition in the item cache (item_cache.cpp): the 248-byte
    // record, then its theme and supplier lists and its layout when it has
    // them. `read` fills a zeroed record; false when the image ends inside it.
    void write(std::vector<u8>& out) const;
    bool read(BinImageIn& in);
    // The same lists (themes, suppliers), the same size and, when both have
    // a size and this one a layout, the same layout bytes.
    bool same_lists(const ItemInfo& other) const;

    // Footprints (item_layout.cpp). Local x and y count from the placed
    // rectangle's corner; the layout turns with the direction.
    void load_layout();
    bool is_cell_occupied(i32 direction, i32 x, i32 y);
    // 0 none, 1 an upper item of direction `upper_direction` fits, 2 a
    // surface for another direction.
    i32 get_cell_access(i32 direction, i32 x, i32 y, i32 upper_direction);
    bool covers_area(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, i32 ax1, i32 ay1, i32 ax2, i32 ay2);
    bool overlaps(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, ItemInfo& other, i32 other_direction, i32 ox1, i32 oy1,
                  i32 ox2, i32 oy2);
    bool lies_within(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, i32 ax1, i32 ay1, i32 ax2, i32 ay2);
    // This item standing on `lower`: 0 no, 1 yes, 2 on a surface of the
    // wrong direction.
    i32 fits_on(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, ItemInfo& lower, i32 lower_direction, i32 lx1, i32 ly1,
                i32 lx2, i32 ly2);

private:
    // The layout byte of a local cell; -1 outside the footprint, 0 for an
    // item without a layout.
    i32 layout_cell(i32 direction, i32 x, i32 y);
};

struct RecipeItemEntry {
    i32 recipe;
    i32 stage;  // 1..3
    i32 info;
};

class ItemRes {
public:
    static constexpr i32 kGrowStep = 16;
    static constexpr i32 kTrimPerFrame = 50;
    static constexpr u32 kIdleMs = 5000;
    static constexpr i32 kRandomCandidates = 10;

    ItemRes() = default;
    ~ItemRes() { deinit(); }
    ItemRes(const ItemRes&) = delete;
    ItemRes& operator=(const ItemRes&) = delete;

    void load();
    void deinit();
    // Ignoring case; 0 when none.
    i16 find_class_by_name(const char* name) const;
    i16 find_type_by_name(const char* name) const;
    i16 find_info_by_name(const char* name) const;
    // The plate a dish stands on in the dish previews ("plate01" of the type
    // "Food Plate"); null when the set has none.
    ActorDef* food_plate_model() const;
    // 1..count, else null.
    ItemClass* get_class(i32 n) const { return n >= 1 && n <= class_count ? &classes[n - 1] : nullptr; }
    ItemType* get_type(i32 n) const { return n >= 1 && n <= type_count ? &types[n - 1] : nullptr; }
    ItemInfo* get_info(i32 n) const { return n >= 1 && n <= info_count ? &infos[n - 1] : nullptr; }

    // A definition with these fields and nothing else; 0 when class or type
    // is 0 or there is no name.
    i16 add_info(i16 item_class, i16 type, const char* name, i16 width, i16 depth, const char* animation);
    void add_recipe_item(i32 recipe, i32 stage, i32 info);
    // The food item of a recipe's serving stage (-1 is stage 1); 0 when none.
    i32 get_recipe_item(i32 recipe, i32 stage) const;
    const RecipeItemEntry* find_recipe_item_entry(i32 info) const;
    i32 get_recipe_of_item(i32 info) const;
    bool is_recipe_item(i32 info) const { return find_recipe_item_entry(info) != nullptr; }
    void remove_recipe_item(i32 recipe, i32 stage);

    // One of the last ten definitions of the type whose name holds `must`
    // and not `must_not` (either may be null), by Misc::random; recipe food
    // items only when the type is the food type. 0 when none.
    i32 pick_random_info(i32 type, const char* must, const char* must_not) const;
    // The definition of the type named like `base` less `remove` plus `add`.
    i32 find_info_variant(i32 type, const char* base, const char* add, const char* remove) const;
    // The "-L1".."-L3" variant of a type 4 or 5 item; 0 when none.
    i32 find_level_variant(i32 info, i32 level) const;
    void trim_models();

    // The binary cache of the tables (item_cache.cpp).
    static constexpr const char* kBinPath = "RESOURCE\\ITEM.BIN";
    static constexpr const char* kRegenMarker = "REGENBIN.SYS";
    static constexpr const char* kGenMarker = "GENBIN.SYS";
    // The cache exists, REGENBIN.SYS does not, and no source (the game set,
    // the layouts, the particle scripts) is newer; a missing source leaves
    // the cache unused.
    static bool is_bin_cache_valid();
    std::vector<u8> bin_image() const;
    // Through a temporary file; false (nothing replaced) where it cannot be written.
    bool write_bin(const char* path) const;
    // The tables from an image; false, with the tables empty, when its
    // counts do not fit its bytes.
    bool read_bin(const u8* data, i32 size);
    bool read_bin_file(const char* path);
    // Whether a cache image holds what is loaded: as many definitions with
    // the same lists, the same types, classes and recipe food items, and no
    // capacity below the image's.
    bool matches_bin(const u8* data, i32 size) const;

    i32 info_count = 0;
    i32 type_count = 0;
    i32 class_count = 0;
    i32 info_capacity = 0;
    ItemInfo* infos = nullptr;
    ItemType* types = nullptr;
    ItemClass* classes = nullptr;
    ResLX* layouts = nullptr;
    RecipeItemEntry* recipe_items = nullptr;
    i32 recipe_item_count = 0;
    i32 recipe_item_capacity = 0;
    i16 untheme_decoration_count = 0;
    i16 decoration_per_theme[ITEM_THEME_COUNT]{};
    u8 loaded = 0;
    i32 model_cursor = 0;

private:
    void load_classes();
    void load_types();
    void load_infos();
    void build_recipe_items();
    // deinit's work but the recipe index.
    void free_tables();
    void load_themes();
    // Which recipe food item entry each definition is (its index + 1, 0 for
    // none), so that finding a food item's recipe, which every item actor
    // drawn asks, costs no search through the entries. Made on the first
    // question after the entries or definitions change.
    void index_recipe_items() const;
    void forget_recipe_index() const { recipe_index_stale = true; }
    mutable i32* recipe_entry_of_info = nullptr;
    mutable i32 recipe_index_size = 0;
    mutable bool recipe_index_stale = true;
};

// The use-direction code of a table text ("N" 0 .. "NW" 7); -1 for any other.
i32 item_use_direction(const char* text);

extern ItemRes item_res;

// Item classes and types the rules name by number (rows of the item tables).
enum ItemClassCode : i16 {
    ITEM_CLASS_BEVERAGE = 1,
    ITEM_CLASS_CHAIR = 3,
    ITEM_CLASS_COUNTER = 4,
    ITEM_CLASS_DOOR = 6,
    ITEM_CLASS_SCREEN = 7,
    ITEM_CLASS_FOOD = 8,
    ITEM_CLASS_FOOD_LIFT = 9,
    ITEM_CLASS_LIGHT = 10,
    ITEM_CLASS_LOBBY_DOOR = 11,
    ITEM_CLASS_PERFORM = 12,
    ITEM_CLASS_ICON_ARROW = 14,
    ITEM_CLASS_RECEPT = 15,
    ITEM_CLASS_STAGE = 16,
    ITEM_CLASS_STAIR = 17,
    ITEM_CLASS_TABLE = 18,
    ITEM_CLASS_SEAT_ITEM = 21,
    ITEM_CLASS_WINDOW_LIGHT = 22,
};

enum ItemTypeCode : i16 {
    ITEM_TYPE_PLAIN_CHAIR = 8,
    ITEM_TYPE_TAKE_FOOD_COUNTER = 12,
    ITEM_TYPE_COOK_COUNTER = 20,
    ITEM_TYPE_DOOR_FRAME = 58,
    ITEM_TYPE_RESTROOM_DOOR_1 = 59,
    ITEM_TYPE_RESTROOM_DOOR_2 = 60,
    ITEM_TYPE_TV = 61,
    ITEM_TYPE_FOOD_LIFT_GROUND = 66,
    ITEM_TYPE_FOOD_LIFT_UPPER = 67,
    // A light the player may not set: its radius and intensity stay.
    ITEM_TYPE_FIXED_LIGHT = 68,
    ITEM_TYPE_ICON_ARROW = 87,
    ITEM_TYPE_ELECTRICITY_1 = 93,
    ITEM_TYPE_ELECTRICITY_2 = 94,
    ITEM_TYPE_HIDDEN_1 = 112,
    ITEM_TYPE_HIDDEN_2 = 115,
    ITEM_TYPE_HIDDEN_3 = 122,
    ITEM_TYPE_DINING_TABLE = 123,
    ITEM_TYPE_COFFEE_TABLE = 124,
};
