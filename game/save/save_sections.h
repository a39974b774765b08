#pragma once
// The section operations of a saved game's body, one save and one load per
// section, each answering true when every transfer and check succeeded.
// Only the body's part operations (save_body.cpp) call them, in the fixed
// section order that save_body.cpp lists.
#include "engine/base/types.h"

class File;

// The game object and the game-flow records (flow_sections.cpp).
bool save_game_clock(File& file);
bool load_game_clock(File& file);
bool save_sys_state(File& file);
bool load_sys_state(File& file);
bool save_economy_index(File& file);
bool load_economy_index(File& file);
bool save_message_tick(File& file);
bool load_message_tick(File& file);
bool save_event_registry(File& file);
bool load_event_registry(File& file);
bool save_game_record(File& file);
bool load_game_record(File& file);
bool save_messages(File& file);
bool load_messages(File& file);
bool save_opinions(File& file);
bool load_opinions(File& file);
bool save_tips(File& file);
bool load_tips(File& file);
bool save_pop_rank(File& file);
bool load_pop_rank(File& file);
bool save_mysterious_items(File& file);
bool load_mysterious_items(File& file);
bool save_random_customers(File& file);
bool load_random_customers(File& file);

// The city world, occupiers and firms (world_sections.cpp).
bool save_cities(File& file);
bool load_cities(File& file);
bool save_decor(File& file);
bool load_decor(File& file);
bool save_city_view(File& file);
bool load_city_view(File& file);
bool save_city_boxes(File& file);
bool load_city_boxes(File& file);
bool save_awards(File& file);
bool load_awards(File& file);
bool save_campaign_vars(File& file);
bool load_campaign_vars(File& file);
bool save_firm_list(File& file);
bool load_firm_list(File& file);
bool save_occupiers(File& file);
bool load_occupiers(File& file);

// The restaurant business outside the firm records (business_sections.cpp).
bool save_ingredients(File& file);
bool load_ingredients(File& file);
bool save_recipes(File& file);
bool load_recipes(File& file);
bool save_research(File& file);
bool load_research(File& file);
bool save_inventory(File& file);
bool load_inventory(File& file);
bool save_food_menus(File& file);
bool load_food_menus(File& file);
bool save_food_orders(File& file);
bool load_food_orders(File& file);
bool save_franchises(File& file);
bool load_franchises(File& file);
bool save_companies(File& file);
bool load_companies(File& file);
bool save_upgrades(File& file);
bool load_upgrades(File& file);
bool save_perform_groups(File& file);
bool load_perform_groups(File& file);
bool save_food_lifts(File& file);
bool load_food_lifts(File& file);

// The insides of restaurants and places (interior_sections.cpp).
bool save_floors(File& file);
bool load_floors(File& file);
bool save_rooms(File& file);
bool load_rooms(File& file);
bool save_items(File& file);
bool load_items(File& file);
bool save_item_sets(File& file);
bool load_item_sets(File& file);

// The cars, the lights of the roads and the walker emitters (road_sections.cpp).
bool save_cars(File& file);
bool load_cars(File& file);
bool save_street_lights(File& file);
bool load_street_lights(File& file);
bool save_traffic_lights(File& file);
bool load_traffic_lights(File& file);
bool save_walker_emitters(File& file);
bool load_walker_emitters(File& file);

// The units, the staff records, the visitors and the walkers (unit_sections.cpp).
bool save_visitors(File& file);
bool load_visitors(File& file);
bool save_walkers(File& file);
bool load_walkers(File& file);
bool save_units(File& file);
bool load_units(File& file);
bool save_staff_records(File& file);
bool load_staff_records(File& file);
