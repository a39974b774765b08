/*
 * Loads the food menu backgrounds in two passes: FDMNBG gives one record per row, then each
 * FDMNBTHM row adds a firm type to the background its code names. Firm codes are resolved through
 * firm_res, which must be filled before init runs. Bitmaps and textures are fetched by the record
 * on first use, and free gives them back before the array goes.
 */
#include "game/res/food_menu_bg_res.h"

#include <new>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "game/res/firm_res.h"
#include "game/res/table_reader.h"

namespace {

// FDMNBG: code 0-7, red, green and blue of 3 from 8. FDMNBTHM: background
// code 0-7, firm code 8-15.
constexpr i32 kCodeWidth = 8, kColourAt = 8, kColourWidth = 3, kSourceSize = 17;
constexpr i32 kFirmAt = 8, kThemeSourceSize = 16;
constexpr u8 kOpaque = 255;
constexpr i32 kTextureKind = 1;

}  // namespace

bool FoodMenuBg::admits_firm_type(i32 firm_type) const {
    // This test comes before the list. With a list of 2 and 5 and a table of 17 types, 5 and 16
    // are admitted and 3 is not.
    if (firm_type >= FoodMenuBgRes::kAllFromType && firm_type < firm_res.count) return true;
    if (firm_type_count == 0 || firm_type == -1) return true;
    for (i32 i = 0; i < firm_type_count; ++i)
        if (firm_types[i] == firm_type) return true;
    return false;
}

BmpRes& FoodMenuBg::get_bitmaps() {
    if (!bitmaps.loaded) bitmaps.load(code);
    return bitmaps;
}

TextureBase* FoodMenuBg::get_texture() {
    // A load that gave null is tried again on the next call.
    if (!texture) texture = texture_manager.load(code, kTextureKind, false, false);
    return texture;
}

void FoodMenuBg::release_texture() {
    if (texture) texture_manager.release(texture);
    // Clearing the pointer makes a second release harmless and lets get_texture load again.
    texture = nullptr;
}

void FoodMenuBgRes::init() {
    free();
    DataBase* db = TableReader::open_table("FDMNBG", kSourceSize);
    const i32 n = db->record_count();
    records = static_cast<FoodMenuBg*>(TableReader::alloc_records("FDMNBG", n, sizeof(FoodMenuBg)));
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        // The array is raw memory, so each record is constructed in place. The count rises with
        // each one, so free destroys only records that were constructed.
        FoodMenuBg& b = *new (&records[i - 1]) FoodMenuBg();
        count = i;
        TableReader::text_field(b.code, src, 0, kCodeWidth);
        b.id = i16(i);
        b.red = u8(TableReader::int_field(src, kColourAt, kColourWidth));
        b.green = u8(TableReader::int_field(src, kColourAt + kColourWidth, kColourWidth));
        b.blue = u8(TableReader::int_field(src, kColourAt + 2 * kColourWidth, kColourWidth));
        b.alpha = kOpaque;
    }
    db->close();

    db = TableReader::open_table("FDMNBTHM", kThemeSourceSize);
    char code[kCodeWidth + 1];
    for (i32 i = 1; i <= db->record_count(); ++i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        FoodMenuBg* b = get_record(find(code));
        if (!b) continue;  // a row of no background
        TableReader::trimmed_field(code, src, kFirmAt, kCodeWidth);
        const i16 type = i16(firm_res.find_by_name(code));
        append_to_list(b->firm_types, b->firm_type_count, type);
    }
    db->close();
}

void FoodMenuBgRes::free() {
    for (i32 i = 0; i < count; ++i) {
        FoodMenuBg& b = records[i];
        b.bitmaps.free();
        b.release_texture();
        if (b.firm_types) MEM_DEL(b.firm_types);
        // Records constructed in place are destroyed by hand before their memory is released.
        b.~FoodMenuBg();
    }
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
}

i32 FoodMenuBgRes::find(const char* code) const {
    // Searching from the end makes the last of several equal codes win.
    for (i32 i = count; i >= 1; --i)
        if (equal_ignoring_case(records[i - 1].code, code)) return i;
    return 0;
}
