// Play on the sandbox set-up: the free game built from what the form
// holds, from clearing the old world to handing over to the city view.
#include <cstdio>
#include <cstring>

#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/texts/text_tables.h"
#include "game/business/firm_sites.h"
#include "game/business/group.h"
#include "game/business/recipe_research.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_file.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/random_customer.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/firm_res.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/sand_box_parts.h"

namespace {

constexpr i32 kFadeOutTitleCue = 2;

}  // namespace

i32 SandBoxPanel::choose_start_city() const {
    const FirmInfo* info = firm_res.get_info(theme);
    const i32 home = info ? info->city : 0;
    i32 last = 0;
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        if (!city_ticked(i)) continue;
        if (row(city_buttons, i)->value == home) return home;
        last = row(city_buttons, i)->value;
    }
    return last;
}

namespace {

// A city's places open for entering as their buildings' settings from the
// city map say.
void open_sandbox_places(const City& city) {
    for (i32 n = 1; n <= city.list_count(City::PLACE_BUILDINGS); ++n)
        if (const PlaceBuilding* building = city.get_place_building(n))
            if (Place* place = building->get_place()) place->access = building->mode ? 1 : 0;
}

// "<first name>.MAP" of a CITY record.
void map_file_name(i32 record, char* out, size_t size) {
    std::snprintf(out, size, "%s.MAP", city_res.get(record)->name);
}

bool has_map_file(i32 record) {
    if (record < 1 || record > city_res.count) return false;
    char file[CityRecord::kNameLen + 8];
    map_file_name(record, file, sizeof file);
    return city_file_array.find(file) != nullptr;
}

}  // namespace

bool SandBoxPanel::start_game() {
    // A ticked city without a map file is left out; with none left the
    // start stops before anything of the running world is cleared.
    i32 playable = 0;
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        if (!city_ticked(i)) continue;
        if (has_map_file(row(city_buttons, i)->value)) {
            ++playable;
            continue;
        }
        char file[CityRecord::kNameLen + 8];
        map_file_name(row(city_buttons, i)->value, file, sizeof file);
        error.message("The city %s has no map file CITY\\%s; it is left out of the game.",
                      city_res.get(row(city_buttons, i)->value)->name, file);
    }
    if (playable == 0) {
        error.message("None of the chosen cities has a map file; the game cannot start.");
        return false;
    }
    game.begin_busy();
    mouse_cursor.set_shape(GAME_BUSY_CURSOR);
    load_progress.begin(LOADING_TYPE_SANDBOX);
    sound_man.play_music_cue(kFadeOutTitleCue);
    sound_man.stop_all(false, true);
    game.clear_world();
    game.init_world();

    game_clock.init(kStartYear, 1, 1);
    game.game_type = 0;
    game.scenario_number = 0;
    game.months_allowed = kMonthsAllowed;
    game.deadline_day = date_info.add_months(game_clock.day, kMonthsAllowed);
    u8 player_colour[4], computer_colour[4];
    colours_for(down_colour(), player_colour, computer_colour);
    if (GroupBase* company = group_array.get(1)) {
        company->free_supply_entries();
        company->init(GROUP_CLASS_PLAYER, company_name, "", player_colour);
        company->id = 1;
    } else {
        group_array.add(GROUP_CLASS_PLAYER, company_name, "", player_colour);
    }
    if (GroupBase* computer = group_array.get(2))
        std::memcpy(computer->colour, computer_colour, 4);
    else
        group_array.add(GROUP_CLASS_AI, text_rg.get_raw("GROUP_AI", 1), text_rg.get_raw("GROUP_AI", 2),
                        computer_colour);

    // The start city: the theme's home city when ticked, else the ticked
    // city nearest the end of the list; one without a map file gives way to
    // the last one that has one.
    i32 start_record = choose_start_city();
    if (!has_map_file(start_record))
        for (i32 i = city_buttons.count; i >= 1; --i)
            if (city_ticked(i) && has_map_file(row(city_buttons, i)->value)) {
                start_record = row(city_buttons, i)->value;
                break;
            }
    // Each city, from the last ticked to the first, comes with its map; in
    // the start city the sites become the player's restaurants of the chosen
    // theme, cuisine and name and the computer's stay; every other firm goes.
    const SandboxStart sandbox_start{theme, cuisine, company_name, character_model(character_index), player_name};
    i32 start_city = 0, first_added = 0;
    for (i32 i = city_buttons.count; i >= 1; --i) {
        if (!city_ticked(i)) continue;
        const i16 record = row(city_buttons, i)->value;
        const i32 id = city_array.add_city_for_record(record);
        City* city = city_array.get_city(id);
        if (!city) continue;
        if (!first_added) first_added = id;
        if (record == start_record) start_city = id;
        set_up_sandbox_firms(*city, record == start_record, sandbox_start);
        open_sandbox_places(*city);
    }
    if (!start_city) start_city = first_added;
    if (GroupBase* player = group_array.get(1)) player->set_starting_cash(float(capital));
    add_start_recipes();
    // The research starts afresh: with every budget at 0 its day's step
    // only chooses each entry's first target.
    recipe_research.daily_step();
    game.create_residents();
    random_customer_system.plan_month(true);

    hide();
    sys.set_game_mode(GAME_MODE_CITY, true);
    // The camera goes to the player's first restaurant, else the start city
    // shows from its default camera.
    city_view.change_city(i16(start_city));
    city_view.reset_camera(true);
    show_firm(first_player_firm(start_city));
    load_progress.end();
    game.end_busy();
    return true;
}
