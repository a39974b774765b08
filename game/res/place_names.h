#pragma once
// The story places by name (PLACNAME): each row gives a place's name, a
// text and the three values the place view hands to the player's unit when
// it creates it there. The row number is the place number that map items,
// the city view and the campaign start look places up by.
#include "game/res/table_reader.h"

struct PlaceNameInfo {
    i16 number;
    char name[33];
    char text[65];
    i16 value_1;
    i16 value_2;
    i8 value_3;
};

class PlaceNameRes : public TableRes<PlaceNameInfo> {
public:
    void init();
    void free() { deinit(); }
    // The row whose name equals `name` byte for byte; 0 when none.
    i32 find_name(const char* name) const;
};

extern PlaceNameRes place_name_res;
