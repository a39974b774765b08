// Script functions of places, their contents and the views: a story script
// builds the place it runs in while it runs (cells, furniture, characters,
// lights, curves, decor, areas), asks what the player clicked, and moves
// between the city, the place and its sub-places. The place operations
// themselves belong to the place view; the rows here read their arguments,
// pick the form by the argument count and hand the results back. They stand
// with the views they drive; the script's vocabulary
// (game/script/func_vocabulary.h) lists their table.

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "game/contest/cook_contest.h"
#include "engine/device/display_mode.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "game/business/firm.h"
#include "game/city/decor.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_view.h"
#include "game/state/event_registry.h"
#include "game/interior/item.h"
#include "game/interior/item_lights.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/script/func_vocabulary.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_player.h"
#include "generated/texts/t_basic.h"

namespace {

constexpr i32 kCityMode = 3, kPlaceMode = 4;
constexpr i32 kLeftButton = 0;
// The marker over a unit the player may talk to: its item type, the mount
// point it hangs from, and its event-registry kind.
constexpr i32 kArrowType = 87;
constexpr i32 kArrowPoint = 9;
constexpr i32 kArrowEventKind = 2;
// The marker's tint: free to talk, or busy.
constexpr u8 kFree[4] = {0, 255, 0, 128};
constexpr u8 kBusy[4] = {255, 0, 0, 128};
// Played when the player picks a unit to talk to in the city.
constexpr i32 kTalkCue = 19;

using script_lookup::current_place;

D3DVECTOR as_vector(const float v[3]) { return D3DVECTOR{v[0], v[1], v[2]}; }

// ---- floor and furniture -------------------------------------------------------------

void load_floor_map(const FuncCall& call) { place_view.load_floor_map(call.text_arg(1)); }

// (x, y, type) or (x1, y1, x2, y2, type).
void set_floor_loc(const FuncCall& call) {
    if (call.count() == 3 && call.type(3) == SVT_STRING) {
        const i32 x = call.int_arg(1), y = call.int_arg(2);
        place_view.set_floor_loc(x, y, x, y, call.text_arg(3));
    } else if (call.count() == 5 && call.type(3) != SVT_STRING && call.type(4) != SVT_STRING &&
               call.type(5) == SVT_STRING) {
        place_view.set_floor_loc(call.int_arg(1), call.int_arg(2), call.int_arg(3), call.int_arg(4), call.text_arg(5));
    }
}

void add_item(const FuncCall& call) {
    call.result_int(place_view.add_item(call.text_arg(1), call.text_arg(2), call.int_arg(3), call.int_arg(4)));
}

void del_item(const FuncCall& call) { place_view.del_item(call.int_arg(1)); }

void add_set(const FuncCall& call) {
    call.result_int(place_view.add_set(call.text_arg(1), call.text_arg(2), call.int_arg(3), call.int_arg(4)));
}

void del_set(const FuncCall& call) { place_view.del_set(call.int_arg(1)); }

// ---- story characters ------------------------------------------------------------------

// The row's own order of names (body or unique, then head) and its rule:
// the head name, not what the lookups find, makes the character type 12.
void add_unit(const FuncCall& call) {
    Place* place = current_place();
    if (!place) return;
    UnitAppearance look{};
    look.model_class = i16(model_res.find_class(call.text_arg(1)));
    const char* head = call.text_arg(3);
    i32 unit_type = UNIT_PLAYER;
    if (head[0]) {
        look.body_model = i16(model_res.find_body(call.text_arg(2), look.model_class));
        look.head_model = i16(model_res.find_head(head, look.model_class));
    } else {
        look.unique_model = i16(model_res.find_unique(call.text_arg(2), look.model_class));
        unit_type = UNIT_PLAYER_UNIQUE;
    }
    const i16 id = place->add_unit(unit_type, call.int_arg(4), call.int_arg(5), &look, 0, 0, 0);
    Unit* unit = unit_array.get(id);
    if (!unit) return;
    unit->facing.set_direction(call.int_arg(6));
    if (UnitPlayer* player = unit->as_player()) {
        if (call.text_arg(7)[0]) player->load_script(call.text_arg(7));
        char name[UnitPlayer::kDisplayNameMax + 1];
        script_lookup::display_name(call.text_arg(8), name, i32(sizeof name));
        player->set_display_name(name);
    }
    call.result_int(id);
}

void set_unit(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_PLACE_PLAYER);
    if (!unit) return;
    unit->set_cell(unit->floor_id, call.int_arg(2), call.int_arg(3));
    unit->facing.set_direction(call.int_arg(4));
}

void set_unit_item(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_PLACE_PLAYER);
    const i16 type = item_res.find_type_by_name(call.text_arg(2));
    if (!unit || !type) return;
    unit->attach_prop_to_hand(type, call.int_arg(3) == 0 ? 'r' : 'l', u8(call.int_arg(4)), nullptr, false, nullptr);
}

void unset_unit_item(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_PLACE_PLAYER);
    if (!unit) return;
    unit->release_hand_props('r', u8(call.int_arg(2)), false);
    unit->release_hand_props('l', u8(call.int_arg(2)), false);
}

void set_unit_delete(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER);
    if (!unit) return;
    unit->stop(true);
    unit->flags |= Unit::FLAG_REMOVED;
}

void del_unit(const FuncCall& call) {
    const Unit* unit = call.unit_arg(1, UNIT_PLACE_PLAYER);
    if (unit) place_view.del_unit(unit->id);
}

void set_player_unit(const FuncCall& call) {
    if (Place* place = current_place()) place->player_unit = i16(call.int_arg(1));
}

void show_arrow(Unit* unit) {
    i32 item = 0;
    char hand = 0;
    if (!unit->find_prop(kArrowType, &item, &hand))
        unit->attach_prop_info(item_res.pick_random_info(kArrowType, nullptr, nullptr), kArrowPoint, 0, nullptr, false,
                               nullptr);
    if (!event_registry.find(i16(unit->id), kArrowEventKind)) event_registry.add(i16(unit->id), kArrowEventKind);
}

void hide_arrow(Unit* unit) {
    i32 item = 0;
    char hand = 0;
    if (unit->find_prop(kArrowType, &item, &hand)) unit->release_props_of_type(kArrowType, hand, 0, false);
    if (event_registry.find(i16(unit->id), kArrowEventKind)) event_registry.remove(i16(unit->id), kArrowEventKind);
}

void show_unit_arrow(const FuncCall& call) {
    if (Unit* unit = call.unit_arg(1, UNIT_HOLDER)) show_arrow(unit);
}

void hide_unit_arrow(const FuncCall& call) {
    if (Unit* unit = call.unit_arg(1, UNIT_HOLDER)) hide_arrow(unit);
}

// ---- lights, curves, decor and areas ---------------------------------------------------------

// A script keeps a light by a small number, not by its address: the lights
// it added, at their handle - 1. Leaving a place clears its scene's lights,
// so a slot holds a light only while the place view's scene still has it.
constexpr i32 kScriptLights = 64;
SceneLight* script_lights[kScriptLights] = {};

bool light_shown(const SceneLight* light) {
    SceneGroup* group = light ? place_view.room_group(0) : nullptr;
    for (i32 n = 0; group && group->get_light(n); ++n)
        if (group->get_light(n) == light) return true;
    return false;
}

void add_light(const FuncCall& call) {
    float position[3], colour[3];
    call.vector_arg(2, position);
    call.vector_arg(7, colour);
    i32 slot = 0;
    while (slot < kScriptLights && light_shown(script_lights[slot])) ++slot;
    if (slot == kScriptLights) return;
    SceneLight* light =
        place_view.add_light(call.text_arg(1), as_vector(position), call.float_arg(3), call.float_arg(4),
                             call.float_arg(5), call.float_arg(6), as_vector(colour));
    if (!light) return;
    script_lights[slot] = light;
    call.result_int(slot + 1);
}

void del_light(const FuncCall& call) {
    const i32 slot = call.int_arg(1) - 1;
    if (slot < 0 || slot >= kScriptLights) return;
    if (light_shown(script_lights[slot])) place_view.del_light(script_lights[slot]);
    script_lights[slot] = nullptr;
}

void add_curve_straight(const FuncCall& call) {
    float a[3], b[3];
    call.vector_arg(1, a);
    call.vector_arg(2, b);
    call.result_int(place_view.add_curve_straight(as_vector(a), as_vector(b)));
}

// The four points in argument order: start, two controls, end.
void add_curve_bezier(const FuncCall& call) {
    float p[4][3];
    for (i32 n = 0; n < 4; ++n) call.vector_arg(n + 1, p[n]);
    call.result_int(place_view.add_curve_bezier(as_vector(p[0]), as_vector(p[3]), as_vector(p[1]), as_vector(p[2])));
}

void del_curve(const FuncCall& call) { place_view.del_curve(call.int_arg(1)); }

void add_decor(const FuncCall& call) {
    float position[3];
    call.vector_arg(3, position);
    call.result_int(place_view.add_decor(call.text_arg(1), call.text_arg(2), as_vector(position), call.float_arg(4)));
}

// (id, angle [, add]) or (id, position [, add]); add defaults to 1.
void adjust_decor(const FuncCall& call) {
    Decor* decor = decor_array.get(call.int_arg(1));
    if (!decor) return;
    const bool add = call.count() < 3 || call.int_arg(3) != 0;
    if (call.type(2) == SVT_FLOAT) {
        const float angle = call.float_arg(2);
        decor->set_angle_x(add ? decor->get_angle_x() + angle : angle);
    } else {
        float v[3];
        if (!call.vector_arg(2, v)) return;
        ObjectPoint at{};
        decor->get_position(&at);
        if (add)
            decor->set_position(at.x + v[0], at.y + v[1], at.z + v[2]);
        else
            decor->set_position(v[0], v[1], v[2]);
    }
    // The place view builds the actor again where the decor now stands.
    Actor* actor = CityView::world_actor(decor->actor_index);
    if (actor) BaseView::delete_actor(actor);
    decor->actor_index = 0;
}

// The type's two shadow settings, which its actors are given.
void decorinfo_set_shadow(const FuncCall& call) {
    DecorInfo* info = PlaceView::script_decor_type(call.text_arg(1), call.text_arg(2));
    if (!info) return;
    info->actor_byte_a = u8(call.int_arg(3));
    info->actor_byte_b = u8(call.int_arg(4));
}

void add_area(const FuncCall& call) {
    place_view.add_area(call.int_arg(1), call.int_arg(2), call.int_arg(3), call.int_arg(4), call.int_arg(5));
}

void del_area(const FuncCall& call) {
    place_view.del_area(call.int_arg(1), call.int_arg(2), call.int_arg(3), call.int_arg(4), call.int_arg(5));
}

void unit_is_in_area(const FuncCall& call) {
    const Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    if (!unit) return;
    call.result_int(place_view.point_is_in_area(unit->pos_x, unit->pos_y, call.int_arg(2)));
}

// ---- clicks ----------------------------------------------------------------------------

// The owner of the model under this tick's left press in the view; null
// without a press on the screen.
Object* clicked_owner(BaseView& view) {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    if (!input_device.single_press_in_area(0, 0, w - 1, h - 1, kLeftButton)) return nullptr;
    return view.pick_owner(input_device.left_button.press_x, input_device.left_button.press_y);
}

void item_is_clicked(const FuncCall& call) {
    Object* owner = clicked_owner(place_view);
    const i32 kind = owner ? owner->kind : 0;
    const Item* item = nullptr;
    if (kind == OWNER_ITEM) item = static_cast<const Item*>(owner);
    if (kind == OWNER_ITEM_PARTICLE) item = item_array.get(static_cast<const Item::ItemParticle*>(owner)->item_id);
    call.result_int(item && item->id == call.int_arg(1) ? 1 : 0);
}

void decor_is_clicked(const FuncCall& call) {
    Object* owner = clicked_owner(place_view);
    const bool hit = owner && owner->kind == OWNER_DECOR && static_cast<const Decor*>(owner)->id == call.int_arg(1);
    call.result_int(hit ? 1 : 0);
}

// The unit a clicked body, head or held item belongs to; 0 for anything else.
i32 clicked_unit_id(const Object* owner) {
    switch (owner ? owner->kind : 0) {
    case OWNER_UNIT: return static_cast<const Unit*>(owner)->id;
    case OWNER_UNIT_HEAD: return static_cast<const Unit::UnitHead*>(owner)->value;
    case OWNER_QUEUE1_ITEM:
    case OWNER_QUEUE2_ITEM: return static_cast<const Item*>(owner)->carrier_id;
    default: return 0;
    }
}

// A firm's chef the player can be sent to: one a script has not hidden.
bool has_shown_chef(const Firm* firm) {
    for (i32 i = firm ? firm->units.count : 0; i >= 1; --i) {
        const Unit* unit = unit_array.get(firm->get_unit_id(i));
        if (unit && unit->unit_type == UNIT_CHEF && !unit->is_hidden()) return true;
    }
    return false;
}

// A seated unit the player may talk to carries a marker, green while it is
// free and red while it is busy; a click on it answers 1 only while free.
// A customer who brings an encounter needs a chef to take it to.
void unit_is_clicked(const FuncCall& call) {
    Unit* unit = call.unit_arg(1, UNIT_HOLDER_OR_PLACE_PLAYER);
    Floor* floor = unit ? unit->get_floor() : nullptr;
    if (!floor) return;
    const bool in_place = floor->as_place() != nullptr;
    BaseView& view = in_place ? static_cast<BaseView&>(place_view) : static_cast<BaseView&>(city_view);
    if (!in_place && !city_view.input_enabled) {
        call.result_int(0);
        return;
    }
    bool clickable = unit->is_seated();
    const UnitCustomer* customer = unit->as_customer();
    if (clickable && customer && customer->get_encounter()) clickable = has_shown_chef(unit->get_firm());
    if (!clickable) {
        hide_arrow(unit);
        call.result_int(0);
        return;
    }
    show_arrow(unit);
    const bool free = unit->is_free_to_talk();
    i32 marker = 0;
    if (unit->find_prop(kArrowType, &marker, nullptr)) {
        Item* item = item_array.get(marker);
        if (ItemIconArrow* arrow = item ? item->as_icon_arrow() : nullptr) arrow->set_colour(free ? kFree : kBusy);
    }
    i32 result = 0;
    if (clicked_unit_id(clicked_owner(view)) == unit->id) {
        if (free) {
            result = 1;
        } else {
            const i32 w = current_display_mode.width, h = current_display_mode.height;
            help_system.set_custom_help(0, 0, w - 1, h - 1, t_basic_misc_2(), nullptr);
        }
    }
    call.result_int(result);
    if (!in_place && result) sound_man.play_music_cue(kTalkCue);
}

// ---- views and sub-places --------------------------------------------------------------

void set_view_mode(const FuncCall& call) {
    const bool named = call.count() >= 2;
    switch (script_lookup::view_name(call.text_arg(1))) {
    case SCRIPT_VIEW_CITY:
        sys.set_game_mode(kCityMode, true);
        if (named) city_view.goto_city_by_name(call.text_arg(2));
        break;
    case SCRIPT_VIEW_PLACE:
        sys.set_game_mode(kPlaceMode, true);
        if (named) place_view.enter_place_by_name(call.text_arg(2));
        break;
    default: break;
    }
}

void set_place_view_mode(const FuncCall&) {}

void exit_place_view(const FuncCall&) { place_view.leave_place(); }

void set_city_view_camera_control(const FuncCall& call) { city_view.input_enabled = u8(call.int_arg(1)); }

void create_subplace(const FuncCall& call) { call.result_int(place_view.create_subplace()); }

void goto_subplace(const FuncCall& call) { place_view.goto_subplace(call.int_arg(1)); }

void set_script_name(const FuncCall& call) { place_view.append_script_name(call.text_arg(1), call.int_arg(2)); }

void set_place_script(const FuncCall& call) {
    Place* place = script_lookup::place(call.text_arg(1));
    if (!place) return;
    place->clear();
    place->set_script_name(call.text_arg(2));
    if (place->contest) place->contest->set_definition(call.text_arg(3));
}

void set_place_access(const FuncCall& call) {
    if (Place* place = script_lookup::place(call.text_arg(1))) place->access = u8(call.int_arg(2));
}

const FuncRow kPlaceRows[] = {
    {"load_floor_map", "s", load_floor_map, nullptr},
    {"set_floor_loc", "ii*", set_floor_loc, nullptr},
    {"add_item", "ssii", add_item, nullptr},
    {"del_item", "i", del_item, nullptr},
    {"add_set", "ssii", add_set, nullptr},
    {"del_set", "i", del_set, nullptr},
    {"add_unit", "sssiiiss", add_unit, nullptr},
    {"set_unit", "iiii", set_unit, nullptr},
    {"set_unit_item", "isii", set_unit_item, nullptr},
    {"unset_unit_item", "ii", unset_unit_item, nullptr},
    {"set_unit_delete", "i", set_unit_delete, nullptr},
    {"del_unit", "i", del_unit, nullptr},
    {"set_player_unit", "i", set_player_unit, nullptr},
    {"show_unit_arrow", "i", show_unit_arrow, nullptr},
    {"hide_unit_arrow", "i", hide_unit_arrow, nullptr},
    {"add_light", "svffffv", add_light, nullptr},
    {"del_light", "i", del_light, nullptr},
    {"add_curve_straight", "vv", add_curve_straight, nullptr},
    {"add_curve_bezier", "vvvv", add_curve_bezier, nullptr},
    {"del_curve", "i", del_curve, nullptr},
    {"add_decor", "ssvf", add_decor, nullptr},
    {"adjust_decor", "ia|i", adjust_decor, nullptr},
    {"decorinfo_set_shadow", "ssii", decorinfo_set_shadow, nullptr},
    {"add_area", "iiiii", add_area, nullptr},
    {"del_area", "iiiii", del_area, nullptr},
    {"unit_is_in_area", "ii", unit_is_in_area, nullptr},
    {"item_is_clicked", "i", item_is_clicked, nullptr},
    {"decor_is_clicked", "i", decor_is_clicked, nullptr},
    {"unit_is_clicked", "i", unit_is_clicked, nullptr},
    {"set_view_mode", "s|s", set_view_mode, nullptr},
    {"set_place_view_mode", "", set_place_view_mode, nullptr},
    {"exit_place_view", "", exit_place_view, nullptr},
    {"set_city_view_camera_control", "i", set_city_view_camera_control, nullptr},
    {"create_subplace", "", create_subplace, nullptr},
    {"goto_subplace", "i", goto_subplace, nullptr},
    {"set_script_name", "si", set_script_name, nullptr},
    {"set_place_script", "sss", set_place_script, nullptr},
    {"set_place_access", "si", set_place_access, nullptr},
};

}  // namespace

const FuncTable func_place_table = {kPlaceRows, i32(sizeof kPlaceRows / sizeof kPlaceRows[0])};
