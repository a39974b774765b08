// Actor life cycle, placement and scene membership. The root node carries
// position and orientation; the scale node is inserted under it only while
// the scale is not +-1, so unscaled actors pay nothing for it. Moving or
// turning an actor sets `pose_due` so that an animated mesh is posed again
// at its next draw; scaling does not.
#include "engine/model/actor.h"
#include "engine/model/merged_statics.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"

namespace {

D3DMATRIX identity_matrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

TransformNode* new_actor_node(Actor* actor) {
    TransformNode* n = new TransformNode(actor, Actor::node_changed);
    n->local = identity_matrix();
    return n;
}

// Moves every child of `from` under `to`, keeping their order.
void move_children(TransformNode* from, TransformNode* to) {
    while (TransformNode* child = from->first_child) child->set_parent(to);
}

// Whether the turn (the 3 x 3 part) of `m` is that of `local`, bit for bit.
bool same_turn_bits(const D3DMATRIX& local, const D3DMATRIX& m) {
    for (int r = 0; r < 3; r++)
        if (std::memcmp(local.m[r], m.m[r], 3 * sizeof(float)) != 0) return false;
    return true;
}

bool is_unit_scale(float s) { return std::fabs(std::fabs(s) - 1.0f) <= Actor::kUnitScaleTolerance; }

D3DVECTOR transform_point(const D3DVECTOR& p, const D3DMATRIX& m) {
    return D3DVECTOR{p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
                     p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

i32 class_slot(i8 i) { return i < 0 ? i + 1 : i; }

// Puts the look of a mesh copy back as copying `from` left it: the night
// glow, fades and colour overrides write the copy's flags, colour and
// materials, and a kept actor must not show its last owner's.
void restore_copied_look(Plane* m, Plane* from) {
    const Plane* p = from->source ? from->source : from;
    constexpr u8 kLookFlagsA = Plane::FLAG_A_TINT;
    constexpr u8 kLookFlagsB = Plane::FLAG_B_GLOW | Plane::FLAG_B_LIGHT_MAP;
    m->flags_a = u8((m->flags_a & ~kLookFlagsA) | (p->flags_a & kLookFlagsA));
    m->flags_b = u8((m->flags_b & ~kLookFlagsB) | (p->flags_b & kLookFlagsB));
    m->color.color_bgra_from_argb(0xFFFFFFFFu);
    const i32 n = m->material_count < from->material_count ? m->material_count : from->material_count;
    for (i32 i = 0; i < n; i++) m->materials[i].copy(&from->materials[i]);
    // Not worked out yet, as in a new copy.
    m->all_opaque = 0xFF;
    m->invalidate(Plane::CHANGE_MATERIALS);
    // Like the definition's again: the actor may join the shared batches.
    m->changed = 0;
    for (i32 level = 0; level < Plane::kLodLevels; level++)
        if (m->lods[level] && p->lods[level]) restore_copied_look(m->lods[level], p->lods[level]);
}

// Bodies of parts of this owner kind are placed where their bone 1 stands.
constexpr i32 kBodyOwnerKind = 10;

// `block` made new, zeroed, with room for `room` entries (the old one freed).
template <class T>
void make_zeroed(T*& block, i16& block_room, i32 room) {
    if (block) MEM_DEL(block);
    block = static_cast<T*>(MEM_ALLOC_ZERO(room * i32(sizeof(T))));
    block_room = i16(room);
}

}  // namespace

// ---- life cycle -------------------------------------------------------------

static_assert(std::is_trivially_copyable_v<Actor>, "Actor is cleared byte by byte");
void Actor::init() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    scale = 1.0f;
    visible = 1;
    anim_speed = 1.0f;
    pose_due = shadow_pose_due = 1;
}

void Actor::build() {
    if (!node) {
        node = new_actor_node(this);
        node->touch();
    }
    if (multi_part) {
        build_parts();
    } else {
        // An actor made for a model that nobody supplied (model particles)
        // is a placeable node with nothing to draw.
        if (!def || !def->model) return;
        Model3d* model = def->model;
        model_kind = u8(model->kind);
        mesh = mem_new<Plane>();
        mesh->copy_from(model->mesh, model->kind == Model3d::KIND_SPRITE ? 0 : 1);
        dress_mesh_copy();
    }
    make_key_arrays();
    set_built_state();
}

void Actor::dress_mesh_copy() {
    const Model3d* model = def->model;
    mesh->owner_kind = MESH_OWNER_ACTOR;
    mesh->set_owner(this);
    mesh->changed = 0;
    hang_under_root(mesh);
    bounds = model->box;
    const Plane* from = model->mesh;
    brightness_on = (from->flags_b >> 1) & 1;
    alpha_on = from->flags_b & 1;
    brightness = alpha = from->color.a;
}

void Actor::make_key_arrays() {
    hint_owner = nullptr;
    pose_memo = PoseMemo{};
    const i32 bones = multi_part ? bone_count : mesh->node_count;
    // A rebuilt actor's arrays have the room of its mesh copy's nodes.
    const i32 room = multi_part ? bones : mesh->room_for(bones, mesh->kept.least.nodes);
    blend_on = 0;
    // As new: null where none is wanted, zeros where one is. A kept array
    // too small is made again at the room wanted; key hints a static look
    // does not want wait for the next skinned one (at most one of the two
    // pointers holds the block).
    const bool wants_hints = model_kind == KIND_SKINNED && bones > 0;
    if (wants_hints != (key_hints != nullptr)) std::swap(key_hints, idle_key_hints);
    if (blend_keys && (bones <= 0 || blend_key_room < room)) {
        MEM_DEL(blend_keys);
        blend_keys = nullptr;
        blend_key_room = 0;
    }
    if (key_hints && key_hint_room < room) {
        MEM_DEL(key_hints);
        key_hints = nullptr;
        key_hint_room = 0;
    }
    if (bones > 0 && blend_keys) {
        std::memset(static_cast<void*>(blend_keys), 0, size_t(blend_key_room) * sizeof(AnimKey));
    } else if (bones > 0) {
        make_zeroed(blend_keys, blend_key_room, room);
    }
    if (wants_hints && key_hints) {
        std::memset(key_hints, 0, size_t(key_hint_room) * sizeof(i32));
    } else if (wants_hints) {
        make_zeroed(key_hints, key_hint_room, room);
    } else if (!multi_part && mesh->kept.keeping && room > 1 && (!idle_key_hints || key_hint_room < room)) {
        // A rebuilt actor of a static look waits with hints for the bones of
        // the skinned looks it may be made again as.
        make_zeroed(idle_key_hints, key_hint_room, room);
    }
}

void Actor::set_built_state() {
    anim_index = model_kind == KIND_SPRITE ? 0 : 1;

    anim_start = i32(sys.game_time_ms);
    scale = 1.0f;
    fade_start_alpha = 255;
    user_flag = 1;
    tint_mark = light_tint_mark = 0;
    color_override = 0;
    shadow_level = 0;
    shadow_style = 0;
    fade_started = 0;
    alpha_factor[0] = alpha_factor[1] = alpha_factor[2] = 255;
}

bool Actor::can_reuse() const {
    if (multi_part || !mesh || !node || scale_node || attach_kind != ATTACH_NONE || morph_count != 0 || free_callback)
        return false;
    for (i32 part = 0; part < kMaxParts; part++)
        if (part_colors[part]) return false;
    return true;
}

void Actor::reuse() {
    drop_carry();
    if (group) group->remove_actor(this);
    const Actor kept = *this;
    init();
    def = kept.def;
    node = kept.node;
    mesh = kept.mesh;
    model_kind = kept.model_kind;
    light_slots = kept.light_slots;
    blend_keys = kept.blend_keys;
    blend_key_room = kept.blend_key_room;
    key_hints = kept.key_hints;
    key_hint_room = kept.key_hint_room;
    idle_key_hints = kept.idle_key_hints;
    list_index = kept.list_index;
    // What build() takes from the model; the last owner may have faded it
    // or lit it for the night.
    restore_copied_look(mesh, def->model->mesh);
    const Plane* from = def->model->mesh;
    bounds = def->model->box;
    brightness_on = (from->flags_b >> 1) & 1;
    alpha_on = from->flags_b & 1;
    brightness = alpha = from->color.a;
    const i32 bones = mesh->node_count;
    if (blend_keys) std::memset(static_cast<void*>(blend_keys), 0, size_t(bones) * sizeof(AnimKey));
    if (key_hints) std::memset(key_hints, 0, size_t(bones) * sizeof(i32));
    if (light_slots) std::memset(static_cast<void*>(light_slots), 0, size_t(kLightSlots) * sizeof(LightChoice));
    node->set_parent(nullptr);
    node->local = identity_matrix();
    node->touch();
    set_built_state();
}

void Actor::rebuild_as(ActorDef* wanted, const PlaneRoom* least) {
    drop_carry();
    if (group) group->remove_actor(this);
    const Actor kept = *this;
    init();
    def = wanted;
    list_index = kept.list_index;
    light_slots = kept.light_slots;
    if (light_slots) std::memset(static_cast<void*>(light_slots), 0, size_t(kLightSlots) * sizeof(LightChoice));
    blend_keys = kept.blend_keys;
    blend_key_room = kept.blend_key_room;
    key_hints = kept.key_hints;
    key_hint_room = kept.key_hint_room;
    idle_key_hints = kept.idle_key_hints;
    // The root as new_actor_node makes one; its children (the old copy's
    // nodes) go free.
    node = kept.node;
    node->~TransformNode();
    new (node) TransformNode(this, node_changed);
    node->local = identity_matrix();
    node->touch();
    Model3d* model = def->model;
    model_kind = u8(model->kind);
    mesh = kept.mesh;
    mesh->recopy_from(model->mesh, model->kind == Model3d::KIND_SPRITE ? 0 : 1, least);
    dress_mesh_copy();
    make_key_arrays();
    set_built_state();
}

void Actor::keep_room_for(const PlaneRoom& least) {
    mesh->keep_room_for(least);
    const i32 room = mesh->kept.least.nodes;
    if (blend_keys && blend_key_room < room) make_zeroed(blend_keys, blend_key_room, room);
    // Hints, held or waiting for a skinned look, for the most bones.
    i32*& hints = key_hints ? key_hints : idle_key_hints;
    if (room > 1 && (!hints || key_hint_room < room)) make_zeroed(hints, key_hint_room, room);
}

i64 Actor::rebuild_misfit(const ActorDef* wanted) const {
    // Arrays that would grow weigh most: a kept actor that already holds
    // the look's storage, of either kind, is taken before one that grows.
    // Were the kind weighed first, a car would grow a smaller kept actor of
    // its kind while a pedestrian's kept body, grown to a car's storage in
    // the morning, waited, and the kept actors would grow for days.
    constexpr i64 kRoomBits = 32;
    constexpr i64 kRoomMask = (i64(1) << kRoomBits) - 1;
    const Model3d* model = wanted->model;
    const i64 plane = mesh->recopy_misfit(model->mesh);
    const i64 growing = plane >> kRoomBits;
    const i64 other_kind = u8(model->kind) != model_kind ? 1 : 0;
    static_assert(kGrowingMisfit == i64(1) << (kRoomBits + 1));
    return (growing << (kRoomBits + 1)) + (other_kind << kRoomBits) + (plane & kRoomMask);
}

void Actor::carry(Actor* rider_actor) {
    drop_carry();
    if (!rider_actor || rider_actor == this) return;
    rider_actor->drop_carry();
    rider = rider_actor;
    rider_actor->carrier = this;
}

void Actor::drop_carry() {
    if (rider) rider->carrier = nullptr;
    if (carrier) {
        carrier->rider = nullptr;
        carrier->rider_due = 0;
    }
    rider = carrier = nullptr;
    rider_due = 0;
}

void Actor::let_go_of_hangers() {
    drop_carry();
    const i32 count = mesh ? mesh->node_count : 0;
    auto own = [this, count](const TransformNode* n) {
        for (const TransformNode* array : {mesh ? mesh->nodes : nullptr, mesh ? mesh->scale_nodes : nullptr})
            if (array && n >= array && n < array + count) return true;
        return false;
    };
    auto let_go = [&own](TransformNode* from) {
        TransformNode* child = from->first_child;
        while (child) {
            TransformNode* next = child->next_sibling;
            if (!own(child)) child->set_parent(nullptr);
            child = next;
        }
    };
    if (node) let_go(node);
    for (TransformNode* array : {mesh ? mesh->nodes : nullptr, mesh ? mesh->scale_nodes : nullptr})
        if (array)
            for (i32 i = 0; i < count; i++) let_go(&array[i]);
}

void Actor::free() {
    drop_carry();
    if (group) group->remove_actor(this);
    if (light_slots) MEM_DEL(light_slots);
    light_slots = nullptr;
    hint_owner = nullptr;
    pose_memo = PoseMemo{};
    if (key_hints) MEM_DEL(key_hints);
    key_hints = nullptr;
    if (idle_key_hints) MEM_DEL(idle_key_hints);
    idle_key_hints = nullptr;
    blend_on = 0;
    if (blend_keys) MEM_DEL(blend_keys);
    blend_keys = nullptr;
    if (free_callback) free_callback(this);
    delete_mesh(mesh);
    free_parts();
    draw_mesh = nullptr;
    delete scale_node;
    scale_node = nullptr;
    delete node;
    node = nullptr;
    if (attach_kind != ATTACH_NONE) {
        // Carried actors own their definition. Billboard carriers are not
        // made by anything in the game, so there is no billboard to release.
        if (def) {
            def->destroy();
            delete def;
        }
        def = nullptr;
        attached = nullptr;
    }
    free_morphs();
    draw_callback = nullptr;
    for (i32 part = 0; part < kMaxParts; part++) set_part_color_count(part, 0);
}

// ---- placement --------------------------------------------------------------

// Every change of the root or scale node (a move, a turn, a scale, a world
// matrix worked out again) may move the actor's sphere, or be a write of the
// root's turn.
void Actor::node_changed(void* user) {
    Actor* actor = static_cast<Actor*>(user);
    actor->forget_world_point();
    actor->forget_turn();
}

void Actor::touch_root() {
    node->touch();
    pose_due = 1;
}

void Actor::set_position(const D3DVECTOR& p) { set_position_xyz(p.x, p.y, p.z); }

void Actor::set_position_xyz(float x, float y, float z) {
    const float at[3] = {x, y, z};
    const bool changed = std::memcmp(&node->local._41, at, sizeof at) != 0;
    node->local._41 = x;
    node->local._42 = y;
    node->local._43 = z;
    // Placed again where it stands (a walker placed where it was), the root
    // keeps its world and the actor its kept sphere, bit for bit: only the
    // pose is due again.
    if (changed)
        touch_root();
    else
        pose_due = 1;
    if (group && group->light_actors) light_count = 0;
}

D3DVECTOR Actor::get_position() const { return D3DVECTOR{node->local._41, node->local._42, node->local._43}; }

void Actor::set_orientation(const D3DMATRIX& m) {
    matrix_copy_rotation(&node->local, &m);
    touch_root();
    if (!owner) return;
    matrix_to_angles(&m, &heading, &pitch, &roll);
    owner->set_angle_x(heading);
    owner->set_angle_y(pitch);
    owner->set_angle_z(roll);
}

void Actor::get_orientation(D3DMATRIX* out) const {
    *out = node->local;
    out->_41 = out->_42 = out->_43 = 0.0f;
}

void Actor::get_world_matrix(D3DMATRIX* out) const {
    if (node->parent) {
        node->update_world(1);
        *out = node->world;
    } else {
        *out = node->local;
    }
}

void Actor::set_rotation_from_angles() {
    const float angles[3] = {heading, pitch, roll};
    // The same bits make the same turn, which the root still holds: every
    // other write of it touches the root.
    if (turn_kept && std::memcmp(turn_angles, angles, sizeof angles) == 0) {
        pose_due = 1;
        return;
    }
    D3DMATRIX m;
    matrix_from_angles(&m, heading, pitch, roll);
    const bool changed = !same_turn_bits(node->local, m);
    matrix_copy_rotation(&node->local, &m);
    // Turned again as it stands (a car tilted on the ground it stood on): as
    // a placement written again where it stands.
    if (changed)
        touch_root();
    else
        pose_due = 1;
    std::memcpy(turn_angles, angles, sizeof angles);
    turn_kept = 1;
}

void Actor::set_yaw(float h) {
    heading = h;
    set_rotation_from_angles();
}

void Actor::set_pitch(float p) {
    pitch = p;
    set_rotation_from_angles();
}

void Actor::set_roll(float r) {
    roll = r;
    set_rotation_from_angles();
}

void Actor::set_angles(float h, float p, float r) {
    heading = h;
    pitch = p;
    roll = r;
    set_rotation_from_angles();
}

void Actor::get_angles(float* h, float* p, float* r) const {
    *h = heading;
    *p = pitch;
    *r = roll;
}

void Actor::set_scale(float s) {
    scale = s;
    place_scale_node(s, s);
}

void Actor::set_scale_z(float s) { place_scale_node(scale, s); }

void Actor::place_scale_node(float s, float z) {
    if (is_unit_scale(s) && is_unit_scale(z)) {
        if (!scale_node) return;
        scale_node->local._11 = scale_node->local._22 = s;
        scale_node->local._33 = z;
        if (TransformNode* above = scale_node->parent) {
            move_children(scale_node, above);
            scale_node->set_parent(nullptr);
        }
        scale_node->touch();
        node->touch();
        return;
    }
    if (!scale_node) scale_node = new_actor_node(this);
    scale_node->local._11 = scale_node->local._22 = s;
    scale_node->local._33 = z;
    scale_node->touch();
    if (scale_node->parent && scale_node->parent != node) {
        move_children(scale_node, scale_node->parent);
        scale_node->set_parent(nullptr);
    }
    if (scale_node->parent != node) {
        move_children(node, scale_node);
        scale_node->set_parent(node);
    }
    scale_node->touch();
}

// The matrix that places the actor's local sphere and box: the root's world
// matrix, or, for a body of parts of an owner of kind 10, the root's local
// matrix moved to where bone 1 stands.
void Actor::placement_matrix(D3DMATRIX* out) const {
    if (node->parent) {
        node->update_world(1);
        *out = node->world;
        return;
    }
    *out = node->local;
    if (owner && owner->kind == kBodyOwnerKind && bone_count > 1 && skeleton_nodes) {
        skeleton_nodes[1].update_world(1);
        out->_41 = skeleton_nodes[1].world._41;
        out->_42 = skeleton_nodes[1].world._42;
        out->_43 = skeleton_nodes[1].world._43;
    }
}

void Actor::find_world_point(float out[4], bool in_world) const {
    // Hung on a parent the sphere follows the root's world: brought up to
    // date first, it has not moved while the kept sphere stands, since
    // working the root out again (or writing it) runs its callback, which
    // drops the sphere.
    const bool hung = in_world && attach_kind == ATTACH_NONE && node->parent;
    if (hung) {
        node->update_world(1);
        if (world_point_made(POINT_FROM_PARENT)) {
            out[0] = world_point[0];
            out[1] = world_point[1];
            out[2] = world_point[2];
            out[3] = world_point[3];
            return;
        }
    }
    D3DVECTOR at = multi_part ? centre : def->model->center;
    float reach = multi_part ? radius : def->model->radius;
    const bool own_root = in_world && attach_kind == ATTACH_NONE && !node->parent &&
                          !(owner && owner->kind == kBodyOwnerKind && bone_count > 1 && skeleton_nodes);
    if (in_world) {
        const bool sprite = model_kind == KIND_SPRITE;
        if (!sprite) {
            at.x *= scale;
            at.y *= scale;
            at.z *= scale;
        }
        if (attach_kind == ATTACH_NONE) {
            // Culling asks this of every actor every frame: the placement is
            // read where it lies, and copied only when a body's bone moves it.
            if (hung) {
                at = transform_point(at, node->world);
            } else if (!own_root) {
                D3DMATRIX m;
                placement_matrix(&m);
                at = transform_point(at, m);
            } else {
                at = transform_point(at, node->local);
            }
        } else if (attach_kind == ATTACH_OBJECT && attached) {
            const Object* carrier = static_cast<const Object*>(attached);
            at.x += carrier->position.x;
            at.y += carrier->position.y;
            at.z += carrier->position.z;
        }
        if (!sprite) reach *= scale;
    }
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
    out[3] = reach;
    if (own_root || hung) {
        world_point[0] = at.x;
        world_point[1] = at.y;
        world_point[2] = at.z;
        world_point[3] = reach;
        world_point_kind = model_kind;
        world_point_multi_part = multi_part;
        world_point_scale = std::bit_cast<u32>(scale);
        world_point_def = def;
        world_point_owner = owner;
        world_point_from = hung ? POINT_FROM_PARENT : POINT_FROM_ROOT;
        world_point_kept = 1;
    } else if (in_world) {
        forget_world_point();
    }
}

void Actor::get_world_box(Box3* out, bool in_world, View* view) const {
    *out = bounds;
    if (!in_world) return;
    D3DMATRIX m;
    if (model_kind == KIND_SPRITE) {
        // Sprites stand turned to the camera.
        matrix_orbit_camera(&m, view->camera.heading, view->camera.pitch, 0.0f, 0.0f);
        m._11 *= scale;
        m._22 *= scale;
        m._33 *= scale;
        const D3DVECTOR at = get_position();
        matrix_set_translation(&m, &at);
    } else {
        placement_matrix(&m);
    }
    out->min = transform_point(bounds.min, m);
    out->max = transform_point(bounds.max, m);
}

// ---- scene membership -------------------------------------------------------

void Actor::set_group(SceneGroup* g) {
    if (merge_slot && group && group->merged_statics) group->merged_statics->forget(merge_slot);
    merge_slot = 0;
    if (g && stays_put) g->statics_dirty = 1;
    group = g;
    scene = g ? g->scene : nullptr;
    if (mesh) mesh->set_reflector_group(g);
}

void Actor::set_scene(Scene* s) {
    // Leaving the group's chain as well keeps the chain from pointing at an
    // actor that no longer knows it is there (and at it after it is freed).
    if (group) group->remove_actor(this);
    group = nullptr;
    scene = s;
}

// ---- small switches ---------------------------------------------------------

void Actor::set_part_color_count(i32 part, i32 n) {
    if (part < 0 || part >= kMaxParts) return;
    if (n < 1) {
        if (part_colors[part]) MEM_DEL(part_colors[part]);
        part_colors[part] = nullptr;
        part_color_count[part] = 0;
        return;
    }
    const i32 old = part_color_count[part];
    part_colors[part] = static_cast<u32*>(MEM_RESIZE(part_colors[part], n * i32(sizeof(u32))));
    for (i32 i = old; i < n; i++) part_colors[part][i] = 0;
    part_color_count[part] = n;
}

void Actor::set_part_color(i32 part, i32 i, u32 colour) {
    if (part < 0 || part >= kMaxParts || i < 0 || i >= part_color_count[part]) return;
    part_colors[part][i] = colour;
}

bool Actor::bone_in_range(i32 bone) {
    const i32 bones = multi_part ? (skeleton_nodes ? bone_count : 0) : (mesh ? mesh->node_count : 0);
    if (bone < 0 || bone >= bones) return false;
    if (multi_part && !bone_overrides_on) {
        Plane::split_bone_chains(skeleton_nodes, bone_override_nodes, bone_inverse_nodes, bone_count);
        bone_overrides_on = 1;
        // An offset or turn as the first override starts from scale 1.
        Plane::scale_bone_chain(&bone_override_nodes[bone], &bone_inverse_nodes[bone], 1.0f, 1.0f, 1.0f, true);
    }
    pose_due = 1;
    return true;
}

void Actor::set_bone_scale(i32 bone, float sx, float sy, float sz, i32 mode) {
    if (!bone_in_range(bone)) return;
    if (multi_part)
        Plane::scale_bone_chain(&bone_override_nodes[bone], &bone_inverse_nodes[bone], sx, sy, sz, mode != 0);
    else
        mesh->set_node_scale(bone, sx, sy, sz, mode != 0);
}

void Actor::set_bone_offset(i32 bone, float x, float y, float z) {
    if (!bone_in_range(bone)) return;
    if (multi_part)
        Plane::offset_bone_chain(&bone_override_nodes[bone], x, y, z);
    else
        mesh->set_node_offset(bone, x, y, z);
}

void Actor::set_bone_rotation(i32 bone, float h, float p, float r) {
    if (!bone_in_range(bone)) return;
    if (multi_part)
        Plane::rotate_bone_chain(&bone_override_nodes[bone], h, p, r);
    else
        mesh->set_node_rotation(bone, h, p, r);
}

bool Actor::class_enabled(i8 i) { return actor_class_disabled[u8(class_slot(i))] == 0; }

void Actor::set_class_enabled(i8 i, bool on) { actor_class_disabled[u8(class_slot(i))] = on ? 0 : 1; }
