// The body of a saved game: 43 sections in a fixed order, 18 in part A and
// 25 in part B, each behind a marker, and one marker more at the end. A
// section has no length or name of its own: its place in this table is what
// identifies it, so the table is the format. A reader that takes more or
// fewer blocks than its writer put down meets the wrong bytes at the next
// marker, and the load fails there.
#include "engine/base/file.h"
#include "game/save/game_file.h"
#include "game/save/save_fields.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "game/state/panel_hooks.h"

namespace {

struct Section {
    bool (*save)(File& file);
    bool (*load)(File& file);
    // Shown with the error when the section refuses a load.
    const char* name;
};

// The sections of the business, the interiors, the people and the roads,
// as the two parts below place them.
constexpr Section kIngredients{save_ingredients, load_ingredients, "ingredients"};
constexpr Section kRecipes{save_recipes, load_recipes, "recipes"};
constexpr Section kResearch{save_research, load_research, "recipe research"};
constexpr Section kInventory{save_inventory, load_inventory, "inventory"};
constexpr Section kVisitors{save_visitors, load_visitors, "visitors"};
constexpr Section kFoodMenus{save_food_menus, load_food_menus, "food menus"};
constexpr Section kFoodOrders{save_food_orders, load_food_orders, "food orders"};
constexpr Section kItems{save_items, load_items, "items"};
constexpr Section kWalkers{save_walkers, load_walkers, "walkers"};
constexpr Section kCars{save_cars, load_cars, "cars"};
constexpr Section kFloors{save_floors, load_floors, "floors"};
constexpr Section kFranchises{save_franchises, load_franchises, "franchises"};
constexpr Section kCompanies{save_companies, load_companies, "companies"};
constexpr Section kUnits{save_units, load_units, "people"};
constexpr Section kRooms{save_rooms, load_rooms, "rooms"};
constexpr Section kItemSets{save_item_sets, load_item_sets, "item sets"};
constexpr Section kStreetLights{save_street_lights, load_street_lights, "street lights"};
constexpr Section kTrafficLights{save_traffic_lights, load_traffic_lights, "traffic lights"};
constexpr Section kWalkerEmitters{save_walker_emitters, load_walker_emitters, "walker emitters"};
constexpr Section kFoodLifts{save_food_lifts, load_food_lifts, "food lifts"};
constexpr Section kUpgrades{save_upgrades, load_upgrades, "building upgrades"};
constexpr Section kStaff{save_staff_records, load_staff_records, "staff records"};
constexpr Section kPerformGroups{save_perform_groups, load_perform_groups, "performance groups"};

constexpr Section kPartA[] = {
    {save_game_clock, load_game_clock, "game clock"},
    {save_sys_state, load_sys_state, "game speed"},
    {save_economy_index, load_economy_index, "economy index"},
    {save_message_tick, load_message_tick, "message tick"},
    {save_event_registry, load_event_registry, "events"},
    kIngredients,
    kRecipes,
    kResearch,
    kInventory,
    kVisitors,
    kFoodMenus,
    kFoodOrders,
    kItems,
    {save_cities, load_cities, "cities"},
    kWalkers,
    kCars,
    kFloors,
    kFranchises,
};

constexpr Section kPartB[] = {
    {save_firm_list, load_firm_list, "firm list"},
    kCompanies,
    {save_occupiers, load_occupiers, "buildings and roads"},
    kUnits,
    kRooms,
    kItemSets,
    kStreetLights,
    kTrafficLights,
    {save_decor, load_decor, "decor"},
    {save_city_view, load_city_view, "city view"},
    {save_city_boxes, load_city_boxes, "city boxes"},
    {save_opinions, load_opinions, "opinions"},
    kWalkerEmitters,
    kFoodLifts,
    {save_messages, load_messages, "messages"},
    kUpgrades,
    {save_game_record, load_game_record, "game record"},
    {save_awards, load_awards, "awards"},
    kStaff,
    {save_pop_rank, load_pop_rank, "popularity ranking"},
    {save_random_customers, load_random_customers, "random customers"},
    {save_tips, load_tips, "tips"},
    kPerformGroups,
    {save_campaign_vars, load_campaign_vars, "campaign variables"},
    {save_mysterious_items, load_mysterious_items, "mystery items"},
};

static_assert(sizeof kPartA / sizeof kPartA[0] == 18, "part A has 18 sections");
static_assert(sizeof kPartB / sizeof kPartB[0] == 25, "part B has 25 sections");
static_assert(18 + 25 + 1 == SAVE_BODY_MARKERS, "a marker before each section and one at the end");

template <size_t N>
bool write_part(File& file, const Section (&sections)[N]) {
    for (const Section& s : sections)
        if (!save_io::put_marker(file) || !s.save(file)) return false;
    return true;
}

template <size_t N>
bool read_part(File& file, const Section (&sections)[N], const char** failed) {
    for (const Section& s : sections) {
        panels().loading_step("Load Game");
        reset_bad_floats();
        // A NaN, an infinity or a point far off the world in any float of
        // the section refuses it: one such number spreads through every sum
        // it enters.
        if (!save_io::get_marker(file) || !s.load(file) || bad_floats() != 0) {
            *failed = s.name;
            return false;
        }
    }
    return true;
}

}  // namespace

i32 GameFile::write_body(File& file) {
    return write_part(file, kPartA) && write_part(file, kPartB) && save_io::put_marker(file) ? 1 : 0;
}

i32 GameFile::read_body(File& file) {
    failed_section = nullptr;
    if (!read_part(file, kPartA, &failed_section) || !read_part(file, kPartB, &failed_section)) return 0;
    panels().loading_step("Load Game");
    return save_io::get_marker(file) ? 1 : 0;
}
