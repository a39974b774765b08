// Moving furniture in the city view (mode 4): a click picks up an item, or
// the whole set it belongs to, together with what stands on it; the thing is
// then carried as a preview and put down through the placing handlers of
// modes 2 and 5, or put back where it stood with a right click. While the
// mode is on nothing is written off, so a move costs nothing; what is still
// carried when the mode ends is paid for as if sold.
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/model/actor.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group_base.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/item_stage.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "generated/texts/t_inter.h"

namespace {

constexpr i32 kLeft = 0, kRight = 1;

// Gives the top height of the item that supports this one's footprint, or 0 when there is none.
// pick_up uses it for what stands on a set, where each dependant may rest on a different member.
float surface_height_under(const Floor& floor, const Item& item) {
    const Item* below =
        item_array.get(floor.find_overlapping_item(item.info, item.direction, item.x1, item.y1, OVERLAP_SUPPORTS));
    // The search can come back with the item itself, which must not count as its own support, or
    // it would be raised by its own height.
    const ItemInfo* def = below && below->id != item.id ? below->get_info() : nullptr;
    return def ? float(def->top_height) : 0.0f;
}

}  // namespace

// Floors are numbered from 1 in the firm's order, so 0 is free to mean that no floor is shown,
// there is no firm, or the firm does not list this floor.
i32 CityView::shown_floor_number() {
    const Floor* floor = shown_floor();
    Firm* firm = current_firm();
    if (!floor || !firm) return 0;
    for (i32 i = 1; i <= firm->floor_count(); ++i)
        if (firm->get_floor_id(i) == i16(floor->id)) return i;
    return 0;
}

// Ends a carry without putting anything down. It works on charged_firm, which input_move_item
// stores on each pass, so the cost goes to the firm whose floor the thing was taken from. With
// nothing in hand it still restores the write-off rate.
void CityView::discard_carried() {
    Firm* firm = nullptr;
    if (Occupier* occupier = occupier_array.get_occupier(charged_firm)) firm = occupier->as_firm();
    if (holding_item) {
        // The group lost its stage: the firm lets it go.
        for (i32 i = firm && pending_perform_group ? firm->perform_groups.count : 0; i >= 1; --i)
            if (firm->get_perform_group_id(i) == pending_perform_group) firm->remove_perform_group(i);
        pending_perform_group = 0;
        delete_preview(&preview_actor);
        holding_item = 0;
    } else if (holding_item_set) {
        delete_set_previews();
        holding_item_set = 0;
    }
    delete_dependant_previews();
    dependant_count = 0;
    remove_rotate_arrow();
    // The normal rate has to be back before the expense is booked, since the line below multiplies
    // by it: a carried value of 1000 at a rate of 0.5 books 500.
    firm_constants.write_off = firm_constants.write_off_copy;
    // What was picked up and never put down is lost: its value is written off.
    if (firm && carried_value > 0.0f) firm->book_expense(FINANCE_WRITE_OFFS, carried_value * firm_constants.write_off);
    carried_value = 0.0f;
}

// Turns a placed item, or the whole set it belongs to, into the carried state: first the
// dependants are recorded, then the origin, and only then is anything taken off the floor. The
// heights and fields are read from the live items, so the removals must stay last.
bool CityView::pick_up(Item* item) {
    Floor* floor = shown_floor();
    if (!floor || !item) return false;
    ItemSet* set = item_set_array.get(item->set_id);
    i32 upper[kMaxDependants];
    // The count may exceed kMaxDependants, the size of the array, so upper must not be read until
    // the test below has passed. An item with placement code 'O' is taken without dependants.
    const i32 count = set                             ? collect_items_on_item_set(*set, upper, kMaxDependants)
                      : item->placement_code() == 'O' ? 0
                                                      : collect_items_on_item(*item, upper, kMaxDependants);
    // The carried state holds only so many dependants: more would be
    // taken off the floor and held nowhere.
    if (count > kMaxDependants) {
        set_place_error(t_inter_item_22(), kPlaceBad);
        return false;
    }
    dependant_count = i16(count);
    for (i32 k = 0; k < count; ++k) {
        const Item* dep = item_array.get(upper[k]);
        Dependant& d = dependants[k];
        d = Dependant{dep->x1, dep->y1, dep->x2, dep->y2, dep->info, dep->direction, 0};
        // On a single item the dependants share its top height. A prop on a stage adds the height
        // of its row's spot: a top of 40 and a spot of 15 give 55.
        float height = set ? surface_height_under(*floor, *dep) : 0.0f;
        if (!set) {
            const ItemInfo* def = item->get_info();
            height = def ? float(def->top_height) : 0.0f;
            if (const ItemPerform* prop = const_cast<Item*>(dep)->as_perform())
                if (const ItemStage* stage = prop->get_stage()) {
                    i32 sx = 0, sy = 0, sz = 0, sd = 0;
                    stage->get_item_spot(prop->row, &sx, &sy, &sz, &sd);
                    height += float(sz);
                }
        }
        d.height = i16(height);
        add_item_preview(&dependant_actors[k], d.info);
    }
    if (set) {
        holding_item_set = 1;
        set_x = set->x1;
        set_y = set->y1;
        held_item_set = set->definition;
        set_direction = set->direction;
        // The origin fields keep the place, turn and definition for the right click in
        // input_move_item, apart from the working position and direction set above.
        origin_x1 = set->x1, origin_y1 = set->y1, origin_x2 = set->x2, origin_y2 = set->y2;
        origin_info = set->definition;
        origin_direction = set->direction;
        const SetInfo* def = item_set_res.get_set(set->definition);
        // set_actors has room for kSetActors previews, so members beyond that are carried without
        // one.
        const i32 members = def->item_count < kSetActors ? def->item_count : kSetActors;
        for (i32 m = 0; m < members; ++m) add_item_preview(&set_actors[m], def->items[m].item);
        carried_value += floor->remove_item_set(id_list_find(floor->all_item_sets, set->id), true, true);
    } else {
        holding_item = 1;
        place_x = item->x1, place_y = item->y1;
        held_item = item->info;
        place_direction = item->direction;
        origin_x1 = item->x1, origin_y1 = item->y1, origin_x2 = item->x2, origin_y2 = item->y2;
        origin_info = item->info;
        origin_direction = item->direction;
        if (ItemStage* stage = item->as_stage()) {
            // The group's id is kept before the stage releases it: putting the stage back assigns
            // it again, and discard_carried removes it from the firm.
            pending_perform_group = i16(stage->group);
            if (stage->group) stage->release_perform_group();
        }
        add_item_preview(&preview_actor, item->info);
        // The id is copied first because item is not to be touched once removal starts. What
        // stands on the item goes before the item itself, and each removal adds its value to
        // carried_value.
        const i32 item_id = item->id;
        for (i32 k = 0; k < count; ++k) carried_value += floor->remove_item_by_id(upper[k], true, true);
        carried_value += floor->remove_item_by_id(item_id, true, true);
    }
    // Called after the holding flags and previews are set, because it reads both. process_input
    // ran it before this handler, when nothing was held yet.
    update_placement_cursor();
    return true;
}

// Has two states, told apart by the holding flags. Empty-handed, a left click picks up and a right
// click leaves for inspection; carrying, a right click returns the thing to its origin and
// anything else goes to the placing handlers.
void CityView::input_move_item() {
    Floor* floor = shown_floor();
    Firm* firm = floor ? floor->get_firm() : nullptr;
    if (!firm) return;
    charged_firm = firm->id;

    if (!holding_item && !holding_item_set) {
        if (input_device.click(kRight)) {
            set_mode(CITY_MODE_INSPECT);
            return;
        }
        Item* item = pick_item(input_device.x, input_device.y);
        if (!item) return;
        ItemSet* set = item_set_array.get(item->set_id);
        // Asked on every pass with an item under the cursor, not only on a click. A refused click
        // still selects the room but lifts nothing.
        const bool allowed = set ? floor->can_move_item_set(set) : floor->can_move_item(item);
        if (!input_device.click(kLeft)) return;
        select_room(item->room);
        if (allowed) pick_up(item);
        return;
    }

    if (input_device.click(kRight)) {
        // Back where it stood, with what stood on it.
        if (holding_item) {
            mouse_cursor.set_shape(kCursorMove);
            const ItemInfo* def = item_res.get_info(origin_info);
            if (!def) return;
            const bool fits = def->item_class == ITEM_CLASS_DOOR
                                  ? floor->can_place_door(origin_info, origin_direction, origin_x1, origin_y1) != 0
                                  : floor->can_place_item(origin_info, origin_direction, origin_x1, origin_y1);
            // If the old place no longer takes the item, it stays in hand with all its carried
            // state.
            if (!fits) return;
            const i32 item_id = floor->add_item(origin_info, origin_direction, origin_x1, origin_y1, true, false);
            Item* placed = item_array.get(item_id);
            // For a stage the dependant count is zeroed here, so the loop below adds nothing back.
            if (ItemStage* stage = placed ? placed->as_stage() : nullptr) {
                if (pending_perform_group) stage->assign_perform_group(pending_perform_group);
                pending_perform_group = 0;
                delete_dependant_previews();
                dependant_count = 0;
            }
            for (i32 k = 0; k < dependant_count; ++k) {
                const Dependant& d = dependants[k];
                floor->add_item(d.info, d.direction, d.x1, d.y1, true, false);
            }
            delete_dependant_previews();
            dependant_count = 0;
            // The value is on the floor again. Left standing, it would be written off by
            // discard_carried or added to by the next pick_up.
            carried_value = 0.0f;
            holding_item = 0;
            delete_preview(&preview_actor);
        } else {
            if (origin_direction % 2 != 0) return;
            // A set is placed by the corner that belongs to its turn, and only even directions
            // have one. For an origin from (10, 20) to (13, 22), direction 0 gives (10, 20), 2
            // gives (13, 20), 4 gives (13, 22) and 6 gives (10, 22).
            const i32 cx = origin_direction == 2 || origin_direction == 4 ? origin_x2 : origin_x1;
            const i32 cy = origin_direction == 4 || origin_direction == 6 ? origin_y2 : origin_y1;
            if (!floor->can_place_item_set(origin_info, origin_direction, cx, cy)) return;
            floor->add_item_set(origin_info, origin_direction, cx, cy, true, false);
            carried_value = 0.0f;
            holding_item_set = 0;
            mouse_cursor.set_shape(kCursorMove);
            // The dependants follow the set because they need its surfaces under them.
            for (i32 k = 0; k < dependant_count; ++k) {
                const Dependant& d = dependants[k];
                floor->add_item(d.info, d.direction, d.x1, d.y1, true, false);
            }
            delete_dependant_previews();
            dependant_count = 0;
            delete_set_previews();
        }
        select_room(0);
        return;
    }

    if (holding_item) {
        // Until the handler reports that the item was put down, the carry goes on and
        // carried_value is kept.
        if (!input_add_item()) return;
        delete_preview(&preview_actor);
        holding_item = 0;
    } else {
        if (!input_add_item_set()) return;
        delete_set_previews();
        holding_item_set = 0;
        dependant_count = 0;
    }
    carried_value = 0.0f;
    mouse_cursor.set_shape(kCursorMove);
}
