#pragma once
// What the tables must ask of the game that stands above them. The tables
// are the bottom floor of the game and include nothing of it, so these
// answers come through hooks the game fills in (game/flow/table_hooks.cpp),
// as the engine reaches the game through its tick hooks:
// - the game's type and scenario number (the starter game opens fewer firm
//   types and cuisines; the campaign table's current entry),
// - the game day (the day an award is won on),
// - of an actor's owner, what the action names need: a placed item's
//   definition number and own animation name, a preview's definition, and
//   the clip pose a unit stands at,
// - a map item leaving the city sector whose list holds it (the sectors are
//   the city's).
// A hook left empty answers 0 or null.
#include "engine/base/types.h"

class MapItem;
class Object;
struct ItemInfo;

struct TableHooks {
    i32 (*game_type)();
    i32 (*scenario_number)();
    i32 (*game_day)();
    i32 (*item_info)(Object* item);
    const char* (*item_anim_name)(Object* item);
    const ItemInfo* (*preview_info)(Object* preview);
    const char* (*unit_clip_pose)(Object* unit);
    // Takes a map item out of the city sector's list that holds it.
    void (*leave_sector)(MapItem* item);
};

extern TableHooks table_hooks;

// The starter game's type.
constexpr i32 kStarterGameType = 1;

inline i32 played_game_type() { return table_hooks.game_type ? table_hooks.game_type() : 0; }
inline i32 played_scenario_number() { return table_hooks.scenario_number ? table_hooks.scenario_number() : 0; }
inline i32 played_game_day() { return table_hooks.game_day ? table_hooks.game_day() : 0; }
// Whether the game opens the full ranges of firm types and cuisines (all
// but the starter game do).
inline bool full_game_ranges() { return played_game_type() != kStarterGameType; }
