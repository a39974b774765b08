// The unit record: construction, set-up on a floor and release, placement on
// cells and floors, the items that play animations together with the unit,
// facing and head turns, and the story characters whose models units wear.
// A new unit faces into its restaurant from the lobby door; a unit that
// changes floors keeps its cell when it is open there, else takes the
// nearest free one of the room.
#include "game/units/unit.h"
#include "game/units/prop_ids.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/model/actor.h"
#include "engine/model/anim_def.h"
#include "engine/ui2d/actor_list.h"
#include "game/business/firm.h"
#include "game/city/game_view_hooks.h"
#include "game/city/visitor.h"
#include "game/state/game_record.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/animation_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/model_res.h"
#include "game/res/table_reader.h"
#include "game/res/uniform_res.h"
#include "game/units/action_animation.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"

namespace {

constexpr const char* kSpecialChefAnimations = "ChefSpec";
constexpr u8 kLoadAnimations = 1;
constexpr i32 kAnimatedModelsMode = 1;

constexpr float kPi = 3.14159265f;
constexpr float kMaxHeadTurnDegrees = 45.0f;
// Lean moves 45 degrees a second.
constexpr float kLeanRadiansPerMs = 0.0007853982f;
// The room around a cell that a unit moving floors may take instead.
constexpr u8 kFreeCellRings = 10;
// The attach call in init takes this as its fade argument.
constexpr i32 kPropCountShown = 10;
constexpr u8 kLoopAnimation = 1;
// The model class of a unit whose look names none.
constexpr i16 kDefaultModelClass = kMaleCustomerClass;
// The model weight column that gives every candidate the same chance.
constexpr i32 kAnyWeight = 0;

}  // namespace

// The element size is two bytes because the list holds i16 ids of inventory_array entries, which
// holds_inventory reads back as i16.
Unit::Unit() { inventory.init(2, kInventoryGrow, 0); }

// The derived part of the unit is already gone here, so the call runs Unit's own deinit and not an
// override. The inventory list is offered to the keep first; release then frees it if it stayed
// with this unit.
Unit::~Unit() {
    if (init_state) deinit();
    free_morph();
    keep_inventory_list(inventory);
    inventory.release();
}

Floor* Unit::get_floor() const { return floor_array.get(floor_id); }

Firm* Unit::get_firm() const {
    const Floor* floor = get_floor();
    return floor ? floor->get_firm() : nullptr;
}

// The order matters. set_cell stores the floor_id that get_floor and get_firm read further down,
// init_appearance settles the look that choose_animation_set and get_story_character read, and
// init_state is set last, so deinit does nothing for a unit whose set-up has not reached the end.
void Unit::init(i16 type, i16 floor, i16 x, i16 y, const UnitAppearance& appearance, i32 a, i32 b, i32 c) {
    unit_type = type;
    set_cell(floor, x, y);
    look = appearance;
    flags |= FLAG_STANDING;
    init_class(a, b, c);
    // These values mean that no action is held back; choose_pose fills the three when it swaps in
    // a unique model's own pose.
    held_anim_id = held_anim_index = -1;
    held_anim_kind = 255;
    // -1 marks the character as not looked up yet. Without it the get_story_character call below
    // would return the key cached for an earlier look.
    story_character = -1;
    init_appearance();
    choose_animation_set();
    if (Firm* firm = get_firm()) {
        if (const Item* door = item_array.get(firm->lobby_door_id)) {
            facing.set_direction(door->direction);
            reverse_facing();
        }
    }
    // A unit that still has its route buffer keeps it. deinit sets the pointer to null, so a unit
    // set up again after a release takes a new one.
    if (!path) {
        path = take_route_room(kPathCapacity);
        path_capacity = kPathCapacity;
    }
    if (const Floor* on = get_floor()) reserve_route(*on, false);
    if (get_story_character() == STORY_PELLO)
        attach_prop_to_hand(PROP_PELLOS_IDLE, 'l', kPropCountShown, nullptr, false, nullptr);
    idle_stamp = action_clock();
    set_action(UnitAction::set(ACTION_IDLE, 0, 0, 0), 0);
    init_state = kInitialised;
}

// A second call returns at once because init_state is cleared at the end. The order items go
// first, while floor_id still names the floor that release_item takes them from.
void Unit::deinit() {
    if (!init_state) return;
    release_item(order_items[0]);
    release_item(order_items[1]);
    keep_route_room(path);
    path = nullptr;
    path_capacity = 0;
    keep_route_room(route_put_by);
    route_put_by = nullptr;
    route_put_by_room = 0;
    path_step = path_length = 0;
    release_footprint();
    release_all_props(10, true);
    // Of the five target slots only these three are given up here. The user slot is checked first
    // because an id left in a slot does not prove that the unit still counts among the item's
    // users.
    for (i32 slot : {0, 2, 3}) {
        Item* item = item_array.get(target_items[slot]);
        if (item && item->find_user_slot(id) >= 0) item->release_user(id);
    }
    free_clip_counters();
    free_morph();
    delete_actors();
    init_state = 0;
}

// The prop items themselves stay; only their actors are deleted. When the view has no world
// actors, the ids are just set back to 0.
void Unit::delete_actors() {
    if (game_views.has_world_actors()) {
        for (i32* actor : {&head.actor, &actor_id})
            if (Actor* a = game_views.world_actor(*actor)) game_views.delete_actor(a);
        for (auto& list : props)
            for (const UnitProp& p : list)
                if (Item* item = item_array.get(p.item))
                    if (Actor* a = item->get_actor()) game_views.delete_actor(a);
    }
    head.actor = actor_id = 0;
    bones_built = 0;
}

// The quantity is compared before the list is searched, so an entry with 3 left fails a request
// for 5 whoever carries it. Ids in the list are looked up from the last to the first, counting
// from 1.
bool Unit::holds_inventory(i32 entry, float quantity) const {
    const InventoryEntry* e = inventory_array.get(entry);
    if (!e || e->quantity < quantity) return false;
    for (i32 i = inventory.count; i >= 1; --i)
        if (*static_cast<const i16*>(inventory.get(i)) == entry) return true;
    return false;
}

void Unit::set_cell(i16 floor, i32 x, i32 y) {
    // The footprint is kept in world units, so cell (5, 3) compares as (80, 48). When the unit
    // already holds exactly this footprint nothing changes, and its position is not snapped back
    // to the cell's corner.
    if ((flags & FLAG_FOOTPRINT) && floor == floor_id && footprint_x == x * kCell && footprint_y == y * kCell) return;
    // The old footprint is given up while floor_id and the footprint fields still describe it; the
    // lines below overwrite the floor.
    release_footprint();
    floor_id = floor;
    pos_x = float(x) * kCell;
    pos_y = float(y) * kCell;
    pos_z = 0;
    reserve_footprint(i32(pos_x), i32(pos_y));
}

// The cell comes from the position, so this has to run after a move. Room 0 stands for a unit
// without a floor.
void Unit::update_room() {
    const Floor* floor = get_floor();
    room_id = floor ? floor->get_room_at(cell_x(), cell_y()) : 0;
}

// Takes a floor id, not a storey. The new cell is found before the unit is placed, so when no cell
// is free the unit keeps its cell and stays in its old floor's list.
bool Unit::move_to_floor(i16 floor_number, i32 x, i32 y) {
    // The old floor and firm are fetched now because set_cell overwrites floor_id, after which
    // get_floor and get_firm answer for the new floor.
    Floor* old_floor = get_floor();
    Floor* floor = floor_array.get(floor_number);
    if (!floor) return false;
    Firm* old_firm = get_firm();
    Firm* firm = floor->get_firm();
    // Clothes change only on entering another firm's floor. Chefs keep what they wear, and a floor
    // without a firm changes nothing.
    if (firm != old_firm && unit_type != UNIT_CHEF && firm) wear_uniform(firm->get_uniform(unit_type));
    // The pair -1, -1 asks for the same cell on the new floor. The footprint is preferred to the
    // position, and a footprint of 80 gives cell 5; a negative one means there is none to use.
    if (x == -1 && y == -1) {
        x = footprint_x >= 0 ? footprint_x / i32(kCell) : cell_x();
        y = footprint_y >= 0 ? footprint_y / i32(kCell) : cell_y();
    }
    i32 fx = x, fy = y;
    // The unit's own cells count as open on its own floor.
    const bool own =
        floor == old_floor && (flags & FLAG_FOOTPRINT) && footprint_x == x * kCell && footprint_y == y * kCell;
    // The area runs to x + 1 and y + 1 because a unit stands on two by two cells. If it is taken,
    // the search first tries the rings around the cell and then a random free cell, both within
    // the room of the wanted cell.
    if (!own && !floor->is_area_open(x, y, x + 1, y + 1, false)) {
        const i16 room = floor->get_room_at(x, y);
        if (!floor->find_free_cell(x, y, &fx, &fy, room, kFreeCellRings, false) &&
            !floor->find_random_free_cell(&fx, &fy, room))
            return false;
    }
    set_cell(i16(floor_number), fx, fy);
    if (floor != old_floor) {
        if (old_floor) {
            // The floor's list is searched by unit id because detach_unit is given a position in
            // the list. The loop stops right after the removal, since the list it walks has
            // changed.
            for (i32 i = old_floor->units.count; i >= 1; --i)
                if (*static_cast<i16*>(old_floor->units.get(i)) == i16(id)) {
                    old_floor->detach_unit(i, true);
                    break;
                }
        }
        floor->attach_unit(i16(id), true);
    }
    update_room();
    return true;
}

// Turns a storey level into a floor id by going through the firm's floors from 1. The two numbers
// differ, so a level must not be passed to move_to_floor directly.
bool Unit::move_to_firm_floor(i16 level, i32 x, i32 y) {
    Firm* firm = get_firm();
    if (!firm) return false;
    for (i32 i = 1; i <= firm->floor_count(); ++i) {
        Floor* floor = firm->get_floor(i);
        if (floor && floor->level == level) return move_to_floor(i16(floor->id), x, y);
    }
    // A stair to a storey the firm lacks leads nowhere.
    return false;
}

// Does nothing while a footprint is held, so taking another cell needs release_cell first. Cell 4
// is handed on as 64 world units.
void Unit::take_cell(i32 x, i32 y) {
    if (flags & FLAG_FOOTPRINT) return;
    reserve_footprint(x * i32(kCell), y * i32(kCell));
}

void Unit::release_cell() {
    if (flags & FLAG_FOOTPRINT) release_footprint();
}

// ---- used items -------------------------------------------------------------------

void Unit::add_used_item(i32 item, i16 animation) {
    // The first empty slot takes the use. With four uses recorded already, a further one is not
    // kept. The clock value stored here is what later tells two uses of the same item apart.
    for (UsedItem& u : used_items)
        if (!u.item) {
            u = UsedItem{item, animation, action_clock()};
            return;
        }
}

// Counts the uses whose item still exists, so the result can be lower than the number of filled
// slots and is no upper bound for get_used_item, whose index goes by slot.
i16 Unit::count_used_items() const {
    i16 n = 0;
    for (const UsedItem& u : used_items) n += item_array.get(u.item) != nullptr;
    return n;
}

UsedItem* Unit::get_used_item(i16 index) {
    return index >= 1 && index <= kUsedItems ? &used_items[index - 1] : nullptr;
}

// Later uses move down by one: removing slot 2 of four puts slot 3 into 2 and slot 4 into 3, then
// empties slot 4. A caller removing several should go from the highest index down.
void Unit::remove_used_item(i16 index) {
    if (index < 1 || index > kUsedItems) return;
    for (i32 i = index - 1; i < kUsedItems - 1; ++i) used_items[i] = used_items[i + 1];
    used_items[kUsedItems - 1] = UsedItem{};
}

void Unit::clear_used_items() {
    for (UsedItem& u : used_items) u = UsedItem{};
}

namespace {

// The item behind an item's actor or a held prop's; null for any other actor.
Item* item_of_actor(Actor* actor) {
    if (!actor || !actor->owner) return nullptr;
    // The owner is a general object, so the cast to Item holds only for these three kinds.
    switch (actor->owner->kind) {
    case OWNER_ITEM:
    case OWNER_QUEUE1_ITEM:
    case OWNER_QUEUE2_ITEM: return static_cast<Item*>(actor->owner);
    default: return nullptr;
    }
}

// The start time is compared too, so using the same item again with the same animation counts as a
// new use and plays from its own beginning.
bool same_use(const UsedItem& a, const UsedItem& b) {
    return a.item == b.item && a.animation == b.animation && a.start == b.start;
}

constexpr u8 kItemAnimationLoops = 1;
constexpr i32 kItemIdleAnimation = 0;

}  // namespace

// May be called again and again for the same actor: shown_used_items remembers the use last played
// for each item, and play_action runs only when that record differs. end_shown_used_items clears
// the record once the use is over.
void Unit::update_used_item_actors(Actor* actor) {
    Item* item = item_of_actor(actor);
    if (!item) return;
    for (const UsedItem& use : used_items) {
        if (!use.item || use.item != item->id) continue;
        // A seat stands where its item placement put it: it has no motion of its own.
        if (item->item_class == ITEM_CLASS_CHAIR) return;
        // The item's own record is looked for before an empty one, so a new use of a shown item
        // replaces the old entry and does not fill a second slot.
        UsedItem* shown = nullptr;
        for (UsedItem& s : shown_used_items)
            if (s.item == use.item) shown = &s;
        if (shown && same_use(*shown, use)) return;
        if (!shown)
            for (UsedItem& s : shown_used_items)
                if (!shown && !s.item) shown = &s;
        // With no record to write to, the animation is not started, since it could not be
        // recognised on the next call and would start over each time.
        if (!shown) return;
        *shown = use;
        // The use began on the clock the item's actor runs on.
        item->play_action(use.animation, use.start, 0, kItemAnimationLoops, actor);
        return;
    }
}

// Compares by item only. An item used again with another animation is left to
// update_used_item_actors. The record is emptied even when the item or its actor no longer exists,
// which frees the slot.
void Unit::end_shown_used_items() {
    for (UsedItem& shown : shown_used_items) {
        if (!shown.item) continue;
        bool still = false;
        for (const UsedItem& use : used_items) still = still || use.item == shown.item;
        if (still) continue;
        if (Item* item = item_array.get(shown.item))
            if (Actor* actor = item->get_actor())
                item->play_action(kItemIdleAnimation, 0, 0, kItemAnimationLoops, actor);
        shown = UsedItem{};
    }
}

// ---- facing --------------------------------------------------------------------------

namespace {

// The angle from one unit to another as the body faces: 0 toward -y.
bool angle_to(const Unit& self, i16 other_id, float* radians) {
    const Unit* other = unit_array.get(other_id);
    // There is no direction to oneself, to a unit on another floor or, below, to one at the very
    // same point; callers then leave their angles as they were.
    if (!other || other == &self || other->floor_id != self.floor_id) return false;
    // With dx 16 and dy 0 the angle is atan2(16, 0), a quarter turn; with dx 0 and dy -16 it is 0.
    const float dx = other->pos_x - self.pos_x, dy = other->pos_y - self.pos_y;
    if (dx == 0 && dy == 0) return false;
    *radians = std::atan2(dx, -dy);
    return true;
}

}  // namespace

// Only the head's target changes, not the body's facing. A unit standing behind still gives true,
// with the turn held at the limit.
bool Unit::look_at_unit(i16 other) {
    float a;
    if (!angle_to(*this, other, &a)) return false;
    // Facing has 256 steps to the circle. The difference is folded into half a turn either way so
    // the head takes the shorter side: facing 240 is about 5.89 radians, and a target at 0.2 gives
    // -5.69, folded to 0.59 or about 34 degrees. Unfolded it would be clamped to -45.
    float d = a - float(facing.get()) * 2 * kPi / 256.0f;
    while (d <= -kPi) d += 2 * kPi;
    while (d > kPi) d -= 2 * kPi;
    float deg = d * 180.0f / kPi;
    if (deg > kMaxHeadTurnDegrees) deg = kMaxHeadTurnDegrees;
    if (deg < -kMaxHeadTurnDegrees) deg = -kMaxHeadTurnDegrees;
    head_turn_target = deg;
    return true;
}

void Unit::face_toward(i16 other) {
    float a;
    if (angle_to(*this, other, &a)) facing.set_radians(a);
}

// Half of 256 steps is half a turn, and the cast wraps the sum: 200 becomes 328, which is 72.
void Unit::reverse_facing() { facing.set(u8(facing.get() + 128)); }

bool Unit::faces(const ItemPlacement& placement) const {
    ByteAngle d;
    d.set_direction(placement.direction);
    return d.equals(facing);
}

void Unit::step_lean(u32 elapsed_ms) {
    const float step = float(elapsed_ms) * kLeanRadiansPerMs;
    for (i32 i = 0; i < 3; ++i) {
        const float d = lean_target[i] - lean[i];
        lean[i] = std::fabs(d) < step ? lean_target[i] : lean[i] + (d > 0 ? step : -step);
    }
}

// ---- models ---------------------------------------------------------------------------

const char* Unit::unique_model_name() const {
    const ModelUnique* m = model_res.unique(look.unique_model);
    return m ? m->name : nullptr;
}

// The answer is worked out once and cached, 0 meaning no story character. Code that changes the
// unique model of a unit has to set story_character back to -1, or the old answer stays.
i16 Unit::get_story_character() {
    if (story_character != -1) return story_character;
    const char* name = unique_model_name();
    story_character = 0;
    if (!name) return 0;
    // One character longer than the longest name copied and zeroed throughout, so the text is
    // terminated for strstr.
    char upper[MODEL_NAME_LEN + 1] = {};
    for (i32 i = 0; i < MODEL_NAME_LEN && name[i]; ++i) upper[i] = char(std::toupper(u8(name[i])));
    // RUSSA is matched by finding its prefix anywhere in the upper-case name, while the others
    // need the whole name, ignoring case. The first match in the table's order wins.
    for (const StoryCharacter& c : kStoryCharacters) {
        const bool match =
            c.key == STORY_RUSSA ? std::strstr(upper, kRussaPrefix) != nullptr : equal_ignoring_case(name, c.name);
        if (match) return story_character = c.key;
    }
    return 0;
}

bool Unit::is_special_chef_model() const {
    const ModelUnique* m = model_res.unique(look.unique_model);
    return m && m->special_chef;
}

void Unit::keep_extra_animation_sets() {
    const auto keep = [](const char* name) {
        if (AnimDef* set = animation_res.find(name, nullptr, nullptr, kLoadAnimations))
            game_record.add_animated_model(kAnimatedModelsMode, set);
    };
    // The two tests are independent: a unit can be a story character and have a special chef's
    // model, and then both sets are kept.
    if (const char* character = story_character_name(get_story_character())) keep(character);
    if (is_special_chef_model()) keep(kSpecialChefAnimations);
}

i16 Unit::get_gender() const { return i16(unit_model_gender(look.model_class)); }

void Unit::init_appearance() {
    // A visitor who was given a look (a named encounter's person, or a
    // passer-by's pair) brings it in whole.
    if (const UnitCustomer* c = as_customer())
        if (const Visitor* v = c->get_visitor(); v && (v->appearance.body_model || v->appearance.unique_model)) {
            look = v->appearance;
            return;
        }
    if (look.model_class == 0) look.model_class = kDefaultModelClass;
    // A unique model is a whole person, so no head or body is picked for it.
    if (look.unique_model) return;
    look.pick_head(unit_type, nullptr, 0, kAnyWeight, true);
    look.pick_body(unit_type, nullptr, 0, kAnyWeight, true);
}

// Uniforms count from 1, so 0 or an unknown number leaves the clothes alone, as does a uniform
// without a model for the gender.
void Unit::wear_uniform(i16 uniform) {
    if (uniform < 1 || uniform > uniform_res.count) return;
    const ModelBody* body = model_res.body(look.body_model);
    // The body now worn decides the gender, because a head may belong to another model class; the
    // look's class serves only when there is no body record.
    const i32 gender = unit_model_gender(body ? i32{body->model_class} : i32{look.model_class});
    if (const i16 model = uniform_res.get(uniform)->model_for_gender(gender)) look.body_model = model;
}

void Unit::choose_animation_set() {
    const ModelClass* c = model_res.model_class(look.model_class);
    if (!c) return;
    const ModelHead* head = model_res.head(look.head_model);
    i16 record = c->anim_record;
    // Both conditions are needed: a custom head whose class has no custom record uses the class's
    // ordinary one.
    if (head && head->source == MODEL_FROM_CUSTOM && c->custom_anim_record) record = c->custom_anim_record;
    if (animation_res.get(record)) anim_set = animation_res(record);
}

// The tests accept 0 because it is a real animation, the standing idle; only a negative action
// means that the model has no pose of its own.
i16 unique_model_pose(const ModelUnique& m, i16 animation) {
    switch (animation) {
    case kPoseStandIdle:
    case kPoseStandStop: return m.idle_action >= 0 ? m.idle_action : animation;
    case kPoseWalk:
    case kPoseWalk2: return m.third_action >= 0 ? m.third_action : animation;
    case kPoseSitIdle:
    case kPoseSitIdle2: return m.heavy ? i16(kPoseSitIdleHeavy) : animation;
    case kPoseChefTalk: return m.heavy ? i16(kPoseTalkHeavy) : animation;
    default: return animation;
    }
}

// For a heavy model and animation 30, the held id becomes 30 and the unit shows 31. Where the pose
// equals the animation already set, nothing is held.
void Unit::choose_pose() {
    const ModelUnique* m = model_res.unique(look.unique_model);
    if (!m) return;
    const i16 pose = unique_model_pose(*m, anim_id);
    if (pose == anim_id) return;
    // The pose is drawn this frame; the held action comes back at the next step.
    held_anim_id = anim_id;
    // Saved before find_action_animation below writes the new pose's index and kind into the same
    // fields.
    held_anim_index = anim_index;
    held_anim_kind = anim_kind;
    anim_id = pose;
    find_action_animation(anim_set, pose, &anim_index, &anim_kind);
}

u32 Unit::action_length_ms() const {
    // A record from 900 to 2400 lasts 1500 ms. One whose end is not after its start falls through
    // to the default length, which also keeps the unsigned result from wrapping to a huge number.
    if (const AnimRecord* r = anim_set ? anim_set->get_animation(anim_index, anim_kind) : nullptr)
        if (r->end > r->start) return u32(r->end - r->start);
    return kDefaultClipMs;
}

void Unit::set_animation(i32 animation, i32 start, Actor* actor) {
    if (!actor) return;
    // The set is chosen only for an actor that has none; later calls keep it, so a change of look
    // shows in the set only with a new actor.
    if (!actor->anim) {
        // The set named after the unit's unique model (or head model), else
        // its model class's.
        const ModelUnique* unique = model_res.unique(look.unique_model);
        const ModelHead* head = model_res.head(look.head_model);
        i16 record = 0, index = 0;
        const char* name = unique ? unique->name : head ? head->name : nullptr;
        AnimDef* own = name ? animation_res.find(name, &record, &index, 1) : nullptr;
        actor->anim = own ? own : anim_set;
    }
    if (!actor->anim) return;
    // Clip elements share these two animation numbers, so the number alone cannot tell one element
    // from the next; the element is compared as well.
    const bool clip = animation == UNIT_SEQUENCE_ACTION || animation == UNIT_STOP_ACTION;
    const bool replay = clip && replay_element != clip_element;
    // A non-zero index means the actor really has the animation running, so it is left to go on
    // and not thrown back to its start.
    if (!replay && animation == played_anim && actor->anim_index != 0) return;
    replay_element = clip_element;
    // A name the set lacks leaves the actor without an animation, and the
    // view asks for it again every frame: started again, it would start
    // nothing again. The unit's own record moves as a start moves it.
    if (!replay && animation == played_anim && actor->anim_index == 0 && actor == missing_anim_actor &&
        actor->anim == missing_anim_set && actor->anim_start == missing_anim_start) {
        prev_played_anim = played_anim;
        return;
    }
    const char* name = get_action_anim_name(animation, ACTION_KIND_UNIT, actor, actor->anim);
    actor->play_animation(actor->anim, name, start, kLoopAnimation, 0, 0.0f);
    prev_played_anim = played_anim;
    played_anim = i16(animation);
    // The actor, set and start are remembered only after a failed start, and cleared after a good
    // one. A new actor, another set or a changed start on the actor breaks the match above and
    // lets the name be tried again.
    const bool missing = actor->anim_index == 0;
    missing_anim_actor = missing ? actor : nullptr;
    missing_anim_set = missing ? actor->anim : nullptr;
    missing_anim_start = missing ? actor->anim_start : 0;
}

namespace {

// The rotation part of a matrix, the nine floats set_orientation copies.
void rotation_rows(const D3DMATRIX& m, float out[9]) {
    // Copies three floats from each of the first three rows, leaving out the fourth column and the
    // row that holds the position, so a unit that moves without turning compares as unchanged.
    for (i32 r = 0; r < 3; ++r) std::memcpy(out + 3 * r, m.m[r], 3 * sizeof(float));
}

}  // namespace

void Unit::turn_actor(Actor* actor, const D3DMATRIX& m) {
    if (!actor) return;
    float rotation[9], held[9];
    rotation_rows(m, rotation);
    // Equal input alone is not enough to skip the work. The actor's root and angles and the unit's
    // angles must also still hold what the last call left, because other code may have changed any
    // of them.
    if (actor == turned_actor && actor->owner == this && std::memcmp(rotation, turned_rotation, sizeof rotation) == 0) {
        rotation_rows(actor->get_node()->local, held);
        // The first three are the actor's angles and the last three the unit's; each half is
        // compared with the same remembered three.
        const float angles[6] = {actor->heading, actor->pitch, actor->roll, angle_x, angle_y, angle_z};
        if (std::memcmp(held, turned_rotation, sizeof held) == 0 &&
            std::memcmp(angles, turned_angles, sizeof turned_angles) == 0 &&
            std::memcmp(angles + 3, turned_angles, sizeof turned_angles) == 0)
            return;
    }
    actor->set_orientation(m);
    // An actor owned by something else is not remembered, so it is set anew on each call.
    turned_actor = actor->owner == this ? actor : nullptr;
    std::memcpy(turned_rotation, rotation, sizeof rotation);
    // Read back after set_orientation, because the angles to compare next time are those it worked
    // out from the matrix.
    const float angles[3] = {actor->heading, actor->pitch, actor->roll};
    std::memcpy(turned_angles, angles, sizeof angles);
}

u32 Unit::action_clock() { return sys.game_time_ms; }

// The unsigned difference stays right when the clock wraps: a start at 0xFFFFFF00 and a time of
// 0x100 give 512 ms.
bool Unit::animation_done() const { return action_clock() - action_start >= action_length_ms(); }

// The current order, the pending one and the running action must all be idle; a unit whose idle
// order has just begun while an older action still plays is not free yet.
bool Unit::is_free_for_task() const {
    const bool idle_orders = (order.id == ORDER_STOP || order.id == ORDER_SIT_IDLE) &&
                             (pending_order.id == ORDER_STOP || pending_order.id == ORDER_SIT_IDLE);
    return idle_orders && is_idle_action(action.id);
}

void Unit::release_item(i32& item_id) {
    if (!item_id) return;
    Floor* floor = get_floor();
    // The item is looked up again after leaving the floor, since it may be gone by then; one that
    // is still there, or that was on no floor, is deleted from the array directly. The caller's id
    // is zeroed so it cannot name a later item.
    if (floor && item_array.get(item_id)) floor->remove_item_by_id(item_id, false, true);
    if (item_array.get(item_id)) item_array.del(item_id);
    item_id = 0;
}

bool Unit::is_item_in_use(i32 item_id) const {
    Item* item = item_array.get(item_id);
    return item && item->is_in_use(-1);
}

// ---- the floor's unit lookup ---------------------------------------------------------

Unit* Floor::get_unit(i32 i) const {
    const void* p = units.get(i);
    // The index is a position in the floor's list, counted from 1, not a unit id; the entry found
    // there holds the id.
    return i >= 1 && i <= units.count && p ? unit_array.get(*static_cast<const i16*>(p)) : nullptr;
}
