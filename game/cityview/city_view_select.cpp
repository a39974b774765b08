// The city view's plain modes: looking at the city (mode 0), where a double
// click on a building aims the camera at it and opens the player's own
// restaurant at its street storey, and one on a story place the player may
// enter flies into it; looking into a restaurant (mode 1), where a double
// click on a piece of furniture or a person opens its panel and a single
// click selects the room under the mouse; and mode 6, which does nothing.
//
// Entering a place takes a few seconds after the click: the camera closes
// in on the building, and only then does the place view take over (the
// frame's step, `place_entry_step`). Until then the view takes no picking.
#include "engine/app/input_device.h"
#include "game/state/panel_hooks.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/audio/sound_man.h"
#include "engine/device/display_mode.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/city/building.h"
#include "game/city/occupier.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/interior/seating.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"

namespace {

constexpr i32 kLeft = 0;
// The company of the player.
constexpr i16 kPlayerCompany = 1;
constexpr i16 kServedDishType = ITEM_FOOD_TYPE;
// A place entry: the camera closes in by this much a step for this long,
// then the place view takes over.
constexpr float kEntryZoomStep = 300.0f;
constexpr u32 kEntryDelayMs = 3000;

bool view_double_click() {
    return input_device.double_press_in_area(0, 0, current_display_mode.width - 1, current_display_mode.height - 1,
                                             kLeft) != 0;
}

void play_panel_sound() { sound_man.play_sound_effect(SoundEffect{"I_PANEL", 0.0f, 0.0f, 0.0f}); }

// The object owning the nearest model under the last press; null when the
// model is not an actor's or its owner has no kind.
// Nothing is picked where a panel lies over the scene.
Object* picked_owner(CityView& view) {
    const i32 x = input_device.left_button.press_x, y = input_device.left_button.press_y;
    if (panels().covers_scene(x, y)) return nullptr;
    return view.pick_owner(x, y);
}

// Which panel an item opens: 1, 2, 3 the item detail panel's views, 4 the
// performance detail panel; 0 none.
i32 item_panel(const ItemInfo& def) {
    switch (def.item_class) {
    case ITEM_CLASS_CHAIR: return 1;
    case ITEM_CLASS_COUNTER:
    case 5:
    case ITEM_CLASS_DOOR:
    case ITEM_CLASS_SCREEN:
    case ITEM_CLASS_FOOD_LIFT:
    case ITEM_CLASS_RECEPT:
    case 20:
    case ITEM_CLASS_WINDOW_LIGHT: return 3;
    case ITEM_CLASS_LIGHT: return def.type == ITEM_TYPE_FIXED_LIGHT ? 0 : 2;
    case ITEM_CLASS_STAGE:
    case ITEM_CLASS_PERFORM: return 4;
    default: break;
    }
    if (def.type == ITEM_TYPE_DINING_TABLE) return 1;
    if (def.type == ITEM_TYPE_COFFEE_TABLE) return 3;
    return 0;
}

// The first chef of the unit array who is a master: the player's own, who
// walks into the places the player enters.
UnitChef* players_master_chef() {
    for (i32 i = 1; i <= unit_array.size(); ++i)
        if (Unit* unit = unit_array.get(i))
            if (UnitChef* chef = unit->as_chef(); chef && chef->master) return chef;
    return nullptr;
}

// The unit whose head is the owner.
Unit* unit_of_head(const Object* head) {
    for (i32 i = unit_array.size(); i >= 1; --i)
        if (Unit* unit = unit_array.get(i); unit && &unit->head == head) return unit;
    return nullptr;
}

// The unit in the item's first taken user slot.
Unit* first_user(const Item& item) {
    for (i32 i = 0; i < item.user_slot_count; ++i)
        if (Unit* unit = unit_array.get(item.user_slots[i])) return unit;
    return nullptr;
}

}  // namespace

void CityView::input_select() {
    if (!view_double_click()) return;
    Object* owner = picked_owner(*this);
    if (!owner) return;
    if (owner->kind == OWNER_BUILDING) {
        Occupier* occupier = static_cast<Building*>(owner);
        if (occupier->id == selected_occupier) return;
        Firm* firm = occupier->as_firm();
        if (firm && firm->group_id == kPlayerCompany) show_firm_floor(firm->id, firm->get_main_floor_index());
        focus_on_occupier(occupier, false, true);
        return;
    }
    if (owner->kind == OWNER_PLACE_BUILDING) enter_place_building(static_cast<PlaceBuilding*>(owner));
}

Firm* CityView::double_clicked_own_firm() {
    if (mode > 0) return nullptr;
    const DisplayMode& d = current_display_mode;
    if (!input_device.double_press_in_area(d.view_left, d.view_top, d.view_right, d.view_bottom, kLeft)) return nullptr;
    Object* owner = picked_owner(*this);
    if (!owner || owner->kind != OWNER_BUILDING) return nullptr;
    Occupier* occupier = static_cast<Building*>(owner);
    if (occupier->id == selected_occupier) return nullptr;
    Firm* firm = occupier->as_firm();
    return firm && firm->group_id == kPlayerCompany ? firm : nullptr;
}

void CityView::enter_place_building(PlaceBuilding* building) {
    entering_place_building = building;
    Place* place = building->get_place();
    // The game's place-entry switch is on from the start and nothing turns
    // it off, so the place's own flag alone admits the player (while it is
    // off the adventure panel's flag would admit one too).
    if (!place || !place->access) return;
    if (panels().contest_registration_open()) return;
    input_enabled = 0;
    // The building has its place (the check above), so none is made for it
    // here: a place the player may enter always exists.
    change_city(building->city);
    focus_on_occupier(building, false, true);
    mouse_cursor.set_shape(MouseCursor::kShapeBusy);
    if (place->has_contest()) {
        contest_pending = 1;
        return;
    }
    picking_blocked = 1;
    request_time = frame_regulator.last;
    UnitChef* chef = players_master_chef();
    if (chef) panels().set_ingredients_buyer(chef->id);
    place_view.enter_floor(i16(place->id));
    // A place whose avatar is gone (every showing clears it) gets the
    // player's chef, at the start cell and facing of its name record.
    if (!chef || place->player_unit) return;
    const PlaceNameInfo* start = place->place_name >= 1 && place->place_name <= place_name_res.count
                                     ? place_name_res.get(place->place_name)
                                     : nullptr;
    place_view.create_player_unit(chef->id, start ? start->value_1 : 0, start ? start->value_2 : 0,
                                  start ? start->value_3 : 0, chef->get_name());
}

void CityView::place_entry_step(u32 now) {
    const bool camera_idle = !cam_man || !cam_man->moving();
    if (picking_blocked && !zoom_step_done && camera_idle && now - request_time < kEntryDelayMs && view) {
        CameraParams from;
        view->get_camera(&from);
        CameraParams closer = from;
        closer.distance -= kEntryZoomStep;
        cam_man->set_target(from, closer);
        // With camera moves instant the one step is all; with them on a new
        // step starts each time the last one ends.
        if (!game_config.camera_animation) zoom_step_done = 1;
    }
    if (picking_blocked && camera_idle && now - request_time > kEntryDelayMs) {
        sys.set_game_mode(GAME_MODE_PLACE, true);
        picking_blocked = 0;
        zoom_step_done = 0;
        input_enabled = 1;
    }
    if (entering_place_building && contest_pending == 1 && camera_idle) {
        contest_pending = 0;
        const Place* place = entering_place_building->get_place();
        const UnitChef* chef = players_master_chef();
        const i16 leader = contest_chef ? contest_chef : chef ? i16(chef->id) : 0;
        contest_chef = 0;
        if (place) panels().open_contest_registration(place->id, leader);
        entering_place_building = nullptr;
        input_enabled = 1;
        mouse_cursor.set_shape(MouseCursor::kShapeNormal);
    }
}

void CityView::input_inspect() {
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    if (view_double_click()) {
        Object* owner = picked_owner(*this);
        const i32 kind = owner ? owner->kind : 0;
        Item* item = nullptr;
        if (kind == OWNER_ITEM) item = static_cast<Item*>(owner);
        if (kind == OWNER_ITEM_PARTICLE) item = item_array.get(static_cast<Item::ItemParticle*>(owner)->item_id);
        if (item) {
            if (ItemSeatItem* seat = item->as_seat_item())
                if (Item* chair = item_array.get(seat->chair_id)) item = chair;
            if (ItemPerform* prop = item->as_perform())
                if (Item* stage = item_array.get(prop->stage_id)) item = stage;
        }
        ItemInfo* def = item && !(item->flags & Item::FLAG_REMOVING) ? item->get_info() : nullptr;
        if (def && item->type == kServedDishType) {
            Firm* firm = current_firm();
            FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
            const i16 recipe = recipe_res.find_recipe(def->name);
            const FoodMenuDish* dish = menu && recipe ? menu->get_dish(menu->find_dish_by_recipe(recipe)) : nullptr;
            if (dish) {
                close_panels(true, true, false);
                panels().open_recipe(dish->recipe_id);
                return;
            }
        } else if (def && (item->type_flags() & ITEM_FLAG_PLACEABLE) && item_panel(*def)) {
            close_panels(true, true, false);
            panels().open_item_panel(item_panel(*def), item->id);
            play_panel_sound();
            return;
        }
        Unit* unit = nullptr;
        if (kind == OWNER_UNIT) unit = static_cast<Unit*>(owner);
        if (kind == OWNER_UNIT_HEAD) unit = unit_of_head(owner);
        if (kind == OWNER_QUEUE1_ITEM || kind == OWNER_QUEUE2_ITEM) unit = first_user(*static_cast<Item*>(owner));
        if (unit && (unit->as_customer() || unit->as_chef() || unit->as_staff())) {
            close_panels(true, true, false);
            if (unit->as_customer())
                panels().open_customer(unit->id);
            else
                panels().open_staff_member(unit->id);
            play_panel_sound();
            return;
        }
    }
    Floor* floor = shown_floor();
    if (!floor || !input_device.single_press_in_area(0, 0, w - 1, h - 1, kLeft)) return;
    i32 cx = 0, cy = 0;
    if (!screen_to_cell(input_device.left_button.press_x, input_device.left_button.press_y, &cx, &cy,
                        shown_floor_number(), nullptr))
        return;
    i16 found = 0;
    for (i32 i = floor->rooms.count; i >= 1 && !found; --i)
        if (const Room* room = floor->get_room(i); room && room->rect_holds(cx, cy)) found = room->id;
    select_room(found);
}
