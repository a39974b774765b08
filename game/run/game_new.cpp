// The title game: the free game that lies under the title menu, built at
// start-up and whenever the player returns to the title. Its clock starts on
// 1 January 2002 with a random length of 12 to 60 months and one win goal.
#include <cstdio>
#include <cstdlib>

#include "engine/app/config.h"
#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/texts/text_tables.h"
#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/city/city_array.h"
#include "game/city/visitor.h"
#include "game/city/game_view_hooks.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/res/recipe_res.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/firm_upgrade_array.h"
#include "game/res/firm_upgrade_res.h"
#include "game/state/panel_hooks.h"

namespace {

constexpr i32 kTitleYear = 2002;
constexpr i32 kMinMonths = 12, kMaxMonths = 60;
constexpr u8 kTitleGoalRow = 1;
constexpr float kTitleGoalTarget = 1997.0f;
constexpr i32 kTitleMapCount = 3;
// The title city is seen from far: the draw distance put aside while it shows.
constexpr i32 kTitleDrawDistance = 16385;
// The rating the title city's restaurants take.
constexpr u8 kTitleFirmRating = 100;
// The starting recipes: those of the first cuisine type, and those with a
// detailed dish model.
constexpr i16 kFirstCuisineType = 1;
constexpr const char* kRecipeModelFolder = "MODEL\\INTERIOR\\RECIPE\\";
constexpr const char* kDetailedModelSuffix = "-H";
constexpr i32 kRecipeModelPathMax = 128;

// Every priced upgrade made for the firm's type and footprint, so the title
// city's restaurants show their finished faces.
void give_matching_upgrades(Firm& firm) {
    const BuildingRecord* r = building_res.get(firm.building_record);
    if (!r) return;
    for (i32 n = 1; n <= firm_upgrade_item_res.count; ++n) {
        const FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(n);
        if (u->value != 0 && u->firm_type == firm.firm_type && u->building_code1 == r->footprint_width &&
            u->building_code2 == r->footprint_height)
            firm_upgrade_array.add(firm.id, n);
    }
}

}  // namespace

void Game::new_game() {
    init_world();
    game_clock.init(kTitleYear, 1, 1);
    months_allowed = misc.random_range(kMinMonths, kMaxMonths);
    deadline_day = date_info.add_months(game_clock.day, months_allowed);
    add_end_cond(kTitleGoalRow, GAME_GOAL_LIST_WIN, kTitleGoalTarget, 0, 0.0f, 0);
    create_companies();
    panels().loading_step("Creating cities");
    create_title_city();
    panels().loading_step("");
    add_starting_recipes();
    create_residents();
}

void Game::create_companies() {
    static constexpr u8 kPlayerColour[4] = {255, 128, 0, 255};
    static constexpr u8 kComputerColour[4] = {0, 0, 255, 255};
    group_array.add(GROUP_CLASS_PLAYER, text_rg.get_raw("GROUP_P", 1), text_rg.get_raw("GROUP_P", 2), kPlayerColour);
    group_array.add(GROUP_CLASS_AI, text_rg.get_raw("GROUP_AI", 1), text_rg.get_raw("GROUP_AI", 2), kComputerColour);
}

void Game::create_title_city() {
    const i32 n = misc.random_range(1, kTitleMapCount);
    char key[16];
    std::snprintf(key, sizeof key, "mapName%d", n);
    const char* map_name = game_play_text_or_fatal("MAINMENU", key);
    const i32 city_count = std::atoi(game_play_text_or_fatal("MAINMENU", "numCity"));
    i32 first = 0;
    for (i32 i = 0; i < city_count; ++i) {
        const i32 id = city_array.add_city_by_name(map_name, CityArray::Missing::fatal);
        if (!first) first = id;
    }
    panels().title_city_built();
    game_config.draw_distance = kTitleDrawDistance;
    game_config.city_change_flag = 0;
    game_views.change_city(i16(first));
    // The title city's restaurants show their best face.
    if (const City* city = city_array.get_city(first))
        for (i32 n = 1; n <= city->list_count(City::FIRMS); ++n)
            if (Firm* firm = city->get_firm(n)) {
                firm->overall_rating = kTitleFirmRating;
                give_matching_upgrades(*firm);
            }
}

void Game::add_starting_recipes() {
    // The company gets what the first cuisine type holds and every dish a
    // detailed model was made for.
    for (i32 r = 1; r <= recipe_res.count; ++r) {
        const RecipeInfo* def = recipe_res.get_recipe(r);
        char path[kRecipeModelPathMax];
        std::snprintf(path, sizeof path, "%s%s%s.smo", kRecipeModelFolder, def->code, kDetailedModelSuffix);
        if (def->find_cuisine_type(kFirstCuisineType) || misc.file_exists(path)) recipe_array.add(r, true, 0);
    }
}

void Game::create_residents() { visitor_array.create_residents(); }

void Game::clear_test_scene() {
    // Nothing builds the test scene of game mode 2 (the mode is never
    // selected), so there is nothing of it to release.
}
