// The pedestrians' actors: a body from the walker's body (or unique) model
// playing its walking or standing action, and a head model hung on the
// body's head bone. Walkers beyond the first twenty are brought up to date
// over several frames, as cars are.
#include <cstring>

#include "engine/app/sys.h"
#include "engine/audio/sound3d.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/city.h"
#include "game/city/walker.h"
#include "game/city/walker_array.h"
#include "game/cityview/city_actor_rules.h"
#include "game/cityview/city_view.h"
#include "game/res/animation_res.h"
#include "game/res/model_res.h"
#include "game/res/unit_constants.h"
#include "game/res/unit_appearance.h"

namespace {

constexpr u8 kLoopAnimation = 1;
// The bone the head hangs on in the body's bone tree.
constexpr i32 kHeadBone = 1;

ActorDef* body_model(const Walker& w) {
    if (ModelUnique* u = model_res.unique(w.appearance.unique_model)) return u->get_actor_def();
    if (ModelBody* b = model_res.body(w.appearance.body_model)) return b->get_actor_def();
    return nullptr;
}

AnimDef* body_animations(const Walker& w) {
    const ModelClass* c = model_res.model_class(w.appearance.model_class);
    return c && c->anim_record ? animation_res(c->anim_record) : nullptr;
}

// A pedestrian's steps are heard only this near the listener.
constexpr float kEarshot = 2000.0f;

bool in_earshot(const ObjectPoint& p) {
    const SoundListener* listener = sound3d.listener;
    if (!listener) return false;
    const float dx = p.x - listener->position.x, dy = p.y - listener->position.y, dz = p.z - listener->position.z;
    return dx * dx + dy * dy + dz * dz < kEarshot * kEarshot;
}

void play_action(Actor* body, Walker& w) {
    if (!body->anim) return;
    const char* name = get_action_anim_name(w.moving ? kWalkerWalkAction : kWalkerStandAction, ACTION_KIND_PEDESTRIAN,
                                            body, body->anim);
    body->play_animation(body->anim, name, i32(w.anim_start), kLoopAnimation, 0, 0.0f);
    w.anim_index = i16(w.moving);
}

}  // namespace

Actor* CityView::create_walker_actor(ActorDef* model, Walker* walker, i32 part) {
    if (part == 0) {
        Actor* body = add_actor(model, OWNER_WALKER, walker);
        if (!body) return nullptr;
        walker->body_actor_id = body->list_index;
        if (!body->anim) body->anim = body_animations(*walker);
        body->set_position_xyz(walker->position.x, walker->position.y, walker->position.z);
        body->set_yaw(walker->angle_x);
        body->shadow_level = i8(kActorShadowLevel);
        play_action(body, *walker);
        walker->anim_index = -1;
        return body;
    }
    Actor* body = world_actor(walker->body_actor_id);
    Actor* head = add_actor(model, OWNER_WALKER_HEAD, &walker->head);
    if (!head) return nullptr;
    walker->head_actor_id = head->list_index;
    Plane* mesh = body ? body->mesh : nullptr;
    i32 bone = kHeadBone;
    if (mesh && bone >= mesh->node_count) bone = unit_constants.customer_head_bone;
    if (mesh && mesh->nodes && bone >= 0 && bone < mesh->node_count) head->node->set_parent(&mesh->nodes[bone]);
    // The head is drawn with its body where the two allow it.
    if (body) body->carry(head);
    return head;
}

// Inline in the passes: a call for each walker cost more than the walkers
// left out saved in a city of few.
[[gnu::always_inline]] inline bool CityView::update_walker(City* city, Walker* w, i32 k, i32 n) {
    if (!w) return false;
    Actor* body = world_actor(w->body_actor_id);
    if (!body) {
        ActorDef* model = body_model(*w);
        if (!model) return false;
        body = create_walker_actor(model, w, 0);
        if (!body) return false;
    } else if (!moving_actor_due(k, n, u32(sys.frames_drawn), false)) {
        return body->owner == w;
    }
    SceneGroup* group =
        place_moving_actor(city, body, D3DVECTOR{w->position.x, w->position.y, w->position.z}, w->angle_x);
    if (w->anim_index != i16(w->moving)) play_action(body, *w);
    if (!world_actor(w->head_actor_id) && w->appearance.unique_model == 0)
        if (ModelHead* head = model_res.head(w->appearance.head_model))
            create_walker_actor(head->get_actor_def(), w, 1);
    if (group && group != body->group) {
        put_in_group(body, group);
        if (Actor* head = world_actor(w->head_actor_id)) put_in_group(head, group);
    }
    if (body->drawn && object_display_flags[OWNER_WALKER] && in_earshot(w->position)) update_actor_sound(body);
    return body->owner == w;
}

void CityView::update_walkers(City* city) {
    const i32 n = city->list_count(City::WALKERS);
    const i32 spread = moving_actor_spread(n);
    WalkerPass& kept = walker_pass;
    if (spread == 1) {
        // Every walker is due every frame: nothing to leave out, nothing kept.
        kept.all_bodied = false;
        for (i32 k = n; k >= 1; --k) update_walker(city, walker_array.get(city->list_id(City::WALKERS, k)), k, n);
        return;
    }
    const DynArray& list = city->lists[City::WALKERS];
    const size_t id_bytes = size_t(n) * size_t(list.elem_size);
    const u32 removals = ActorList::removals();
    bool all_bodied = true;
    if (walkers_all_bodied(city)) {
        // A walker not due is only ever given a body it lacks: the due ones
        // alone are visited, in the order the whole pass takes. The highest k
        // with (k + frame) % spread == 0 first, then every spread-th below.
        const u32 frame = u32(sys.frames_drawn);
        for (i32 k = n - i32((u32(n) + frame) % u32(spread)); k >= 1; k -= spread)
            all_bodied &= update_walker(city, walker_array.get(city->list_id(City::WALKERS, k)), k, n);
    } else {
        for (i32 k = n; k >= 1; --k)
            all_bodied &= update_walker(city, walker_array.get(city->list_id(City::WALKERS, k)), k, n);
    }
    kept.city = city;
    kept.actors = actors;
    kept.count = n;
    // An actor let go during the pass may have been a body seen before it.
    kept.all_bodied = all_bodied && ActorList::removals() == removals;
    kept.removals = removals;
    if (kept.ids.size() < id_bytes) kept.ids.resize(id_bytes);
    std::memcpy(kept.ids.data(), list.get(1), id_bytes);
}

bool CityView::walkers_all_bodied(const City* city) const {
    const WalkerPass& kept = walker_pass;
    const i32 n = city->list_count(City::WALKERS);
    const DynArray& list = city->lists[City::WALKERS];
    // The same walkers listed in the same places, and no actor let go of by
    // any list since each of them was seen with its own body.
    return kept.all_bodied && kept.city == city && kept.actors == actors && kept.removals == ActorList::removals() &&
           kept.count == n &&
           (n == 0 || std::memcmp(kept.ids.data(), list.get(1), size_t(n) * size_t(list.elem_size)) == 0);
}

void CityView::place_walker_actor(Actor* actor, Walker* walker) {
    const D3DVECTOR at{walker->position.x, walker->position.y, walker->position.z};
    if (placed_as_kept(actor, at, walker->angle_x)) {
        // The frame's update placed it there already: writing the same
        // matrix again would only have its bones and sphere worked out anew.
        // What setting the place does besides: its lights are picked again.
        if (actor->group && actor->group->light_actors) actor->light_count = 0;
        return;
    }
    actor->set_position_xyz(at.x, at.y, at.z);
    actor->set_yaw(walker->angle_x);
}
