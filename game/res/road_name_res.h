#pragma once
// The street names of the game (ROADNAME): a short code and a display name
// per record; road map items look their name up by code.
#include "game/res/table_reader.h"

struct RoadName {
    i16 index;  // 1-based
    char code[9];
    char name[65];
};

class RNameRes : public TableRes<RoadName> {
public:
    static constexpr i32 kCodeWidth = 8, kNameAt = 8, kNameWidth = 64, kSourceSize = 72;

    void init();
    void free() { deinit(); }
    // The first record whose code equals the text exactly; 0 when none.
    i32 find(const char* code) const;
};

extern RNameRes road_name_res;
