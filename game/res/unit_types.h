#pragma once
// The kinds of unit by their job table record numbers: the firms count and
// rate their staff by kind and the floors make units of a kind, below the
// units themselves, so the numbers stand here with the job table.
#include "engine/base/types.h"

// Unit types (job table record numbers).
enum UnitType : i16 {
    UNIT_CUSTOMER = 1,
    UNIT_CHEF = 2,
    UNIT_CAPTAIN = 5,
    UNIT_SERVER = 7,
    UNIT_PORTER = 9,
    UNIT_RECEPT = 11,
    UNIT_PLAYER = 12,
    UNIT_PLAYER_UNIQUE = 13,
    UNIT_PERFORM = 14,
};
constexpr i16 kLastUnitType = 14;
