#pragma once
// The BUILDING table (`building_res`): one record per building type, with
// its name, level, floor size in floor cells, footprint in city cells, firm
// type and texture effect; and the building-name table, which is never
// filled. Buildings (game/city/building.h) are typed by these records.
#include "engine/base/types.h"
#include "game/res/table_reader.h"

struct BuildingRecord {
    static constexpr i32 kNameLen = 32;

    i16 number;
    char name[kNameLen + 1];
    i8 level;
    i16 floor_width;  // in floor cells
    i16 floor_depth;
    i8 footprint_width;  // in city cells
    i8 footprint_height;
    i16 firm_type;  // -1 when the firm type table has no such code
    i32 texture_effect;
};

class BuildRes : public TableRes<BuildingRecord> {
public:
    // Field layout of a BUILDING record (offset, width).
    static constexpr i32 kFirmCodeAt = 0, kFirmCodeWidth = 8;
    static constexpr i32 kNameAt = 8, kLevelAt = 40, kFloorWidthAt = 41, kFloorDepthAt = 44, kFloorWidth = 3;
    static constexpr i32 kFootprintWidthAt = 47, kFootprintHeightAt = 48;
    static constexpr i32 kSourceSize = 49;

    void init();
    void free() { deinit(); }
    // The last record of that firm type and footprint; 0 when none.
    i32 find(i32 firm_type, i32 width, i32 height) const;
    // The last record of that name, letter case ignored; 0 when none.
    i32 find_by_name(const char* name) const;

private:
    static void read_record(void* record, const char* source, i32 n);
};

// The building-name table: never filled, so it finds nothing.
struct BuildingNameRecord {
    i16 value;
    char name[56];
};

class BNameRes {
public:
    void init() {
        free();
        loaded = 1;
    }
    void free() {
        count = 0;
        records = nullptr;
    }
    i32 find(const char* name) const {
        (void)name;
        return 0;
    }

    i16 count = 0;
    BuildingNameRecord* records = nullptr;
    u8 loaded = 0;
};

extern BuildRes building_res;
extern BNameRes building_name_res;
