#pragma once
// The restaurants a game starts with, as the map items of its cities make
// them: a campaign drops the sites meant for free games; a free game turns
// the start city's sites into the player's restaurants of the chosen type,
// cuisine and name, keeps the computer's and drops every other; and the
// first view of a scenario finds a restaurant by name and shows it.
#include "engine/base/types.h"

class City;
class Firm;

// Removes the firms made from map items of a game mode (MapItemGameMode).
void remove_map_firms_of_mode(City& city, u8 game_mode);

struct SandboxStart {
    i32 firm_type;  // 0-based FIRM row of the chosen theme
    u8 cuisine_class;
    const char* name;  // the company's name
    // The player's character (a unique chef model, 0 none) and its name.
    i16 character_model = 0;
    const char* player_name = "";
};
// A free game's city, as its map's firm objects come: in the start city a
// site of a free game (either kind) stays when a computer company runs it
// and otherwise becomes the player's restaurant on the theme's building of
// the site's size, with a market class drawn at random; the first of them
// gets the player's character as its master chef and the city view moves
// to the city. Every other firm goes. The first of the player's
// restaurants, or 0.
i32 set_up_sandbox_firms(City& city, bool start_city, const SandboxStart& start);
// The player's character joins the firm as its master chef, at morale 100,
// on a spot the firm has for a chef (it makes a unit, so it is defined with
// the units: game/units/player_chef.cpp, and the firms call it through
// people_hooks); its unit id, 0 when there is no character or no spot.
i16 place_player_chef(i32 firm_id, const SandboxStart& start);

// The last firm of that name; null when none.
Firm* find_firm_by_name(const char* name);
// The last firm that carries name n of the restaurant-name table (the
// number goals name their restaurant by); null when none.
Firm* find_firm_by_name_number(i32 n);
// The first of the player's firms in a city; null when none.
Firm* first_player_firm(i32 city_id);
// The restaurant's number among its company's restaurants of its name, in
// the company's order; 0 when no other of them bears the name.
i32 firm_namesake_number(const Firm& firm);
// The name a restaurant is shown by where the player tells restaurants
// apart (the top bar, its list, the report hub): its name, followed by its
// number among its company's restaurants of that name, in the company's
// order, when another of them bears the same name ("Trattoria Roma 2");
// else the name alone. The text lasts for the next three calls.
const char* shown_firm_name(const Firm& firm);
// The city view selects the firm and aims the camera at its building.
void show_firm(Firm* firm);
