// The people a view shows: a unit's body (its unique model, or its body
// model), its head hung on the body's head bone, and the props it holds in
// its two prop lists hung on the bones of their points. The actors are made
// the first time the unit is shown and then follow it each frame: position
// and facing on its floor, the animation of its current action, and the
// scene group of the room it stands in.
#include "engine/app/sys.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "game/cityview/base_view.h"
#include "game/cityview/city_actor_rules.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_use.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/res/unit_constants.h"
#include "game/units/unit.h"
#include "platform/d3dx9math.h"

namespace {

// A unit's position names the lowest corner of its 2 x 2 footprint; its
// body stands at the footprint's centre.
constexpr float kFootprintCentre = 16.0f;
constexpr float kByteAngleRadians = 3.14159265358979f / 128.0f;
// Where a head sits along its bone: a custom head forward, a customer's
// head a little back, others as the bone has it.
constexpr float kCustomHeadOffset = 1.0f;
constexpr float kCustomerHeadOffset = -0.3f;
// Bone slots: 1 head, 2 right hand, 3 left hand, 4 the body's root.
constexpr i32 kHeadSlot = 1, kRightHandSlot = 2, kLeftHandSlot = 3, kRootSlot = 4;
// The prop points of unit_props.cpp: right hand, left hand, chosen, head.
constexpr i32 kPropPointRight = 0, kPropPointLeft = 1, kPropPointHead = 3;

Actor* view_actor(i32 id) { return BaseView::actors ? BaseView::actors->get(id) : nullptr; }

// Where the body stands on its floor: the middle of the unit's footprint. A
// unit seated from the front keeps the place it sat down from, beside and
// behind the seat (a one-cell chair stands in its cell's middle, moved
// toward its front, while a footprint's middle is a cell corner), and the
// person's sitting clips lower it without carrying it back: its body is
// drawn on the seat, where the chair's model stands.
D3DVECTOR body_floor_point(const Unit& unit, const Floor& floor) {
    // The seat is the unit's use item, or, for a sit order given directly,
    // the order's target.
    const i32 seat_id = unit.target_items[Unit::kUseItem]  ? unit.target_items[Unit::kUseItem]
                        : unit.order.id == ORDER_SIT_FRONT ? unit.order.target
                                                           : 0;
    if (unit.seat_kind == Unit::SEAT_FRONT)
        if (const Item* seat = item_array.get(seat_id);
            seat && seat->item_class == ITEM_CLASS_CHAIR && seat->floor == floor.id) {
            const D3DVECTOR p = item_floor_point(*seat, floor);
            return {p.x, p.y, unit.pos_z};
        }
    return {unit.pos_x + kFootprintCentre, unit.pos_y + kFootprintCentre, unit.pos_z};
}

// The body mesh's node of a bone slot, null when the mesh has none there.
TransformNode* bone_node(Unit& unit, Actor* body, i32 slot) {
    Plane* mesh = body ? body->mesh : nullptr;
    if (!mesh || !mesh->nodes || mesh->node_count == 0) return nullptr;
    if (!unit.bones_built) {
        const UnitConstants& c = unit_constants;
        const bool chef = unit.unit_type == UNIT_CHEF;
        const i16 bones[] = {chef ? c.chef_head_bone : c.customer_head_bone,
                             chef ? c.chef_right_hand_bone : c.customer_right_hand_bone,
                             chef ? c.chef_left_hand_bone : c.customer_left_hand_bone, 0};
        for (i32 s = 0; s < 4; ++s) {
            // A bone the mesh lacks falls back to the root.
            const i16 bone = bones[s] >= 0 && bones[s] < mesh->node_count ? bones[s] : 0;
            unit.bone_slots[s] = Unit::BoneSlot{i16(s + 1), bone};
        }
        unit.bones_built = 1;
    }
    if (slot < 1 || slot > 4) return nullptr;
    const i16 bone = unit.bone_slots[slot - 1].bone;
    return bone < mesh->node_count ? &mesh->nodes[bone] : nullptr;
}

i32 slot_of_point(i32 point) {
    switch (point) {
    case kPropPointRight: return kRightHandSlot;
    case kPropPointLeft: return kLeftHandSlot;
    case kPropPointHead: return kHeadSlot;
    default: return kRootSlot;
    }
}

// The prop's actor on its bone, at its offset.
void attach_prop(Unit& unit, Actor* body, Actor* prop, const UnitProp& p) {
    TransformNode* bone = bone_node(unit, body, slot_of_point(p.point));
    TransformNode* node = prop->get_node();
    if (!bone || !node) return;
    if (node->parent != bone) node->set_parent(bone);
    prop->set_position_xyz(p.offset[0], p.offset[1], p.offset[2]);
}

// The animation numbers that make no sound while a place's ending runs.
constexpr i32 kSilentInEnding[2][2] = {{23, 27}, {35, 39}};

bool silent_in_ending(i32 animation) {
    for (const auto& range : kSilentInEnding)
        if (animation >= range[0] && animation <= range[1]) return true;
    return false;
}

ActorDef* body_model(const Unit& unit) {
    if (ModelUnique* u = model_res.unique(unit.look.unique_model)) return u->get_actor_def();
    if (ModelBody* b = model_res.body(unit.look.body_model)) return b->get_actor_def();
    return nullptr;
}

}  // namespace

TransformNode* BaseView::unit_bone(Unit& unit, Actor* body, i32 slot) { return bone_node(unit, body, slot); }

Actor* BaseView::add_unit_part_actor(ActorDef* def, Unit* unit, i32 part, i32 slot) {
    if (!def) return nullptr;
    Actor* actor = nullptr;
    switch (part) {
    case kUnitBody:
        actor = add_actor(def, OWNER_UNIT, unit);
        unit->actor_id = actor->list_index;
        unit->bones_built = 0;
        break;
    case kUnitHead:
        if (Actor* old = view_actor(unit->head.actor)) delete_actor(old);
        actor = add_actor(def, OWNER_UNIT_HEAD, &unit->head);
        unit->head.actor = actor->list_index;
        unit->head.value = unit->id;
        unit->actor_extra = actor->list_index;
        break;
    default: {
        Item* item = item_array.get(unit->props[part == kUnitLeftProp ? 0 : 1][slot].item);
        if (!item) {
            actor = add_actor(def, OWNER_NONE, nullptr);
            break;
        }
        if (Actor* old = item->get_actor()) delete_actor(old);
        actor = add_actor(def, part == kUnitLeftProp ? OWNER_QUEUE1_ITEM : OWNER_QUEUE2_ITEM, item);
        item->actor = actor->list_index;
        break;
    }
    }
    actor->shadow_level = i8(kActorShadowLevel);
    put_in_group(actor, room_group(unit->room_id));
    if (part == kUnitLeftProp || part == kUnitRightProp)
        if (actor->owner) add_item_particles(static_cast<Item*>(actor->owner), unit);
    return actor;
}

void BaseView::update_unit_actor(Unit* unit) {
    Floor* floor = unit->get_floor();
    if (!floor) return;
    Actor* body = view_actor(unit->actor_id);
    if (!body) {
        body = add_unit_part_actor(body_model(*unit), unit, kUnitBody, 0);
        if (!body) return;
    }
    unit->set_animation(unit->anim_id, i32(sys.game_time_ms), body);

    const D3DVECTOR local = body_floor_point(*unit, *floor);
    D3DVECTOR world;
    D3DXVec3TransformCoord(&world, &local, &floor->transform);
    const D3DVECTOR was = body->get_position();
    if (was.x != world.x || was.y != world.y || was.z != world.z) body->set_position(world);
    D3DMATRIX turn, orientation;
    matrix_rotation_z(&turn, float(unit->facing.get()) * kByteAngleRadians);
    D3DXMatrixMultiply(&orientation, &turn, &floor->transform);
    unit->turn_actor(body, orientation);

    Actor* head = view_actor(unit->head.actor);
    const ModelHead* head_model = unit->has_unique_model() ? nullptr : model_res.head(unit->look.head_model);
    if (!head && head_model) {
        head = add_unit_part_actor(const_cast<ModelHead*>(head_model)->get_actor_def(), unit, kUnitHead, 0);
        TransformNode* bone = bone_node(*unit, body, kHeadSlot);
        if (head && bone) {
            head->get_node()->set_parent(bone);
            if (head_model->source == MODEL_FROM_CUSTOM)
                head->set_position_xyz(kCustomHeadOffset, 0, 0);
            else if (unit->as_customer())
                head->set_position_xyz(kCustomerHeadOffset, 0, 0);
        }
    }
    // The head is drawn with its body where the two allow it.
    if (head && body->rider != head) body->carry(head);

    // The held props, each on the bone of its point.
    for (i32 list = 0; list < 2; ++list) {
        for (i32 i = Unit::kPropsPerList - 1; i >= 0; --i) {
            const UnitProp& p = unit->props[list][i];
            Item* item = item_array.get(p.item);
            if (!item) continue;
            Actor* prop = item->get_actor();
            if (!prop) {
                ItemInfo* info = item->get_info();
                prop = add_unit_part_actor(info ? info->get_model() : nullptr, unit,
                                           list == 0 ? kUnitLeftProp : kUnitRightProp, i);
            }
            if (prop) attach_prop(*unit, body, prop, p);
        }
    }

    // The items the unit uses play their part of its action with it.
    for (const UsedItem& use : unit->used_items)
        if (Item* item = item_array.get(use.item))
            if (Actor* actor = item->get_actor()) unit->update_used_item_actors(actor);
    unit->end_shown_used_items();

    // Everything follows the room the unit stands in.
    SceneGroup* group = room_group(unit->room_id);
    if (group && group != body->group) {
        put_in_group(body, group);
        if (head) put_in_group(head, group);
    }

    add_unit_fake_shadow(*unit, *body, *floor);
    // While a place's ending runs some of the people's clips stay silent.
    if (!(ending_runs() && silent_in_ending(unit->anim_id))) update_actor_sound(body);
}
