/*
 * Loads the TABLWARE rows into one flat list of items and one kind per cuisine class, and looks
 * pieces up by class and item type. init resolves a row's class, finds or creates its kind, and
 * has the kind allocate the item, which lands in the kind's list and in the flat list. The flat
 * list owns the items; a kind's list merely points at them. Names become numbers through
 * recipe_res and item_res, so both need their data before init runs.
 */
#include "game/res/tableware_res.h"

#include <cstdio>
#include <new>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"

namespace {

// The fields follow one another without gaps: type 0-31, item 32-51, class 52-53, x 54, y 56,
// three single bytes at 58-60, second type 61-92 and second item 93-112, which gives the row size
// of 113.
constexpr i32 kTypeWidth = 32, kItemAt = 32, kItemWidth = 20, kClassAt = 52, kClassWidth = 2, kXAt = 54, kYAt = 56,
              kDirectionAt = 58, kPermanentAt = 59, kSecondFlagAt = 60, kSecondTypeAt = 61, kSecondItemAt = 93,
              kSourceSize = 113;

template <class T>
T* element(const DynArray& list, i32 n) {
    // Lists hold pointers, so get yields the address of a pointer. Numbers are 1-based; 0 or less
    // is turned away before get is asked.
    void* p = n >= 1 ? list.get(n) : nullptr;
    return p ? *static_cast<T**>(p) : nullptr;
}

// Letters are matched in upper case; any other letter, or a blank, faces 0.
u8 direction_of(char letter) {
    switch (letter) {
    case 'E': return 2;
    case 'S': return 4;
    case 'W': return 6;
    default: return 0;
    }
}

i16 item_type_number(const char* name) { return item_res.find_type_by_name(name); }

i16 item_number(const char* name) { return item_res.find_info_by_name(name); }

}  // namespace

// The item goes into the global tableware_res as well as this kind, and that global list is what
// later frees it. Zeroed memory leaves the fields init has not reached yet at 0.
TablewareItem* TablewareKind::add_item(i16 item_type) {
    auto* item = static_cast<TablewareItem*>(MEM_ALLOC_ZERO(sizeof(TablewareItem)));
    item->item_type = item_type;
    item->cuisine_class = cuisine_class;
    tableware_res.items.append(&item);
    items.append(&item);
    return item;
}

TablewareItem* TablewareKind::item(i32 n) const { return element<TablewareItem>(items, n); }

TablewareItem* TablewareKind::find_item(i16 item_type) const {
    for (i32 n = items.count; n >= 1; --n)
        if (item(n)->item_type == item_type) return item(n);
    return nullptr;
}

TablewareRes::TablewareRes() {
    kinds.init(sizeof(TablewareKind*), kGrowStep, 0);
    items.init(sizeof(TablewareItem*), kItemGrowStep, 0);
}

void TablewareRes::init() {
    deinit();
    DataBase* db = TableReader::open_table("TABLWARE", kSourceSize);
    char text[kTypeWidth + 1];
    // Rows are added last to first while find_item searches from the end, so the earliest table
    // row wins. If rows 3 and 8 share type and class, 8 is added first, 3 after it, and the search
    // meets 3.
    for (i32 i = db->record_count(); i >= 1; --i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(text, src, kClassAt, kClassWidth);
        const i16 cuisine_class = recipe_res.find_cuisine_class(text);
        TablewareKind* kind = find(cuisine_class);
        if (!kind) kind = add_kind(cuisine_class);
        // The buffer is reused here, so the class code must be resolved before this line.
        TableReader::trimmed_field(text, src, 0, kTypeWidth);
        TablewareItem* item = kind->add_item(item_type_number(text));
        std::snprintf(item->item_type_name, sizeof item->item_type_name, "%s", text);
        TableReader::trimmed_field(item->item_name, src, kItemAt, kItemWidth);
        item->item = item->item_name[0] ? item_number(item->item_name) : 0;
        item->x = i16(TableReader::int_field(src, kXAt, 2));
        item->y = i16(TableReader::int_field(src, kYAt, 2));
        item->direction = direction_of(src[kDirectionAt]);
        item->permanent = TableReader::yes_field(src, kPermanentAt);
        item->second_flag = TableReader::yes_field(src, kSecondFlagAt);
        TableReader::trimmed_field(text, src, kSecondTypeAt, kTypeWidth);
        item->second_item_type = item_type_number(text);
        TableReader::trimmed_field(text, src, kSecondItemAt, kItemWidth);
        item->second_item = text[0] ? item_number(text) : 0;
    }
    db->close();
    loaded = 1;
}

void TablewareRes::deinit() {
    if (!loaded) return;
    for (i32 n = kinds.count; n >= 1; --n) {
        TablewareKind* kind = element<TablewareKind>(kinds, n);
        mem_delete(kind);
    }
    // Items are freed once, through the flat list; freeing them through the kinds too would
    // release them twice.
    for (i32 n = items.count; n >= 1; --n) MEM_DEL(element<TablewareItem>(items, n));
    kinds.clear(true);
    items.clear(true);
    loaded = 0;
}

TablewareKind* TablewareRes::find(i16 cuisine_class) const {
    for (i32 n = kinds.count; n >= 1; --n)
        if (element<TablewareKind>(kinds, n)->cuisine_class == cuisine_class) return element<TablewareKind>(kinds, n);
    return nullptr;
}

TablewareItem* TablewareRes::find_item(i16 item_type, i16 cuisine_class) const {
    const TablewareKind* kind = find(cuisine_class);
    return kind ? kind->find_item(item_type) : nullptr;
}

TablewareKind* TablewareRes::get_kind(i32 n) const { return element<TablewareKind>(kinds, n); }
TablewareItem* TablewareRes::get_item(i32 n) const { return element<TablewareItem>(items, n); }

// Does not look for an existing kind of the class, so call find first, as init does. Kinds are
// allocated singly, so pointers to them survive growth of the list.
TablewareKind* TablewareRes::add_kind(i16 cuisine_class) {
    TablewareKind* kind = mem_new<TablewareKind>();
    kind->cuisine_class = cuisine_class;
    kind->items.init(sizeof(TablewareItem*), kGrowStep, 0);
    kinds.append(&kind);
    return kind;
}
