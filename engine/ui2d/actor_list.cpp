// Actor lists keep their actors in a pointer array whose removed slots go on
// the array's free list, so the next added actor reuses the latest freed
// position, and actors their owner is done with may be kept for the next
// actor of their definition; the model holder restyles its actor's
// materials for drawing blended and frees the actor with both its
// definitions.
#include "engine/ui2d/actor_list.h"

#include <cstring>

#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"

namespace {

// Stage modes and shade mode of a restyled material; pass 2 draws it blended.
constexpr i32 kBlendedPass = 2;
constexpr i32 kRestyledShadeMode = 3;
constexpr i32 kAdoptedStageMode = 0x10022;
constexpr i32 kModeClass = 0x10000;
constexpr i32 kModeClassB = 0x20000;

}  // namespace

ActorList::ActorList() { slots.init(i32(sizeof(Actor*)), kGrowStep, 0, 0); }

ActorList::~ActorList() { clear(); }

Actor* ActorList::get(i32 k) const {
    if (k < 1 || k > slots.count) return nullptr;
    Actor* actor = nullptr;
    std::memcpy(&actor, slots.body + size_t(k - 1) * sizeof(Actor*), sizeof(Actor*));
    return actor;
}

i32 ActorList::room_index(const ActorDef* def) {
    const u8 kind = u8(def->model->kind);
    return (kind < kKinds ? kind : 0) + (def->kept_apart ? kKinds : 0);
}

PlaneRoom& ActorList::room_of_actor(const Actor* actor) {
    return actor->def && actor->def->model ? room_of(actor->def) : room_of_kind(actor->model_kind);
}

Actor* ActorList::build(ActorDef* def) {
    Actor* actor = new Actor;
    actor->init();
    actor->def = def;
    actor->build();
    return actor;
}

i32 ActorList::add(ActorDef* def) {
    Actor* actor = nullptr;
    origin = BUILT;
    for (i32 i = spares - 1; i >= 0 && !actor; --i)
        if (spare[i]->def == def) {
            actor = spare[i];
            spare[i] = spare[--spares];
            actor->reuse();
            // Taken back as its own look, it is made up to the room of the
            // others of its kind now, not at its first rebuild as one of
            // them; a panel's figures, each kept for its own look, are not (a
            // later talk with looks seen before allocates nothing).
            if (!keeps_removed) actor->keep_room_for(room_of_actor(actor));
            origin = KEPT;
        }
    if (!actor && spares > 0 && def && def->model && def->model->mesh) {
        // The best fit, the newest kept of equal fits.
        i32 best = -1;
        i64 best_misfit = 0;
        for (i32 i = spares - 1; i >= 0; --i) {
            const i64 misfit = spare[i]->rebuild_misfit(def);
            if (best < 0 || misfit < best_misfit) {
                best = i;
                best_misfit = misfit;
            }
        }
        actor = spare[best];
        spare[best] = spare[--spares];
        PlaneRoom& room = room_of(def);
        room.take_in(def->model->mesh);
        actor->rebuild_as(def, &room);
        origin = REBUILT;
    }
    if (!actor) actor = build(def);
    actor->anim = nullptr;
    actor->list_index = slots.add(&actor);
    return actor->list_index;
}

i32 ActorList::add_built(ActorDef* def) {
    Actor* actor = build(def);
    origin = BUILT;
    actor->anim = nullptr;
    actor->list_index = slots.add(&actor);
    return actor->list_index;
}

void ActorList::remove(i32 k, bool keep) {
    Actor* actor = get(k);
    if (!actor) return;
    slots.remove(k);
    ++removed_count;
    if ((keep || keeps_removed) && spares < kMaxSpares && actor->can_reuse()) {
        // Out of every group and scene, drawn by nobody, owned by nobody.
        if (actor->group) actor->group->remove_actor(actor);
        actor->owner = nullptr;
        actor->list_index = 0;
        actor->draw_callback = nullptr;
        actor->node->set_parent(nullptr);
        actor->let_go_of_hangers();
        if (actor->def && actor->def->model && actor->def->model->mesh)
            room_of(actor->def).take_in(actor->def->model->mesh);
        spare[spares++] = actor;
        return;
    }
    actor->free();
    delete actor;
}

i32 ActorList::spares_holding(const ActorDef* def) const {
    i32 n = 0;
    for (i32 i = 0; i < spares; ++i) n += spare[i]->rebuild_misfit(def) < Actor::kGrowingMisfit ? 1 : 0;
    return n;
}

i32 ActorList::spares_of_kind(u8 kind) const {
    i32 n = 0;
    for (i32 i = 0; i < spares; ++i) n += spare[i]->model_kind == kind ? 1 : 0;
    return n;
}

i32 ActorList::spares_in_room_of(const ActorDef* def) const {
    const i32 room = room_index(def);
    i32 n = 0;
    for (i32 i = 0; i < spares; ++i) {
        const ActorDef* last = spare[i]->def;
        n += last && last->model ? room_index(last) == room : spare[i]->model_kind == u8(def->model->kind);
    }
    return n;
}

void ActorList::take_in_look(const ActorDef* def) {
    if (def && def->model && def->model->mesh) room_of(def).take_in(def->model->mesh);
}

void ActorList::stock_spares() {
    for (i32 i = 0; i < spares; ++i) spare[i]->keep_room_for(room_of_actor(spare[i]));
}

void ActorList::stock_held(i32 k) {
    Actor* actor = get(k);
    if (!actor || keeps_removed) return;
    // Before any look of its kind was taken in there is no room to make up to.
    const PlaneRoom& room = room_of_actor(actor);
    if (room.nodes > 0 || room.materials > 0 || room.triangles > 0) actor->keep_room_for(room);
}

void ActorList::reserve_positions(i32 n) {
    if (n <= 0) return;
    slots.reserve_block(slots.count + n);
    slots.reserve_free(n);
}

void ActorList::drop_spares() {
    while (spares > 0) {
        Actor* actor = spare[--spares];
        actor->free();
        delete actor;
    }
}

void ActorList::clear() {
    for (i32 k = slots.count; k >= 1; k--) remove(k);
    slots.clear(true);
    drop_spares();
}

void ModelHolder::adopt(Actor* built) {
    actor = built;
    Plane* mesh = actor->mesh;
    for (i32 i = 0; i < mesh->material_count; i++) {
        Material& m = mesh->materials[i];
        if (m.shade_mode != 0 && m.shade_mode != 10) continue;
        m.shade_mode = kRestyledShadeMode;
        m.stage_mode = kAdoptedStageMode;
        m.pass = kBlendedPass;
        mesh->invalidate(Plane::CHANGE_MATERIALS);
    }
}

void ModelHolder::load(const char* model, const char* animation) {
    actor = new Actor;
    actor->init();
    ActorDef* def = new ActorDef;
    def->reset();
    actor->def = def;
    if (animation) {
        AnimDef* anim = new AnimDef;
        anim->reset();
        actor->anim = anim;
        anim->load("ANIM\\", animation, false);
        def->load("MODEL\\", model, 0, animation, anim, 0);
    } else {
        def->load("MODEL\\", model, 0, nullptr, nullptr, 0);
    }
    actor->build();
    actor->shadow_level = 0;
    actor->shadow_style = 0;

    Plane* mesh = actor->mesh;
    if (mesh->material_count < 1) return;
    Material& m = mesh->materials[0];
    m.shade_mode = kRestyledShadeMode;
    const i32 mode = m.stage_mode;
    if (mode & kModeClassB) {
        i32 restyled = kModeClassB;
        if ((mode & 3) == 1 || (mode & 3) == 2) restyled += mode & 3;
        if ((mode & 0x30) == 0x10 || (mode & 0x30) == 0x20) restyled += mode & 0x30;
        m.stage_mode = restyled;
    } else if (!(mode & kModeClass)) {
        m.stage_mode = kModeClass + 2;
    }
    m.pass = kBlendedPass;
    mesh->invalidate(Plane::CHANGE_MATERIALS);
}

void ModelHolder::free() {
    if (!actor) return;
    if (AnimDef* anim = actor->anim) {
        anim->release(false);
        delete anim;
        actor->anim = nullptr;
    }
    if (ActorDef* def = actor->def) {
        def->destroy();
        delete def;
        actor->def = nullptr;
    }
    if (actor->group) actor->group->remove_actor(actor);
    actor->free();
    delete actor;
    actor = nullptr;
}
