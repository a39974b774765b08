/*
 * Keeps the state of rigid bodies in step with their actors and owns the bodies through a list of
 * pointers. Creation zeroes a body, fills its two states, copies the actor's pose into the current
 * one, may look up the ground below, and then makes the placed state equal to it. From then on
 * write_actor moves or turns the actor only where the current state has departed from the placed
 * one. The id comes from the list's array, so it is set last, after init has run.
 */
#include "engine/physics/physics_body.h"

#include <cstring>
#include <type_traits>

#include "engine/nav/mesh_instances.h"
#include "engine/physics/physics_world.h"
#include "platform/d3dx9math.h"

namespace {

D3DVECTOR scaled(const D3DVECTOR& v, float s) { return D3DVECTOR{v.x * s, v.y * s, v.z * s}; }

// A NaN component makes the vectors differ even from themselves, since no comparison with NaN is
// true.
bool differs(const D3DVECTOR& a, const D3DVECTOR& b) { return !(a.x == b.x && a.y == b.y && a.z == b.z); }

// Element (i, j) of R diag(d) R^T: rows i and j of r multiplied term by term and weighted by d.
// With an identity r this is d[i] on the diagonal and 0 off it.
float row_dot(const D3DVECTOR& d, const D3DMATRIX& r, int i, int j) {
    return d.x * r.m[i][0] * r.m[j][0] + d.y * r.m[i][1] * r.m[j][1] + d.z * r.m[i][2] * r.m[j][2];
}

// A body without a moment about an axis (the default) cannot turn about it:
// its inverse moment is 0 rather than an infinity that would turn the
// tensor's off-diagonal products into NaN.
float inverse_moment(float d) { return d != 0 ? 1 / d : 0; }

}  // namespace

void BodyDrive::set(const D3DVECTOR& v, i32 start_ms, u32 duration_ms) {
    vector = v;
    start = start_ms;
    duration = float(duration_ms);
    // Summed unsigned so that the wrap is well defined: a start of 2147483647 and a duration of 1
    // give an end of -2147483648.
    end = i32(u32(start_ms) + duration_ms);
    flag = 0;
}

void BodyDrive::clear() { *this = BodyDrive{}; }

// Kind 2 is fixed but is not among the kinds that sit on the ground, so init leaves its
// above_ground at 1.
bool PhysicsBody::kind_is_fixed(i32 kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 18; }

bool PhysicsBody::kind_sits_on_ground(i32 kind) { return kind == 3 || kind == 4 || kind == 5 || kind == 18; }

bool PhysicsBody::kind_levels_any_slope(i32 kind) {
    switch (kind) {
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19: return true;
    default: return false;
    }
}

// A virtual function or a member with its own copy logic would make the memset below invalid, so
// the build stops here instead.
static_assert(std::is_trivially_copyable_v<PhysicsBody>, "PhysicsBody is cleared byte by byte");
void PhysicsBody::clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// Depends on the horizontal extents alone. With extents 30 and 12, kind 6 gets 10, kind 9 gets 30
// and kind 0 gets 0.
float PhysicsBody::clearance() const {
    const float wider = extents.x > extents.y ? extents.x : extents.y;
    switch (kind) {
    case 6:
    case 7: return wider / 3;
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 17: return wider;
    default: return 0;
    }
}

float PhysicsBody::init(PhysicsWorld*, BodyActor* a, float m, const D3DVECTOR& e, i16 k, i16 place) {
    actor = a;
    mass = m;
    extents = e;
    kind = k;
    aux_mode = 0;
    active_index = 0;
    init_state(&placed);
    init_state(&current);
    read_actor();
    const float c = clearance();
    if (place) {
        const float h = current.position.z;
        if (mesh_instances.count > 0) {
            float g = current.ground_height;
            D3DVECTOR normal;
            const D3DVECTOR at{current.position.x * kUnitsPerMetre, current.position.y * kUnitsPerMetre,
                               h * kUnitsPerMetre};
            // The lookup works in world units, hence the scaling of the metre position above.
            // Start and end are the same point because nothing moves here, and the normal is
            // dropped.
            ground_under(&normal, &g, &current.mesh, &current.face, mesh_layer(), at, at, c, 1);
            current.ground_height = g;
        }
        // Applies even when there are no mesh instances and no ground was looked up.
        if (kind_sits_on_ground(kind)) current.above_ground = 0;
    }
    placed = current;
    return c;
}

// Resets everything but the position. Both tensors are built from principal_inertia, which is
// still zero when a body is being created, so it has to be followed by new tensors once moments
// are assigned.
void PhysicsBody::init_state(PhysicsBodyState* s) const {
    const D3DVECTOR keep = s->position;
    std::memset(static_cast<void*>(s), 0, sizeof(*s));
    s->position = keep;
    s->rotation[0] = 1;
    s->above_ground = 1;
    D3DMATRIX identity;
    D3DXMatrixIdentity(&identity);
    inertia_tensor(principal_inertia, identity, &s->inertia);
    inverse_inertia_tensor(principal_inertia, identity, &s->inverse_inertia);
}

void PhysicsBody::read_actor() {
    if (!actor) return;
    D3DVECTOR p;
    actor->get_position(&p);
    current.position = scaled(p, kMetresPerUnit);
    actor->get_angles(&current.angles.x, &current.angles.y, &current.angles.z);
}

void PhysicsBody::write_actor(const PhysicsWorld& world) {
    if (!actor) return;
    // Compared in metres before converting, so an unmoved actor keeps its exact position instead
    // of one rounded by the trip through metres.
    if (differs(current.position, placed.position)) actor->set_position(scaled(current.position, kUnitsPerMetre));
    if (world.get_body(id) && differs(current.angles, placed.angles))
        actor->set_angles(current.angles.x, current.angles.y, current.angles.z);
}

D3DVECTOR* PhysicsBody::get_world_position(D3DVECTOR* out) const {
    *out = scaled(current.position, kUnitsPerMetre);
    return out;
}

D3DVECTOR* PhysicsBody::centre_offset(D3DVECTOR* out) const {
    *out = D3DVECTOR{0, 0, extents.z / 2};
    return out;
}

void PhysicsBody::set_aux(u16 mode, float a, float b) {
    aux_mode = mode;
    aux_a = a;
    aux_b = b;
}

// Drives a and c exclude each other: setting either clears the other, while b is left alone.
void PhysicsBody::set_drive_a(const D3DVECTOR& v, i32 start, u32 duration) {
    current.drive_a.set(v, start, duration);
    current.drive_c.clear();
}

void PhysicsBody::set_drive_b(const D3DVECTOR& v, i32 start, u32 duration) {
    current.drive_b.set(v, start, duration);
    physics_world.set_body_active(id, 1);
}

void PhysicsBody::set_drive_c(const D3DVECTOR& v, i32 start, u32 duration) {
    current.drive_c.set(v, start, duration);
    current.drive_a.clear();
}

// Only j >= i is computed and then mirrored, as the result is symmetric. `out` is overwritten
// before r is read, so the two must not be the same matrix.
D3DMATRIX* PhysicsBody::inertia_tensor(const D3DVECTOR& d, const D3DMATRIX& r, D3DMATRIX* out) {
    D3DXMatrixIdentity(out);
    for (int i = 0; i < 3; i++)
        for (int j = i; j < 3; j++) out->m[i][j] = out->m[j][i] = row_dot(d, r, i, j);
    return out;
}

D3DMATRIX* PhysicsBody::inverse_inertia_tensor(const D3DVECTOR& d, const D3DMATRIX& r, D3DMATRIX* out) {
    return inertia_tensor(D3DVECTOR{inverse_moment(d.x), inverse_moment(d.y), inverse_moment(d.z)}, r, out);
}

// A cube's moment is m a^2 / 6 about each axis: an edge of 46.1 units is 1 m, so a mass of 6 gives
// 1. The y and z of size are ignored.
D3DVECTOR* PhysicsBody::cube_inertia(float m, const D3DVECTOR& size, D3DVECTOR* out) {
    const float a = size.x / kUnitsPerMetre;
    const float moment = 2 * a * a * m / 12;
    *out = D3DVECTOR{moment, moment, moment};
    return out;
}

PhysicsBodyList::~PhysicsBodyList() { delete_all(); }

void PhysicsBodyList::init() { array.init(i32(sizeof(PhysicsBody*)), 20, 0, 0); }

i32 PhysicsBodyList::create(PhysicsWorld* world, BodyActor* actor, float mass, const D3DVECTOR& extents, i16 kind,
                            i16 place) {
    auto* body = new PhysicsBody;
    body->clear();
    body->init(world, actor, mass, extents, kind, place);
    const i32 id = array.add(&body);
    body->id = id;
    return id;
}

void PhysicsBodyList::destroy(i32 id) {
    if (id < 1 || id > array.count) return;
    // The body goes before its slot, because get needs the slot to find the pointer.
    delete get(id);
    array.remove(id);
}

void PhysicsBodyList::delete_all() {
    for (i32 n = array.count; n >= 1; n--) {
        // Slots already freed answer null and are skipped, so none is removed twice.
        if (PhysicsBody* body = get(n)) {
            delete body;
            array.remove(n);
        }
    }
    array.clear(false);
}

PhysicsBody* PhysicsBodyList::get(i32 id) const {
    if (id < 1) return nullptr;  // the array reads a negative index as its cursor
    void* slot = array.get(id);
    return slot ? *static_cast<PhysicsBody**>(slot) : nullptr;
}
