// Every global object of the program, in its fixed construction order.
// C++ constructs the globals of one translation unit in the order they are
// defined here, and destroys them in reverse: the heap and the error reporter
// first, then the device and the scene, the 2D toolkit, the texts, the game
// and the shell. Later subsystems insert their globals beside the objects
// they are built on.
#include "engine/app/view_hooks.h"
#include "engine/app/input_script.h"
#include "engine/app/comm_client.h"
#include "engine/app/comm_event_set.h"
#include "engine/app/config.h"
#include "engine/app/crash_handler.h"
#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/app/sys_link.h"
#include "engine/app/tick_hooks.h"
#include "engine/audio/effect_queue.h"
#include "engine/audio/engine_audio.h"
#include "engine/audio/music.h"
#include "engine/audio/sound3d.h"
#include "engine/audio/sound_man.h"
#include "engine/audio/sound_res.h"
#include "engine/base/async_file.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/input_pump.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/glow_state.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/shadow_map_setup.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/fx/lens_flare.h"
#include "engine/fx/light_sys.h"
#include "engine/fx/particle_emitter_res.h"
#include "engine/fx/particle_manager.h"
#include "engine/texfx/tex_anim.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "engine/fx/water.h"
#include "engine/fx/tokenizer.h"
#include "engine/fx/video.h"
#include "engine/model/actor.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model_dir.h"
#include "engine/model/model3d.h"
#include "engine/nav/mesh_instances.h"
#include "engine/nav/path_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/draw_order_sorter.h"
#include "game/business/advert_media.h"
#include "game/business/company_recipe.h"
#include "game/business/firm_array.h"
#include "game/business/firm_file.h"
#include "game/business/recipe_research.h"
#include "game/contest/contest_registration.h"
#include "game/interior/item_stage.h"
#include "game/business/franchise.h"
#include "game/business/firm_constants.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/group.h"
#include "game/city/city_file.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/draw_log.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"
#include "engine/ui2d/text_box_multi.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/editor/city_edit.h"
#include "game/editor/edit_menu.h"
#include "game/state/economy_index.h"
#include "game/res/end_cond_res.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/res/game_play.h"
#include "game/flow/game_play_bridge.h"
#include "game/state/messages.h"
#include "game/save/game_file.h"
#include "game/state/mysterious_item.h"
#include "game/state/opinion_array.h"
#include "game/state/opinion_eval.h"
#include "game/state/opinion_res.h"
#include "game/res/place_names.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"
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
#include "game/interior/item.h"
#include "game/interior/item_preview.h"
#include "game/interior/item_set.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/map_item_res.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/cinematics_panel.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/city/city_box.h"
#include "game/city/walker_emitter.h"
#include "game/city/visitor.h"
#include "game/city/walker_array.h"
#include "game/res/city_res.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/land_tex_res.h"
#include "game/city/occupier_array.h"
#include "game/interior/floor.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/interior/path_finder.h"
#include "game/interior/performance_stage.h"
#include "game/interior/room.h"
#include "game/res/model_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_player.h"
#include "game/res/unit_res.h"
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
#include "game/res/unit_constants.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "game/res/road_lane_res.h"
#include "game/res/road_name_res.h"
#include "game/roads/road_path_res.h"
#include "game/roads/street_light.h"
#include "game/res/street_light_res.h"
#include "game/script/dialog_functions.h"
#include "game/script/dialog_system.h"
#include "game/res/dialog_text_res.h"
#include "game/script/func_vocabulary.h"
#include "game/roads/traffic_light.h"
#include "game/res/script_res.h"
#include "game/script/script_tools.h"
#include "game/script/script_statement.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/contest/cook_cont_mini_game.h"
#include "game/tutorial/tile_game.h"
#include "interface/tutorial/tile_game_panel.h"
#include "game/tutorial/tips.h"
#include "game/tutorial/tutorial.h"
#include "interface/tutorial/game_tips_list.h"
#include "interface/tutorial/tutorial_panel.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/customers/customer_dialog_panel.h"
#include "interface/customers/offer_dish_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/interior/performance_panels.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/message_panel.h"
#include "interface/staff/purchase_panel.h"
#include "interface/staff/chef_assignment_panel.h"
#include "interface/hud/tips_panel.h"
#include "interface/business/close_firm_panel.h"
// The food-menu book and the beverage panel.
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/supplier_panel.h"
#include "interface/business/upgrade_exterior_panel.h"
#include "interface/business/end_of_month_report.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/mini_map.h"
#include "interface/hud/restaurant_panel.h"
#include "interface/staff/staff_panel.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_report.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/recipe_research_report.h"
#include "interface/reports/report_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/frontend/credits_screen.h"
#include "interface/frontend/demo_screen.h"
#include "interface/frontend/game_option_ex.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/frontend/select_campaign_panel.h"
#include "interface/frontend/win_lose_screen.h"
#include "interface/frontend/screen_fade.h"
#include "interface/panel_set.h"

Mem mem;          // before every global that could allocate
Error error;      // no destructor work
Misc misc;        // seeded by the program entry
Misc entry_misc;  // used by the program entry only
Sys3d sys3d;
DisplayFormat display_format;
Surface screen_surface;
Surface depth_surface;
TextureManager texture_manager;
HdrPipeline hdr_pipeline;           // releases its targets through the texture manager
ShadowMapSetup shadow_map_setup;    // empty unless set up; releases through the texture manager
ObjectGlowState object_glow_state;  // what every view's object glow shares
AsyncFileLoader async_file_loader;
Scene main_scene;
AmbientLightList ambient_lights;  // the ambient lights on the device, beside the scenes
View main_view;
BoneNameTable bone_name_res;   // the bone-name registry: empty until resource loading fills it
u8 actor_class_disabled[256];  // per-class actor display switches, 0 = on
float lod_min_distance = 500;  // the 3D engine's least first-level distance, as the resource set-up leaves it
ParticleEmitterTokenizer particle_emitter_tokenizer;  // shared by every particle-script compile
ParticleEmitterRes particle_emitter_res;              // compiled definitions, freed before the tokenizer
// After the definitions, so that its instances, which share their sequences,
// are gone before the definitions are.
ParticleManager particle_manager;
i32 particles_enabled = 1;    // nothing clears it; 0 would hold every effect
LightSys light_sys;           // the city's lights by the time of day, with the sun and moon
TexEffectRes tex_effect_res;  // the texture tables and the model directory, as the engine starts them
TexControlRes tex_control_res;
TexAnimRes tex_anim_res;
ModelDir model_dir;
Canvas2D canvas;
View* const canvas_view = &canvas;  // the canvas for the scene layer, which knows only views
DisplayMode current_display_mode;   // beside the canvas (25)
i32 current_display_preset = 2;     // the preset the engine start selects
MsgBox msg_box;
InputDevice input_device;
MouseCursor mouse_cursor;
HelpSystem help_system;
GameSet game_set;
Font2D font_futura_12_bold_outline;
Font2D font_futura_14_bold;
Font2D font_cc_large_font;
Font2D font_verdana_10;
Font2D font_verdana_10_bold;
Font2D font_verdana10_reg_outline;
Font2D font_verdana10_bold_outline;
Font2D font_verdana10_reg_outline_shadow;
Font2D font_verdana10_bold_outline_shadow;
Font2D font_verdana_12;
Font2D font_verdana_12_bold;
Font2D font_verdana12_bold_outline;
Font2D font_verdana12_bold_outline_shadow;
Font2D font_zapf_chancery_20;
Font2D font_poster_bodoni_20;
Font2D font_impact_20;
Font2D font_blacklight_d_20;
Font2D font_baker_signet_14;
Font2D font_square721_14;
Font2D font_glass_gauge_14;
Font2D font_futura_xblk_12_bold_shadow_crop;
Font2D font_futura_xblk_20_bold_shadow_crop;
TxtRes text_basic;
TxtRes text_ckcont;
TxtRes text_mess;
TxtRes text_rg;
TxtRes text_inter;
TxtRes text_gameop;
TxtRes text_help;
TxtRes text_help2;
TxtRes text_help3;
TxtRes text_idetail;
TxtRes text_pdetail;
TxtRes text_chefin;
TxtRes text_botbar;
TxtRes text_recipe;
TxtRes text_sandb;
TxtRes text_custin;
TxtRes text_advent;
TxtRes text_progre;
TxtRes text_error;
TxtRes text_restin;
TxtRes text_chefas;
TxtRes text_cust4;
TxtRes text_winlos;
TxtRes text_tipsin;
TxtRes text_new;
TxtRes text_new2;
TxtRes text_tgame;
PopUpWin rt_popup_window;
PopUpWin popup_window;
GamePlay game_play_res;
BmpRes lens_flare_res;  // loaded by nothing: no flare is set up
BmpRes popup_win_res;
BmpRes game_option_res;
BmpRes chef_assignment_res;  // the chef assignment panel's pictures (set CHEFASS)
BmpRes demo_screen_res;
BmpRes main_menu_res;
BmpRes select_campaign_panel_res;
BmpRes top_bar_res;
BmpRes restaurant_panel_res;
BmpRes chef_panel_res;         // the staff panel's pictures (set CHEF)
BmpRes chef_hire_list_res;     // the staff panel's hire list (set CHEFHLST)
BmpRes customer_panel_res;     // the customer panel's pictures (set CUSTOM)
BmpRes report_panel_res;       // the report hub's pictures (set REPORT)
BmpRes report_management_res;  // the management page's pictures (set REPOMANA)
BmpRes report_report_res;      // the reports page's pictures (set REPOREPO)
BmpRes report_list_res;        // the lists page's pictures (set REPOLIST)
BmpRes chef_face_res;          // the star chefs' faces (set CFACE)
BmpRes chef_face_small_res;    // their small faces (set CFACES)
BmpRes chef_portrait_res;      // their portraits (set CHEFPORT)
BmpRes recipe_preview_res;     // the dishes' pictures (set RECIPREV)
BmpRes report_goal_res;        // the goals page's pictures (set REPOGOAL)
BmpRes mini_map_res;
BmpRes sand_box_panel_res;
BmpRes bottom_bar_res;
BmpRes offer_favor_food_panel_res;
BmpRes customer_dialog_res;
BmpRes customer_select_chef_res;
BmpRes building_resturant_build_detail_res;
BmpRes building_resturant_independent_res;
BmpRes building_resturant_rename_rt_res;
BmpRes item_detail_panel_res;
// The recipe panel's pictures (RECIPGEN), the recipes' (RECIPREV) and the ingredients' (INGRPREV).
BmpRes recipe_menu_res;
BmpRes ingredient_preview_res;
BmpRes performance_panel_res;
BmpRes win_lose_screen_res;
BmpRes option_menu_res;
BmpRes message_panel_res;
BmpRes beverage_preview_res;  // the drinks' pictures (set BEVEPREV)
BmpRes close_panel_res;
BmpRes tips_panel_res;
BmpRes tutorial_panel_res;  // the tutorial window (set TUTORIN)
BmpRes adventure_panel_res;
BmpRes buy_ingredients_panel_res;
BmpRes supplier_panel_res;
// The options dialog's pictures (set GAMEOPEX) and the credits' (set CREDITS0).
BmpRes game_option_ex_res;
BmpRes credits_screen_res[1];
BmpRes upgrade_exterior_panel_res;
BmpRes end_of_month_report_res;
BmpRes cook_cont_step1_res;
// The food-menu book (set FOODMENU) and the beverage panel (set BEVERIN).
BmpRes food_menu_res;
BmpRes beverage_panel_res;
// The cooking stage, the score board, the result screens and their chef pictures.
BmpRes cook_cont_cs_res;
BmpRes cook_cont_score_res;
BmpRes cook_cont_winlose_res;
BmpRes cook_cont_winlose_chef_res;
// The contest's five bonus games.
BmpRes cook_cont_minigame1_res;
BmpRes cook_cont_minigame2_res;
BmpRes cook_cont_minigame3_res;
BmpRes cook_cont_minigame4_res;
BmpRes cook_cont_minigame5_res;
BmpRes tile_game_res;        // the tile game's pictures (set TILEGAME)
BmpRes progress_res;         // the loading screen's pictures
BmpRes interior_panel_res;   // the interior panel's pictures (set INTERIN): the status line's ratings
DateInfo date_info;          // it holds no data
AnimationRes animation_res;  // the animation sets, loaded first among the tables
CountryRes country_res;      // the name and code tables, in their loading order
SDateRes s_date_res;
FirmRes firm_res;                          // restaurant types: codes first, the rest after the tables they name
FirmNameRes firm_name_res;                 // restaurant names offered for a new firm
IngredRes ingred_res;                      // ingredients, before the recipes and suppliers that name them
IngredientArray ingredient_array;          // the ingredients of company recipes, saved with the game
InventoryArray inventory_array;            // what units carry, saved with the game
RecipeArray recipe_array;                  // the company recipes, after the ingredients they name
RecipeResearch recipe_research;            // the player's research, after the recipes it adds to
FoodMenuArray food_menu_array;             // every firm's menu; outlives the firms that delete theirs
FoodOrderArray food_order_array;           // the orders the firms list
FoodLiftArray food_lift_array;             // the lifts the firms' lift items share
i16 food_lift_max_order;                   // FOODLIFT maxOrder
RecipeRes recipe_res;                      // recipes and cuisine classes and types
FirmUpgradeItemRes firm_upgrade_item_res;  // exterior upgrades, after the firm types
ItemRes item_res;                          // furniture definitions, after the recipes, rooms, shadows and firm codes
BeverRes beverage_res;                     // after the ingredient and recipe tables
RoomRes room_res;                          // a table reader of the game set, loaded with the resources
ShadowRes shadow_res;                      // fake shadow shapes
ModelHeadBodyRes model_head_body_res;      // the player's custom staff appearances, read with the model tables
CarRes car_res;                            // the car models of the traffic
UnitRes unit_res;                          // the job table: codes, names and staff limits of the unit types
ModelRes model_res;                        // bodies, heads and unique models of the units
UnifRes uniform_res;                       // staff uniforms, after the model tables
PlaceNameRes place_name_res;               // the story places by name, before the restaurant names
RestNameRes restaurant_name_res;
RNameRes road_name_res;             // street names, before the map items
RoadPathRes road_res;               // lanes and walkways of every kind of road piece
RoadLaneRes road_res_2;             // lane data of the road models
StreetLightRes street_light_res;    // street-light types
TrafficLightRes traffic_light_res;  // car and pedestrian light models
ItemSetRes item_set_res;            // furniture sets, before the map items
MapItemRes map_item_res;            // property records of everything a city places
ItemArray item_array;               // every placed item; freed after the floors and rooms that name them
ItemPreviewList item_preview_list;  // the pooled owners of furniture pictures
MapItemArray map_item_array;        // the objects placed in the city on show
DecorRes decor_info_array;          // decor types, before the decors that count their uses
DecorArray decor_array;
ItemSetArray item_set_array;              // the furniture sets placed, by id
StreetLightArray street_light_array;      // the lamps of every city
TrafficLightArray traffic_light_array;    // the lights of every junction
CityRes city_res;                         // the cities, after country_res
LandTexRes land_tex_res;                  // the terrain textures city maps name
BuildRes building_res;                    // building types, after the map items
PlaceRes place_res;                       // place building types, after the building types
BNameRes building_name_res;               // never filled
BuildingRatingKeys building_rating_keys;  // read by each building's initialisation
u8 night_lighting = 1;                    // the night glow of buildings and decor
i32 recipe_stats_limit;                   // GAMEPLAY MCOUNTER
FloorArray floor_array;                   // the storeys of every firm and the places' grounds
FirmRatingConstants firm_constants;       // the restaurant rules' tuning, read with the game-play table
CityBoxArray city_box_array;
WalkerEmitterArray walker_emitter_array;
CurveArray curve_array;               // the curves of cities and places
WaterList water_list;                 // before the cities, whose sectors take their water out of it
FirmUpgradeArray firm_upgrade_array;  // the upgrades buildings carry; outlives the buildings
OccupierArray occupier_array;         // place buildings, buildings, firms and empty plots
OccupierArray road_occupier_array;    // the road occupiers
CityFileList city_file_array;         // the city map files, scanned at start-up
FirmFileArray firm_file_array;        // the firm layout files' headers, scanned at start-up
CityArray city_array;                 // the cities, freed before their occupiers and boxes
CarArray car_array;                   // every car, freed before the cities whose pieces list them
VisitorArray visitor_array;           // every city's people, freed before the cities
WalkerArray walker_array;             // the pedestrians, freed before their visitors and cities
GroupArray group_array;               // the companies, freed before the cities their firms stand in
RoomArray room_array;                 // the rooms of every floor, freed before the floors
UnitArray unit_array;                 // every unit, freed before the rooms and floors they stand on
FirmArray firm_array;                 // the firms' occupier ids, for their per-tick processing
FranchiseArray franchise_array;       // after the companies, whose franchise counts it keeps
AdvertMedia advert_media;             // the advertising media ticked for the daily awareness gain
MessageRes message_res;               // the message kinds, before the goal table
ECondRes end_cond_res;                // the goal table, before the campaigns that name its rows
CmpgnRes campaign_res;                // the two campaigns' scenarios
TextureRes floor_texture_res;         // floor textures, after room_res
TextureRes wall_texture_res;
SupplierRes supplier_res;             // after the ingredient table
FurniRes furni_res;                   // the furniture catalogue, after the item, set and texture tables
FurniSupplierRes furni_supplier_res;  // after the catalogue, whose entries it marks
PerfGRes perform_group_res;           // performance groups, after the items, models and sounds
OpinionRes opinion_res;               // the customers' opinion rules, read-only once loaded
StackT opinion_value_stack;           // the opinion evaluator's values, kept between evaluations
FoodMenuBgRes food_menu_bg_res;       // food-menu looks, after the firm types
AwardRes award_res;
TipsRes tips_res;  // the tips and their types
MysteriousItemRes mysterious_item_res;
MysteriousItemArray mysterious_item_array;
AwardArray award_array;                 // the awards won, saved with the game
TipsArray tips_array;                   // the tips handed out, saved with the game
TablewareRes tableware_res;             // after the item and recipe tables
UnitConstants unit_constants;           // read with the game-play table
PerformGroupArray perform_group_array;  // the groups the firms hired, saved with the game
CampaignVarList campaign_var_list;      // event scripts' campaign variables, saved with the game
ScriptRes script_res;                   // the script archives, open for the whole run
DialogFunctions dialog_functions;
TableVocabulary func_vocabulary(func_tables, kFuncTableCount);
TableVocabulary camera_vocabulary(camera_table);
TableVocabulary action_vocabulary(action_table);
TableVocabulary para_vocabulary(para_table);
// In the order of the call statements' kinds: FUNC, DIALOG, CAMERA, ACTION, PARA.
ScriptVocabulary* script_vocabularies[kScriptVocabularyCount] = {
    &func_vocabulary, &dialog_functions, &camera_vocabulary, &action_vocabulary, &para_vocabulary};
DialogTextRes dialog_text_res;  // the dialogue lines' translations, by code
BmpRes place_view_bmp_res;      // the place view's pictures (set PLACEV)
BmpRes dialog_system_res;       // the dialogue window's pictures (set DLGSYS)
BmpRes mysterious_item_preview_res;
DialogSystem dialog_system;
ScriptTools script_tools;
AnimSequenceSet cust_anim_res;  // the sequence scripts of CANIM.RES
UnitNameRes unit_name_res;      // after country_res
StaffRes staff_res;             // the STAFF table and the job candidates, after the name and model tables
StaffTuning staff_tuning;       // read with the game-play table
AdvtURes advent_unit_res;       // after unit_name_res
CookContNameRes cook_cont_name_res;
CookContCompNameRes cook_cont_comp_name_res;  // after model_res
SoundRes sound_res;
CpuUsage cpu_usage;
// The panels, in their fixed construction order (the tile game's panels
// follow its board, below); the build wizard has no franchise step, so no
// panel of one is made. No panel's constructor reads another global, and
// each destructor accepts a panel that was never opened.
MainMenu main_menu;
SelectCampaignPanel select_campaign_panel;
CinematicsPanel cinematics_panel;  // the cut-scenes' bars, fades and pictures
// The food-menu book, the recipe panel and the beverage panel.
FoodMenuPanel food_menu_interface;
RecipeMenuInterface recipe_menu_interface;
BeveragePanel beverage_panel;
SystemMenuPanel game_option_menu;
GameOptionEX game_option_ex;  // the options dialog
ChefAssignmentPanel chef_assignment_panel;
SupplierPanel supplier_panel;
SandBoxPanel sand_box_panel;
// The offer of a dish, and the customer conversation with its chef choice.
OfferFavorFoodPanel offer_favor_food_panel;
CustomerDialogPanel customer_dialog_panel;
CustomerDialogSelectChefPanel customer_dialog_select_chef_panel;
TopMenuBar top_menu_bar;
ControlBar bot_menu_bar;
ChefInfoPanel chef_panel;
CustomerInfoPanel customer_panel;
PerformancePanel performance_panel;
RestaurantPanel restaurant_panel;
AdventPanel adventure_panel;
MiniMap mini_map;
EndOfMonthReport end_of_month_report;
RecipeResearchReport recipe_research_report;  // the research result card
OptionMenu option_menu;
CloseFirmPanel close_firm_panel;
TipsPanel tips_panel;
// The tips browser reads the game's tips through this list.
GameTipsList game_tips_list;
TipsQuery* tips_query = &game_tips_list;
InteriorPanel interior_panel;
WinLoseScreen win_lose_screen;
DemoScreen demo_screen;
CreditsScreen credits_screen;
BuyIngredPanel buy_ingredients_panel;
BuildRtBdPanel building_resturant_building_detail_panel;
BuildRtIpPanel building_resturant_independent_panel;
BuildRtRrPanel building_resturant_rename_panel;
UpgradeExteriorPanel upgrade_exterior_panel;
MessagePanel message_panel;
TutorialPanel tutorial_panel;  // the tutorial window
ItemDetailPanel item_detail_panel;
PerfDetailPanel perf_detail_panel;
ReportPanel report_panel;
ReportManagement report_management_panel;
ReportList report_list_panel;          // the lists page
ReportReport report_report_panel;      // the reports page
ReportGoal report_goal_panel;          // the goals page
CookContRegPanel cook_cont_reg_panel;  // the contest registration
// The contest's cooking stage, score board and result panel.
CookContCSPanel cook_cont_cs_panel;
CookContScoreBroad cook_cont_score_broad;
CookContWinLosePanel cook_cont_win_lose_panel;
// The contest's bonus games.
CookContMiniGame1Panel cc_mini_game1_panel;
CookContMiniGame2Panel cc_mini_game2_panel;
CookContMiniGame3Panel cc_mini_game3_panel;
CookContMiniGame4Panel cc_mini_game4_panel;
CookContMiniGame5Panel cc_mini_game5_panel;
EditMenu city_edit_menu;   // the developers' editor menus, built when the
EditMenu place_edit_menu;  // developer switch first comes on
u8 editor_switch;          // flipped by the editor's setting command
LoadingProgress load_progress;
// The game reaches every panel through these hooks; test programs, which
// link the same globals, run with them too.
InterfacePanels interface_panels;
PanelHooks* panel_hooks = &interface_panels;
ScreenFade screen_fade;
Game game;
TileGame tile_game;  // the tile game's board, after the ingredients it names
// The tile game's panels, after the board they show and release first.
TileGamePanel tile_game_panel;
TileGameWinLosePanel tile_game_win_lose_panel;
Tutorial tutorial;  // the tutorial's lesson runner
RandomCustomerSystem random_customer_system;
PopRank pop_rank;  // the chef and recipe rankings of the game in progress
GameClock game_clock;
EconomyIndex economy_index;
EventRegistry event_registry;
MessageTick message_tick;            // the clock's flags for the messages
MessageArray message_array;          // the posted messages, saved with the game
OpinionArray opinion_array;          // the opinions customers formed today, saved with the game
GameFileArray game_file_array;       // the saved games listed in the SAVE folder
char current_auto_save_name[261];    // the autosave of the game in memory
GameHooks game_hooks;                // the game's tick hooks: built before the shell, which calls them until its end
ViewHooks view_hooks;                // the frames' empty draw and input hooks
PerformanceStage performance_stage;  // the effects drawn over every frame
CityView city_view;                  // the outdoor 3D view of game mode 3
PlaceView place_view;                // the story places' 3D view of game mode 4
PathFinder path_finder;              // the floors' walking routes: its pools are made once, here
TextureDirectory texture_directory;
PhysicsWorld physics_world;  // constructed and destroyed, never initialised by the game
DirectMusicManager music_manager;
SoundMan sound_man;
Sys sys;
Sound3d sound3d;
EngineAudio engine_audio;  // constructed, never started
Video video;               // the movie player, after the sound layer and the textures it gives back
bool Video::runtime_missing = false;
MusicPlaylist music_playlist;
CrashHandler crash_handler;
SysLink sys_link;
EffectHolder effect_holder;                  // empty unless an effect is loaded
FrameRegulator frame_regulator;              // the main loop's timer (a zeroed variable of the table)
u8 object_display_flags[OBJECT_KIND_COUNT];  // per-kind display flags, set by Sys::init_data
i32 present_skip_count;                      // frames not shown after a scene change
float camera_distance_limits[4];             // from "MOUSELIM", read by the main loop
TickHooks* tick_hooks;                       // installed by the game
ScriptToolRunner* script_tool_runner;        // installed by the program's main
CommandLineCompiler opinion_compiler;        // installed by the program's main
CommandLineCompiler intro_tool;              // installed by the program's main
CookContestLookup cook_contest_lookup;       // a test harness; places answer with their own contest
ContestRegistration contest_registration;    // the contest registration's candidates and steps
LoadInputPump load_input_pump;               // installed by the shell: polls input during long loads
DirectMusicScript* music_script;             // the music script, null without music
GamePlayHook* game_play_hook;                // installed by the program's main
GamePlayBridge game_play_bridge;             // the game's game-play hook, no data of its own
CommEventSet comm_event_set;                 // the crash report's event set
CommClient comm_client;                      // sends the crash report
MeshInstanceList mesh_instances;             // the placed walk meshes: zero, and empty, since the game places none
i32 visit_counter;                           // stamps of the walk mesh's disc tests; the physics world resets it
// Plain records and values of the program entry, not in the construction
// table: they need no construction and start zeroed.
DisplayOptions display_options;
GameConfig game_config;
VideoConfig video_config;
u32 available_physical_memory;
FILE* heap_log;
char user_folder_path[261];
u8 config_missing;
int instance_lock = -1;  // the single-instance lock, held for the whole run
// Zeroed variables of the crash handler, no construction work.
char* crash_report_text;
char crash_short_field[33];
char crash_long_field[129];
MemUsage mem_usage;           // the memory profiler
ActorList* BaseView::actors;  // the world actor list of both 3D views, made while resources load
// The scene's debug switches (Ctrl+5..7 toggle them), on at start.
i32 sky_switch = 1;
u8 owner_kind10_switch = 1;
u8 owner_kind3_switch = 1;
u8 sky_model_switch;  // the mesh layer's sky settings, off: the sky is a built box
u8 sky_cube_switch;
i32 hdr_pass;                // the post-processing pass in progress
u32 reflection_pass_serial;  // counts the views' reflection pre-passes
i32 sort_group_meshes = 1;
i32 sort_actor_chains = 0;
DrawOrderRunPools draw_order_run_pools = {nullptr, 0, nullptr, 0, 0, 1};  // shared by the views' sorters
// The keyboard focus of the text boxes and their caret blink, zeroed.
DrawLog* draw_log;  // installed by tests only
// The smoke tests' scripted player, idle in play.
InputScript input_script;
TextBox2D* text_box_focus;
TextBox2DMulti* text_box_multi_focus;
u32 text_box_blink_start;
u32 text_box_multi_blink_start;
