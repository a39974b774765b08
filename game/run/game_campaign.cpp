// A campaign scenario built from its record in the campaign table: the date
// and time limit, the event script, the cities, what the scenario prepares
// in places, restaurants and recipes, the first view, and the goals. The
// first scenario builds on a freshly cleared world; every later one on the
// world of the scenario just won, so the company carries over.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include "engine/app/sys.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/business/firm.h"
#include "game/business/firm_file.h"
#include "game/business/firm_sites.h"
#include "game/business/recipe_research.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/map_item_res.h"
#include "game/res/name_tables.h"
#include "game/city/game_view_hooks.h"
#include "game/state/economy_index.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/place_names.h"
#include "game/state/random_customer.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/ingred_res.h"
#include "game/res/recipe_res.h"
#include "game/res/scenario_res.h"
#include "game/res/table_reader.h"
#include "game/res/staff_res.h"
#include "game/state/panel_hooks.h"

namespace {

constexpr i32 kKeepDate = -1;
constexpr float kStaleCandidate = -1440.0f;
constexpr i32 kMinutesPerHour = 60;
// A scenario gives an ingredient's quality in steps of this much.
constexpr i32 kQualityPerStep = 20;
constexpr i32 kNameMax = 64;

// Copies text up to the first comma (or the end), trimmed, into out; the
// character after the comma, or null when there was none.
const char* take_field(const char* text, char* out, i32 size) {
    const char* comma = std::strchr(text, ',');
    const size_t n = comma ? size_t(comma - text) : std::strlen(text);
    std::snprintf(out, size_t(size), "%.*s", int(n), text);
    misc.ltrim(out);
    misc.rtrim(out);
    return comma ? comma + 1 : nullptr;
}

// Each listed recipe becomes a company recipe; its text names ingredients
// of the definition with the quality each starts at ("TOMATO, 3, BASIL, 4").
void give_scenario_recipes(const ScenarioList& list) {
    for (i32 i = 1; i <= list.count; ++i) {
        const ScenarioEntry* e = list.get(i);
        const i16 definition = recipe_res.find_recipe(e->key ? e->key : "");
        if (!definition) {
            error.message("The scenario names the recipe %s, which the recipe table does not hold.", e->key);
            continue;
        }
        Recipe* recipe = recipe_array.get(recipe_array.add(definition, false, 0));
        const RecipeInfo* def = recipe_res.get_recipe(definition);
        const char* text = e->value;
        while (text) {
            char name[kNameMax], amount[kNameMax];
            text = take_field(text, name, kNameMax);
            if (!text) break;
            text = take_field(text, amount, kNameMax);
            const i16 ingredient = ingred_res.find_ingredient(name);
            const i32 row = ingredient ? def->find_ingredient(ingredient) : 0;
            if (row)
                recipe->set_ingredient(ingredient, std::atoi(amount) * kQualityPerStep,
                                       def->get_ingredient(row)->amount, 1, 0);
        }
    }
}

// The goals of one scenario list: a goal with a multiplier is set relative
// to what its statistic measured the month before the start.
void add_goals(const ScenarioConditions& list, u8 goal_list) {
    for (i32 i = 1; i <= list.count; ++i) {
        const ScenarioCondition* c = list.get(i);
        float value = 0.0f;
        if (c->factor > 0.0f) {
            EndCond probe;
            probe.clear();
            probe.set(c->kind, 0.0f, 0, 0.0f, c->restaurant);
            value = probe.current_value(END_COND_LAST_MONTH);
            if (value < 0.0f) value = 0.0f;
        }
        game.add_end_cond(c->kind, goal_list, value * c->factor + c->target, 0, c->second, c->restaurant);
    }
}

// Each place the scenario lists is emptied and takes the script of its text
// ("script, contest file", either part optional) and the player's access.
void give_places_scripts(const ScenarioList& places) {
    for (i32 i = 1; i <= places.count; ++i) {
        const ScenarioEntry* e = places.get(i);
        Place* place = find_place_by_name_index(place_name_res.find_name(e->key));
        if (!place) continue;
        place->clear();
        const char* text = e->value ? e->value : "";
        const char* comma = std::strchr(text, ',');
        const size_t script_length = comma ? size_t(comma - text) : std::strlen(text);
        char script[Place::kScriptNameMax + 1] = {};
        std::snprintf(script, sizeof script, "%.*s", int(script_length), text);
        misc.ltrim(script);
        misc.rtrim(script);
        place->set_script_name(script);
        char contest[Place::kScriptNameMax + 1] = {};
        if (comma) std::snprintf(contest, sizeof contest, "%s", comma + 1);
        misc.ltrim(contest);
        misc.rtrim(contest);
        if (place->contest) place->contest->set_definition(contest);
        place->access = 1;
    }
}

// Each restaurant the scenario names (by its restaurant-name number) takes
// the layout of the firm file whose file name, after its folder, is the
// entry's value; a restaurant or file found nowhere does nothing.
void give_restaurants_layouts(const ScenarioList& restaurants) {
    for (i32 i = 1; i <= restaurants.count; ++i) {
        const ScenarioEntry* e = restaurants.get(i);
        Firm* firm = find_firm_by_name_number(restaurant_name_res.find(e->key));
        if (!firm || !e->value) continue;
        for (i32 f = firm_file_array.count(); f >= 1; --f) {
            const FirmFile* file = firm_file_array.get(f);
            const char* slash = file ? std::strrchr(file->path, '\\') : nullptr;
            if (file && strcasecmp(slash ? slash + 1 : file->path, e->value) == 0) {
                firm->apply_layout_file(f);
                break;
            }
        }
    }
}

}  // namespace

bool Game::start_campaign() {
    const ScenarioInfo* s = campaign_res.current_scenario();
    if (!s) {
        error.message("Campaign %d has no scenario %d.", game_type, scenario_number);
        return false;
    }
    if (s->year != kKeepDate) {
        game_clock.init(s->year, s->month, s->day);
        game_clock.minute = float(s->hour * kMinutesPerHour + s->minute);
    }
    months_allowed = s->months_allowed;
    deadline_day = date_info.add_months(game_clock.day, months_allowed);
    set_script_name(s->event_script);
    game_event_id = 0;

    const ScenarioList& cities = s->lists[ScenarioInfo::CITIES];
    i32 first_city = 0;
    for (i32 i = 1; i <= cities.count; ++i) {
        const i32 id = city_array.add_city_by_name(cities.get(i)->key, CityArray::Missing::skip);
        if (!first_city) first_city = id;
        // The sites of free games leave the new city.
        if (City* city = city_array.get_city(id)) remove_map_firms_of_mode(*city, MODE_SANDBOX);
    }
    give_places_scripts(s->lists[ScenarioInfo::PLACES]);
    give_restaurants_layouts(s->lists[ScenarioInfo::RESTAURANTS]);
    give_scenario_recipes(s->lists[ScenarioInfo::RECIPES]);
    recipe_research.daily_step();

    const ScenarioList& views = s->lists[ScenarioInfo::FIRST_VIEW];
    for (i32 i = 1; i <= views.count; ++i) {
        const ScenarioEntry* v = views.get(i);
        const char* target = v->value ? v->value : "";
        if (equal_ignoring_case(v->key, "City")) {
            sys.set_game_mode(GAME_MODE_CITY, true);
            game_views.goto_city_by_name(target);
            game_views.reset_camera(false);
        } else if (equal_ignoring_case(v->key, "Place")) {
            game_views.enter_place_by_name(target);
            sys.set_game_mode(GAME_MODE_PLACE, true);
        } else if (equal_ignoring_case(v->key, "Restaurant")) {
            sys.set_game_mode(GAME_MODE_CITY, true);
            show_firm(find_firm_by_name(target));
        }
    }
    // A scenario whose first view shows no city (none given, or a city it
    // does not have) starts on its first city rather than on nothing.
    if (!game_views.shown_city() && first_city) {
        sys.set_game_mode(GAME_MODE_CITY, true);
        game_views.change_city(i16(first_city));
        game_views.reset_camera(false);
    }

    free_end_conds();
    add_goals(s->win, GAME_GOAL_LIST_WIN);
    add_goals(s->lose, GAME_GOAL_LIST_BONUS);
    scenario_start_day = game_clock.day;
    random_customer_system.plan_campaign_stage();
    if (GroupBase* player = group_array.player()) {
        player->credit_allowance = 0;
        player->campaign_interest_rate = economy_index.rate;
    }
    panels().set_speed(1, false);
    // Firms keep no count of top ratings per scenario, so a new stage has none to clear.
    // A new stage's job market starts old, so that its first refresh renews it.
    for (i32 k = staff_res.table_count + 1; k <= staff_res.count; ++k) staff_res.get(k)->generated_at = kStaleCandidate;
    return true;
}
