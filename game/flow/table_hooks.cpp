// The game's answers to the tables' questions (game/res/table_hooks.h): the
// game object's type and scenario, the clock's day, and the item, preview
// and unit behind an actor. Constant-initialised, so they hold before any
// table is read.
#include "game/res/table_hooks.h"

#include "game/city/city_map.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/interior/item.h"
#include "game/interior/item_preview.h"
#include "game/units/unit.h"

TableHooks table_hooks = {
    [] { return i32(game.game_type); },
    [] { return i32(game.scenario_number); },
    [] { return game_clock.day; },
    [](Object* item) { return i32(static_cast<Item*>(item)->info); },
    [](Object* item) -> const char* { return static_cast<Item*>(item)->anim_name; },
    [](Object* preview) -> const ItemInfo* { return static_cast<const ItemPreview*>(preview)->info; },
    [](Object* unit) { return static_cast<Unit*>(unit)->get_clip_pose_name(); },
    [](MapItem* item) { CityMapSector::unlink_object(item); },
};
