// The game's resource loading and release, in their fixed orders: every
// data table, view and panel once per run (load_resources), the interface
// picture sets, the tuning table, and the world arrays of each game built or
// loaded (init_world / clear_world). Each step is announced on the loading
// screen before its global is initialised; later tables look up earlier
// ones while they load, so the order is part of the contract.
//
// A step whose owner is not part of the program yet keeps its place (and its
// progress step) with a null initialiser.
#include <cstdio>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/audio/sound_res.h"
#include "engine/base/game_set.h"
#include "engine/base/string.h"
#include "engine/device/display_mode.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/video.h"
#include "engine/model/bone_tree.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/popup_window.h"
#include "game/city/building.h"
#include "game/city/cinematics_panel.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/city/city_file.h"
#include "game/res/city_res.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/land_tex_res.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/city/walker_emitter.h"
#include "game/city/game_view_hooks.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/group.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/state/economy_index.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/business/firm_array.h"
#include "game/business/firm_file.h"
#include "game/business/recipe_research.h"
#include "game/business/franchise.h"
#include "game/business/firm_constants.h"
#include "game/res/game_play.h"
#include "game/state/messages.h"
#include "game/state/mysterious_item.h"
#include "game/state/opinion_array.h"
#include "game/state/opinion_res.h"
#include "game/res/place_names.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"
#include "game/interior/floor.h"
#include "game/interior/path_finder.h"
#include "game/interior/performance_stage.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/interior/room.h"
#include "game/interior/item_lights.h"
#include "game/interior/item_stage.h"
#include "game/res/anim_sequence.h"
#include "game/res/animation_res.h"
#include "game/res/award_res.h"
#include "game/res/beverage_res.h"
#include "game/res/campaign_vars.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/furni_res.h"
#include "game/res/head_body_res.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/map_item_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/res/room_res.h"
#include "game/res/scenario_res.h"
#include "game/res/shadow_res.h"
#include "game/res/supplier_res.h"
#include "game/res/tableware_res.h"
#include "game/res/texture_res.h"
#include "game/res/uniform_res.h"
#include "game/res/unit_res.h"
#include "game/res/unit_constants.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "game/res/road_lane_res.h"
#include "game/res/road_name_res.h"
#include "game/roads/road_path_res.h"
#include "game/roads/street_light.h"
#include "game/res/street_light_res.h"
#include "game/script/dialog_system.h"
#include "game/res/dialog_text_res.h"
#include "game/roads/traffic_light.h"
#include "game/res/script_res.h"
#include "game/state/panel_hooks.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/save/game_file.h"
#include "game/tutorial/tips.h"
#include "game/tutorial/tutorial.h"

namespace {

using Init = void (*)();

struct LoadStep {
    const char* name;  // shown as "Loading <name>"
    Init init;         // null: its owner is not part of the program yet
};

constexpr i16 kPopupWidth = 311, kPopupHeight = 150, kPopupCapacity = 200;

void loading_step(const char* name) {
    char text[96];
    std::snprintf(text, sizeof text, "Loading %s", name);
    panels().loading_step(text);
}

void run_steps(const LoadStep* steps, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        loading_step(steps[i].name);
        if (steps[i].init) steps[i].init();
    }
}

void open_message_popups() {
    const i16 x = i16((current_display_mode.width - kPopupWidth) / 2);
    const i16 y = i16((current_display_mode.height - kPopupHeight) / 2);
    rt_popup_window.open(x, y, kPopupWidth, kPopupHeight, 0, &font_verdana_10, 1, kPopupCapacity);
    popup_window.open(x, y, kPopupWidth, kPopupHeight, 0, &font_verdana_10, 1, kPopupCapacity);
}

// The translations of every dialogue line; without the file the scripts'
// own texts are shown.
void open_dialog_texts() {
    String path;
    path.assign(DialogTextRes::kFolder);
    path.append(DialogTextRes::kGlobalFile);
    dialog_text_res.open(path.c_str());
}

// The tables and systems, then the shared views, the dialogue system and the
// pop-ups (steps 1 to 71 of the start-up loading).
const LoadStep kTableSteps[] = {
    {"game_play_res", [] { game.load_game_play_res(); }},
    {"script_res", [] { script_res.open(); }},
    {"particle_emitter_res", [] { particle_emitter_res.load(); }},
    {"road_res", [] { road_res.init(); }},
    {"road_res_2", [] { road_res_2.init(); }},
    {"street_light_res", [] { street_light_res.init(); }},
    {"bone_name_res", [] { bone_name_res.init_fixed(); }},
    {"animation_res", [] { animation_res.init(); }},
    {"country_res", [] { country_res.init(); }},
    {"firm_res.init_code", [] { firm_res.init_code(); }},
    {"building_res", [] { building_res.init(); }},
    {"place_res", [] { place_res.init(); }},
    {"decor_info_array", [] { decor_info_array.init(); }},
    {"s_date_res", [] { s_date_res.init(); }},
    {"ingred_res", [] { ingred_res.load(); }},
    {"recipe_res", [] { recipe_res.load(); }},
    {"beverage_res", [] { beverage_res.init(); }},
    {"room_res", [] { room_res.init(); }},
    {"shadow_res", [] { shadow_res.init(); }},
    {"road_name_res", [] { road_name_res.init(); }},
    {"building_name_res", [] { building_name_res.init(); }},
    {"place_name_res", [] { place_name_res.init(); }},
    {"restaurant_name_res", [] { restaurant_name_res.init(); }},
    {"firm_name_res", [] { firm_name_res.init(); }},
    {"cust_anim_res", [] { cust_anim_res.init(); }},
    {"item_res", [] { item_res.load(); }},
    {"item_set_res", [] { item_set_res.init(); }},
    {"map_item_res", [] { map_item_res.init(); }},
    {"unit_res", [] { unit_res.load(); }},
    {"model_head_body_res, model_res",
     [] {
         model_head_body_res.init();
         model_res.init();
     }},
    {"uniform_res", [] { uniform_res.init(); }},
    {"unit_name_res", [] { unit_name_res.init(); }},
    {"staff_res", [] { staff_res.load(); }},
    {"advent_unit_res", [] { advent_unit_res.init(); }},
    {"city_res", [] { city_res.init(); }},
    {"car_res", [] { car_res.init(); }},
    {"message_res", [] { message_res.init(); }},
    {"end_cond_res", [] { end_cond_res.load(); }},
    {"campaign_res", [] { campaign_res.init(); }},
    {"floor_texture_res", [] { floor_texture_res.init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\"); }},
    {"wall_texture_res", [] { wall_texture_res.init("WALL_T", "WALLTHM", "USERDATA\\WALL_T\\"); }},
    {"land_tex_res", [] { land_tex_res.init(); }},
    {"traffic_light_res", [] { traffic_light_res.init(); }},
    {"opinion_res", [] { opinion_res.load(); }},
    {"furni_res", [] { furni_res.init(); }},
    {"supplier_res", [] { supplier_res.init(); }},
    {"furni_supplier_res", [] { furni_supplier_res.init(); }},
    {"firm_res.init_info", [] { firm_res.init_info(); }},
    {"firm_upgrade_item_res", [] { firm_upgrade_item_res.init(); }},
    {"award_res", [] { award_res.init(); }},
    {"sound_res", [] { sound_res.init(); }},
    {"cook_cont_name_res", [] { cook_cont_name_res.init(); }},
    {"cook_cont_comp_name_res", [] { cook_cont_comp_name_res.init(); }},
    {"dialog_text_res", open_dialog_texts},
    {"tips_res", [] { tips_res.init(); }},
    {"perform_group_res", [] { perform_group_res.load(); }},
    {"tableware_res", [] { tableware_res.init(); }},
    {"food_menu_bg_res", [] { food_menu_bg_res.init(); }},
    {"sound_man", [] { sound_man.init(); }},  // its voices, after the SOUND table
    {"game_file_array", [] { game_file_array.init(); }},
    {"city_file_array", [] { city_file_array.init(); }},
    {"firm_file_array", [] { firm_file_array.load(); }},
    {"mysterious_item_res", [] { mysterious_item_res.init(); }},
    {"BaseView", [] { game_views.create_world_actors(); }},
    {"city_view", [] { game_views.init_city_view(); }},
    {"place_view", [] { game_views.init_place_view(); }},
    {"dialog_system", [] { dialog_system.init(); }},
    {"rt_popup_window", open_message_popups},
};

// The floors' path finder and the performance stage, after the constants
// read without a step of their own.
const LoadStep kLastSteps[] = {
    {"path_finder", [] { path_finder.init(); }},
    {"performance_stage", [] { performance_stage.init(); }},
};

// The panels' 59 steps follow these 68 (the interface's load).
static_assert(sizeof kTableSteps / sizeof kTableSteps[0] == 68, "68 table steps");

void init_random_customers() { random_customer_system.init(); }
void clear_random_customers() { random_customer_system.clear(); }

// The world arrays of Game::init_world, in order; each is initialised after
// its step "init ingame data...", and one more step follows the last. A
// null entry's array needs no set-up: it is ready from its construction and
// emptied by the clearing steps.
const Init kWorldInits[] = {
    init_random_customers,                    // RandomCustomerSystem
    [] { pop_rank.build_chefs(); },           // PopRank
    [] { tutorial.clear(); },                 // the tutorial's state
    [] { economy_index.init(); },             // EconomyIndex
    [] { perform_group_array.init_game(); },  // PerformGroupArray
    [] { message_array.init(); },             // MessageArray
    [] { ingredient_array.init(); },          // IngredientArray
    [] { recipe_array.init(); },              // RecipeArray
    [] { recipe_research.init(); },           // RecipeResearch
    [] { food_menu_array.init(); },           // FoodMenuArray
    [] { food_order_array.init(); },          // FoodOrderArray
    [] { item_array.init(); },                // ItemArray
    nullptr,                                  // unit_array
    [] { city_array.init(); },
    [] { inventory_array.init(); },  // InventoryArray
    [] { visitor_array.init(); },    // VisitorArray
    [] { walker_array.init(); },     // WalkerArray
    [] { car_array.init(); },        // car_array
    [] { floor_array.init(); },      // FloorArray
    [] { curve_array.init(); },      // curve_array
    nullptr,                         // city_box_array: ready from its construction
    nullptr,                         // FranchiseArray
    [] { firm_array.init(); },       // FirmArray
    nullptr,                         // GroupArray
    [] { occupier_array.init(); },
    [] { road_occupier_array.init(); },
    [] { room_array.init(); },           // RoomArray
    [] { item_set_array.init_game(); },  // ItemSetArray
    [] { decor_array.init(); },
    [] { street_light_array.init(); },   // StreetLightArray
    [] { traffic_light_array.init(); },  // TrafficLightArray
    [] { opinion_array.init(); },        // OpinionArray
    nullptr,                             // WalkerEmitterArray
    [] { food_lift_array.init(); },      // FoodLiftArray
    [] { firm_upgrade_array.init(); },   // FirmUpgradeArray
    [] { award_array.init(); },          // AwardArray
    [] { tips_array.init(); },           // TipArray
    [] { campaign_var_list.init(); },
    [] { mysterious_item_array.init(); },  // MysteriousItemArray
};
static_assert(sizeof kWorldInits / sizeof kWorldInits[0] == 39, "39 world arrays");

// What Game::clear_world empties, each after a step "Reloading...": the
// arrays and systems, then the views' panels and the game's own lists, then
// the cities.
const Init kWorldClears[] = {
    [] { campaign_var_list.clear(); },
    [] { tips_array.clear(); },  // TipArray
    [] { award_array.clear(); },
    [] { mysterious_item_array.clear(); },  // MysteriousItemArray
    [] { walker_emitter_array.deinit(); },  // WalkerEmitterArray
    [] { car_array.clear(); },              // car_array
    [] { traffic_light_array.clear(); },
    [] { street_light_array.clear(); },
    [] { decor_array.clear(); },
    [] { occupier_array.deinit(); },
    [] { road_occupier_array.deinit(); },
    [] { group_array.clear(); },          // GroupArray
    [] { firm_array.clear(); },           // FirmArray
    [] { franchise_array.clear(); },      // FranchiseArray
    [] { firm_upgrade_array.deinit(); },  // FirmUpgradeArray
    [] { food_lift_array.deinit(); },     // FoodLiftArray
    [] { opinion_array.deinit(); },       // OpinionArray
    [] { item_set_array.clear(); },       // ItemSetArray
    [] { city_box_array.deinit(); },
    [] { curve_array.clear(); },       // curve_array
    [] { floor_array.deinit(); },      // FloorArray
    [] { room_array.deinit(); },       // RoomArray
    [] { walker_array.deinit(); },     // WalkerArray
    [] { visitor_array.deinit(); },    // VisitorArray
    [] { inventory_array.deinit(); },  // InventoryArray
    // Units on floors went with their floors; those on none go here, before
    // the items they may hold.
    [] { unit_array.clear(); },         // unit_array
    [] { item_array.clear(); },         // ItemArray
    [] { food_order_array.deinit(); },  // FoodOrderArray
    [] { food_menu_array.deinit(); },   // FoodMenuArray
    [] { recipe_research.clear(); },    // RecipeResearch
    [] { recipe_array.deinit(); },      // RecipeArray
    [] { ingredient_array.deinit(); },  // IngredientArray
    [] { message_array.clear(); },
    [] { perform_group_array.clear(); },  // PerformGroupArray
    [] { economy_index.deinit(); },
    // The tutorial stops, and with no lesson running the game may be saved
    // again: every new, started or loaded game passes here.
    [] { tutorial.stop(); },
    [] { pop_rank.free(); },    // PopRank
    clear_random_customers,     // RandomCustomerSystem
    [] { staff_res.reset(); },  // the staff candidates
    [] { game_views.close_city_panels(true, true, true); },
    [] { game_views.close_place_panels(); },
    [] { game.remove_animated_model(1, nullptr, 0); },
    [] { tutorial.quit_lesson(); },
    [] { game_views.leave_city(true, true); },
    [] {
        city_array.deinit();
        game_views.forget_city();
    },
};
static_assert(sizeof kWorldClears / sizeof kWorldClears[0] == 45, "45 clearing steps");

void reloading_step() { panels().loading_step("Reloading..."); }

// What Game::release_resources takes down, each after a step "Reloading...",
// in order, with the panels' release between the two lists. A null entry
// releases nothing: the television item and the place keep no constants.
const Init kReleasesBeforePanels[] = {
    [] { path_finder.deinit(); },
    [] { performance_stage.deinit(); },
    nullptr,  // the television item's constants
    release_food_lift_constants,
    nullptr,  // the place constants
};

// After the panels' release: the cut-scene panel and the message pop-ups,
// then the views and the tables.
const Init kReleasesAfterPanels[] = {
    [] { Frame2D::close(&cinematics_panel); },
    [] { rt_popup_window.close(); },
    [] { popup_window.close(); },
    [] { dialog_system.release(); },
    [] { game_views.deinit_place_view(); },
    [] { game_views.deinit_city_view(); },
    [] { game_views.destroy_world_actors(); },
    [] { game.clear_test_scene(); },
    [] { sound_man.deinit(); },
    [] { video.close(); },
    [] { uniform_res.deinit(); },
    [] {
        model_res.deinit();
        model_head_body_res.deinit();
    },
    nullptr,  // unit_res
    [] { item_set_res.deinit(); },
    [] { item_res.deinit(); },
    [] { mysterious_item_res.deinit(); },
    [] { map_item_res.deinit(); },
    [] { room_res.deinit(); },
    [] { beverage_res.free(); },
    [] { recipe_res.free(); },
    [] { ingred_res.free(); },
    [] { advent_unit_res.deinit(); },
    [] { staff_res.free(); },
    [] { sound_res.deinit(); },
    [] { award_res.free(); },
    [] { cook_cont_name_res.deinit(); },
    [] { cook_cont_comp_name_res.deinit(); },
    [] { dialog_text_res.release(); },
    [] { campaign_res.deinit(); },
    [] { end_cond_res.free(); },
    [] { city_res.deinit(); },
    [] { s_date_res.deinit(); },
    [] { decor_info_array.deinit(); },
    [] { building_res.free(); },
    [] { place_res.deinit(); },
    [] { country_res.deinit(); },
    [] { animation_res.deinit(); },
    [] { car_res.deinit(); },
    [] { message_res.free(); },
    [] { floor_texture_res.deinit(); },
    [] { wall_texture_res.deinit(); },
    [] { land_tex_res.free(); },
    [] { street_light_res.deinit(); },
    [] { traffic_light_res.deinit(); },
    [] { game.release_game_play_res(); },
    [] { road_res.deinit(); },
    [] { road_res_2.deinit(); },
    [] { bone_name_res.deinit(); },
    [] { opinion_res.deinit(); },
    [] { furni_res.deinit(); },
    [] { supplier_res.deinit(); },
    [] { furni_supplier_res.free(); },
    [] { road_name_res.free(); },
    [] { building_name_res.free(); },
    [] { place_name_res.free(); },
    [] { restaurant_name_res.deinit(); },
    [] { firm_name_res.free(); },
    [] { cust_anim_res.deinit(); },
    [] { shadow_res.deinit(); },
    [] { firm_upgrade_item_res.deinit(); },
    [] { firm_res.free(); },
    nullptr,  // message_panel_res
    nullptr,  // tutorial_panel_res
    nullptr,  // item_detail_panel_res
    nullptr,  // performance_panel_res
    nullptr,  // game_option_ex_res
    [] { unit_name_res.deinit(); },
    [] { tips_res.deinit(); },
    [] { perform_group_res.deinit(); },
    [] { tableware_res.deinit(); },
    [] { food_menu_bg_res.free(); },
    [] { particle_emitter_res.free(); },
    [] { script_res.close(); },
    [] { firm_file_array.deinit(); },
    [] { city_file_array.clear(); },
    [] { game_file_array.clear(); },
};

}  // namespace

// The program's run: everything loaded and a game made, the main loop, then
// all of it released. It stands with the loading it drives, on the run's
// floor, which builds the steps it calls.
void Game::start_up() {
    begin_busy();
    init();
    load_resources();
    new_game();
    end_busy();
    sys.run(0);
    begin_busy();
    clear_world();
    release_resources();
    deinit();
    end_busy();
}

void Game::load_resources() {
    if (resources_loaded) return;
    panels().init_loading_screen();
    game_config.apply();
    load_interface_resources();
    run_steps(kTableSteps, sizeof kTableSteps / sizeof kTableSteps[0]);
    panels().load();
    Place::read_max_area();
    load_food_lift_constants();
    ItemTV::count_pictures();
    run_steps(kLastSteps, sizeof kLastSteps / sizeof kLastSteps[0]);
    resources_loaded = 1;
}

void Game::load_interface_resources() {
    if (interface_loaded) return;
    const i32 remembered = game_set.set_open ? game_set.current_set : 0;
    const i32 interface_set = game_set.find_set("INTERFAC");
    if (interface_set && remembered != interface_set) {
        if (remembered) game_set.close_set();
        game_set.open_set(interface_set);
    }
    panels().load_pictures();
    const i32 now_open = game_set.set_open ? game_set.current_set : 0;
    if (now_open != remembered) {
        if (now_open) game_set.close_set();
        if (remembered) game_set.open_set(remembered);
    }
    interface_loaded = 1;
}

void Game::release_interface_resources() {
    if (!interface_loaded) return;
    panels().release_pictures();
    interface_loaded = 0;
}

void Game::load_game_play_res() {
    game_play_res.free();
    game_play_res.load_container("RESOURCE\\GAMEPLAY.RES", 0);
    game_play_loaded = 1;
    load_unit_constants();
    load_firm_rating_constants();
    load_staff_tuning();
}

void Game::release_game_play_res() {
    game_play_res.free();
    game_play_loaded = 0;
}

void Game::init_world() {
    if (world_ready) return;
    for (Init init : kWorldInits) {
        panels().loading_step("init ingame data...");
        if (init) init();
    }
    panels().loading_step("init ingame data...");
    world_ready = 1;
}

void Game::clear_world() {
    if (!world_ready) return;
    clear_test_scene();
    game_views.leave_city(true, false);
    game_views.drop_place();
    dialog_system.clear();
    free_end_conds();
    release_script();
    game_over = 0;
    game_event_id = 0;
    months_allowed = deadline_day = scenario_start_day = 0;
    tutorial_lesson = 0;
    for (float& r : reputation_history) r = 0;
    script_name[0] = 0;
    script_changed = 0;
    score = 0;
    clear_tile_games();
    for (Init clear : kWorldClears) {
        reloading_step();
        if (clear) clear();
    }
    panels().clear_loading_count();
    world_ready = 0;
}

void Game::release_resources() {
    if (!resources_loaded) return;
    sound_man.play_music_cue(1);
    sound_man.stop_all(true, true);
    for (Init release : kReleasesBeforePanels) {
        reloading_step();
        if (release) release();
    }
    panels().release();
    for (Init release : kReleasesAfterPanels) {
        reloading_step();
        if (release) release();
    }
    panels().release_loading_screen();
    release_interface_resources();
    resources_loaded = 0;
}
