/*
 * Loads the firm types with their activity values, and the table of firm names. Firm types load in
 * two steps: init_code allocates the records and reads codes and names, then init_info fills in
 * what refers to the item, texture, city and recipe tables, which must be loaded by then.
 * init_info ends with load_activities, which finds its records by firm code. FirmNameRes::init
 * also looks up firm codes, so it has to follow init_code. Firm types count from 0 with -1 for
 * none, while firm names count from 1 with 0 for none.
 */
#include "game/res/firm_res.h"

#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/city_res.h"
#include "game/res/table_hooks.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"
#include "game/res/texture_res.h"

namespace {

// FIRM: code 0-7, name 8-39, four class codes of 2 from 104, two item names
// of 20 from 112, seven texture names of 32 from 152, cost factor 376-381,
// city 382-405.
constexpr i32 kCodeWidth = 8, kNameAt = 8, kNameWidth = 32, kClassesAt = 104, kClassWidth = 2, kItemsAt = 112,
              kItemWidth = 20, kTexturesAt = 152, kTextureWidth = 32, kCostFactorAt = 376, kCostFactorWidth = 6,
              kCityAt = 382, kCityWidth = 24, kSourceSize = 406;
// Which of the seven texture cells are wall textures (the rest are floors).
constexpr bool kWallTexture[FIRM_TEXTURE_COUNT] = {true, false, true, false, true, false, false};
// FIRMUACT: code 0-7, five chances of 5 from 8, three triples from 33 of
// widths 2, 2 and 5.
constexpr i32 kChancesAt = 8, kChanceWidth = 5, kChanceCount = 5, kTriplesAt = 33, kTripleStride = 9, kTripleCount = 3,
              kBoundWidth = 2, kActivitySourceSize = 60;
// FIRMNAME: firm type code 0-7, code 8-15, name 16-63.
constexpr i32 kNameCodeAt = 8, kNameTextAt = 16, kNameTextWidth = 48, kNameSourceSize = 64;

}  // namespace

// The result is a 1-based position in the class list, so 0 can mean absent; the last match wins.
i32 FirmInfo::find_cuisine_class(i16 cuisine_class) const {
    for (i32 i = class_count; i >= 1; --i)
        if (classes[i - 1] == cuisine_class) return i;
    return 0;
}

// Drops only the two allocated lists and clears their pointers, so it can be repeated and leaves
// the code and name intact.
void FirmInfo::free() {
    if (classes) MEM_DEL(classes);
    if (activity) MEM_DEL(activity);
    classes = nullptr;
    activity = nullptr;
    class_count = 0;
}

void FirmRes::init_code() {
    free();
    DataBase* db = TableReader::open_table("FIRM", kSourceSize);
    const i32 n = db->record_count();
    infos = static_cast<FirmInfo*>(TableReader::alloc_records("FIRM", n, sizeof(FirmInfo)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        FirmInfo& f = infos[i - 1];
        // Database records count from 1 but firm types from 0, so record 1 becomes type 0.
        f.index = i16(i - 1);
        TableReader::text_field(f.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(f.name, src, kNameAt, kNameWidth);
    }
    db->close();
    count = n;
    codes_loaded = 1;
}

void FirmRes::init_info() {
    DataBase* db = TableReader::open_table("FIRM", kSourceSize);
    // A table changed between the two steps keeps the types of the first.
    const i32 n = db->record_count() < count ? db->record_count() : count;
    // One buffer serves every field below; it is sized for texture names, the widest at 32
    // characters, against 20 for items and 24 for cities.
    char text[kTextureWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        FirmInfo& f = infos[i - 1];
        // Without this, a second run would append the class codes to the old list. It tests the
        // list pointers, so they must be null in newly allocated records.
        f.free();
        for (i32 k = 0; k < 2; ++k) {
            TableReader::trimmed_field(text, src, kItemsAt + k * kItemWidth, kItemWidth);
            f.items[k] = item_res.find_info_by_name(text);
        }
        for (i32 k = 0; k < FIRM_TEXTURE_COUNT; ++k) {
            TableReader::trimmed_field(text, src, kTexturesAt + k * kTextureWidth, kTextureWidth);
            // Cells 0, 2 and 4 are searched among the wall textures and the others among the
            // floors, so a number in textures has meaning only together with its cell.
            const TextureRes& table = kWallTexture[k] ? wall_texture_res : floor_texture_res;
            // A blank cell gives 0 without a search.
            f.textures[k] = text[0] ? i16(table.find(text)) : 0;
        }
        f.cost_factor = TableReader::float_field(src, kCostFactorAt, kCostFactorWidth);
        TableReader::trimmed_field(text, src, kCityAt, kCityWidth);
        f.city = i16(city_res.find(text));
        for (i32 k = 0; k < FIRM_CLASS_CODES; ++k) {
            TableReader::trimmed_field(text, src, kClassesAt + k * kClassWidth, kClassWidth);
            const i16 c = recipe_res.find_cuisine_class(text);
            // Blank or unknown classes are left out, so the list has no gaps and may hold fewer
            // than the four codes of the row.
            if (c < 1 || c > recipe_res.class_count) continue;
            append_to_list(f.classes, f.class_count, c);
        }
    }
    db->close();
    // This has to follow the loop, whose free call would otherwise discard the activity values.
    load_activities();
    info_loaded = 1;
}

void FirmRes::load_activities() {
    DataBase* db = TableReader::open_table("FIRMUACT", kActivitySourceSize);
    char code[kCodeWidth + 1];
    for (i32 i = 1; i <= db->record_count(); ++i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        FirmInfo* f = get_info(find_by_name(code));
        if (!f) continue;
        // A further row for the same firm type reuses the block and overwrites its values.
        if (!f->activity) f->activity = static_cast<i16*>(MEM_ALLOC(FIRM_ACTIVITY_VALUES * sizeof(i16)));
        i16* v = f->activity;
        // The block holds the type index at 0, the five chances at 1 to 5 and three triples at 6
        // to 14, so it needs at least 15 values.
        v[0] = f->index;
        for (i32 j = 0; j < kChanceCount; ++j)
            v[1 + j] = i16(TableReader::int_field(src, kChancesAt + kChanceWidth * j, kChanceWidth));
        for (i32 j = 0; j < kTripleCount; ++j) {
            // Triple 1, for example, starts at 33 + 9 = 42: its two bounds are read at 42 and 44
            // and its five-character number at 46, and they go to v[9], v[10] and v[11].
            const i32 at = kTriplesAt + kTripleStride * j;
            i16* t = v + 1 + kChanceCount + 3 * j;
            t[0] = i16(TableReader::int_field(src, at, kBoundWidth));
            t[1] = i16(TableReader::int_field(src, at + kBoundWidth, kBoundWidth));
            t[2] = i16(TableReader::int_field(src, at + 2 * kBoundWidth, kChanceWidth));
        }
    }
    db->close();
}

void FirmRes::free() {
    // The lists of each record must go before the array that holds their pointers.
    for (i32 i = 0; i < count; ++i) infos[i].free();
    if (infos) MEM_DEL(infos);
    infos = nullptr;
    count = 0;
    codes_loaded = info_loaded = 0;
}

i32 FirmRes::find_by_name(const char* code) const {
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(infos[i].code, code)) return i;
    return -1;
}

i32 FirmRes::available_type_count() const {
    const i32 open = full_game_ranges() ? kFullTypes : kStarterTypes;
    // The smaller number wins, so a short table never offers types it lacks.
    return open < count ? open : count;
}

// Blank or unknown text counts as the middle level, 1.
i32 FirmRes::level_from_text(const char* text) {
    if (equal_ignoring_case(text, "HIGH")) return 0;
    if (equal_ignoring_case(text, "LOW")) return 2;
    return 1;
}

void FirmNameRes::init() {
    free();
    DataBase* db = TableReader::open_table("FIRMNAME", kNameSourceSize);
    const i32 n = db->record_count();
    names = static_cast<FirmName*>(TableReader::alloc_records("FIRMNAME", n, sizeof(FirmName)));
    char code[kCodeWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        FirmName& f = names[i - 1];
        f.id = i16(i);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        // With no firm codes loaded, every name would get type -1.
        f.firm_type = i16(firm_res.find_by_name(code));
        TableReader::text_field(f.code, src, kNameCodeAt, kCodeWidth);
        TableReader::shown_text_field(f.name, src, kNameTextAt, kNameTextWidth);
    }
    db->close();
    count = i16(n);
    loaded = 1;
}

void FirmNameRes::free() {
    if (names) MEM_DEL(names);
    names = nullptr;
    count = 0;
    loaded = 0;
}

// Letter case counts here, unlike in FirmRes::find_by_name, and the first match wins.
i16 FirmNameRes::find(const char* code) const {
    for (i32 i = 0; i < count; ++i)
        if (std::strcmp(names[i].code, code) == 0) return i16(i + 1);
    return 0;
}
