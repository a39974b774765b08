/*
 * Keeps the set of simulated bodies and drives them once per frame. A body lives in `bodies` under
 * its id; while it is switched on, `active` also holds a pointer to it and its active_index names
 * the slot there, 0 meaning off the list. Adding, rebuilding and removing a body go through
 * set_body_active to keep the two in step, and process walks the list. init must run before a body
 * can join it, and set_enabled before process simulates.
 */
#include "engine/physics/physics_world.h"

#include <cmath>

#include "engine/app/sys.h"
#include "engine/nav/path_mesh.h"

namespace {

// Half sizes of an actor's collision shape; shapes of no known kind have none.
D3DVECTOR shape_extents(const BodyActor& actor) {
    const ShapedActor shaped = actor.shaped();
    const CollisionShape& shape = shaped.shape;
    const float* s = shape.s;
    switch (shape.kind) {
    case SHAPE_SPHERE: return D3DVECTOR{s[3], s[3], s[3]};
    // Measured from the actor's origin, not the box's middle: the farther bound counts on each
    // axis, so s[0] = -10 with s[3] = 30 gives 30, not 20.
    case SHAPE_BOX:
        return D3DVECTOR{std::fmax(std::fabs(s[3]), std::fabs(s[0])), std::fmax(std::fabs(s[4]), std::fabs(s[1])),
                         std::fmax(std::fabs(s[5]), std::fabs(s[2]))};
    case SHAPE_CYLINDER: return D3DVECTOR{s[3], s[3], s[4] / 2};
    default: return D3DVECTOR{0, 0, 0};
    }
}

void set_placed_position(PhysicsBodyState& state, const D3DVECTOR& p) {
    state.placed_position[0] = i32(p.x);
    state.placed_position[1] = i32(p.y);
    state.placed_position[2] = i32(p.z);
}

}  // namespace

PhysicsWorld::~PhysicsWorld() { deinit(); }

void PhysicsWorld::init() {
    enabled = 0;
    deep_void = 0;
    single_mesh_tracking = 1;
    clock = sys.game_time_ms;
    mesh_table.init(&bodies);
    if (!active) active = new DynArrayB;
    active->init(i32(sizeof(PhysicsBody*)), 5, 0, 0);
}

void PhysicsWorld::deinit() {
    // The bodies go before the list that points at them; the null test below lets the destructor
    // follow an earlier deinit.
    bodies.delete_all();
    mesh_table.clear();
    if (active) {
        active->clear(false);
        delete active;
        active = nullptr;
    }
}

void PhysicsWorld::reset() {
    deinit();
    init();
}

void PhysicsWorld::set_enabled(i16 flag) {
    enabled = flag;
    // The first step after switching on sees no time from the pause.
    if (flag) clock = sys.game_time_ms;
}

i32 PhysicsWorld::add_body(BodyActor* actor, float mass, i16 kind, i16 dry_run, i16 material, i16 activate) {
    if (!actor) return 0;
    const D3DVECTOR extents = shape_extents(*actor);
    D3DVECTOR at;
    actor->get_position(&at);
    if (dry_run) return kDryRun;
    // A body created active is placed on the ground at once.
    const i32 id = bodies.create(this, actor, mass, extents, kind, activate);
    PhysicsBody* body = bodies.get(id);
    body->material = material;
    set_placed_position(body->current, at);
    if (activate) set_body_active(id, 1);
    return id;
}

void PhysicsWorld::reinit_body(i32 id, float mass, i16 kind, i16 dry_run, i16 material, i16 activate) {
    PhysicsBody* body = bodies.get(id);
    if (!body || !body->actor) return;
    D3DVECTOR at;
    body->actor->get_position(&at);
    const D3DVECTOR extents = shape_extents(*body->actor);
    if (dry_run) return;
    // Taken off the list while active_index still names its slot; the last line puts the body back
    // if asked.
    set_body_active(id, 0);
    body->init(this, body->actor, mass, extents, kind, activate);
    body->material = material;
    set_placed_position(body->current, at);
    set_body_active(id, activate);
}

void PhysicsWorld::remove_body(i32 id) {
    // Must precede destroy, or the list would keep a pointer to a body that is gone.
    if (is_body_active(id)) set_body_active(id, 0);
    bodies.destroy(id);
}

void PhysicsWorld::set_body_active(i32 id, i16 on) {
    PhysicsBody* body = bodies.get(id);
    if (!body) return;
    if (on) {
        // Activation before init has no list to join.
        if (body->active_index == 0 && active) body->active_index = active->add(&body);
        return;
    }
    // A body already off returns here, so its state is not settled a second time.
    if (body->active_index == 0) return;
    // Settled where it stands: on its ground, without motion or timed drives.
    PhysicsBodyState& s = body->current;
    s.drive_a.duration = 0;
    s.drive_a.flag = 0;
    s.drive_c.duration = 0;
    s.drive_c.flag = 0;
    // ground_height is in world units and position in metres, hence the division.
    s.position.z = s.ground_height / kUnitsPerMetre;
    s.above_ground = 1;
    s.linear_motion = D3DVECTOR{0, 0, 0};
    s.angular_motion = D3DVECTOR{0, 0, 0};
    if (active) active->remove(body->active_index);
    body->active_index = 0;
}

i32 PhysicsWorld::is_body_active(i32 id) const {
    const PhysicsBody* body = bodies.get(id);
    return body && body->active_index != 0 ? 1 : 0;
}

void PhysicsWorld::process() {
    ::visit_counter = 0;
    const u32 now = sys.game_time_ms;
    // While paused or not yet started, only the clock moves on, so no time builds up to be
    // simulated later.
    if (clock == 0 || enabled == 0) {
        clock = now;
        return;
    }
    // Covers every body with an actor, simulated or not, before the first step runs.
    for (i32 n = bodies.count(); n >= 1; n--) {
        PhysicsBody* body = bodies.get(n);
        if (!body || !body->actor) continue;
        if (i32* counter = body->actor->group_frame_counter()) *counter = 0;
    }
    // Looks the slot up afresh on each call, because a pointer kept across a step could be stale.
    const auto entry = [this](i32 n) -> PhysicsBody* {
        void* slot = active->get(n);
        PhysicsBody* body = slot ? *static_cast<PhysicsBody**>(slot) : nullptr;
        return body && body->active_index != 0 && body->id != 0 ? body : nullptr;
    };
    // Milliseconds; the unsigned difference stays right when the game time wraps round.
    const float elapsed = float(now - clock);
    for (i32 n = active ? active->count : 0; n >= 1; n--) {
        PhysicsBody* body = entry(n);
        if (!body) continue;
        body->read_actor();
        // Fixed kinds skip the integrator but are still read from and written back to their actor.
        if (!PhysicsBody::kind_is_fixed(body->kind)) integrator.step(body, this, now, elapsed, &mesh_table);
        // The step may have switched the body off or removed it.
        if (PhysicsBody* still = entry(n)) still->write_actor(*this);
    }
    clock = now;
}
