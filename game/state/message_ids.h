#pragma once
// The ids of the game's messages, rows of the message table. The names say
// what the message's text tells the player, so a posting site reads as the
// news it gives; the texts and their placeholders live with the table.
#include "engine/base/types.h"

enum MessageId : i16 {
    MESSAGE_NEW_RESTAURANT = 1,          // company, restaurant, city
    MESSAGE_RESTAURANT_SOLD = 2,         // company, restaurant, city
    MESSAGE_CANNOT_COOK = 10,            // dish, missing kitchen item
    MESSAGE_COOKED_BELOW_STANDARD = 11,  // dish
    MESSAGE_NO_KITCHEN = 12,
    MESSAGE_NO_RECEPTION_DESK = 13,
    MESSAGE_NO_RECEPTIONIST = 14,
    MESSAGE_STAFF_UNHAPPY = 15,     // staff member
    MESSAGE_STAFF_QUIT = 16,        // staff member, left, job, firm
    MESSAGE_LAST_OF_JOB_QUIT = 17,  // staff member, job, firm
    MESSAGE_FOOD_LATE = 18,
    MESSAGE_NOTHING_TO_ORDER = 19,
    MESSAGE_DISHES_BELOW_STANDARD = 20,
    MESSAGE_NO_FREE_TABLE = 21,
    // The master chef's fame events, each with the change.
    MESSAGE_CHEF_ON_TV = 22,
    MESSAGE_CHEF_ON_TV_AGAIN = 23,
    MESSAGE_CHEF_TV_SERIES = 24,
    MESSAGE_CHEF_BOOK_HIT = 25,
    MESSAGE_CHEF_FAME_FELL = 26,  // losing an apprentice
    MESSAGE_CHEF_LOST_COOK_OFF = 27,
    MESSAGE_RECIPE_DISCOVERED = 28,         // recipe
    MESSAGE_MASTER_RECIPE_DISCOVERED = 29,  // recipe
};
