// The body of a saved game: 43 sections in a fixed order, 18 in part A and
// 25 in part B, each behind a marker, and one marker more at the end. A
// section has no length or name of its own: its place in this table is what
// identifies it, so the table is the format. A reader that takes more or
// fewer blocks than its writer put down meets the wrong bytes at the next
// marker, and the load fails there.
//
// The sections of records that saved games do not carry yet are written as
// their empty arrays are; a saved game that holds any of them fails to load
// rather than losing them.
#include "engine/base/file.h"
#include "game/save/game_file.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "game/flow/panel_hooks.h"

namespace {

struct Section {
    bool (*save)(File& file);
    bool (*load)(File& file);
};

// An array section with a 16- or 32-bit slot count that holds nothing.
template <i32 CountBytes>
bool save_empty(File& file) {
    return save_io::put_empty_slots(file, CountBytes);
}
template <i32 CountBytes>
bool load_empty(File& file) {
    return save_io::get_empty_slots(file, CountBytes);
}

// The sections of records that are written as empty arrays until they get
// sections of their own.
constexpr Section kIngredients{save_ingredients, load_ingredients};
constexpr Section kRecipes{save_recipes, load_recipes};
constexpr Section kResearch{save_research, load_research};
constexpr Section kInventory{save_inventory, load_inventory};
constexpr Section kVisitors{save_visitors, load_visitors};
constexpr Section kFoodMenus{save_food_menus, load_food_menus};
constexpr Section kFoodOrders{save_food_orders, load_food_orders};
constexpr Section kItems{save_items, load_items};
constexpr Section kWalkers{save_walkers, load_walkers};
constexpr Section kCars{save_cars, load_cars};
constexpr Section kFloors{save_floors, load_floors};
constexpr Section kFranchises{save_franchises, load_franchises};
constexpr Section kCompanies{save_companies, load_companies};
constexpr Section kUnits{save_units, load_units};
constexpr Section kRooms{save_rooms, load_rooms};
constexpr Section kItemSets{save_item_sets, load_item_sets};
constexpr Section kStreetLights{save_street_lights, load_street_lights};
constexpr Section kTrafficLights{save_traffic_lights, load_traffic_lights};
constexpr Section kWalkerEmitters{save_walker_emitters, load_walker_emitters};
constexpr Section kFoodLifts{save_food_lifts, load_food_lifts};
constexpr Section kUpgrades{save_upgrades, load_upgrades};
constexpr Section kStaff{save_staff_records, load_staff_records};
constexpr Section kPerformGroups{save_perform_groups, load_perform_groups};

constexpr Section kPartA[] = {
    {save_game_clock, load_game_clock},
    {save_sys_state, load_sys_state},
    {save_economy_index, load_economy_index},
    {save_message_tick, load_message_tick},
    {save_event_registry, load_event_registry},
    kIngredients,
    kRecipes,
    kResearch,
    kInventory,
    kVisitors,
    kFoodMenus,
    kFoodOrders,
    kItems,
    {save_cities, load_cities},
    kWalkers,
    kCars,
    kFloors,
    kFranchises,
};

constexpr Section kPartB[] = {
    {save_firm_list, load_firm_list},
    kCompanies,
    {save_occupiers, load_occupiers},
    kUnits,
    kRooms,
    kItemSets,
    kStreetLights,
    kTrafficLights,
    {save_decor, load_decor},
    {save_city_view, load_city_view},
    {save_city_boxes, load_city_boxes},
    {save_opinions, load_opinions},
    kWalkerEmitters,
    kFoodLifts,
    {save_messages, load_messages},
    kUpgrades,
    {save_game_record, load_game_record},
    {save_awards, load_awards},
    kStaff,
    {save_pop_rank, load_pop_rank},
    {save_random_customers, load_random_customers},
    {save_tips, load_tips},
    kPerformGroups,
    {save_campaign_vars, load_campaign_vars},
    {save_mysterious_items, load_mysterious_items},
};

static_assert(sizeof kPartA / sizeof kPartA[0] == 18, "part A has 18 sections");
static_assert(sizeof kPartB / sizeof kPartB[0] == 25, "part B has 25 sections");

template <size_t N>
bool write_part(File& file, const Section (&sections)[N]) {
    for (const Section& s : sections)
        if (!save_io::put_marker(file) || !s.save(file)) return false;
    return true;
}

template <size_t N>
bool read_part(File& file, const Section (&sections)[N]) {
    for (const Section& s : sections) {
        panels().loading_step("Load Game");
        if (!save_io::get_marker(file) || !s.load(file)) return false;
    }
    return true;
}

}  // namespace

i32 GameFile::write_body(File& file) {
    return write_part(file, kPartA) && write_part(file, kPartB) && save_io::put_marker(file) ? 1 : 0;
}

i32 GameFile::read_body(File& file) {
    if (!read_part(file, kPartA) || !read_part(file, kPartB)) return 0;
    panels().loading_step("Load Game");
    return save_io::get_marker(file) ? 1 : 0;
}
