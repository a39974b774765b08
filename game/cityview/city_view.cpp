// The city view's life cycle: initialisation with its default camera and
// clip distances, entering and leaving game mode 3, changing city, the
// interaction mode and the queries through which the rest of the game finds
// the city and the restaurant the player looks at.
#include "game/cityview/city_view.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/fx/light_sys.h"
#include "engine/model/actor.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"
#include "game/res/city_res.h"
#include "game/city/walker_emitter.h"
#include "engine/device/texture_manager.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "engine/fx/screen_glow.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/view_callbacks.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"
#include "game/state/panel_hooks.h"
#include "engine/app/config.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/business/firm_array.h"
#include "game/city/building.h"
#include "game/interior/floor.h"
#include "game/roads/car_array.h"
#include "game/interior/room.h"
#include "game/res/name_tables.h"
#include "game/res/animation_res.h"
#include "game/flow/game.h"
#include "game/res/staff_res.h"

namespace {

// The shared animations of the people inside restaurants, and the CITY
// records of the story's cities, which do without them.
constexpr const char* kInteriorAnimations[] = {"AdultInt", "ChefCook", "ChefInt"};
constexpr i16 kFirstStoryCity = 5, kLastStoryCity = 8;
// The music on entering: the title's behind the front end, the game's otherwise.
constexpr i32 kCityMusicCue = 1, kTitleMusicCue = 3;

float game_play_float(const char* section, const char* key) {
    return float(std::strtod(game_play_text_or_fatal(section, key), nullptr));
}

}  // namespace

void CityView::init() {
    deinit();
    input_enabled = 1;
    cell_display_mode = 0;
    wall_display = kDefaultWallDisplay;

    view = static_cast<View*>(MEM_ALLOC(sizeof(View)));
    if (!view) error.mem_exhausted();
    view->reset();
    view->init();
    view->enable_sorter(0);
    view->set_pre_render_callback(view_frame_start_callback);
    view->set_background_callback(sky_colour_callback);
    view->set_light_camera_callback(shadow_camera_callback);
    view->set_shadow_filter_callback(shadow_update_callback);

    cam_man = new (MEM_ALLOC(sizeof(CamMan))) CamMan();
    if (!cam_man) error.mem_exhausted();
    cam_man->init();

    default_camera = static_cast<CameraParams*>(MEM_ALLOC(sizeof(CameraParams)));
    default_camera->projection = 0;
    default_camera->target.x = game_play_float("DEF_CAM", "def_x");
    default_camera->target.y = game_play_float("DEF_CAM", "def_y");
    default_camera->target.z = game_play_float("DEF_CAM", "def_z");
    default_camera->heading = game_play_float("DEF_CAM", "def_hDir");
    default_camera->pitch = game_play_float("DEF_CAM", "def_vDir");
    default_camera->roll = 0.0f;
    default_camera->distance = game_play_float("DEF_CAM", "cam_dist");
    default_camera->zoom = game_play_float("DEF_CAM", "perspfld");
    default_camera->ortho_scale = 1.0f;

    far_clip = game_play_float("CITYV_3D", "far_clip");
    near_clip = game_play_float("CITYV_3D", "nearclip");
    edit_far_clip = game_play_float("CITYV_3D", "ear_clip");
    edit_near_clip = game_play_float("CITYV_3D", "eearclip");

    view->set_camera(default_camera);
    view->set_viewport(&screen_surface, &depth_surface, 0, 0, current_display_mode.width - 1,
                       current_display_mode.height - 1);
    view->set_depth_params(near_clip, far_clip, far_clip);
    actor_list = BaseView::actors;
    mode = CITY_MODE_SELECT;
    previous_mode = CITY_MODE_SELECT;
    room_type_shown = kDefaultRoomType;
    held_item = kDefaultPlaceInfo;
    place_direction = 0;
    held_item_set = kDefaultSetType;
    set_direction = 0;
    holding_item = holding_item_set = 0;
    decor_grid = 0.0f;
    decor_on_models = 0;
    decor_preview_height = decor_preview_yaw = 0.0f;
    hovered_decor = 0;
    new_box_state = BOX_IDLE;
    selected_plane = 0;
    curve_point_count = 0;
    curve_dragging = 0;
    block_state = 0;
    block_grid = kDefaultBlockGrid;
    block_storey = kDefaultBlockStorey;
    brush_radius = flatten_radius = kDefaultBrushRadius;
    rect_grid = kDefaultRectGrid;
    rect_height = kDefaultRectHeight;
    land_texture = kDefaultLandTexture;
    second_layer = kNoSecondLayer;
    emitter_type = WalkerEmitter::RESIDENTIAL;
    emitter_weight = WalkerEmitter::kDefaultWeight;
    tool_switch_2 = tool_switch_4 = 0;
    inspected_actor = 0;
    script_text[0] = 0;
    selected_light = -1;
    normal_length = kDefaultNormalLength;
}

void CityView::deinit() {
    leave(true, true);
    release_status_pictures();
    if (default_camera) {
        MEM_DEL(default_camera);
        default_camera = nullptr;
    }
    free_view_and_camera();
    if (screen_effect) {
        mem_delete(screen_effect);
        screen_effect = nullptr;
    }
    delete_preview(&preview_actor);
    delete_set_previews();
    delete_dependant_previews();
    remove_rotate_arrow();
    free_block_mesh();
    // A type chosen outside mode 11 is given back too: a pointer kept past
    // the release of the types would dangle in the next game.
    drop_decor_preview();
    if (street_light_preview) delete_actor(street_light_preview);
    street_light_preview = nullptr;
    if (brush_swatch) texture_manager.release(brush_swatch);
    brush_swatch = nullptr;
    // The view holds no road-lane object: the road pieces keep their lane
    // records, which go with the road lane table.
}

namespace {

// A city scene that the light system left without lights (a city without
// the new terrain, or a map without a day table) gets these two white ones,
// so the city is drawn lit instead of black.
void add_default_lights(Scene* scene) {
    if (!scene || scene->light_count() > 0) return;
    for (u32 kind : {u32(SceneLight::KIND_AMBIENT), u32(SceneLight::KIND_DIRECTIONAL)}) {
        SceneLight* light = scene->add_light();
        light->set_kind(kind);
        light->intensity = 1.0f;
        light->color = ColorRGBA{255, 255, 255, 255};
        light->on = 1;
    }
    scene->lights_on();
}

}  // namespace

void CityView::enter() {
    if (entered) return;
    City* city = current_city();
    if (city && city->has_new_terrain() && !city->map_scene_built) build_map_of(city);
    Scene* city_scene = current_scene();
    if (view) {
        view->set_scene(city_scene);
        view->set_shadow_use(1);
    }
    if (city && city->has_new_terrain()) load_lights(city);
    add_default_lights(city_scene);
    // The message tick, the event registry and the economy index are switched
    // on by the mode change that enters this view, right after it.
    if (staff_res.candidates_restored)
        staff_res.candidates_restored = 0;
    else
        staff_res.refresh_candidates(true);
    // The title's music goes on under the front end's screens; a city the
    // player plays in gets the game's.
    sound_man.play_music_cue(panels().front_end_shown(true) ? kTitleMusicCue : kCityMusicCue);
    entry_time = misc.get_time_ms();
    // The people inside restaurants keep their shared animations loaded,
    // except in the story's own cities.
    const City* shown = current_city();
    if (shown && (shown->city_record < kFirstStoryCity || shown->city_record > kLastStoryCity))
        for (const char* name : kInteriorAnimations)
            if (AnimDef* set = animation_res.find(name, nullptr, nullptr, 1)) game.add_animated_model(1, set);
    entered = 1;
}

void CityView::leave(bool force, bool unload) {
    if (!entered && !force) return;
    if (mode == CITY_MODE_SELECT)
        set_mode(CITY_MODE_SELECT);
    else if (mode < kFirstEditMode)
        set_mode(CITY_MODE_INSPECT);
    else
        set_mode(CITY_MODE_DECOR);
    camera_follow_unit(0, kStopFollowDistance, kStopFollowPitch);
    // The faded models go with the actors deleted below.
    if (cam_man) cam_man->forget_faded();
    if (actors) {
        for (i32 k = actors->count(); k >= 1; --k)
            if (Actor* actor = actors->get(k)) actor->get_node()->set_parent(nullptr);
        for (i32 k = actors->count(); k >= 1; --k)
            if (Actor* actor = actors->get(k)) delete_actor(actor);
        // The kept pedestrians go too: their models may be released next.
        actors->drop_spares();
        street_reserved_city = nullptr;
    }
    // The mode change that leaves this view switches the message tick, the
    // event registry and the economy index off, right after it.
    City* city = current_city();
    Scene* city_scene = current_scene();
    if (city && city->has_new_terrain()) light_sys.clear(city_scene);
    if (city_scene) city_scene->clear_lights();
    if (unload && city && city->has_new_terrain()) {
        // The view must not keep drawing a scene that goes with the map.
        if (view && view->scene == city->get_scene()) view->set_scene(nullptr);
        city->unload_map_scene();
        city->destroy_map();
    }
    // The view keeps no clock snapshot (entering a place leaves the game
    // clock as it is), so there is none to free.
    entered = 0;
}

void CityView::change_city(i16 index) {
    City* old_city = current_city();
    if (Firm* shown = current_firm()) shown->set_interior_shown(false);
    set_mode(CITY_MODE_SELECT);
    refresh_city(kRefreshAll);
    city_index = index;
    selected_occupier = 0;
    floor_id = 0;
    City* new_city = current_city();
    if (old_city != new_city) {
        if (entered && new_city) prepare_city(new_city);
        Scene* old_scene = view ? view->scene : nullptr;
        if (old_city && old_city->has_new_terrain()) {
            light_sys.clear(old_scene);
            load_lights(new_city);
        } else if (!old_city && entered && new_city) {
            // A view entered while the world was being rebuilt showed no
            // city: the first one it shows takes its map's lights and sky,
            // or it would stay under the default lights with no sky.
            load_lights(new_city);
        }
        if (old_city && old_scene) old_scene->clear_lights();
        // The new city's traffic fills in before its first frame.
        if (sys.speed != 0) car_array.process();
    }
    if (view) view->set_scene(current_scene());
    if (entered && old_city != new_city) add_default_lights(current_scene());
    // The refresh above takes the decors' actors with the city's groups, and
    // outside the editing modes nothing else makes them again: the shown
    // city's trees and houses would stay undrawn.
    add_city_decor(new_city);
}

void CityView::goto_city_by_name(const char* name) {
    const i32 id = name ? city_array.find_by_name(name) : 0;
    if (id) change_city(i16(id));
}

void CityView::forget_city() {
    city_index = 0;
    selected_occupier = 0;
    floor_id = 0;
    if (view) view->set_scene(nullptr);
}

void CityView::set_clip_for_mode(i8 m) {
    if (!view) return;
    if (is_edit_mode(m))
        view->set_depth_params(edit_near_clip, edit_far_clip, edit_far_clip);
    else
        view->set_depth_params(near_clip, far_clip, far_clip);
    view->mark_changed();
}

void CityView::set_mode(i8 new_mode) {
    if (new_mode == mode) return;
    previous_mode = mode;
    mode = new_mode;
    if (is_edit_mode(previous_mode) != is_edit_mode(new_mode)) set_clip_for_mode(new_mode);
    switch (previous_mode) {
    case CITY_MODE_SELECT:
        // The View keeps no switches for the selection mode: nothing it draws would read them.
        break;
    case CITY_MODE_ADD_ITEM:
        delete_preview(&preview_actor);
        remove_rotate_arrow();
        break;
    case CITY_MODE_MOVE_ITEM: discard_carried(); break;
    case CITY_MODE_ADD_ITEM_SET:
        delete_set_previews();
        remove_rotate_arrow();
        break;
    case CITY_MODE_ADD_ROOM: dragging = 0; break;
    case CITY_MODE_ADJUST_ROOM:
        clear_room_adjust();
        wall_display = kept_wall_display;
        refresh_city(kRefreshFloorMeshes);
        break;
    case CITY_MODE_ADD_DECOR: drop_decor_preview(); break;
    case CITY_MODE_DELETE_DECOR: drop_hovered_decor(); break;
    case CITY_MODE_SELECT_DECOR: unmark_decors(); break;
    case CITY_MODE_NEW_CITY_BOX: new_box_state = BOX_IDLE; break;
    default: break;
    }
    switch (new_mode) {
    case CITY_MODE_SELECT:
        // Nothing to set on the View: it keeps no switches for the selection mode.
        break;
    case CITY_MODE_INSPECT:
    case CITY_MODE_NONE: mouse_cursor.set_shape(kCursorArrow); break;
    case CITY_MODE_ADD_ITEM:
        if (!preview_actor && held_item >= 1 && held_item <= item_res.info_count)
            add_item_preview(&preview_actor, held_item);
        update_placement_cursor();
        break;
    case CITY_MODE_DELETE_ITEM:
    case CITY_MODE_DELETE_ROOM: mouse_cursor.set_shape(kCursorPick); break;
    case CITY_MODE_MOVE_ITEM:
        carried_value = 0.0f;
        firm_constants.write_off = 0.0f;
        mouse_cursor.set_shape(kCursorMove);
        break;
    case CITY_MODE_ADD_ITEM_SET:
        mouse_cursor.set_shape(kCursorPlace);
        if (!set_actors[0] && held_item_set >= 1 && held_item_set <= item_set_res.set_count) {
            const SetInfo* def = item_set_res.get_set(held_item_set);
            const i32 members = def->item_count < kSetActors ? def->item_count : kSetActors;
            for (i32 m = 0; m < members; ++m) add_item_preview(&set_actors[m], def->items[m].item);
        }
        break;
    case CITY_MODE_ADD_ROOM: mouse_cursor.set_shape(kCursorRoom); break;
    case CITY_MODE_ADJUST_ROOM:
        kept_wall_display = wall_display;
        clear_room_adjust();
        mouse_cursor.set_shape(kCursorMove);
        break;
    default:
        if (new_mode >= kFirstEditMode) mouse_cursor.set_shape(kCursorArrow);
        break;
    }
}

City* CityView::current_city() { return city_array.get_city(city_index); }

Scene* CityView::current_scene() { return city_scene(current_city()); }

void CityView::load_lights(City* city) {
    Scene* scene = city_scene(city);
    if (!scene || !city->has_new_terrain() || !city->city_map) return;
    light_sys.load(city->record()->map_name, scene, nullptr, game_clock.minute);
    city->city_map->set_sky(light_sys.sky_model(), scene);
}

void CityView::build_map_of(City* city) {
    city->create_map(0);
    city->build_map_scene(-1);
}

void CityView::prepare_city(City* city) {
    // The terrain file is looked for again: a city file may have come since.
    city->new_terrain_looked_up = 0;
    if (city->has_new_terrain()) build_map_of(city);
    // The buildings' actors need no refresh here: each drawn frame's
    // update_actors makes those the city lacks.
}

void* CityView::current_floor() { return floor_array.get(floor_id); }

Occupier* CityView::selected() { return occupier_array.get_occupier(selected_occupier); }

Firm* CityView::current_firm() {
    Occupier* occupier = selected();
    if (!occupier) return nullptr;
    last_valid_selection = selected_occupier;
    return occupier->as_firm();
}

SceneGroup* CityView::room_group(i16 room) { return get_room_group(room); }

void CityView::remove_upgrade_actors() {
    Occupier* occupier = selected();
    if (Building* building = occupier ? occupier->as_building() : nullptr) building->delete_upgrade_actors();
}

void CityView::select_occupier(i16 occupier_id) {
    Occupier* occupier = occupier_array.get_occupier(occupier_id);
    Building* building = occupier ? occupier->as_building() : nullptr;
    if (Firm* shown = current_firm()) shown->set_interior_shown(false);
    if (building && building->city != city_index) change_city(building->city);
    selected_occupier = occupier_id;
    floor_id = 0;
    remove_upgrade_actors();
    refresh_city(kRefreshAll);
}

void CityView::show_firm_floor(i16 occupier_id, i32 floor_number) {
    Occupier* occupier = occupier_array.get_occupier(occupier_id);
    Firm* firm = occupier ? occupier->as_firm() : nullptr;
    if (!firm) return;
    Firm* shown = current_firm();
    const bool firm_changed = firm != shown;
    if (firm_changed) {
        if (shown) shown->set_interior_shown(false);
        firm->set_interior_shown(true);
        select_occupier(firm->id);
    }
    Floor* floor = firm->get_floor(floor_number);
    // A firm without that storey stays selected with no floor shown: a
    // floor id of none would leave the view inspecting nothing.
    if (!floor) {
        floor_id = 0;
        return;
    }
    floor_id = i16(floor->id);
    if (firm_changed || room_id) select_room(0);
    set_mode(CITY_MODE_INSPECT);
    remove_upgrade_actors();
    panels().close_upgrade_panel();
    refresh_city(kRefreshAll);
    lights_current = 0;
    items_tinted = 0;
    game_config.apply();
}

i16 CityView::show_firm_floor_by_name(const char* name, i32 floor_number) {
    const i32 name_id = name ? restaurant_name_res.find(name) : 0;
    if (!name_id) return 0;
    for (i32 i = firm_array.count(); i >= 1; --i) {
        Firm* firm = firm_array.get(i);
        if (!firm || firm->rest_name_id != name_id) continue;
        show_firm_floor(firm->id, floor_number);
        return firm->id;
    }
    return 0;
}

void CityView::select_room(i16 room) {
    room_id = room_array.get(room) ? room : 0;
    // The open interior catalogue shows the room's menu.
    panels().room_selected();
}
