// The operations that place scripts call on the place shown: its cells from
// floor map files or by name, items and item sets by name and compass
// letter, lights of its scene, curves and decor through the city's arrays,
// its area lists, and its sub-places.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/base/file.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/model/actor.h"
#include "game/city/curve.h"
#include "game/cityview/city_view.h"
#include "game/cityview/cam_man.h"
#include "game/city/decor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/model_res.h"
#include "game/res/place_names.h"
#include "game/units/unit_array.h"
#include "game/units/unit_order.h"
#include "game/units/unit_player.h"
#include "game/res/table_reader.h"

namespace {

constexpr const char* kFloorMapFolder = "SCRIPT\\RPG\\";
constexpr const char* kScriptExtension = ".TXT";

// The cell types by the names scripts give them, in type order.
constexpr const char* kCellTypeNames[Floor::kCellTypeCount] = {
    "AIR",           "OPEN",        "BLOCKED_UNIT", "BLOCKED_ITEM", "WALL_CAN_SHARE", "WALL_NOT_SHARE",
    "WINDOW_ARCH",   "WINDOW_RECT", "LOBBY_DOOR",   "DOOR",         "DOOR_FRAME",     "STAIR",
    "UNIT_ON_FRAME", "STAGE",       "UNIT_ON_STAGE"};

struct LightKind {
    const char* name;
    u32 kind;
};
constexpr LightKind kLightKinds[] = {{"AMBIENT", SceneLight::KIND_AMBIENT},
                                     {"DIRECTIONAL", SceneLight::KIND_DIRECTIONAL},
                                     {"SPOT", SceneLight::KIND_SPOT},
                                     {"POINT", SceneLight::KIND_POINT}};

u8 colour_byte(float value) { return u8(i32(value)); }

constexpr const char* kCurveModeNames[] = {"normal", "reverse", "item", "unit"};

D3DVECTOR unit_vector(const D3DVECTOR& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? D3DVECTOR{v.x / length, v.y / length, v.z / length} : D3DVECTOR{1, 0, 0};
}

}  // namespace

// ---- cells -----------------------------------------------------------------------------

void PlaceView::load_floor_map(const char* name) {
    Place* place = get_current_place();
    if (!place || !name) return;
    char path[File::kMaxPath + 1];
    std::snprintf(path, sizeof path, "%s%s", kFloorMapFolder, name);
    File file;
    if (!file.open(path, true, false)) return;
    place->read_floor_map(file);
    file.close();
    if (grid_overlay) refresh(kRefreshOverlay);
}

bool PlaceView::set_floor_loc(i32 x1, i32 y1, i32 x2, i32 y2, const char* cell_type_name) {
    Place* place = get_current_place();
    if (!place || !cell_type_name) return false;
    for (i32 t = 0; t < Floor::kCellTypeCount; ++t) {
        if (!equal_ignoring_case(cell_type_name, kCellTypeNames[t])) continue;
        place->set_cells(x1, y1, x2, y2, u8(t));
        if (grid_overlay) refresh(kRefreshOverlay);
        return true;
    }
    // A name that is no cell type changes nothing: guessing a type could wall a path shut.
    return false;
}

// ---- items and item sets -------------------------------------------------------------------

i32 PlaceView::compass_direction(const char* compass) {
    if (!compass) return -1;
    switch (compass[0]) {
    case 'N': return 0;
    case 'E': return 2;
    case 'S': return 4;
    case 'W': return 6;
    default: return -1;
    }
}

i32 PlaceView::add_item(const char* name, const char* compass, i32 x, i32 y) {
    Place* place = get_current_place();
    const i32 direction = compass_direction(compass);
    if (!place || !name || direction < 0) return 0;
    const i32 info = item_res.find_info_by_name(name);
    return info ? place->add_item(info, direction, x, y, false, false) : 0;
}

void PlaceView::del_item(i32 item_id) {
    Place* place = get_current_place();
    const Item* item = item_array.get(item_id);
    if (!place || !item) return;
    if (item->set_id) {
        const i32 at = id_list_find(place->all_item_sets, item->set_id);
        if (at) place->remove_item_set(at, false, true);
        return;
    }
    const i32 at = id_list_find(place->all_items, item_id);
    if (at) place->remove_item(at, false, true);
}

i32 PlaceView::add_set(const char* name, const char* compass, i32 x, i32 y) {
    Place* place = get_current_place();
    const i32 direction = compass_direction(compass);
    if (!place || !name || direction < 0) return 0;
    const i32 set = item_set_res.find_set(name);
    return set ? place->add_item_set(set, direction, x, y, false, false) : 0;
}

void PlaceView::del_set(i32 set_id) {
    Place* place = get_current_place();
    const i32 at = place ? id_list_find(place->all_item_sets, set_id) : 0;
    if (at) place->remove_item_set(at, false, true);
}

// ---- lights ----------------------------------------------------------------------------------

SceneLight* PlaceView::add_light(const char* kind_name, const D3DVECTOR& position, float heading, float pitch,
                                 float radius, float brightness, const D3DVECTOR& colour) {
    SceneGroup* group = room_group(0);
    if (!group) return nullptr;
    u32 kind = 0;
    for (const LightKind& k : kLightKinds)
        if (kind_name && equal_ignoring_case(kind_name, k.name)) kind = k.kind;
    SceneLight* light = group->add_light();
    light->set_kind(kind);
    light->position = position;
    light->heading = heading;
    light->pitch = pitch;
    light->range = radius;
    light->intensity = brightness;
    light->color.r = colour_byte(colour.x);
    light->color.g = colour_byte(colour.y);
    light->color.b = colour_byte(colour.z);
    light->mark_changed();
    return light;
}

void PlaceView::del_light(SceneLight* light) {
    if (SceneGroup* group = room_group(0)) group->remove_light(light);
}

// ---- curves and decor ---------------------------------------------------------------------------

i32 PlaceView::add_curve_straight(const D3DVECTOR& a, const D3DVECTOR& b) {
    return current_place ? curve_array.add_straight(a, b, 0, current_place) : 0;
}

i32 PlaceView::add_curve_bezier(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c1, const D3DVECTOR& c2) {
    return current_place ? curve_array.add_bezier(a, c1, c2, b, 0, current_place) : 0;
}

void PlaceView::del_curve(i32 curve_id) { curve_array.remove(curve_id); }

DecorInfo* PlaceView::script_decor_type(const char* folder, const char* name) {
    if (!name) return nullptr;
    DecorInfo* info = decor_info_array.find(name, folder);
    if (!info) info = decor_info_array.find_or_load(name, folder, 0);
    if (!info) info = decor_info_array.find_or_load(name, "", 0);
    return info;
}

i32 PlaceView::add_decor(const char* folder, const char* name, const D3DVECTOR& position, float heading) {
    if (!current_place || !name) return 0;
    const i32 decor_id = decor_array.add(0, current_place, script_decor_type(folder, name));
    if (Decor* decor = decor_array.get(decor_id)) {
        decor->set_position(position.x, position.y, position.z);
        decor->set_angle_x(heading);
    }
    return decor_id;
}

// ---- areas -------------------------------------------------------------------------------------------

namespace {

// The rectangle cut to the place's grid; false when nothing of it is left.
// Script coordinates are any 32-bit numbers, the area lists' 16-bit cells.
bool clip_to_grid(const Place& place, i32 x1, i32 y1, i32 x2, i32 y2, Rect* out) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, place.width - 1);
    y2 = std::min(y2, place.height - 1);
    if (x1 > x2 || y1 > y2) return false;
    *out = Rect{i16(x1), i16(y1), i16(x2), i16(y2)};
    return true;
}

}  // namespace

void PlaceView::add_area(i32 kind, i32 x1, i32 y1, i32 x2, i32 y2) {
    Place* place = get_current_place();
    RectList* area = place ? place->get_area(kind) : nullptr;
    Rect rect;
    if (area && clip_to_grid(*place, x1, y1, x2, y2, &rect)) area->add(rect);
}

void PlaceView::del_area(i32 kind, i32 x1, i32 y1, i32 x2, i32 y2) {
    Place* place = get_current_place();
    RectList* area = place ? place->get_area(kind) : nullptr;
    Rect rect;
    if (area && clip_to_grid(*place, x1, y1, x2, y2, &rect)) area->subtract(rect);
}

i32 PlaceView::point_is_in_area(float x, float y, i32 kind) const {
    const Place* place = get_current_place();
    const RectList* area = place ? place->get_area(kind) : nullptr;
    if (!area) return 0;
    const i32 cx = i32(x / kCellSize), cy = i32(y / kCellSize);
    return area->covers(Rect{i16(cx), i16(cy), i16(cx + 1), i16(cy + 1)}) ? 1 : 0;
}

i32 PlaceView::unit_is_in_area(i32 unit_id, i32 kind) const {
    const Unit* unit = unit_array.get(unit_id);
    return unit ? point_is_in_area(unit->pos_x, unit->pos_y, kind) : 0;
}

// ---- units -------------------------------------------------------------------------------------------

i16 PlaceView::add_unit(const char* set_name, const char* model_name, const char* body_name, i32 x, i32 y,
                        i32 direction, const char* script, const char* unit_name) {
    const i32 model_class = set_name ? model_res.find_class(set_name) : 0;
    if (!model_class || !model_name) return 0;
    const bool on_body = body_name && body_name[0];
    const i32 model =
        on_body ? model_res.find_head(model_name, model_class) : model_res.find_unique(model_name, model_class);
    const i32 body = on_body ? model_res.find_body(body_name, model_class) : 0;
    return add_unit_by_models(i16(model_class), i16(model), i16(body), x, y, direction, script, unit_name);
}

i16 PlaceView::add_unit_by_models(i16 model_class, i16 model, i16 body, i32 x, i32 y, i32 direction, const char* script,
                                  const char* unit_name) {
    Place* place = get_current_place();
    if (!place) return 0;
    UnitAppearance look{};
    look.model_class = model_class;
    if (body) {
        look.head_model = model;
        look.body_model = body;
    } else {
        look.unique_model = model;
    }
    const i16 id = place->add_unit(body ? UNIT_PLAYER : UNIT_PLAYER_UNIQUE, x, y, &look, 0, 0, 0);
    Unit* unit = unit_array.get(id);
    if (!unit) return 0;
    unit->issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0));
    unit->facing.set_direction(direction);
    if (UnitPlayer* player = unit->as_player()) {
        if (script && script[0]) player->load_script(script);
        player->set_display_name(unit_name);
    }
    return id;
}

// ---- sub-places -------------------------------------------------------------------------------------

i32 PlaceView::create_subplace() {
    Place* place = get_current_place();
    return place ? place->add_subplace(Place::kSubPlaceSize, Place::kSubPlaceSize)->id : 0;
}

Place* PlaceView::target_place(i32 which) const {
    Place* place = get_current_place();
    if (!place || which == 0) return place;
    if (which == -1) return place->get_parent_place();
    for (i32 i = place->subplaces.count; i >= 1; --i)
        if (id_list_at(place->subplaces, i) == which) return place->get_subplace(i);
    return nullptr;
}

i32 PlaceView::goto_subplace(i32 floor_id) {
    Place* target = floor_id ? target_place(floor_id) : nullptr;
    if (!target) return 0;
    const Place* shown = get_current_place();
    const i16 left_behind = shown ? shown->player_unit : 0;
    enter_floor(i16(target->id));
    if (target->player_unit) return target->player_unit;
    // The new avatar wears what the one left behind was copied from and
    // carries its name; it starts where the place's name record says.
    Unit* left = unit_array.get(left_behind);
    const UnitPlayer* player = left ? left->as_player() : nullptr;
    if (!player || target->place_name < 1 || target->place_name > place_name_res.count) return 0;
    // The name record's three values are the start cell and the facing.
    const PlaceNameInfo* start = place_name_res.get(target->place_name);
    return create_player_unit(player->represented_unit, start->value_1, start->value_2, start->value_3,
                              player->display_name);
}

bool PlaceView::append_script_name(const char* name, i32 which) {
    Place* place = target_place(which);
    if (!place || !name) return false;
    if (std::strlen(place->script_name) + std::strlen(name) + std::strlen(kScriptExtension) >
        size_t(Place::kScriptNameMax))
        return false;
    std::strcat(place->script_name, name);
    std::strcat(place->script_name, kScriptExtension);
    place->release_script();
    return true;
}

// ---- the camera along a curve ----------------------------------------------------------------------

void PlaceView::follow_curve(i32 curve_id, i32 duration, float ease_in, float ease_out, const char* mode_name,
                             i32 target_id) {
    if (!cam_man || !view) return;
    CameraParams camera;
    view->get_camera(&camera);
    cam_man->set_target(camera, camera);
    cam_man->profile = CamMan::PROFILE_EASED;
    cam_man->duration = duration;
    cam_man->accelerate = ease_in;
    cam_man->decelerate = ease_out;
    curve_move = CurveMove{curve_id, target_id};
    cam_man->interpolation = CamMan::LERP_CALLER;
    cam_man->lerp_fn = curve_camera;
    cam_man->fn_slot = &curve_move;
    for (i32 m = 0; mode_name && m < i32(std::size(kCurveModeNames)); ++m)
        if (equal_ignoring_case(mode_name, kCurveModeNames[m])) curve_mode = CURVE_NORMAL + m;
}

void PlaceView::curve_camera(CameraParams* current, CamMan*, const CameraParams*, float progress, void* slot) {
    const CurveMove* move = static_cast<const CurveMove*>(slot);
    Curve* curve = move ? curve_array.get_curve(move->curve_id) : nullptr;
    if (!curve) return;
    const float sign = move->target_id == 1 ? 1.0f : -1.0f;
    const bool reverse = place_view.curve_mode == CURVE_REVERSE;
    const float at = reverse ? 1.0f - progress : progress;
    CameraEyeTarget eye_target{};
    eye_target.projection = current->projection;
    eye_target.roll = current->roll;
    eye_target.zoom = current->zoom;
    eye_target.ortho_scale = current->ortho_scale;
    eye_target.eye = curve->point_at(at);
    if (place_view.curve_mode == CURVE_NORMAL || reverse) {
        D3DVECTOR dir = unit_vector(curve->tangent_at(at));
        if (reverse) dir = D3DVECTOR{-dir.x, -dir.y, -dir.z};
        eye_target.target = D3DVECTOR{eye_target.eye.x + sign * dir.x, eye_target.eye.y + sign * dir.y,
                                      eye_target.eye.z + sign * dir.z};
    } else {
        // The item's actor, or the unit's body (a positive id) or second
        // actor (a negative one).
        Actor* actor = nullptr;
        if (place_view.curve_mode == CURVE_ITEM) {
            const Item* item = item_array.get(move->target_id);
            actor = item ? item->get_actor() : nullptr;
        } else if (const Unit* unit = unit_array.get(std::abs(move->target_id))) {
            actor = CityView::world_actor(move->target_id > 0 ? unit->actor_id : unit->actor_extra);
        }
        if (!actor) return;
        float point[4];
        actor->get_world_point(point, true);
        eye_target.target = D3DVECTOR{point[0], point[1], point[2]};
    }
    eye_target.to_params(current);
}
