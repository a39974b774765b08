// The windows' time-of-day switching, the decor shadow rule and where
// exterior upgrades stand and show.
#include "game/cityview/city_actor_rules.h"

#include <cctype>
#include <cstring>

namespace {

// Pure decisions for the city view's actors, computed from the arguments alone: when windows
// switch, which decor casts the second shadow, and where exterior upgrades stand and whether they
// show.
constexpr float kMorning = 7.0f;
constexpr float kNoon = 13.0f;
constexpr float kEvening = 18.0f;
constexpr i16 kNoDelay = -1;
constexpr i32 kModelNameLength = 64;

}  // namespace

WindowChange night_window_change(float hour, i16 delay) {
    if (delay == kNoDelay) return WindowChange::keep;
    // A delay of 90 minutes is 1.5 hours: lights go off after 8.5 and on after 19.5. Before 7 they
    // are on whatever the delay.
    const float delay_hours = float(delay) / 60.0f;
    if (hour >= kMorning && hour < kNoon)
        return hour - kMorning > delay_hours ? WindowChange::lights_off : WindowChange::keep;
    if (hour >= kNoon && hour < kEvening) return WindowChange::keep;
    return hour - kEvening > delay_hours || hour < kMorning ? WindowChange::lights_on : WindowChange::keep;
}

u8 decor_second_shadow_level(const char* model_name) {
    char upper[kModelNameLength + 1] = {};
    for (i32 i = 0; i < kModelNameLength && model_name[i]; ++i)
        upper[i] = char(std::toupper(static_cast<unsigned char>(model_name[i])));
    return std::strstr(upper, "TREE") ? 0 : kActorShadowLevel;
}

i32 upgrade_storey(i32 storey_kind, i32 building_storeys) {
    if (building_storeys <= 1) return storey_kind == STOREY_ROOF ? 2 : 1;
    switch (storey_kind) {
    case STOREY_FIRST: return 2;
    case STOREY_ROOF: return 3;
    default: return 1;
    }
}

bool upgrade_shown(const UpgradeSight& sight, i32 storey) {
    const bool on_this_floor = sight.floor_shown && sight.same_building && sight.floor_number == storey;
    if (sight.floor_linked) return on_this_floor && sight.walls_on;
    if (!sight.floor_shown || !sight.same_building) return true;
    // With floor 2 shown, storey 1 stays visible, storey 2 needs the walls on and storey 3 is
    // hidden.
    return storey < sight.floor_number || (storey == sight.floor_number && sight.walls_on);
}
