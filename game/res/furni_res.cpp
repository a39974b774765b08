/*
 * Maps the kinds of the furniture catalogue onto the tables that hold the goods: item sets, wall
 * and floor textures, rooms and items. An entry's index is a 1-based position in the table its
 * kind selects, so it means nothing without the kind. matches_kind, fits_cuisine, is_available and
 * is_offered_to are separate tests that do not call one another, so passing one says nothing about
 * the others. FurniSupplierRes::init links suppliers and goods in both directions, and therefore
 * needs the kinds and the goods tables loaded first.
 */
#include "game/res/furni_res.h"

#include <cstring>
#include <new>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/firm_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/room_res.h"
#include "game/res/table_reader.h"
#include "game/res/texture_res.h"

namespace {

// FURNITYP: code 0-7, name 8-39.
constexpr i32 kCodeWidth = 8, kNameAt = 8, kNameWidth = 32, kKindSourceSize = 40;
// FSUPPL: code 0-7, name 8-39. FSUPPITM: supplier 0-7, catalogue kind 8-15,
// entry name 16-47.
constexpr i32 kSupplierSourceSize = 40;
constexpr i32 kKindAt = 8, kEntryAt = 16, kEntryWidth = 32, kOfferSourceSize = 48;

// Item classes and types the catalogue rules name.
constexpr i16 kDecorClass = 5, kCountedClass7 = 7, kLightClass = 10, kReceptionClass = 15, kStageClass = 16,
              kTableClass = 18, kLiftClass = 9;
constexpr i32 kWallLessRoom = 4, kWallLessCuisineClass = 5;
// Stage item types: a stage of a lower type also suits a group that needs a
// higher one.
constexpr i32 kSmallStage = 118, kStage = 119, kGrandStage = 120;

bool is_set_kind(i32 kind) { return kind == FURNI_SETS_1 || kind == FURNI_SETS_2; }
bool is_texture_kind(i32 kind) { return kind == FURNI_WALL_TEXTURES || kind == FURNI_FLOOR_TEXTURES; }
// Whatever in the range is neither a texture kind nor the rooms counts as items, so a new kind
// added inside it is treated as items unless it is excluded here.
bool is_item_kind(i32 kind) {
    return kind >= FURNI_WALL_ITEMS && kind <= FURNI_LAST_KIND && !is_texture_kind(kind) && kind != FURNI_ROOMS;
}
// Any kind other than the wall textures gives the floor table, so callers test is_texture_kind
// first.
const TextureRes& textures_of(i32 kind) { return kind == FURNI_WALL_TEXTURES ? wall_texture_res : floor_texture_res; }

// An index of 0, the "not found" of the lookups, gives null here.
SetInfo* set_at(i32 index) {
    return index >= 1 && index <= item_set_res.set_count ? item_set_res.get_set(index) : nullptr;
}
TextureInfo* texture_at(i32 kind, i32 index) {
    const TextureRes& t = textures_of(kind);
    return index >= 1 && index <= t.count ? t.get(index) : nullptr;
}

}  // namespace

void FurniRes::init() {
    deinit();
    load();
    loaded = 1;
}

void FurniRes::deinit() {
    if (kinds) MEM_DEL(kinds);
    kinds = nullptr;
    count = 0;
    loaded = 0;
}

void FurniRes::load() {
    DataBase* db = TableReader::open_table("FURNITYP", kKindSourceSize);
    const i32 n = db->record_count();
    kinds = static_cast<FurniKindRecord*>(TableReader::alloc_records("FURNITYP", n, sizeof(FurniKindRecord)));
    for (i32 i = n; i >= 1; --i) {
        const char* src = db->read(i);
        FurniKindRecord& k = kinds[i - 1];
        k.id = i16(i);
        TableReader::trimmed_field(k.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(k.name, src, kNameAt, kNameWidth);
    }
    db->close();
    // The count is set last, so find_type_by_code sees no kinds until all of them are filled.
    count = i16(n);
}

// Case counts here, unlike in find_supplier, and the first match wins.
i32 FurniRes::find_type_by_code(const char* code) const {
    for (i32 i = 0; i < count; ++i)
        if (std::strcmp(kinds[i].code, code) == 0) return i + 1;
    return 0;
}

// Rooms cannot be found by name: their kind falls through to 0, so a supplier row that names a
// room is skipped.
i32 FurniRes::find_entry(i32 kind, const char* name) const {
    if (is_set_kind(kind)) return item_set_res.find_set(name);
    if (is_texture_kind(kind)) return textures_of(kind).find(name);
    if (is_item_kind(kind)) return item_res.find_info_by_name(name);
    return 0;
}

// Rooms keep no suppliers, which fits is_offered_to: it offers them without asking for one.
void FurniRes::add_supplier(i32 kind, i32 index, i32 supplier) {
    if (is_set_kind(kind)) {
        if (SetInfo* s = set_at(index)) s->add_supplier(i16(supplier));
    } else if (is_texture_kind(kind)) {
        if (TextureInfo* t = texture_at(kind, index)) t->add_supplier(i16(supplier));
    } else if (is_item_kind(kind)) {
        if (ItemInfo* info = item_res.get_info(index)) info->add_supplier(supplier);
    }
}

// This is the size of the table behind the kind, and so the highest index to try, not the number
// of entries that belong to the kind. Both set kinds give the same count, and matches_kind tells
// their entries apart.
i32 FurniRes::count_of_kind(i32 kind) const {
    if (is_set_kind(kind)) return item_set_res.set_count;
    if (is_texture_kind(kind)) return textures_of(kind).count;
    if (kind == FURNI_ROOMS) return room_res.count;
    if (is_item_kind(kind)) return item_res.info_count;
    return 0;
}

bool FurniRes::matches_kind(i32 kind, i32 index) const {
    if (is_set_kind(kind)) {
        const SetInfo* s = set_at(index);
        // Only sets of type 1 are listed under either set kind.
        if (!s || s->type != 1) return false;
        return kind == FURNI_SETS_1 ? s->set_class == 1 : s->set_class == 2 || s->set_class == 3;
    }
    if (is_texture_kind(kind)) return texture_at(kind, index) != nullptr;
    if (kind == FURNI_ROOMS) return index >= 1 && index <= room_res.count;
    const ItemInfo* info = is_item_kind(kind) ? item_res.get_info(index) : nullptr;
    // An item needs a known type as well, because the rules below read the placement and the rooms
    // from the type.
    const ItemType* type = info ? item_res.get_type(info->type) : nullptr;
    if (!type) return false;
    const i16 c = info->item_class;
    const u8 code = type->placement;
    // Kinds 3 to 5 split class 5 by placement letter, and kinds 9 to 11 split class 10 by the same
    // letters: a class 10 item placed 'G' belongs to kind 10 and not to kind 4.
    switch (kind) {
    case 3: return c == kDecorClass && code == 'W';
    case 4:
        // This kind also takes coffee tables and all of class 7, whatever their placement letter.
        return c != kLightClass && ((c == kDecorClass && code == 'G') ||
                                    (c == kTableClass && info->type == ITEM_TYPE_COFFEE_TABLE) || c == kCountedClass7);
    case 5: return c == kDecorClass && code == 'O';
    case 9: return c == kLightClass && code == 'W';
    case 10: return c == kLightClass && code == 'G';
    case 11: return c == kLightClass && code == 'O';
    case 12: return c == kReceptionClass;
    case 13: return c == kStageClass;
    // Kinds 14 to 17 go by the rooms 1 to 4 that the type allows, so one item can appear under
    // several of them.
    case 14: return type->allows_room(1);
    case 15: return type->allows_room(2);
    case 16: return type->allows_room(3);
    case 17: return c != kLightClass && type->allows_room(4);
    default: return false;
    }
}

bool FurniRes::fits_cuisine(i32 kind, i32 index, i32 cuisine_class) const {
    // For other kinds the index may point into another table, so they are answered before the item
    // lookup.
    if (kind != 14 && kind != 17) return true;
    const ItemInfo* info = item_res.get_info(index);
    // An unknown item is not refused here; matches_kind and is_available do that.
    if (!info) return true;
    // For class 5, type 149 fits while types 15 and 16 do not; for class 6, types 149 and 15 both
    // fit. Types not listed below suit every cuisine.
    const bool cafe_or_desserts = cuisine_class == 5 || cuisine_class == 6;
    switch (info->type) {
    case 16: return !cafe_or_desserts;
    case 149:
    case 151:
    case 155:
    case 180: return cafe_or_desserts;
    case 15:
    case 143: return cuisine_class == 6;
    default: return true;
    }
}

// The forced flag lifts the room, firm type and catalogue limits, but an unknown set, texture or
// item is still refused, and so are items that break the placing and lift rules.
bool FurniRes::is_available(i32 kind, i32 index, i32 room, i32 firm_type, i32 storey, i32 storeys, bool forced) const {
    if (is_set_kind(kind)) {
        const SetInfo* s = set_at(index);
        return s && (forced || s->allows(room, firm_type));
    }
    if (is_item_kind(kind)) {
        const ItemInfo* info = item_res.get_info(index);
        const ItemType* type = info ? item_res.get_type(info->type) : nullptr;
        // This holds even when forced: a type without the placeable flag is never available.
        if (!type || !(type->flags & ITEM_FLAG_PLACEABLE)) return false;
        if (!forced && (!(type->flags & ITEM_FLAG_CATALOGUE) || !info->fits_room_and_theme(room, firm_type)))
            return false;
        // Lifts need at least two storeys. On storey 2 of a three-storey building the ground lift
        // type is refused and the upper one allowed; on storey 1 it is the other way round.
        if (info->item_class == kLiftClass) {
            if (storeys < 2) return false;
            if (info->type == ITEM_TYPE_FOOD_LIFT_GROUND && storey > 1) return false;
            if (info->type == ITEM_TYPE_FOOD_LIFT_UPPER && storey == 1) return false;
        }
        return true;
    }
    if (is_texture_kind(kind)) {
        const TextureInfo* t = texture_at(kind, index);
        return t && (forced || t->allows(room, firm_type));
    }
    if (kind == FURNI_ROOMS) {
        // Only room 4 is restricted: the firm type must serve cuisine class 5. An unknown firm
        // type has no record and is refused.
        if (forced || index != kWallLessRoom) return true;
        const FirmInfo* firm = firm_res.get_info(firm_type);
        return firm && firm->find_cuisine_class(kWallLessCuisineClass) != 0;
    }
    return false;
}

bool FurniRes::is_offered_to(i32 kind, i32 index, const i16* suppliers, i32 supplier_count, bool company) const {
    if (!company) return false;
    if (kind == FURNI_ROOMS) return true;
    // Who sells the entry, as a test of one supplier, and whether anyone is named.
    auto sold_by = [&](bool named, auto has) {
        // An entry that names no supplier is sold to everyone, even when the caller's list is
        // empty. An entry sold by 2 and 7 is offered to a caller with 3 and 7, but not to one with
        // only 3.
        if (!named) return true;
        for (i32 i = 0; i < supplier_count; ++i)
            if (has(suppliers[i])) return true;
        return false;
    };
    if (is_set_kind(kind)) {
        const SetInfo* s = set_at(index);
        return s && sold_by(s->suppliers.count > 0, [s](i16 n) { return s->has_supplier(n); });
    }
    if (is_texture_kind(kind)) {
        const TextureInfo* t = texture_at(kind, index);
        return t && sold_by(t->suppliers.count > 0, [t](i16 n) { return t->has_supplier(n); });
    }
    if (is_item_kind(kind)) {
        const ItemInfo* info = item_res.get_info(index);
        return info && sold_by(info->supplier_count > 0, [info](i16 n) { return info->has_supplier(n); });
    }
    return false;
}

void FurniRes::get_entry_texts(i32 kind, i32 index, const char** name, const char** description) const {
    const char* n = nullptr;
    const char* d = nullptr;
    if (is_set_kind(kind)) {
        if (const SetInfo* s = set_at(index)) n = s->code, d = s->name;
    } else if (is_texture_kind(kind)) {
        if (const TextureInfo* t = texture_at(kind, index)) n = t->code, d = t->name;
    } else if (kind == FURNI_ROOMS) {
        if (index >= 1 && index <= room_res.count) n = room_res.get(index)->code, d = room_res.get(index)->name;
    } else if (is_item_kind(kind)) {
        if (const ItemInfo* info = item_res.get_info(index)) n = info->name, d = info->description;
    }
    // When nothing is found, both outputs keep what the caller put there, so the caller must set
    // them beforehand. Found texts point into the tables and are valid only while those stay
    // loaded.
    if (!n) return;
    if (name) *name = n;
    if (description) *description = d;
}

bool FurniRes::matches_perform_group(i32 item, i32 group) {
    const ItemInfo* info = item_res.get_info(item);
    const PerfGroup* g = perform_group_res.get_group(group);
    if (!info || !g) return false;
    // The match works one way only. A stage of type 118 suits groups that need 118, 119 or 120;
    // type 119 suits 119 and 120 but not 118; any other type must be exactly the one needed.
    const i32 t = info->type, need = g->stage_type;
    if (t == kSmallStage) return need == kSmallStage || need == kStage || need == kGrandStage;
    if (t == kStage) return need == kStage || need == kGrandStage;
    return need == t;
}

// ---- Furniture suppliers ------------------------------------------------------------------------

void FurniSupplier::add_offer(i32 kind, i32 entry) {
    const i16 k = i16(kind);
    bool known = false;
    // Each kind is entered once per supplier, in the order in which its first offer arrives, while
    // every offer goes into the offer list.
    for (i32 i = 1; i <= kinds.count && !known; ++i) known = get_kind(i) == k;
    if (!known) kinds.append(&k);
    const FurniOffer offer{k, i16(entry)};
    offers.append(&offer);
}

i16 FurniSupplier::get_kind(i32 i) const {
    const void* p = i >= 1 && i <= kinds.count ? kinds.get(i) : nullptr;
    return p ? *static_cast<const i16*>(p) : 0;
}

const FurniOffer* FurniSupplier::get_offer(i32 i) const {
    return i >= 1 && i <= offers.count ? static_cast<const FurniOffer*>(offers.get(i)) : nullptr;
}

void FurniSupplierRes::init() {
    free();
    DataBase* db = TableReader::open_table("FSUPPL", kSupplierSourceSize);
    const i32 n = db->record_count();
    suppliers = static_cast<FurniSupplier*>(TableReader::alloc_records("FSUPPL", n, sizeof(FurniSupplier)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        FurniSupplier& s = *new (&suppliers[i - 1]) FurniSupplier();
        // The count rises as each supplier is constructed in the raw array, so free runs
        // destructors only on constructed ones. find_supplier also needs it in the second pass.
        count = i16(i);
        s.id = i16(i);
        s.kinds.init(sizeof(i16), kGrowStep, 0);
        s.offers.init(sizeof(FurniOffer), kGrowStep, 0);
        TableReader::trimmed_field(s.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(s.name, src, kNameAt, kNameWidth);
    }
    db->close();

    db = TableReader::open_table("FSUPPITM", kOfferSourceSize);
    char code[kCodeWidth + 1], entry_name[kEntryWidth + 1];
    // Rows are taken from the last to the first, so each supplier's offers are added in reverse
    // table order.
    for (i32 i = db->record_count(); i >= 1; --i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        FurniSupplier* s = get_supplier(find_supplier(code));
        if (!s) continue;
        // The buffer is used again for the kind's code; the supplier is already held in s.
        TableReader::trimmed_field(code, src, kKindAt, kCodeWidth);
        const i32 kind = furni_res.find_type_by_code(code);
        TableReader::trimmed_field(entry_name, src, kEntryAt, kEntryWidth);
        const i32 entry = furni_res.find_entry(kind, entry_name);
        // A kind or entry the catalogue does not know is sold by nobody.
        if (!kind || !entry) continue;
        // The link is made on both sides: the goods learn their supplier's number, which
        // is_offered_to tests, and the supplier gets the offer.
        furni_res.add_supplier(kind, entry, s->id);
        s->add_offer(kind, entry);
    }
    db->close();
    loaded = 1;
}

void FurniSupplierRes::free() {
    // The suppliers were constructed in place, so their destructors must run before the array's
    // memory is released.
    for (i32 i = 0; i < count; ++i) suppliers[i].~FurniSupplier();
    if (suppliers) MEM_DEL(suppliers);
    suppliers = nullptr;
    count = 0;
    loaded = 0;
}

i16 FurniSupplierRes::find_supplier(const char* code) const {
    // From the end, so the last of several equal codes wins. The 0 for no match makes get_supplier
    // give null, and init then skips the row.
    for (i32 i = count; i >= 1; --i)
        if (equal_ignoring_case(suppliers[i - 1].code, code)) return i16(i);
    return 0;
}
