#pragma once
// Land textures (LAND_T): the textures a city's terrain grid points name by
// their three texture bytes. The city map reader looks a texture up by name,
// or by name and the four values its palette stores beside the name. The
// table's record count is kept in a byte, so only the first 255 rows of a
// longer table (modulo 256) are seen.
#include "game/res/table_reader.h"

struct LandTexInfo {
    u8 number;
    char name[33];
    i16 values[8];  // values 1 to 8; the palette of a city map holds 3 to 6
};

class LandTexRes : public TableRes<LandTexInfo> {
public:
    static constexpr i32 kSourceSize = 60;

    void init();
    void free() { deinit(); }
    // The first record of that name (ignoring case); 0 when none.
    i32 find(const char* name) const;
    // The record of that name whose values 3 to 6 equal a to d; unless
    // `exact_only`, else the one of that name nearest to them (the sum of
    // the four distances, the first of equals); 0 when the name is absent.
    i32 find_best(const char* name, i32 a, i32 b, i32 c, i32 d, bool exact_only) const;
};

extern LandTexRes land_tex_res;
