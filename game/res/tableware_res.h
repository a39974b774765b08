#pragma once
// Tableware (TABLWARE): per cuisine class, the pieces a dining table is laid
// with (plates, cutlery, glasses, condiments) and where they stand on a
// table place. Rows are grouped into one kind per cuisine class.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct TablewareItem {
    i16 item_type;  // ITEMTYPE number, 0 when absent
    i16 item;       // a particular item, 0 when any of the type will do
    i16 cuisine_class;
    i16 x, y;
    u8 direction;  // 0, 2, 4 or 6
    u8 permanent;  // stays on the table
    u8 second_flag;
    i16 second_item_type;
    i16 second_item;
    char item_type_name[33];  // as the row names them
    char item_name[21];
};

struct TablewareKind {
    i16 cuisine_class;
    DynArray items;  // TablewareItem*, in the order added

    TablewareItem* add_item(i16 item_type);
    TablewareItem* item(i32 n) const;
    // The last added of that item type; null when none.
    TablewareItem* find_item(i16 item_type) const;
};

class TablewareRes {
public:
    static constexpr i32 kGrowStep = 5, kItemGrowStep = 10;

    TablewareRes();
    ~TablewareRes() { deinit(); }
    TablewareRes(const TablewareRes&) = delete;
    TablewareRes& operator=(const TablewareRes&) = delete;

    void init();
    void deinit();
    TablewareKind* find(i16 cuisine_class) const;
    TablewareItem* find_item(i16 item_type, i16 cuisine_class) const;
    TablewareKind* get_kind(i32 n) const;
    TablewareItem* get_item(i32 n) const;
    TablewareKind* add_kind(i16 cuisine_class);
    i32 kind_count() const { return kinds.count; }
    i32 item_count() const { return items.count; }

    i16 loaded = 0;
    DynArray kinds;
    DynArray items;
};

extern TablewareRes tableware_res;
