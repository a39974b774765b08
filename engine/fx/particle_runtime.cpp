// One frame of a running particle effect: particles age, move, change by
// their rates and events, die, and are born at the scripted rate.
#include <algorithm>
#include <cmath>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/angle.h"
#include "engine/base/misc.h"
#include "engine/fx/particle.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_event.h"
#include "engine/fx/particle_math.h"
#include "engine/fx/particle_state.h"
#include "engine/fx/tokenizer.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "platform/d3dx9math.h"

namespace {

// How strongly particles are pulled along when the emitter moves.
constexpr float kFollowScale = 10.0f;
// Bounds of the divisor in Particle::update, which is ten times the length of the movement. A
// movement of length 0.05 gives 0.5, raised to 1, and is applied whole; length 2 gives 20, a shift
// of 0.1; length 5 gives 50, cut to 40, a shift of 0.125.
constexpr float kFollowMin = 1.0f;
constexpr float kFollowMax = 40.0f;

using namespace particle_math;

// Packs the four channels into one word so that update can tell with a single comparison whether
// the colour changed.
u32 colour_word(const Particle& p) { return u32(p.red) | u32(p.green) << 8 | u32(p.blue) << 16 | u32(p.alpha) << 24; }

// A channel moved by its rate and held inside 0..255.
void move_channel(u8& channel, float rate, float dt) {
    // The limit is tested on the float, before the narrowing to u8 could wrap. The fraction is
    // dropped: 100 at rate -30 over 0.02 becomes 99.4 and is stored as 99.
    if (rate < 0.0f && channel != 0) {
        const float v = float(channel) + rate * dt;
        channel = v <= 0.0f ? 0 : u8(i32(v));
    } else if (rate > 0.0f && channel != 255) {
        const float v = float(channel) + rate * dt;
        channel = v >= 255.0f ? 255 : u8(i32(v));
    }
}

}  // namespace

// ---- particles --------------------------------------------------------------

// The emitter's heading as a turn about the third axis, made at its first use
// in a sequence's step: only model particles and orbits read it, and most
// sequences have neither. Made from the same yaw, it is the same bits.
struct ParticleTurn {
    explicit ParticleTurn(float heading) : yaw(heading) {}

    float yaw;
    bool made = false;
    D3DMATRIX matrix;  // written at the first get

    const D3DMATRIX& get() {
        if (!made) {
            D3DXMatrixRotationZ(&matrix, yaw);
            made = true;
        }
        return matrix;
    }
};

// Resets everything but in_use, which tells the pool that the slot is taken. The model pointer is
// overwritten without being freed, so this is for a slot that holds no model.
void Particle::init() {
    const i32 keep_in_use = in_use;
    *this = Particle{};
    in_use = keep_in_use;
    alive = 1;
    lifetime = 1.0f;
    unused_scale = 1.0f;
    size = 1.0f;
    red = green = blue = alpha = 255;
}

// Asked for every live particle every frame from the sequence's step below,
// its one caller: taken into that loop.
[[gnu::always_inline]] bool Particle::update(float dt, const D3DVECTOR& origin, const D3DVECTOR& movement, i32 mode,
                                             ParticleTurn& turn) {
    // False means dead or expired, and the caller then kills the particle. On expiry only the
    // clocks have moved; position and model stay as they were.
    if (!alive) return false;
    // Spent once, on the first step after birth, so particles born in the same frame do not
    // advance in lockstep. With an offset of 0.01 and dt 0.016 the first step covers 0.026.
    if (birth_offset > 0.0f) {
        dt += birth_offset;
        birth_offset = 0.0f;
    }
    age += dt;
    event_clock += dt;
    if (age >= lifetime) return false;
    V3 local = V3(local_position) + V3(velocity) * dt;
    if (mode != 0) {
        if (!is_zero(movement)) {
            const V3 m(movement);
            float f = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z) * kFollowScale;
            f = f < kFollowMin ? kFollowMin : f > kFollowMax ? kFollowMax : f;
            // The movement runs from the emitter's new position back to its old one. Mode 3 adds
            // all of it, which leaves the particle behind where it was; other modes add a
            // fraction, so the particle is mostly carried along.
            local = mode == 3 ? local + m : local + m * (1.0f / f);
        }
        if (model && mode != 2) {
            // Model actors stand in the world: their offset turns with the emitter.
            D3DVECTOR turned;
            D3DXVec3TransformNormal(&turned, &local, &turn.get());
            world_position = V3(origin) + V3(turned);
        } else {
            world_position = V3(origin) + local;
        }
    } else {
        // Mode 0 integrates the world position directly, so a particle already born ignores where
        // the emitter goes.
        world_position = V3(world_position) + V3(velocity) * dt;
    }
    local_position = local;
    if (size_rate != 0.0f) size += size_rate * dt;
    const u32 before = colour_word(*this);
    move_channel(red, red_rate, dt);
    move_channel(green, green_rate, dt);
    move_channel(blue, blue_rate, dt);
    move_channel(alpha, alpha_rate, dt);
    // Changed after the position, so this step moved with the velocity it started with and the
    // rate shows from the next step on.
    velocity = V3(velocity) + V3(velocity_rate) * dt;
    // A model that has faded out is left alone.
    if (model && !(alpha_rate < 0.0f && alpha == 0)) {
        model->set_position(world_position);
        if (size_rate != 0.0f && model->mesh) model->set_scale_z(size);
        if (model->mesh && colour_word(*this) != before) model->mesh->color = colour();
    }
    return true;
}

// The model leaves its group but stays allocated in the slot, so that revive can put it back. Only
// free_model destroys it.
void Particle::kill() {
    if (model && model->group) model->group->remove_actor(model);
    alive = 0;
    age = 0.0f;
}

void Particle::revive(SceneGroup* group) {
    alive = 1;
    if (model && group && model->group != group) group->add_actor(model);
}

void Particle::free_model() {
    if (model) {
        // The node and the group still refer to the actor, so both ties are cut before it is
        // freed. The pointer is then nulled, and a second call only clears alive.
        if (model->node) model->node->set_parent(nullptr);
        if (model->group) model->group->remove_actor(model);
        model->free();
        delete model;
        model = nullptr;
    }
    alive = 0;
}

// ---- sequences --------------------------------------------------------------

void ParticleEventSequence::run_events(Particle& p) {
    // Events count from 1, and a next_event of 0 is read as 1. The list is taken to be in time
    // order, since the pass stops at the first event that lies ahead of the clock.
    i32 i = p.next_event > 0 ? p.next_event : 1;
    // Event timers that keep drawing the clock back onto themselves could
    // replay forever; a pass applies a bounded number of events.
    i32 budget = 4 * events.count + 16;
    while (i <= events.count && budget-- > 0) {
        ParticleEvent* e = event(i);
        if (e->time > p.event_clock) break;
        const float clock = p.event_clock;
        e->apply(p);
        if (p.event_clock != clock) {
            // The clock was set: go on from the first event not before it.
            i32 next = i + 1;
            // With events at 0, 0.5 and 1, a clock set to 0.5 by the third event resumes at the
            // second. If no event is that late, the pass simply goes on to the following one.
            for (i32 j = 1; j <= events.count; ++j)
                if (event(j)->time >= p.event_clock) {
                    next = j;
                    break;
                }
            i = next;
        } else {
            ++i;
        }
    }
    // May be one past the last event, which marks the list as finished until the clock is set or
    // the particle is reborn.
    p.next_event = u16(i);
}

void ParticleEventSequence::birth(ParticleSequenceState& state, i32 n, const D3DVECTOR& at,
                                  const ParticleRunFrame& frame) {
    // Shared by new and recycled slots. It sets no size, colour or rate itself: a new slot has the
    // defaults from init, while a recycled one enters run_events with the values its last particle
    // left.
    Particle& p = *state.particle(n);
    p.lifetime = lifetime.pick();
    const V3 r = emit_radius.pick();
    ByteAngle turn;
    turn.set_radians(frame.yaw);
    const float s = turn.sin();
    const float c = turn.cos();
    // Only the random radius turns with the emitter's yaw. The offset is added afterwards and
    // keeps its scripted direction.
    const V3 turned(c * r.x - s * r.y, c * r.y + s * r.x, r.z);
    // In these modes the birth point varies along the emitter's path, so it has to be part of
    // local_position, from which update rebuilds the world position every frame.
    if (frame.mode == 3 || frame.mode == 4) {
        p.local_position = turned + V3(offset) + V3(at);
        p.world_position = p.local_position;
    } else {
        p.local_position = turned + V3(offset);
        p.world_position = V3(at) + V3(p.local_position);
    }
    p.velocity = spawn_dir.pick();
    p.orbit_speed = rotation_speed.pick();
    p.spin_speed = self_rot_speed.pick();
    // The remainder keeps the head start shorter than the life: a draw of 0.07 with a lifetime of
    // 0.03 becomes 0.01. A zero lifetime is skipped because fmod by zero gives NaN.
    if (p.lifetime != 0.0f) p.birth_offset = std::fmod(misc.random_float(0.0f, frame.dt), p.lifetime);
    p.event_clock = 0.0f;
    p.age = 0.0f;
    p.next_event = 1;
    // Events due at time 0 take effect at birth, which is why the clock and next_event are reset
    // first.
    run_events(p);
    if (is_smo)
        birth_model(state, n, frame);
    else
        p.alive = 1;
}

i32 ParticleEventSequence::create_particle(ParticleSequenceState& state, const D3DVECTOR& at,
                                           const ParticleRunFrame& frame) {
    const i32 n = state.add_particle();
    state.particle(n)->init();
    birth(state, n, at, frame);
    return n;
}

void ParticleEventSequence::recycle_particle(ParticleSequenceState& state, i32 n, const D3DVECTOR& at,
                                             const ParticleRunFrame& frame) {
    // No init here: it would wipe the model pointer that kill left in the slot.
    birth(state, n, at, frame);
}

// Steps the living particles first and emits last, so a newborn is not aged in its own frame;
// birth_offset makes up for part of that on its next step.
void ParticleEventSequence::update(const ParticleRunFrame& frame, ParticleSequenceState& state) {
    const float dt = frame.dt;
    const D3DVECTOR& origin = frame.origin;
    D3DVECTOR movement = frame.movement;
    const i32 mode = frame.mode;
    if (mode == 2 && frame.world) {
        // Particles of a node-following effect live in the node's space.
        D3DXMATRIX inverse;
        // The movement is a difference of two positions, so it goes through TransformNormal, which
        // leaves out the matrix's translation.
        D3DXMatrixInverse(&inverse, nullptr, frame.world);
        D3DXVec3TransformNormal(&movement, &movement, &inverse);
    }
    // Tested once per step; a zero range saves three random draws per particle.
    const bool has_gravity = !is_zero(gravity.min) || !is_zero(gravity.max);
    ParticleTurn turn_axis(frame.yaw);
    D3DVECTOR axis{};
    if (has_rotation) D3DXVec3TransformNormal(&axis, &rotation_axis, &turn_axis.get());
    // Copies whose addresses no call outside this file sees: the loop may
    // read them once, not again after every particle's writes.
    const D3DVECTOR step_origin = origin;
    const D3DVECTOR step_movement = movement;
    // Covers every slot, free ones included, hence the in_use test below.
    for (i32 n = state.slot_count(); n >= 1; --n) {
        Particle& p = *state.particle(n);
        if (!p.in_use || !p.alive) continue;
        if (!p.update(dt, step_origin, step_movement, mode, turn_axis)) {
            state.kill_particle(n);
            continue;
        }
        if (texture_count > 1 && !is_smo) {
            const float timer = p.frame_timer + dt;
            // The timer restarts from zero and drops any excess, so a step advances one picture at
            // most. With a period of 0.1 and dt 0.03 the picture changes on every fourth step, at
            // 0.12.
            if (timer >= texture_period) {
                p.frame = u16(r_change ? misc.random(texture_count) : (p.frame + 1) % texture_count);
                p.frame_timer = 0.0f;
            } else {
                p.frame_timer = timer;
            }
        }
        if (has_gravity) {
            // Drawn anew for each particle on each step, so a range with different ends makes the
            // pull flicker. It reaches the position on the next step, since update has already
            // moved the particle.
            p.velocity.x += dt * misc.random_float(gravity.min.x, gravity.max.x);
            p.velocity.y += dt * misc.random_float(gravity.min.y, gravity.max.y);
            p.velocity.z += dt * misc.random_float(gravity.min.z, gravity.max.z);
        }
        if (has_rotation) {
            const float step = p.orbit_speed * dt * kTurnRadians;
            p.orbit_angle += step;
            if (p.orbit_angle <= -kTurnRadians) p.orbit_angle += kTurnRadians;
            if (p.orbit_angle >= kTurnRadians) p.orbit_angle -= kTurnRadians;
            // In mode 0 the world position still holds the earlier turns, so this step's angle is
            // enough. For a model in the other modes update has just rebuilt the position from
            // local_position, so the whole accumulated angle is applied.
            const float angle = (p.model && mode != 0) ? p.orbit_angle : step;
            D3DMATRIX orbit;
            D3DXMatrixRotationAxis(&orbit, &axis, angle);
            const V3 centre = V3(rotation_center) + V3(origin);
            D3DVECTOR arm = V3(p.world_position) - centre;
            D3DXVec3TransformCoord(&arm, &arm, &orbit);
            p.world_position = V3(arm) + centre;
            if (p.model) p.model->set_position(p.world_position);
        }
        // Most frames no event is due: the pass would stop at the first
        // event it looked at, leaving the particle's place in the list.
        const i32 next = p.next_event > 0 ? p.next_event : 1;
        if (next <= events.count && event(next)->time <= p.event_clock)
            run_events(p);
        else
            p.next_event = u16(next);
    }
    // A copy, since the frame is const: emission must see the movement in the same space as the
    // particle loop.
    ParticleRunFrame turned = frame;
    turned.movement = movement;
    emit(turned, state);
}

void ParticleEventSequence::emit(const ParticleRunFrame& frame, ParticleSequenceState& state) {
    const float dt = frame.dt;
    const D3DVECTOR& origin = frame.origin;
    const D3DVECTOR& movement = frame.movement;
    const i32 mode = frame.mode;
    if (state.stopped) return;
    // In double: a script's delay may be negative or beyond the clock's range.
    if (double(sys.game_time_ms) < double(state.start_time) + double(time_delay_ms)) return;
    // Whole births are made now and the fraction is saved. At rate 24 and dt 0.0625 the amount is
    // 1.5: the first two frames give one birth each and leave 0.5, then 1.0, which is not above 1;
    // the third reaches 1.5 and gives two.
    const float amount = emit_rate.pick() * dt;
    i32 n = truncate_to_i32(amount);
    state.emit_remainder += amount - float(n);
    if (state.emit_remainder > 1.0f) {
        const i32 whole = truncate_to_i32(state.emit_remainder);
        n += whole;
        state.emit_remainder -= float(whole);
    }
    // Kept apart from n, which counts down, so the path fractions below share one divisor.
    const i32 total = n;
    // In modes 3 and 4 the frame's particles are spread along the path the
    // emitter moved.
    auto birth_point = [&](i32 k) {
        if ((mode != 3 && mode != 4) || total <= 0) return D3DVECTOR(origin);
        // Four births lie at 0, 1/4, 1/2 and 3/4 of the way from the current position back towards
        // the previous one.
        return D3DVECTOR(V3(origin) + V3(movement) * (float(k) / float(total)));
    };
    // Counts a birth; true when a looping sequence has emitted all it may.
    auto counted_out = [&] {
        if (!loop) return false;
        ++state.emitted;
        if (state.emitted >= num_particles) {
            state.stopped = 1;
            return true;
        }
        return false;
    };
    i32 k = 0;
    // Dead particles are reused before the pool grows. live_count here means occupied slots, dead
    // ones included.
    for (i32 slot = state.live_count(); slot >= 1 && n > 0; --slot) {
        Particle* p = state.particle(slot);
        if (!p || p->alive) continue;
        recycle_particle(state, slot, birth_point(k++), frame);
        --n;
        if (counted_out()) return;
    }
    for (k = 0; k < n; ++k) {
        // Births beyond the limit are dropped, not carried over: with 98 occupied slots and a
        // limit of 100, a request for five adds two.
        if (state.live_count() >= num_particles) return;
        create_particle(state, birth_point(k), frame);
        if (counted_out()) return;
    }
}

// ---- emitters ---------------------------------------------------------------

void ParticleEmitter::share_sequences(ParticleEmitter& from) {
    if (!from.sequences) return;
    // Borrowing from a borrower goes straight to the real owner, so every reference is counted in
    // one place.
    ParticleEmitter* owner = from.owns_sequences ? &from : from.definition;
    // An owner must not borrow from itself, because drop_sequences would delete the very list it
    // is about to share.
    if (!owner || owner == this) return;
    drop_sequences();
    owns_sequences = 0;
    definition = owner;
    ++owner->ref_count;
    sequences = owner->sequences;
}

void ParticleEmitter::drop_sequences() {
    delete[] sequence_states;
    sequence_states = nullptr;
    state_count = 0;
    // An owner destroys its list; a borrower only gives back its reference, and the last one to do
    // so starts the owner's idle countdown. Either way the emitter ends up empty and marked as
    // owner, ready for a new list.
    if (owns_sequences) {
        clear_sequences();
        delete sequences;
    } else if (definition && --definition->ref_count == 0) {
        definition->idle_countdown = kIdleCountdown;
    }
    sequences = nullptr;
    definition = nullptr;
    owns_sequences = 1;
}

void ParticleEmitter::make_states() {
    // Existing states are kept, so repeated calls do not lose running particles. The count stays
    // fixed until the states are dropped.
    if (!sequence_states && sequence_count() > 0) {
        state_count = sequence_count();
        sequence_states = new ParticleSequenceState[size_t(state_count)];
    }
}

void ParticleEmitter::reserve_quads() {
    if (!mesh) return;
    // A mesh's indices are 16-bit: no more quads than that can reach.
    constexpr i64 kMaxQuads = 65536 / 4;
    i64 quads = 0;
    for (i32 i = 1; i <= sequence_count(); ++i) {
        const ParticleEventSequence& s = *sequence(i);
        if (!s.is_smo && s.num_particles > 0) quads += s.num_particles;
    }
    quads = std::min(quads, kMaxQuads);
    // Sized with the counts set aside: the mesh may hold this frame's quads.
    const i32 vertices = mesh->vertex_count, triangles = mesh->triangle_count;
    mesh->vertex_count = mesh->triangle_count = 0;
    // A quad takes four vertices and two triangles, so the 16384-quad cap comes to 65536 vertices,
    // the reach of a 16-bit index.
    if (mesh->vertex_capacity < 4 * quads) mesh->reserve_vertices(i32(4 * quads), 0);
    if (mesh->triangle_capacity < 2 * quads) mesh->reserve_triangles(i32(2 * quads), 0);
    mesh->vertex_count = vertices;
    mesh->triangle_count = triangles;
}

void ParticleEmitter::start_emission() {
    make_states();
    reserve_quads();
    for (i32 i = 0; i < state_count; ++i) {
        sequence_states[i].stopped = 0;
        // Each sequence's time_delay_ms is counted from this moment. Particles still alive from
        // before are left alone.
        sequence_states[i].start_time = sys.game_time_ms;
    }
}

void ParticleEmitter::stop_emission() {
    make_states();
    // Only births stop; run goes on stepping the living particles until they expire.
    for (i32 i = 0; i < state_count; ++i) sequence_states[i].stopped = 1;
}

i32 ParticleEmitter::live_count() const {
    i32 total = 0;
    for (i32 i = 0; sequence_states && i < state_count; ++i)
        if (sequence_states[i].has_live) total += sequence_states[i].live_count();
    return total;
}

void ParticleEmitter::run(float dt, View* view) {
    if (!running) return;
    if (mesh) mesh->clear();
    make_states();
    TransformNode* node = actor ? actor->node : nullptr;
    D3DMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The world matrix is read through a reference below, so it has to be brought up to date
    // first.
    if (node) node->update_world(1);
    const D3DMATRIX& world = node ? node->world : identity;
    for (i32 i = sequence_count(); i >= 1; --i) {
        ParticleEventSequence& s = *sequence(i);
        ParticleSequenceState& state = sequence_states[i - 1];
        // Mode 0 runs everything in world space and mode 2 everything in the actor's; in the other
        // modes quads use actor space and models world space. In actor space the origin is zero
        // and the emitter's motion arrives as movement instead.
        const bool actor_space = (attach_mode != 0 && !s.is_smo) || attach_mode == 2;
        const D3DVECTOR zero{0.0f, 0.0f, 0.0f};
        ParticleRunFrame frame{};
        frame.dt = dt;
        frame.origin = actor_space ? zero : position;
        frame.movement = actor_space ? D3DVECTOR(V3(previous_position) - V3(position)) : zero;
        frame.yaw = yaw;
        frame.node = node;
        frame.world = &world;
        frame.mode = attach_mode;
        frame.source_blend = source_blend;
        frame.dest_blend = dest_blend;
        frame.group = actor ? actor->group : nullptr;
        s.update(frame, state);
        // Without a view the particles still age and move; only the drawing work is skipped.
        if (!view) continue;
        if (s.is_smo)
            s.turn_models(*view, yaw, dt, state);
        else if (mesh)
            s.render(*mesh, *view, world, source_blend, dest_blend, dt, state);
    }
}

void ParticleEmitter::release(bool keep_mesh) {
    // Makes a second release do nothing.
    if (!initialised) return;
    delete[] sequence_states;
    sequence_states = nullptr;
    state_count = 0;
    drop_sequences();
    if (actor) {
        if (actor->group) actor->group->remove_actor(actor);
        // Called while the actor and mesh still exist, but after the actor has left its group and
        // the sequences are gone.
        if (release_callback) release_callback(*this);
        // The emitter owns its mesh: the actor and the actor's definition,
        // which carries it as its model, let go of it before they are freed.
        if (mesh) {
            for (i32 i = 0; mesh->nodes && i < mesh->node_count; ++i) mesh->nodes[i].set_parent(nullptr);
            if (actor->def && actor->def->model && actor->def->model->mesh == mesh) actor->def->model->mesh = nullptr;
        }
        if (actor->mesh == mesh) actor->mesh = nullptr;
        actor->free();
        delete actor;
        actor = nullptr;
    }
    // With keep_mesh the emitter just forgets the pointer, so whoever wants the mesh must already
    // hold it.
    if (!keep_mesh) free_mesh();
    mesh = nullptr;
    initialised = 0;
}

i32 ParticleEmitter::start_in_group(SceneGroup* group) {
    if (running) return 0;
    running = 1;
    start_emission();
    started_in_group = 1;
    if (actor && group) group->add_actor(actor);
    return 1;
}

// Unlike stop_emission, this ends the living particles at once and takes the actor out of its
// group.
void ParticleEmitter::stop_and_hide() {
    running = 0;
    if (actor && actor->group) actor->group->remove_actor(actor);
    for (i32 i = 0; sequence_states && i < state_count; ++i) sequence_states[i].hide_all();
}

bool ParticleEmitter::is_visible(View* view) const {
    if (!actor) return false;
    // An actor whose mesh is empty counts as visible without a cull test, so an effect with no
    // quads at the moment is not ruled out.
    return (actor->mesh && actor->mesh->vertex_count == 0) || actor->cull(view, 1) != 0;
}

i32 ParticleEmitter::set_running(u8 on) {
    // The result tells only whether the emitter was idle before the call, whatever value is being
    // set.
    const i32 was = running;
    running = on;
    return was ? 0 : 1;
}

bool ParticleEmitter::all_model_sequences() const {
    for (i32 i = 1; i <= sequence_count(); ++i)
        if (!sequence(i)->is_smo) return false;
    // Also true when there are no sequences.
    return true;
}

// Leaves running and the actor's group untouched, but marks each state stopped, so nothing is born
// until start_emission.
void ParticleEmitter::hide_all() {
    if (mesh) mesh->clear();
    for (i32 i = 0; sequence_states && i < state_count; ++i) {
        sequence_states[i].hide_all();
        sequence_states[i].stopped = 1;
    }
}

void ParticleEmitter::free_mesh() { delete_mesh(mesh); }
