// The city view's plain modes: looking at the city (mode 0), where a double
// click on a building aims the camera at it and opens the player's own
// restaurant at its street storey; looking into a restaurant (mode 1), where
// a double click on a piece of furniture or a person opens its panel and a
// single click selects the room under the mouse; and mode 6, which does
// nothing.
#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/device/display_mode.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/city/building.h"
#include "game/city/occupier.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/interior/seating.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace {

constexpr i32 kLeft = 0;
// The company of the player.
constexpr i16 kPlayerCompany = 1;
constexpr i16 kServedDishType = ITEM_FOOD_TYPE;

bool view_double_click() {
    return input_device.double_press_in_area(0, 0, current_display_mode.width - 1, current_display_mode.height - 1,
                                             kLeft) != 0;
}

void play_panel_sound() { sound_man.play_sound_effect(SoundEffect{"I_PANEL", 0.0f, 0.0f, 0.0f}); }

// The object owning the nearest model under the last press; null when the
// model is not an actor's or its owner has no kind.
Object* picked_owner(CityView& view) {
    return view.pick_owner(input_device.left_button.press_x, input_device.left_button.press_y);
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
    case ITEM_CLASS_LIGHT: return def.type == 68 ? 0 : 2;
    case ITEM_CLASS_STAGE:
    case ITEM_CLASS_PERFORM: return 4;
    default: break;
    }
    if (def.type == ITEM_TYPE_DINING_TABLE) return 1;
    if (def.type == 124) return 3;
    return 0;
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
    // A place building is remembered and entered here once entering story places from the city exists.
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
            if (menu && recipe && menu->find_dish_by_recipe(recipe)) {
                close_panels(true, true, false);
                // The recipe panel opens with that recipe selected here once it exists.
                return;
            }
        } else if (def && (item->type_flags() & ITEM_FLAG_PLACEABLE) && item_panel(*def)) {
            close_panels(true, true, false);
            // The item detail panel (views 1 to 3) or the performance detail panel opens on the item here once they exist.
            play_panel_sound();
            return;
        }
        Unit* unit = nullptr;
        if (kind == OWNER_UNIT) unit = static_cast<Unit*>(owner);
        if (kind == OWNER_UNIT_HEAD) unit = unit_of_head(owner);
        if (kind == OWNER_QUEUE1_ITEM || kind == OWNER_QUEUE2_ITEM) unit = first_user(*static_cast<Item*>(owner));
        if (unit && (unit->as_customer() || unit->as_chef() || unit->as_staff())) {
            close_panels(true, true, false);
            // The customer panel, or the staff panel on its chef or staff page, opens on the unit here once they exist.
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
