// Furnishing the shown restaurant floor from the city view: placing a new
// item (mode 2) or item set (mode 5) under the mouse, selling an item with a
// double click (mode 3). A preview model follows the cursor, the footprint is
// drawn green or red onto the floor with the use spots in blue, a press held
// a moment turns the thing instead of placing it and shows a rotation arrow,
// and a quick click places it through the floor, which checks the spot, says
// why it is refused and books the price. Mode 4 (moving) lives beside this in
// city_view_move.cpp and puts things down through these two handlers.
#include <cmath>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model_dir.h"
#include "engine/scene/plane.h"
#include "engine/device/display_mode.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_preview.h"
#include "game/interior/item_set.h"
#include "game/interior/item_stage.h"
#include "game/interior/place_check_util.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "generated/texts/t_inter.h"
#include "platform/d3dx9math.h"

namespace {

constexpr float kCell = Floor::kCellSize;
// One step of the 0 to 7 direction scale in radians, 45 degrees. The facings 0, 2, 4 and 6
// therefore lie 90 degrees apart, and direction 2 times this constant is about 1.571.
constexpr float kQuarterTurn = 3.14159265358979f / 4.0f;
constexpr float kArrowLift = 18.0f;
// The arrow model turns another three quarters (an item) or one quarter (a
// set) to point along the drag.
constexpr float kItemArrowYaw = 6.0f * kQuarterTurn;
// Half a turn away from the item yaw, because drag_direction gives a set the opposite direction
// for the same drag. A drag that yields 2 for an item yields 6 for a set, and 2 + 6 and 6 + 2
// steps both come to 8, a full turn, so the arrow points the same way in both modes.
constexpr float kSetArrowYaw = 2.0f * kQuarterTurn;
constexpr float kChairShift = 8.0f;
constexpr i16 kRaisedItemType = 25;
constexpr float kRaisedItemLift = 2.0f;
constexpr const char* kArrowFolder = "MODEL\\INTERIOR\\ITEM\\";
constexpr const char* kArrowName = "arrow2";
constexpr const char* kArrowPath = "MODEL\\INTERIOR\\ITEM\\%s.AM1";
constexpr i32 kPlacedCue = 16;
constexpr i32 kLeft = 0, kRight = 1;

constexpr ColorRGBA kValid{0, 240, 0, 128};
constexpr ColorRGBA kRefused{240, 0, 0, 128};
constexpr ColorRGBA kUseCell{0, 0, 255, 128};

// An unknown type yields 0, which matches no placement letter: base_height then gives 0 and the
// verdict in input_add_item stays refused.
u8 placement_code_of(const ItemInfo& def) {
    const ItemType* t = item_res.get_type(def.type);
    return t ? t->placement : 0;
}

// Doors are recognised by class and not by letter, since input_add_item judges them under
// placement 'G'. Items with against_wall are also aimed at a wall, but are then moved to the cells
// in front of it.
bool hangs_on_wall(const ItemInfo& def) {
    const ItemType* t = item_res.get_type(def.type);
    return (t && (t->placement == 'W' || t->against_wall)) || def.item_class == ITEM_CLASS_DOOR;
}

bool has_use_points(const ItemInfo& def) {
    const ItemType* t = item_res.get_type(def.type);
    return t && (t->flags & ITEM_FLAG_USABLE);
}

// The surface height of what stands under a footprint, among the items of
// the room holding its origin cell or else the loose items; 0 when none.
float surface_under(const Floor& floor, i32 info, i32 direction, i32 x, i32 y) {
    // A room keeps its own items, so the search has to go to the room when the origin cell lies in
    // one. The floor's loose items are searched when it does not.
    const Room* room = room_array.get(floor.get_room_at(x, y));
    const i32 under = room ? room->find_overlapping_item(info, direction, x, y, OVERLAP_SUPPORTS)
                           : floor.find_overlapping_loose_item(info, direction, x, y, OVERLAP_SUPPORTS);
    const Item* below = item_array.get(under);
    const ItemInfo* below_def = below ? below->get_info() : nullptr;
    return below_def ? float(below_def->top_height) : 0.0f;
}

// The height an item stands at before type and class adjustments.
float base_height(const Floor& floor, const ItemInfo& def, i32 direction, i32 x, i32 y) {
    // Ceiling and wall codes take their height from the item itself, while 'O' takes it from
    // whatever lies below. A height of 0 for 'O' means no usable surface, and input_add_item
    // refuses the spot on that value.
    switch (placement_code_of(def)) {
    case 'C':
    case 'W': return float(def.mount_height);
    case 'O': return surface_under(floor, def.index, direction, x, y);
    default: return 0.0f;
    }
}

float model_top(ItemInfo& def) {
    float low = 0.0f, high = 0.0f;
    def.get_height_range(low, high);
    return high;
}

void play(const char* name) { sound_man.play_sound_effect(SoundEffect{name, 0.0f, 0.0f, 0.0f}); }

// Puts a preview actor on the floor: the footprint's centre at the height,
// a chair shifted towards its facing, turned by the direction.
void place_preview(Actor* actor, const Floor& floor, const ItemInfo& def, i32 direction, i32 x, i32 y, float z) {
    if (!actor) return;
    // Width and depth are asked for the direction in hand, because a turned footprint swaps its
    // extents.
    const i32 w = def.get_width(direction), d = def.get_depth(direction);
    // Cells are 16 units wide and the model sits on the footprint's centre. With x = 10 and a
    // width of 2 the footprint spans 160 to 192, and local.x becomes 160 + 16 = 176.
    D3DVECTOR local{float(x * 16 + w * 16 / 2), float(y * 16 + d * 16 / 2), z};
    if (def.item_class == ITEM_CLASS_CHAIR) {
        switch (direction) {
        case 0: local.y -= kChairShift; break;
        case 2: local.x += kChairShift; break;
        case 4: local.y += kChairShift; break;
        case 6: local.x -= kChairShift; break;
        default: break;
        }
    }
    if (def.type == kRaisedItemType) local.z += kRaisedItemLift;
    D3DVECTOR world;
    // The offsets above are in the floor's own frame, so they must be complete before this
    // transform. The height goes through it as well, which is why callers pass z relative to the
    // floor and not to the world.
    D3DXVec3TransformCoord(&world, &local, &floor.transform);
    actor->set_position(world);
    D3DMATRIX turn;
    item_direction_matrix(&turn, direction, floor.transform);
    actor->set_orientation(turn);
}

// A dependant's cell after the carried item turned by r (0, 2, 4, 6) and
// moved to (x, y); W, D the carried item's extent, w, d the dependant's,
// both for their new directions.
void turned_cell(i32 r, i32 x, i32 y, i32 ox, i32 oy, i32 W, i32 D, i32 w, i32 d, i32* out_x, i32* out_y) {
    // The result is the dependant's lowest cell, so the turns that mirror an axis also subtract
    // its own extent. Take a carried item of 2 by 1 cells turned by r = 2, so W = 1 and D = 2,
    // with a 1 by 1 dependant at offset (1, 0): it lands at x + 1 - 1 - 0 = x and y + 1, still on
    // the item.
    switch (r) {
    case 2: *out_x = x + W - w - oy, *out_y = y + ox; break;
    case 4: *out_x = x + W - w - ox, *out_y = y + D - d - oy; break;
    case 6: *out_x = x + oy, *out_y = y + D - d - ox; break;
    default: *out_x = x + ox, *out_y = y + oy; break;
    }
}

}  // namespace

// Returns true for as long as the press has outlasted kTurnPressMs, even when the direction did
// not change, and the callers use that to bring up the arrow. It must be called with the left
// button down, as it reads the time and place of the current press. If either point misses the
// floor, the direction stays as it was.
bool CityView::turn_by_held_press(i16& direction, bool set, i32 storey) {
    if (misc.get_time_ms() - input_device.left_button.press_time <= kTurnPressMs) return false;
    i32 px = 0, py = 0, cx = 0, cy = 0;
    if (screen_to_cell(input_device.left_button.press_x, input_device.left_button.press_y, &px, &py, storey, nullptr) &&
        screen_to_cell(input_device.x, input_device.y, &cx, &cy, storey, nullptr)) {
        // The drag is measured from the cell where the press began, not from the previous call, so
        // holding the mouse still gives the same direction again and the sound plays just on a
        // change.
        const i32 turned = drag_direction(cx - px, cy - py, direction, set);
        if (turned != direction) {
            direction = i16(turned);
            play("I_ADJITM");
        }
    }
    return true;
}

// The signs of dx + dy and dy - dx tell which axis dominates the drag and which way it runs. A
// drag of (3, 1) gives s = 4 and t = -2, hence 2, while (1, 3) gives s = 4 and t = 2, hence 4.
// With no movement or an exact diagonal one of the sums is 0, no case matches, and the current
// direction is kept.
i32 CityView::drag_direction(i32 dx, i32 dy, i32 current, bool set) {
    const i32 s = dx + dy, t = dy - dx;
    // Items: 2, 4, 6, 0 for the four quadrants; sets face the other way.
    i32 d = -1;
    if (s > 0 && t < 0) d = 2;
    if (s > 0 && t > 0) d = 4;
    if (s < 0 && t > 0) d = 6;
    if (s < 0 && t < 0) d = 0;
    if (d < 0) return current;
    return set ? (d + 4) % 8 : d;
}

// Both corners are inclusive, so passing the same cell twice marks that single cell. The cells are
// drawn through the shown floor's transform, and nothing is drawn without a shown floor.
void CityView::highlight_cells(i32 x1, i32 y1, i32 x2, i32 y2, ColorRGBA colour, float height) {
    const Floor* floor = shown_floor();
    if (!floor) return;
    draw_cell_rect(x1, y1, x2, y2, colour, &floor->transform, height);
}

// The slot has to be cleared after the deletion: the input handlers take an empty slot as the sign
// to build a new preview, and a second call on it then does nothing.
void CityView::delete_preview(Actor** slot) {
    if (*slot) delete_actor(*slot);
    *slot = nullptr;
}

// Drops the view's pointers to an actor without deleting it, so that no later preview update or
// delete_preview call touches it. The arrow's model and state are left alone; remove_rotate_arrow
// still releases the model when arrow_actor is already null.
void CityView::forget_actor(const Actor* actor) {
    if (preview_actor == actor) preview_actor = nullptr;
    if (arrow_actor == actor) arrow_actor = nullptr;
    if (decor_preview == actor) decor_preview = nullptr;
    if (block_actor == actor) block_actor = nullptr;
    if (street_light_preview == actor) street_light_preview = nullptr;
    for (Actor*& a : set_actors)
        if (a == actor) a = nullptr;
    for (Actor*& a : dependant_actors)
        if (a == actor) a = nullptr;
}

void CityView::delete_set_previews() {
    for (Actor*& actor : set_actors) delete_preview(&actor);
}

void CityView::delete_dependant_previews() {
    for (Actor*& actor : dependant_actors) delete_preview(&actor);
}

// Returns 1 just on the call that creates the arrow, so the callers work out arrow_height once per
// arrow and it stays level while the item turns. When the model cannot be found the state becomes
// ARROW_UNAVAILABLE, and later calls give up at once without searching again.
i32 CityView::load_rotate_arrow() {
    if (arrow_state != ARROW_NONE) return 0;
    char path[64];
    std::snprintf(path, sizeof path, kArrowPath, kArrowName);
    // The model may come from the model directory or from a loose file, so it counts as missing
    // when both lookups fail.
    if (!model_dir.find(path) && !misc.file_exists(path)) {
        arrow_state = ARROW_UNAVAILABLE;
        return 0;
    }
    arrow_state = ARROW_LOADED;
    i16 record = 0, index = 0;
    AnimDef* set = animation_res.find(kArrowName, &record, &index, 1);
    arrow_model = mem_new<ActorDef>();
    arrow_model->reset();
    arrow_model->load(kArrowFolder, kArrowName, 0, nullptr, set, 0);
    arrow_actor = add_actor(arrow_model, OWNER_NONE, &preview_arrow);
    return 1;
}

// The actor goes before the model it was built from, so it never refers to a destroyed model. The
// state returns to ARROW_NONE just when there was a model, which keeps ARROW_UNAVAILABLE in force;
// calling this on each pass with the button up is harmless.
void CityView::remove_rotate_arrow() {
    if (arrow_actor) delete_actor(arrow_actor);
    arrow_actor = nullptr;
    if (arrow_model) {
        arrow_model->destroy();
        mem_delete(arrow_model);
        arrow_model = nullptr;
        arrow_state = ARROW_NONE;
    }
}

// Turns the model under the mouse into the item the player means. A hit on one of an item's
// particles leads to the item, and items already being removed count as nothing hit.
Item* CityView::pick_item(i32 sx, i32 sy) {
    D3DVECTOR hit;
    Plane* mesh = pick_model(sx, sy, &hit, ~0u, ~0u);
    if (!mesh || mesh->owner_kind != MESH_OWNER_ACTOR) return nullptr;
    const Actor* actor = static_cast<const Actor*>(mesh->owner);
    Object* owner = actor ? actor->owner : nullptr;
    Item* item = nullptr;
    if (owner && owner->kind == OWNER_ITEM) item = static_cast<Item*>(owner);
    if (owner && owner->kind == OWNER_ITEM_PARTICLE)
        item = item_array.get(static_cast<Item::ItemParticle*>(owner)->item_id);
    if (!item || (item->flags & Item::FLAG_REMOVING)) return nullptr;
    // A part that belongs to a larger thing stands for that thing: a seat item gives way to its
    // chair and a performing prop to its stage. If the owner's id no longer resolves, the part
    // itself is returned.
    if (ItemSeatItem* seat = item->as_seat_item())
        if (Item* chair = item_array.get(seat->chair_id)) item = chair;
    if (ItemPerform* prop = item->as_perform())
        if (Item* stage = item_array.get(prop->stage_id)) item = stage;
    return item;
}

// Returns how many items were found, which can exceed capacity, while writing no more than
// capacity ids. With room for 2 and 3 matches it writes 2 ids and returns 3, so a caller must
// limit its loop over out itself.
i32 CityView::collect_items_on_item(const Item& item, i32* out, i32 capacity) {
    const Floor* floor = floor_array.get(item.floor);
    ItemInfo* def = item.get_info();
    if (!floor || !def || item.type == kRaisedItemType) return 0;
    i32 count = 0;
    // Positions in the floor's item list count from 1, so the loop starts at count and ends at 1.
    for (i32 i = floor->all_items.count; i >= 1; --i) {
        Item* upper = floor->get_item(i);
        ItemInfo* upper_def = upper ? upper->get_info() : nullptr;
        // Seat items are left out because they belong to their chair, and any placement other than
        // 'O' does not rest on another item.
        if (!upper_def || upper->id == item.id || upper->as_seat_item() || upper->placement_code() != 'O') continue;
        if (!def->overlaps(item.direction, item.x1, item.y1, item.x2, item.y2, *upper_def, upper->direction, upper->x1,
                           upper->y1, upper->x2, upper->y2))
            continue;
        if (count < capacity) out[count] = upper->id;
        ++count;
    }
    return count;
}

// Counts in the same way as collect_items_on_item: the result may exceed capacity while the writes
// to out stop there.
i32 CityView::collect_items_on_item_set(const ItemSet& set, i32* out, i32 capacity) {
    Floor* floor = shown_floor();
    if (!floor) return 0;
    i32 count = 0;
    for (i32 i = floor->all_items.count; i >= 1; --i) {
        Item* upper = floor->get_item(i);
        // Items with a set_id are members of a set, not things put on top of one, so they are
        // passed over.
        if (!upper || upper->set_id || upper->as_seat_item() || upper->placement_code() != 'O') continue;
        // An item counts by its origin cell alone, with the set's edges inclusive. One that starts
        // inside the set and reaches beyond it is still collected.
        if (upper->x1 < set.x1 || upper->x1 > set.x2 || upper->y1 < set.y1 || upper->y1 > set.y2) continue;
        // Tableware a chair of its table holds belongs to that seat, not to
        // the table.
        const Room* room = room_array.get(upper->room);
        const i32 under =
            room ? room->find_overlapping_item(upper->info, upper->direction, upper->x1, upper->y1, OVERLAP_SUPPORTS)
                 : floor->find_overlapping_loose_item(upper->info, upper->direction, upper->x1, upper->y1,
                                                      OVERLAP_SUPPORTS);
        Item* below = item_array.get(under);
        bool held = false;
        // Chair slots count from 1, and an empty slot gives null. If the thing below is not a
        // dining table, held stays false and the item is collected.
        if (ItemDiningTable* table = below ? below->as_dining_table() : nullptr) {
            for (i32 slot = 1; slot <= ItemDiningTable::kChairSlots && !held; ++slot)
                if (const ItemDiningChair* chair = table->get_chair(slot))
                    for (i32 held_id : chair->table_slots) held = held || held_id == upper->id;
        }
        if (held) continue;
        if (count < capacity) out[count] = upper->id;
        ++count;
    }
    return count;
}

// Runs one pass of item placing and returns the new item's id, or 0 when nothing was placed. The
// order matters: direction and cell are settled first, since the preview, the verdict, the
// footprint and the final add_item all read the same place_x, place_y and place_direction.
i32 CityView::input_add_item() {
    Floor* floor = shown_floor();
    if (!floor) return 0;
    if (input_device.click(kRight)) {
        set_mode(CITY_MODE_INSPECT);
        return 0;
    }
    if (item_res.info_count < 1) return 0;
    // The index counts from 1, so it is clamped to 1 through info_count before the lookup below.
    // With 40 entries, 0 becomes 1 and 55 becomes 40.
    held_item = i16(held_item < 1 ? 1 : held_item > item_res.info_count ? item_res.info_count : held_item);
    ItemInfo* def = item_res.get_info(held_item);
    if (!preview_actor) {
        add_item_preview(&preview_actor, held_item);
        update_placement_cursor();
    }
    if (previews_hidden) return 0;
    const u8 code = placement_code_of(*def);
    const i32 storey = shown_floor_number();

    // 1. A held press turns; a free cursor moves the footprint.
    if (input_device.is_button_down(kLeft)) {
        // While the button is down the footprint stays on its cell, so dragging changes the
        // direction without moving the item.
        if (turn_by_held_press(place_direction, false, storey)) {
            if (load_rotate_arrow()) {
                float top = model_top(*def) + base_height(*floor, *def, place_direction, place_x, place_y);
                if (holding_item)
                    for (i32 k = 0; k < dependant_count; ++k)
                        if (ItemInfo* dep = item_res.get_info(dependants[k].info))
                            top = std::fmax(top, model_top(*dep) + float(dependants[k].height));
                // The tops are relative to the floor, whereas the arrow is placed by world height,
                // hence the floor's _43. A top of 40 on a floor at 100 puts the arrow at 40 + 100
                // + 18 = 158.
                arrow_height = top + floor->transform._43 + kArrowLift;
            }
        }
    } else {
        remove_rotate_arrow();
        i32 x = place_x, y = place_y, facing = place_direction;
        // A failed pick leaves x, y and facing untouched, so the item falls through to the floor
        // cell under the mouse and keeps its last direction. It can then still be previewed away
        // from a wall.
        if (hangs_on_wall(*def) &&
            pick_wall_cell(input_device.x, input_device.y, &x, &y, &facing, def->item_class, storey, nullptr)) {
            const ItemType* t = item_res.get_type(def->type);
            if (t && t->against_wall) {
                // The pick returns the wall's own cell, so the item is moved to the room side of
                // it. Facings 0 and 6 put the room at lower coordinates, where the whole extent
                // must be subtracted: a wall at y = 9 and a depth of 2 give y = 7, covering rows 7
                // and 8. Facings 4 and 2 need one cell, because the footprint grows away from the
                // wall.
                switch (facing) {
                case 0: y -= def->get_depth(facing); break;
                case 2: x += 1; break;
                case 4: y += 1; break;
                case 6: x -= def->get_width(facing); break;
                default: break;
                }
            }
            place_direction = i16(facing);
        } else {
            // On a miss this leaves x and y as they were, so the footprint rests on its last cell
            // when the mouse leaves the floor.
            screen_to_cell(input_device.x, input_device.y, &x, &y, storey, nullptr);
        }
        place_x = i16(x);
        place_y = i16(y);
    }

    // 2. The preview, the arrow over it and the carried dependants.
    const float height = base_height(*floor, *def, place_direction, place_x, place_y);
    place_preview(preview_actor, *floor, *def, place_direction, place_x, place_y, height);
    if (arrow_actor && preview_actor) {
        D3DVECTOR at = preview_actor->get_position();
        // The arrow follows the preview sideways but keeps the height fixed when it was loaded.
        at.z = arrow_height;
        arrow_actor->set_position(at);
        D3DMATRIX turn;
        const Firm* firm = current_firm();
        // The place direction is relative to the building, so the firm's own angle is added to get
        // the arrow's angle in the world.
        matrix_rotation_z(&turn, float(place_direction) * kQuarterTurn + (firm ? firm->angle_x : 0.0f) + kItemArrowYaw);
        arrow_actor->set_orientation(turn);
    }
    const i32 W = def->get_width(place_direction), D = def->get_depth(place_direction);
    // How far the item has turned since origin_direction; adding 8 keeps the remainder from going
    // negative. From origin 6 to direction 0 it is (0 - 6 + 8) % 8 = 2.
    const i32 r = (place_direction - origin_direction + 8) % 8;
    // Shared by the preview, the use spots and the final placing, so a dependant is put down where
    // it was shown. It returns false for an unknown item, and dx and dy are then not set.
    auto dependant_spot = [&](i32 k, i32* dx, i32* dy, i32* dd) {
        ItemInfo* dep = item_res.get_info(dependants[k].info);
        *dd = (dependants[k].direction + r) % 8;
        if (!dep) return false;
        turned_cell(r, place_x, place_y, dependants[k].x1 - origin_x1, dependants[k].y1 - origin_y1, W, D,
                    dep->get_width(*dd), dep->get_depth(*dd), dx, dy);
        return true;
    };
    if (holding_item)
        for (i32 k = 0; k < dependant_count; ++k) {
            i32 dx = 0, dy = 0, dd = 0;
            if (dependant_spot(k, &dx, &dy, &dd))
                place_preview(dependant_actors[k], *floor, *item_res.get_info(dependants[k].info), dd, dx, dy,
                              float(dependants[k].height));
        }

    // 3. The verdict of the floor's checks.
    bool valid = false;
    switch (code) {
    case 'C': valid = floor->can_place_c_item(held_item, place_direction, place_x, place_y); break;
    case 'G':
        valid = def->item_class == ITEM_CLASS_DOOR
                    ? floor->can_place_door(held_item, place_direction, place_x, place_y) != 0
                    : floor->can_place_item(held_item, place_direction, place_x, place_y);
        break;
    case 'O':
        // An item of kind 'O' at height 0 has no surface below it. The floor's check is skipped
        // and the reason is set here instead, with valid left false.
        if (height != 0.0f)
            valid = floor->can_place_item(held_item, place_direction, place_x, place_y);
        else
            set_place_error(t_inter_item_25(), kPlaceBad);
        break;
    case 'W': valid = floor->can_place_wall_item(held_item, place_direction, place_x, place_y); break;
    default: break;
    }

    // 4. The footprint, the use spots, and the click that places.
    const ColorRGBA colour = valid ? kValid : kRefused;
    // Cells the item does not occupy inside its W by D box are left unmarked, so an irregular
    // footprint shows its real shape.
    for (i32 y = 0; y < D; ++y)
        for (i32 x = 0; x < W; ++x)
            if (def->is_cell_occupied(place_direction, x, y))
                highlight_cells(place_x + x, place_y + y, place_x + x, place_y + y, colour, 0.0f);
    auto use_cells = [&](i32 info, i32 direction, i32 x, i32 y) {
        for_each_use_spot(planned_placement(info, direction, x, y), false, [&](i32, const CellBox& spot) {
            highlight_cells(spot.x1, spot.y1, spot.x2, spot.y2, kUseCell, 0.0f);
            return false;
        });
    };
    if (has_use_points(*def)) use_cells(held_item, place_direction, place_x, place_y);
    if (holding_item)
        for (i32 k = 0; k < dependant_count; ++k) {
            i32 dx = 0, dy = 0, dd = 0;
            const ItemInfo* dep = item_res.get_info(dependants[k].info);
            if (dep && has_use_points(*dep) && dependant_spot(k, &dx, &dy, &dd))
                use_cells(dependants[k].info, dd, dx, dy);
        }
    // Nothing is booked on a refused spot, whatever the button does, as this returns before
    // add_item.
    if (!valid || !input_device.click(kLeft)) return 0;
    const i32 item_id = floor->add_item(held_item, place_direction, place_x, place_y, true, false);
    if (!item_id) return 0;
    play("I_ADDITM");
    sound_man.play_music_cue(kPlacedCue);
    if (holding_item) {
        Item* placed = item_array.get(item_id);
        if (ItemStage* stage = placed ? placed->as_stage() : nullptr) {
            // A stage gets its group back; what stood on it stays behind.
            if (pending_perform_group) stage->assign_perform_group(pending_perform_group);
            pending_perform_group = 0;
            delete_dependant_previews();
        } else {
            // The carried item is already on the floor at this point, so the things that rested on
            // it have their support. This has to run before the count is cleared below, and while
            // the origin and place values are still those of the preview.
            for (i32 k = 0; k < dependant_count; ++k) {
                i32 dx = 0, dy = 0, dd = 0;
                if (dependant_spot(k, &dx, &dy, &dd)) floor->add_item(dependants[k].info, dd, dx, dy, true, false);
                delete_preview(&dependant_actors[k]);
            }
        }
        // Without this reset the next click would put the same dependants down again. The main
        // preview is kept, so a further click can place another item of the same kind.
        dependant_count = 0;
        holding_item = 0;
    }
    return item_id;
}

// The counterpart of input_add_item for whole sets, returning 1 once a set is placed and 0
// otherwise. On a pass without a click it updates and draws the preview; on a click it skips the
// drawing and goes straight to placing.
i32 CityView::input_add_item_set() {
    Floor* floor = shown_floor();
    if (!floor) return 0;
    if (input_device.click(kRight)) {
        set_mode(CITY_MODE_INSPECT);
        return 0;
    }
    if (item_set_res.set_count < 1) return 0;
    held_item_set = i16(held_item_set < 1                        ? 1
                        : held_item_set > item_set_res.set_count ? item_set_res.set_count
                                                                 : held_item_set);
    const SetInfo* def = item_set_res.get_set(held_item_set);
    // set_actors holds kSetActors entries, so members beyond that get neither a preview nor use
    // spots here. The placing call passes the set's number and does not depend on this limit.
    const i32 members = def->item_count < kSetActors ? def->item_count : kSetActors;
    if (!set_actors[0]) {
        for (i32 m = 0; m < members; ++m) add_item_preview(&set_actors[m], def->items[m].item);
        update_placement_cursor();
    }
    if (previews_hidden) return 0;
    const i32 storey = shown_floor_number();
    const bool clicked = input_device.click(kLeft) != 0;
    const SetTypeInfo* type =
        def->type >= 1 && def->type <= item_set_res.type_count ? item_set_res.get_type(def->type) : nullptr;
    // For kinds 'M' and 'W' a member's value is its height above the floor. For other kinds the
    // value is not used as a height, and the members are previewed at 0.
    const bool raised = type && (type->kind == 'M' || type->kind == 'W');

    if (input_device.is_button_down(kLeft)) {
        if (turn_by_held_press(set_direction, true, storey)) {
            if (load_rotate_arrow()) {
                float top = 0.0f;
                for (i32 m = 0; m < members; ++m)
                    if (ItemInfo* member = item_res.get_info(def->items[m].item))
                        top = std::fmax(top, model_top(*member) + (raised ? float(def->items[m].value) : 0.0f));
                if (holding_item_set)
                    for (i32 k = 0; k < dependant_count; ++k)
                        if (ItemInfo* dep = item_res.get_info(dependants[k].info))
                            top = std::fmax(top, model_top(*dep) + float(dependants[k].height));
                arrow_height = top + floor->transform._43 + kArrowLift;
            }
        }
    } else {
        remove_rotate_arrow();
        i32 x = set_x, y = set_y;
        if (screen_to_cell(input_device.x, input_device.y, &x, &y, storey, nullptr)) {
            set_x = i16(x);
            set_y = i16(y);
        }
    }

    // Dependants turn with the set by their origin cell only.
    const i32 W = def->width_for_dir(set_direction), D = def->depth_for_dir(set_direction);
    const i32 W0 = def->width_for_dir(origin_direction), D0 = def->depth_for_dir(origin_direction);
    const i32 r = (set_direction - origin_direction + 8) % 8;
    // set_x and set_y name the set's anchor cell, which is not always its lowest one: directions 2
    // and 4 extend towards lower x, and 4 and 6 towards lower y. With set_x = 10, W = 3 and
    // direction 2 the set covers 8 to 10, so low_x is 8.
    const i32 low_x = set_x - ((set_direction == 2 || set_direction == 4) ? W - 1 : 0);
    const i32 low_y = set_y - ((set_direction == 4 || set_direction == 6) ? D - 1 : 0);
    auto dependant_spot = [&](i32 k, i32* dx, i32* dy, i32* dd) {
        const i32 ox = dependants[k].x1 - origin_x1, oy = dependants[k].y1 - origin_y1;
        i32 tx = ox, ty = oy;
        // The offset is turned inside the box the set had at origin_direction. For a box 3 wide
        // and 2 deep, the offset (2, 0) turned by 2 becomes (2 - 1 - 0, 2) = (1, 2), which lies
        // inside the turned box of 2 by 3.
        switch (r) {
        case 2: tx = D0 - 1 - oy, ty = ox; break;
        case 4: tx = W0 - 1 - ox, ty = D0 - 1 - oy; break;
        case 6: tx = oy, ty = W0 - 1 - ox; break;
        default: break;
        }
        *dx = low_x + tx;
        *dy = low_y + ty;
        *dd = (dependants[k].direction + r) % 8;
    };

    if (!clicked) {
        const i32 X = set_x * 16, Y = set_y * 16;
        for (i32 m = 0; m < members; ++m) {
            const SetItem& member = def->items[m];
            ItemInfo* mdef = item_res.get_info(member.item);
            if (!mdef || !set_actors[m]) continue;
            const i32 md = (member.direction + set_direction) % 8;
            const i32 w = mdef->get_width(md), d = mdef->get_depth(md);
            float px = 0, py = 0;
            // Finds the centre of each member's footprint from the anchor cell. Where an axis runs
            // backwards, 16 is added because the anchor cell's far edge is the starting edge. In
            // direction 2, with set_x = 10, member.y = 1 and w = 1, px is 160 - 8 - 16 + 16 = 152,
            // the middle of cell 9.
            switch (set_direction) {
            case 2: px = float(X - 8 * w - 16 * member.y + 16), py = float(Y + 8 * d + 16 * member.x); break;
            case 4: px = float(X - 8 * w - 16 * member.x + 16), py = float(Y - 8 * d - 16 * member.y + 16); break;
            case 6: px = float(X + 8 * w + 16 * member.y), py = float(Y - 8 * d - 16 * member.x + 16); break;
            default: px = float(X + 8 * w + 16 * member.x), py = float(Y + 8 * d + 16 * member.y); break;
            }
            if (mdef->item_class == ITEM_CLASS_CHAIR) {
                switch (md) {
                case 0: py -= kChairShift; break;
                case 2: px += kChairShift; break;
                case 4: py += kChairShift; break;
                case 6: px -= kChairShift; break;
                default: break;
                }
            }
            const D3DVECTOR local{px, py, raised ? float(member.value) : 0.0f};
            D3DVECTOR world;
            D3DXVec3TransformCoord(&world, &local, &floor->transform);
            set_actors[m]->set_position(world);
            D3DMATRIX turn;
            item_direction_matrix(&turn, md, floor->transform);
            set_actors[m]->set_orientation(turn);
        }
        if (holding_item_set)
            for (i32 k = 0; k < dependant_count; ++k) {
                i32 dx = 0, dy = 0, dd = 0;
                dependant_spot(k, &dx, &dy, &dd);
                if (const ItemInfo* dep = item_res.get_info(dependants[k].info))
                    place_preview(dependant_actors[k], *floor, *dep, dd, dx, dy, float(dependants[k].height));
            }
        if (arrow_actor) {
            // The middle of the box round the members' spheres.
            float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
            for (i32 m = 0; m < members; ++m) {
                if (!set_actors[m]) continue;
                float sphere[4];
                set_actors[m]->get_world_point(sphere, true);
                lo_x = std::fmin(lo_x, sphere[0] - sphere[3]);
                hi_x = std::fmax(hi_x, sphere[0] + sphere[3]);
                lo_y = std::fmin(lo_y, sphere[1] - sphere[3]);
                hi_y = std::fmax(hi_y, sphere[1] + sphere[3]);
            }
            // With no member actor present the bounds keep their starting values, low above high,
            // and the arrow is then not moved to a meaningless middle.
            if (lo_x <= hi_x) arrow_actor->set_position(D3DVECTOR{(lo_x + hi_x) / 2, (lo_y + hi_y) / 2, arrow_height});
            D3DMATRIX turn;
            const Firm* firm = current_firm();
            matrix_rotation_z(&turn,
                              float(set_direction) * kQuarterTurn + (firm ? firm->angle_x : 0.0f) + kSetArrowYaw);
            arrow_actor->set_orientation(turn);
        }
        // The corner opposite the anchor, which may lie on either side of it. In direction 4 with
        // set_x = 10 and W = 3 it is 8, so the corners are put in ascending order when the box is
        // drawn.
        const i32 x2 = set_direction == 0 || set_direction == 6 ? set_x + W - 1 : set_x - W + 1;
        const i32 y2 = set_direction == 0 || set_direction == 2 ? set_y + D - 1 : set_y - D + 1;
        // The room under the anchor cell judges the set for the preview; the floor does so when
        // that cell belongs to no room.
        Room* room = room_array.get(floor->get_room_at(set_x, set_y));
        const bool valid = room ? room->can_place_item_set(held_item_set, set_direction, set_x, set_y)
                                : floor->can_place_item_set(held_item_set, set_direction, set_x, set_y);
        highlight_cells(set_x < x2 ? set_x : x2, set_y < y2 ? set_y : y2, set_x < x2 ? x2 : set_x,
                        set_y < y2 ? y2 : set_y, valid ? kValid : kRefused, 0.0f);
        for (i32 m = 0; m < members; ++m) {
            const SetItem& member = def->items[m];
            const ItemInfo* mdef = item_res.get_info(member.item);
            if (!mdef || !has_use_points(*mdef)) continue;
            const i32 md = (member.direction + set_direction) % 8;
            const i32 w = mdef->get_width(md), d = mdef->get_depth(md);
            i32 mx = set_x + member.x, my = set_y + member.y;
            // Gives the member's lowest cell, matching the preview centres above: in direction 2,
            // set_x = 10, member.y = 1 and w = 1 give 10 - 1 - 1 + 1 = 9. A change to one of the
            // two switches has to be made in the other as well.
            switch (set_direction) {
            case 2: mx = set_x - member.y - w + 1, my = set_y + member.x; break;
            case 4: mx = set_x - member.x - w + 1, my = set_y - member.y - d + 1; break;
            case 6: mx = set_x + member.y, my = set_y - member.x - d + 1; break;
            default: break;
            }
            for_each_use_spot(planned_placement(member.item, md, mx, my), false, [&](i32, const CellBox& spot) {
                highlight_cells(spot.x1, spot.y1, spot.x2, spot.y2, kUseCell, 0.0f);
                return false;
            });
        }
        return 0;
    }

    i32 x = 0, y = 0;
    // The cell under the mouse is read again at the click and checked afresh, so the verdict drawn
    // on an earlier pass is not relied on. A click off the floor places nothing.
    if (!screen_to_cell(input_device.x, input_device.y, &x, &y, storey, nullptr)) return 0;
    set_x = i16(x);
    set_y = i16(y);
    if (!floor->can_place_item_set(held_item_set, set_direction, set_x, set_y)) return 0;
    if (!floor->add_item_set(held_item_set, set_direction, set_x, set_y, true, false)) return 0;
    play("I_ADDITM");
    sound_man.play_music_cue(kPlacedCue);
    // The low corner is worked out again because set_x and set_y were just assigned, while low_x
    // and low_y date from before that. W and D still hold, as the direction has not changed since.
    const i32 nx = set_x - ((set_direction == 2 || set_direction == 4) ? W - 1 : 0);
    const i32 ny = set_y - ((set_direction == 4 || set_direction == 6) ? D - 1 : 0);
    for (i32 k = 0; k < dependant_count; ++k) {
        const i32 ox = dependants[k].x1 - origin_x1, oy = dependants[k].y1 - origin_y1;
        i32 tx = ox, ty = oy;
        switch (r) {
        case 2: tx = D0 - 1 - oy, ty = ox; break;
        case 4: tx = W0 - 1 - ox, ty = D0 - 1 - oy; break;
        case 6: tx = oy, ty = W0 - 1 - ox; break;
        default: break;
        }
        floor->add_item(dependants[k].info, (dependants[k].direction + r) % 8, nx + tx, ny + ty, true, false);
        delete_preview(&dependant_actors[k]);
    }
    dependant_count = 0;
    return 1;
}

// Tells whether the item may go, by the rules for moving it. A door is judged by its room and
// refused without one, and a member of a set is judged as the whole set, because sell removes the
// whole set.
bool CityView::can_sell(Item* item) {
    Floor* floor = shown_floor();
    if (!floor || !item) return false;
    if (item->item_class == ITEM_CLASS_DOOR) {
        Room* room = room_array.get(item->room);
        return room && room->can_move_item(item);
    }
    if (ItemSet* set = item_set_array.get(item->set_id)) return floor->can_move_item_set(set);
    return floor->can_move_item(item);
}

// Removal follows the list that holds the thing: a door is found in its room's items, a set in the
// floor's sets, and anything else goes by id. The list positions count from 1, so 0 means not
// found and nothing is removed.
void CityView::sell(Item* item) {
    Floor* floor = shown_floor();
    if (!floor || !item) return;
    Room* room = room_array.get(item->room);
    ItemSet* set = item_set_array.get(item->set_id);
    if (item->item_class == ITEM_CLASS_DOOR && room) {
        const i32 at = id_list_find(room->items, item->id);
        if (at) floor->remove_loose_item(at, room->id, true, false);
    } else if (set) {
        const i32 at = id_list_find(floor->all_item_sets, set->id);
        if (at) floor->remove_item_set(at, true, false);
    } else {
        floor->remove_item_by_id(item->id, true, false);
    }
    play("I_DELITM");
}

void CityView::input_delete_item() {
    if (!shown_floor()) return;
    if (input_device.click(kRight)) {
        set_mode(CITY_MODE_INSPECT);
        return;
    }
    Item* item = pick_item(input_device.x, input_device.y);
    if (!item) return;
    // Evaluated for the item under the mouse on each pass, before the double press is tested; the
    // answer is used just when that press comes.
    const bool allowed = can_sell(item);
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // The area is the whole screen with inclusive corners, so a width of 1024 ends at 1023.
    if (!input_device.double_press_in_area(0, 0, w - 1, h - 1, kLeft)) return;
    // The room is selected before the sale because item may no longer be valid after it. It is
    // also selected when the sale is not allowed.
    select_room(item->room);
    if (allowed) sell(item);
}
