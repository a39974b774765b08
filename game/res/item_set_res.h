#pragma once
// Item sets: groups of furniture items bought and placed as one piece (a
// table with its chairs). SETCLASS names the classes, SETTYPE the types with
// the rooms they may stand in, SET the sets with up to eight items and their
// places, and SETTHM the firm types that offer each set.
#include "game/res/catalogue.h"
#include "game/res/table_reader.h"

constexpr i32 SET_ITEM_MAX = 8;

struct SetClassInfo {
    i16 number;
    char code[33];
    char name[33];
};

struct SetTypeInfo {
    i16 number;
    i16 set_class;
    u8 kind;
    char code[33];
    char name[33];
    i16 rooms[ALLOWED_ROOM_COUNT];

    bool allows_room(i32 room) const { return rooms_allow(rooms, room); }
};

struct SetItem {
    i16 item;       // in the item table, 0 when none
    char code[21];  // the item's name as the set lists it
    i16 x, y;       // cells, in the set's own orientation
    i16 value;
    u8 direction;  // 0, 2, 4 or 6
};

struct SetInfo {
    i16 number;
    i16 type;
    i16 set_class;
    char code[32];
    char name[33];
    i16 width, depth;
    i16 item_count;
    SetItem items[SET_ITEM_MAX];
    void* extra;  // owned; loading leaves it null
    ShortList firm_types;
    ShortList suppliers;

    bool allows_firm_type(i32 firm_type) const;
    bool allows(i32 room, i32 firm_type) const;
    float total_cost() const;
    i16 width_for_dir(i32 direction) const { return direction == 0 || direction == 4 ? width : depth; }
    i16 depth_for_dir(i32 direction) const { return direction == 0 || direction == 4 ? depth : width; }
    void add_firm_type(i16 firm_type) { firm_types.add(firm_type); }
    i16 firm_type(i32 i) const { return firm_types.get(i); }
    void add_supplier(i16 supplier) { suppliers.add(supplier); }
    bool has_supplier(i16 supplier) const { return suppliers.contains(supplier); }
    void free();
};

// The cell and direction of a set item when the set stands at (x, y) turned
// to direction d; w and h are the item's size in its turned direction.
void set_item_placement(i32 d, i32 x, i32 y, const SetItem& item, i32 w, i32 h, i32* cell_x, i32* cell_y,
                        i32* direction);

class ItemSetRes {
public:
    ItemSetRes() = default;
    ~ItemSetRes() { deinit(); }
    ItemSetRes(const ItemSetRes&) = delete;
    ItemSetRes& operator=(const ItemSetRes&) = delete;

    void init();
    void deinit();
    // Ignoring case; 0 when none.
    i32 find_class(const char* code) const;
    i32 find_type(const char* code) const;
    i32 find_set(const char* code) const;
    SetTypeInfo* get_type(i32 n) const { return &types[n - 1]; }
    SetClassInfo* get_class(i32 n) const { return &classes[n - 1]; }
    SetInfo* get_set(i32 n) const { return &sets[n - 1]; }

    i32 set_count = 0;
    SetInfo* sets = nullptr;
    i32 type_count = 0;
    SetTypeInfo* types = nullptr;
    i32 class_count = 0;
    SetClassInfo* classes = nullptr;
    u8 loaded = 0;

private:
    void load_classes();
    void load_types();
    void load_sets();
    void load_themes();
};

extern ItemSetRes item_set_res;
