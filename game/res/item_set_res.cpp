/*
 * Reads four fixed-width tables into arrays and answers questions about sets of furniture: what a
 * set costs, where it may stand and where its pieces land when it is turned. Records refer to each
 * other by number, counted from 1, with 0 for none, so record n sits at index n - 1. The codes in
 * the tables become numbers during loading, which fixes the order: classes, then types, then sets,
 * then themes. The item table must be loaded before all this, because sets look up their items in
 * it.
 */
#include "game/res/item_set_res.h"

#include <cstdio>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/cell_turn.h"
#include "game/res/item_res.h"

namespace {

constexpr i32 kCodeWidth = 32, kSetCodeWidth = 31;
constexpr i32 kClassSourceSize = 64;
constexpr i32 kTypeKindAt = 160, kTypeRoomsAt = 161, kTypeSourceSize = 209;
// One item entry is 27 bytes: a 20-byte code, three 2-byte numbers and a direction letter. Eight
// entries after offset 195 make a record of 411 bytes.
constexpr i32 kSetTypeAt = 32, kSetCodeAt = 64, kSetNameAt = 95, kSetWidthAt = 191, kSetDepthAt = 193,
              kSetItemsAt = 195, kSetItemWidth = 27, kItemCodeWidth = 20, kSetSourceSize = 195 + 8 * 27;
constexpr i32 kThemeFirmAt = 31, kThemeFirmWidth = 8, kThemeSourceSize = 39;

// Directions count in eighths of a turn, so the four letters give even values. Any letter other
// than E, S or W, lower case included, gives 0.
u8 direction_of(char letter) {
    switch (letter) {
    case 'E': return 2;
    case 'S': return 4;
    case 'W': return 6;
    default: return 0;
    }
}

// Returns the index plus 1, so that 0 can mean not found; among equal codes the first wins. With a
// count of 0 the records are never touched, so a null array is fine then.
template <class T>
i32 find_code(const T* records, i32 count, const char* code) {
    if (!code) return 0;
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(records[i].code, code)) return i + 1;
    return 0;
}

}  // namespace

bool SetInfo::allows_firm_type(i32 firm_type) const {
    // An empty list means no restriction, and -1 asks without regard to firm type.
    return firm_types.count == 0 || firm_type == -1 || firm_types.contains(i16(firm_type));
}

bool SetInfo::allows(i32 room, i32 firm_type) const {
    // get_type does not check its argument, so the range is tested here. A set whose type code
    // matched nothing has type 0 and is allowed in no room.
    const SetTypeInfo* t = type >= 1 && type <= item_set_res.type_count ? item_set_res.get_type(type) : nullptr;
    return t && t->allows_room(room) && allows_firm_type(firm_type);
}

float SetInfo::total_cost() const {
    float total = 0.0f;
    for (i32 k = 0; k < item_count; ++k)
        if (const ItemInfo* info = item_res.get_info(items[k].item)) total += info->price;
    return total;
}

// Releases what the record owns but not the record, which is part of the sets array.
void SetInfo::free() {
    firm_types.free();
    suppliers.free();
    if (extra) MEM_DEL(extra);
    extra = nullptr;
}

void set_item_placement(i32 d, i32 x, i32 y, const SetItem& item, i32 w, i32 h, i32* cell_x, i32* cell_y,
                        i32* direction) {
    *direction = (d + item.direction) % 8;
    // The anchor cell counts as the piece's first cell, hence one cell less.
    const CellOffset at = turn_cell_offset(d, item.x, item.y, w - 1, h - 1);
    *cell_x = x + at.x;
    *cell_y = y + at.y;
}

void ItemSetRes::init() {
    deinit();
    load_classes();
    load_types();
    load_sets();
    load_themes();
    // Set last, since deinit does nothing until it is set.
    loaded = 1;
}

void ItemSetRes::deinit() {
    if (!loaded) return;
    // The lists hang off the set records, so they must go before the block that holds those
    // records.
    for (i32 i = 0; i < set_count; ++i) sets[i].free();
    for (void* block : {static_cast<void*>(sets), static_cast<void*>(types), static_cast<void*>(classes)})
        if (block) MEM_DEL(block);
    sets = nullptr;
    types = nullptr;
    classes = nullptr;
    set_count = type_count = class_count = 0;
    loaded = 0;
}

void ItemSetRes::load_classes() {
    DataBase* db = TableReader::open_table("SETCLASS", kClassSourceSize);
    class_count = db->record_count();
    classes = static_cast<SetClassInfo*>(TableReader::alloc_records("SETCLASS", class_count, sizeof(SetClassInfo)));
    for (i32 i = 1; i <= class_count; ++i) {
        const char* src = db->read(i);
        SetClassInfo& c = classes[i - 1];
        c.number = i16(i);
        TableReader::text_field(c.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(c.name, src, kCodeWidth, kCodeWidth);
    }
    db->close();
}

void ItemSetRes::load_types() {
    DataBase* db = TableReader::open_table("SETTYPE", kTypeSourceSize);
    type_count = db->record_count();
    types = static_cast<SetTypeInfo*>(TableReader::alloc_records("SETTYPE", type_count, sizeof(SetTypeInfo)));
    char code[kCodeWidth + 1];
    for (i32 i = 1; i <= type_count; ++i) {
        const char* src = db->read(i);
        SetTypeInfo& t = types[i - 1];
        t.number = i16(i);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        // Needs the classes loaded; an unknown class code leaves 0.
        t.set_class = i16(find_class(code));
        t.kind = u8(src[kTypeKindAt]);
        TableReader::text_field(t.code, src, kCodeWidth, kCodeWidth);
        TableReader::shown_text_field(t.name, src, 2 * kCodeWidth, kCodeWidth);
        read_allowed_rooms(t.rooms, src, kTypeRoomsAt);
    }
    db->close();
}

void ItemSetRes::load_sets() {
    DataBase* db = TableReader::open_table("SET", kSetSourceSize);
    set_count = db->record_count();
    sets = static_cast<SetInfo*>(TableReader::alloc_records("SET", set_count, sizeof(SetInfo)));
    char code[kCodeWidth + 1];
    for (i32 i = 1; i <= set_count; ++i) {
        const char* src = db->read(i);
        SetInfo& s = sets[i - 1];
        s.number = i16(i);
        TableReader::trimmed_field(code, src, kSetTypeAt, kCodeWidth);
        s.type = i16(find_type(code));
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        s.set_class = i16(find_class(code));
        TableReader::text_field(s.code, src, kSetCodeAt, kSetCodeWidth);
        TableReader::shown_text_field(s.name, src, kSetNameAt, kCodeWidth);
        s.width = i16(TableReader::int_field(src, kSetWidthAt, 2));
        s.depth = i16(TableReader::int_field(src, kSetDepthAt, 2));
        // Items fill the slots from the front: the first blank code ends the list, and later slots
        // are not looked at. item_count is not set before the counting, so the records have to
        // start zeroed.
        for (i32 k = 0; k < SET_ITEM_MAX; ++k) {
            // For k = 2 the entry starts at 195 + 54 = 249, its x is at 269, its y at 271, its
            // value at 273 and its direction letter at 275.
            const i32 at = kSetItemsAt + k * kSetItemWidth;
            TableReader::trimmed_field(code, src, at, kItemCodeWidth);
            if (!code[0]) break;
            SetItem& item = s.items[s.item_count++];
            std::snprintf(item.code, sizeof item.code, "%.20s", code);
            // An item is kept and counted even when its name is not found, so users of the list
            // must expect the number 0.
            item.item = item_res.find_info_by_name(code);
            item.x = i16(TableReader::int_field(src, at + 20, 2));
            item.y = i16(TableReader::int_field(src, at + 22, 2));
            item.value = i16(TableReader::int_field(src, at + 24, 2));
            item.direction = direction_of(src[at + 26]);
        }
    }
    db->close();
}

// Each row adds one firm type to one set, so a set offered by several firm types has several rows.
// Rows with an unknown set code are skipped. A set without rows keeps an empty list, which
// allows_firm_type takes as open to all.
void ItemSetRes::load_themes() {
    DataBase* db = TableReader::open_table("SETTHM", kThemeSourceSize);
    char code[kCodeWidth + 1];
    char firm[kThemeFirmWidth + 1];
    for (i32 i = 1; i <= db->record_count(); ++i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(code, src, 0, kSetCodeWidth);
        TableReader::trimmed_field(firm, src, kThemeFirmAt, kThemeFirmWidth);
        const i32 set = find_set(code);
        if (set) sets[set - 1].add_firm_type(firm_type_by_code(firm));
    }
    db->close();
}

i32 ItemSetRes::find_class(const char* code) const { return find_code(classes, class_count, code); }
i32 ItemSetRes::find_type(const char* code) const { return find_code(types, type_count, code); }
i32 ItemSetRes::find_set(const char* code) const { return find_code(sets, set_count, code); }
