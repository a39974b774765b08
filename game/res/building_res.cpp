/*
 * Loads the BUILDING table and finds a building by name or by firm type and footprint. Firm codes
 * and texture effects are resolved while the rows are read, so later users work with numbers.
 */
#include "game/res/building_res.h"

#include "engine/base/misc.h"
#include "engine/texfx/tex_effect.h"
#include "game/res/catalogue.h"

void BuildRes::init() {
    deinit();
    load_records("BUILDING", kSourceSize, read_record);
    loaded = 1;
}

i32 BuildRes::find(i32 firm_type, i32 width, i32 height) const {
    // Searches from the last record, so the highest number wins when several buildings share type
    // and footprint.
    for (i32 n = count; n >= 1; --n) {
        const BuildingRecord* r = get(n);
        if (r->firm_type == firm_type && r->footprint_width == width && r->footprint_height == height) return n;
    }
    return 0;
}

i32 BuildRes::find_by_name(const char* name) const {
    for (i32 n = count; n >= 1; --n)
        if (equal_ignoring_case(get(n)->name, name)) return n;
    return 0;
}

void BuildRes::read_record(void* record, const char* source, i32 n) {
    BuildingRecord& r = *static_cast<BuildingRecord*>(record);
    r.number = i16(n);
    text_field(r.name, source, kNameAt, BuildingRecord::kNameLen);
    // The level is a single digit character, so '3' becomes 3.
    r.level = i8(source[kLevelAt] - '0');
    r.floor_width = i16(int_field(source, kFloorWidthAt, kFloorWidth));
    r.floor_depth = i16(int_field(source, kFloorDepthAt, kFloorWidth));
    r.footprint_width = i8(int_field(source, kFootprintWidthAt, 1));
    r.footprint_height = i8(int_field(source, kFootprintHeightAt, 1));
    char code[kFirmCodeWidth + 1];
    trimmed_field(code, source, kFirmCodeAt, kFirmCodeWidth);
    r.firm_type = firm_type_by_code(code);
    // The effect is looked up under the building's own name, so the name must be read first.
    r.texture_effect = tex_effect_res.find(r.name);
}
