#pragma once
// The item types the game shows as props in a unit's hands or over its head,
// and the table items a server and a guest put on and take off a table
// place: named after what they show, so a call site reads as the picture it
// puts up.
#include "engine/base/types.h"

// Props a customer shows during its visit.
enum PropType : i16 {
    PROP_GLASS_IN_HAND = 84,  // the drink a guest lifts from the table
    PROP_SPECIAL_GUEST = 87,  // a special guest's own prop, which no other replaces
    PROP_DISLIKES_DISH = 88,  // shown while eating a dish the guest finds poor
    PROP_COMPLAINT = 89,      // a serious complaint
    PROP_IMPATIENT = 90,      // waiting too long for the food
};

// Props of the story and of the player's own chef at a cooking station.
enum ScenePropType : i16 {
    PROP_PELLOS_IDLE = 78,      // what the first story character holds while standing idle
    PROP_BOILING_POT = 128,     // put on a station while the player's chef boils
    PROP_CHOPPING_BOARD = 130,  // put on a station while the player's chef chops
};

// Items of a dining chair's table place.
enum TableItemType : i16 {
    TABLE_ITEM_CUP = 1,
    TABLE_ITEM_GLASS = 2,
    TABLE_ITEM_CAKE_SLICE = 4,  // a guest's share of a celebration cake
    TABLE_ITEM_CAKE = 5,        // the celebration cake on the host's place
    TABLE_ITEM_DISH = 65,
    TABLE_ITEM_PLATE = 131,
    TABLE_ITEM_WATER_GLASS = 133,  // the glass a server pours water into
};
