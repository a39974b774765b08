// Running particle effects: starting, following actors, per-frame updates
// for a view, parking finished effects and reusing them.
#include "engine/fx/particle_manager.h"

#include "engine/app/sys.h"
#include "engine/base/angle.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "platform/d3dx9math.h"

namespace {

// The owner kind that an effect's actor reports for its emitter.
constexpr i32 kEmitterOwnerKind = 2;
// An effect out of sight is still advanced now and then, spread by handle.
constexpr u32 kHiddenRunInterval = 10000;
// The wait grows with the handle so that hidden effects do not all run in the same frame: handle 1
// waits more than 10100 ms since its last run, handle 50 more than 15000 ms.
constexpr u32 kHiddenRunSpread = 100;
constexpr float kMsPerSecond = 1000.0f;

}  // namespace

// ---- instances --------------------------------------------------------------

ParticleInstance::~ParticleInstance() { emitter.release(false); }

// Turns the offset by the instance's yaw in the ground plane and adds it to `at`; its height is
// added unturned. At a quarter turn an offset of (1, 0, 0) lands one unit along +y. It reads the
// members, so `yaw` and `offset` must be set before the call.
D3DVECTOR ParticleInstance::start_point(const D3DVECTOR& at) const {
    ByteAngle turn;
    turn.set_radians(yaw);
    const float s = turn.sin();
    const float c = turn.cos();
    return D3DVECTOR{at.x + c * offset.x - s * offset.y, at.y + c * offset.y + s * offset.x, at.z + offset.z};
}

// The part that new and reused instances share. It neither sets `yaw` nor activates anything; the
// callers do that next.
void ParticleInstance::place(const Start& start) {
    const u32 now = sys.game_time_ms;
    time_scale = 1.0f;
    start_time = now + start.delay_ms;
    // The duration counts from now, not from the delayed start: at 10000 with a delay of 500 and a
    // duration of 2000, emission may begin at 10500 and the end is 12000.
    end_time = start.duration_ms ? now + start.duration_ms : 0;
    // Zero marks an instance that has not run yet; update then runs it once even when it is out of
    // view.
    last_run = 0;
    offset = start.offset;
    ParticleEmitter& d = *start.definition;
    emitter.init();
    // A definition may itself borrow its sequences, so the comparison goes to the emitter that
    // owns them. An emitter that already refers to that owner skips the sharing.
    const ParticleEmitter* owner_of_list = d.owns_sequences ? &d : d.definition;
    if (emitter.definition != owner_of_list) emitter.share_sequences(d);
    emitter.set_name(d.name);
    emitter.resource_index = d.resource_index;
    emitter.source_blend = d.source_blend;
    emitter.dest_blend = d.dest_blend;
    emitter.release_callback = d.release_callback;
}

// place comes first because it initialises the emitter and sets the offset that start_point reads
// further down.
void ParticleInstance::initialise(const Start& start) {
    place(start);
    // The actor draws the emitter's mesh; its definition carries that mesh
    // as its model so that the actor culls by a fixed sphere round it.
    auto* def = new ActorDef;
    def->reset();
    const float bounds[4] = {0.0f, 0.0f, 0.0f, kCullRadius};
    def->attach_model(emitter.mesh, bounds);
    auto* a = new Actor;
    a->init();
    a->def = def;
    a->build();
    a->shadow_level = 0;
    a->shadow_style = 0;
    // The build made the actor a copy of the model's mesh: the effect draws
    // the emitter's own.
    delete_mesh(a->mesh);
    a->mesh = emitter.mesh;
    emitter.mesh->set_owner(a);
    // Only root nodes are hung under the actor's node; the others follow through their own
    // parents.
    for (i32 i = 0; emitter.mesh->nodes && i < emitter.mesh->node_count; ++i)
        if (!emitter.mesh->nodes[i].parent) emitter.mesh->nodes[i].set_parent(a->node);
    if (start.group) start.group->add_actor(a);
    emitter.actor = a;
    a->attach_kind = Actor::ATTACH_OBJECT;
    a->attached = &emitter;
    a->owner = start.owner ? start.owner : &emitter;
    if (!start.owner) emitter.kind = kEmitterOwnerKind;

    yaw = start.yaw;
    const D3DVECTOR at = start_point(start.position);
    emitter.attach_mode = u8(start.mode);
    // In mode 0 the actor is left where it was built, and only the emitter's position takes the
    // start point.
    if (start.mode != 0) {
        a->set_yaw(start.yaw);
        a->set_position(at);
    }
    emitter.yaw = start.yaw;
    // Both positions start at the same point, so no movement lies between them.
    emitter.previous_position = at;
    emitter.position = at;
    active = 1;
}

void ParticleInstance::restart(const Start& start) {
    place(start);
    yaw = start.yaw;
    const D3DVECTOR at = start_point(start.position);
    emitter.attach_mode = u8(start.mode);
    if (start.mode != 0 && emitter.actor) {
        emitter.actor->set_yaw(start.yaw);
        emitter.actor->set_position(at);
    }
    emitter.yaw = start.yaw;
    emitter.previous_position = at;
    emitter.position = at;
    active = 1;
    emitter.start_in_group(start.group);
}

void ParticleInstance::attach(Actor* actor_, TransformNode* node) {
    // In mode 2 update hangs the actor's node under the followed node. That link must go before
    // the target changes, or the actor would keep moving with the old one.
    if ((attach_actor || attach_node) && emitter.actor) emitter.actor->node->set_parent(nullptr);
    attach_actor = actor_;
    attach_node = node;
    attached = actor_ ? 1 : 0;
}

void ParticleInstance::set_yaw_source(Actor* actor_) {
    yaw_source = actor_;
    follow_yaw = actor_ ? 1 : 0;
}

bool ParticleInstance::expired() const { return end_time != 0 && sys.game_time_ms > end_time; }

bool ParticleInstance::has_ended() const { return expired(); }

i32 ParticleInstance::update(View* view) {
    if (!particles_enabled) return 1;
    if (!active) return 0;
    const u32 now = sys.game_time_ms;
    Actor* a = emitter.actor;
    if (!emitter.running) {
        if (now < start_time) return 1;
        // Read only now, so a delayed effect starts where its source actor stands after the delay,
        // not where it stood at the spawn.
        if (follow_yaw && yaw_source) {
            yaw = yaw_source->get_yaw();
            emitter.yaw = yaw;
            if (emitter.attach_mode != 0 && a) a->set_yaw(yaw);
            const D3DVECTOR at = start_point(yaw_source->get_position());
            if (a) a->set_position(at);
            emitter.previous_position = emitter.position;
            emitter.position = at;
        }
        emitter.running = 1;
        emitter.start_emission();
    }
    if (expired()) {
        // Past its end an instance is kept until its last live particle is gone.
        if (emitter.live_count() == 0) return 0;
        emitter.stop_emission();
    }
    if (attached && attach_actor && a) {
        TransformNode* followed = attach_node ? attach_node : attach_actor->node;
        // The node's world matrix must be current before the offset is transformed by it.
        followed->update_world(1);
        D3DVECTOR point;
        D3DXVec3TransformCoord(&point, &offset, &followed->world);
        switch (emitter.attach_mode) {
        // Mode 0 takes the followed position once: clearing the flag skips this block in later
        // updates.
        case 0: attached = 0; break;
        case 2:
            // As a child of the followed node the actor needs the plain offset, since the parent
            // adds the world transform. The emitter still gets the world point below.
            a->set_position(offset);
            a->node->set_parent(followed);
            break;
        default: a->set_position(point); break;
        }
        emitter.previous_position = emitter.position;
        emitter.position = point;
        if (attach_actor->group && a->group != attach_actor->group) attach_actor->group->add_actor(a);
    }
    // The actor culls by a sphere round its carrier's place: the emitter's.
    emitter.Object::position = ObjectPoint{emitter.position.x, emitter.position.y, emitter.position.z};
    // Milliseconds become scaled seconds: a tick of 50 ms at a time scale of 2 advances 0.1.
    const float advance = float(sys.tick_game_time_ms) * time_scale / kMsPerSecond;
    const float since = float(now - last_run) * time_scale / kMsPerSecond;
    if (last_run == 0 || emitter.is_visible(view)) {
        // A timed effect that comes back into view catches up the whole gap, so 3 seconds hidden
        // are run as 3 seconds. An endless one advances by a single tick, as does a first run, for
        // which `since` has no earlier run to count from.
        emitter.run(last_run == 0 || end_time == 0 ? advance : since, view);
        last_run = now;
    } else if (now - last_run > u32(index) * kHiddenRunSpread + kHiddenRunInterval) {
        // After the end the whole gap is run, so that leftover particles age and the instance can
        // finish unseen.
        emitter.run(expired() ? since : advance, nullptr);
        last_run = now;
    }
    // Asked again because the run may have ended the last particle; the instance then finishes in
    // this same update.
    if (expired()) {
        if (emitter.live_count() == 0) return 0;
        emitter.stop_emission();
    }
    return 1;
}

void ParticleInstance::deactivate() {
    active = 0;
    // Detaching comes before the move to the origin, which would otherwise be relative to the
    // followed node. restart does not clear these links, so a reused instance relies on their
    // being dropped here.
    attach(nullptr, nullptr);
    set_yaw_source(nullptr);
    emitter.stop_and_hide();
    if (Actor* a = emitter.actor) {
        a->set_yaw(0.0f);
        a->set_position_xyz(0.0f, 0.0f, 0.0f);
    }
    emitter.yaw = 0.0f;
}

// ---- the manager ------------------------------------------------------------

ParticleManager::ParticleManager() { instances.init(sizeof(ParticleInstance*), kGrowStep, 0, 0); }

// Handles count from 1, so 0 and anything beyond the array give null, which the callers take as no
// instance.
ParticleInstance* ParticleManager::instance(i32 handle) const {
    if (handle < 1 || handle > instances.count) return nullptr;
    return *static_cast<ParticleInstance**>(instances.get(handle));
}

i32 ParticleManager::spawn(SceneGroup* group, ParticleEmitter* definition, const D3DVECTOR& offset,
                           const D3DVECTOR& position, i32 mode, float yaw, u32 delay_ms, u32 duration_ms,
                           Object* owner) {
    if (!definition) return 0;
    const ParticleInstance::Start start{group, definition, offset, position, mode, yaw, delay_ms, duration_ms, owner};
    for (u32 i = 0; i < finished_count; ++i) {
        const i32 handle = i32(finished[i]);
        ParticleInstance* parked = instance(handle);
        if (!parked || parked->active || parked->emitter.resource_index != definition->resource_index) continue;
        // Closes the gap and keeps the order, because retire takes the first entry as the oldest:
        // taking 7 out of 4, 7, 9 leaves 4, 9.
        for (u32 j = i + 1; j < finished_count; ++j) finished[j - 1] = finished[j];
        --finished_count;
        parked->restart(start);
        return handle;
    }
    auto* fresh = new ParticleInstance;
    fresh->initialise(start);
    const i32 handle = instances.add(&fresh);
    // update uses the handle to spread the hidden runs.
    fresh->index = u16(handle);
    return handle;
}

void ParticleManager::remove(i32 handle) {
    ParticleInstance* gone = instance(handle);
    if (!gone) return;
    delete gone;
    instances.remove(handle);
    // The freed slot is reused at once: a parked entry must not outlive it,
    // or parking the next effect could delete whatever runs there then.
    u32 kept = 0;
    // Compacts in place; `kept` never passes `i`, so no entry is overwritten before it is read.
    for (u32 i = 0; i < finished_count; ++i)
        if (finished[i] != u32(handle)) finished[kept++] = finished[i];
    finished_count = kept;
}

i32 ParticleManager::retire(i32 handle) {
    ParticleInstance* done = instance(handle);
    // The active test keeps a parked instance from entering the list twice.
    if (!done || !done->active) return 0;
    // A full list gives up its oldest entry, and that instance is deleted for good, its handle
    // with it.
    if (finished_count >= u32(kMaxFinished)) {
        const i32 oldest = i32(finished[0]);
        for (u32 j = 1; j < finished_count; ++j) finished[j - 1] = finished[j];
        --finished_count;
        remove(oldest);
    }
    finished[finished_count++] = u32(handle);
    return 1;
}

void ParticleManager::display(View* view) {
    if (!view || !view->scene) return;
    // The scene keeps no particle state of its own for a view: nothing is
    // prepared before the instances update, and no count is reset after.
    for (i32 handle = instances.count; handle >= 1; --handle) {
        ParticleInstance* running = instance(handle);
        if (!running || !running->active) continue;
        // retire must come before deactivate: it refuses an inactive instance, which would then
        // never reach the finished list for reuse.
        if (!running->update(view) && retire(handle)) running->deactivate();
    }
}

void ParticleManager::delete_all() {
    // Parked instances still hold their slots, so this loop deletes them too; the finished list is
    // only reset afterwards.
    for (i32 handle = 1; handle <= instances.count; ++handle) delete instance(handle);
    instances.clear(true);
    finished_count = 0;
}

i32 ParticleManager::start_instance(i32 handle) {
    ParticleInstance* target = instance(handle);
    // The 0 that spawn returns without a definition ends here as well.
    if (!target) return 0;
    target->emitter.start_in_group(nullptr);
    return 1;
}

i32 ParticleManager::start_instance_in_group(i32 handle, SceneGroup* group) {
    ParticleInstance* target = instance(handle);
    if (!target) return 0;
    target->emitter.start_in_group(group);
    return 1;
}
