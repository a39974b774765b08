/*
 * Answers whether a point or an actor has ground below it on the placed mesh instances, and
 * whether an actor's shape is clear of the other bodies' actors. Both actor questions settle the
 * ground first and go through the body list only once that holds. The instances are kept here,
 * while the bodies are reached through a pointer handed to init.
 */
#include "engine/physics/physics_mesh_table.h"

#include "engine/nav/path_mesh.h"
#include "engine/physics/physics_body.h"

namespace {

// The placement questions look positions up on whole units, truncated toward
// zero.
D3DVECTOR truncated(const D3DVECTOR& p) { return D3DVECTOR{float(i32(p.x)), float(i32(p.y)), float(i32(p.z))}; }

// Polygon 0 means nothing was found, which is also the result when the entry has no mesh for the
// selector.
struct Footing {
    i32 floor = 0;
    float floor_height = 0;
    i32 ceiling = 0;
    float ceiling_height = 0;
};

// Floor and ceiling of the entry's mesh at the truncated point.
Footing footing(const MeshInstance& e, const D3DVECTOR& t, i16 selector) {
    Footing f;
    if (PathMesh* mesh = e.mesh(selector))
        mesh->find_floor_and_ceiling(t.x - float(e.offset_x), t.y - float(e.offset_y), t.z, 0, &f.ceiling,
                                     &f.ceiling_height, &f.floor, &f.floor_height, 0);
    return f;
}

D3DVECTOR position_of(const BodyActor& actor) {
    D3DVECTOR p;
    actor.get_position(&p);
    return p;
}

}  // namespace

// The list is borrowed, so it must outlive the placement questions. A null list is allowed: then
// the ground alone decides.
void PhysicsMeshTable::init(PhysicsBodyList* body_list) {
    bodies = body_list;
    instances.count = 0;
}

bool PhysicsMeshTable::add_instance(PathMesh* first, PathMesh* second, i32 offset_x, i32 offset_y, const Box3* bounds) {
    return instances.add(first, second, offset_x, offset_y, bounds);
}

void PhysicsMeshTable::remove_instance(PathMesh* first, PathMesh* second) { instances.remove(first, second); }

bool PhysicsMeshTable::point_on_ground(D3DVECTOR p, i16 selector) {
    const D3DVECTOR t = truncated(p);
    for (i32 i = 0; i < instances.count; i++) {
        const MeshInstance& e = instances.entries[i];
        if (!e.bounds.contains(&p)) continue;
        // Only the first entry holding the point is asked.
        const Footing f = footing(e, t, selector);
        // A point just under the surface still counts, provided the ceiling is less than
        // kCeilingReach above its untruncated height.
        return f.floor != 0 || (f.ceiling != 0 && f.ceiling_height - p.z < kCeilingReach);
    }
    return false;
}

// Tests the shapes as they stand, and also passes over bodies whose id is 0, which actor_is_free
// does not.
bool PhysicsMeshTable::actor_fits(BodyActor* actor, i16 selector) {
    if (!actor) return false;
    const D3DVECTOR t = truncated(position_of(*actor));
    InstanceFloor floor;
    find_instance_floor(instances.entries, instances.count, t, 0, selector, &floor, 1);
    if (!floor.instance || !floor.polygon) return false;
    if (!bodies) return true;
    for (i32 n = bodies->count(); n >= 1; n--) {
        const PhysicsBody* other = bodies->get(n);
        if (!other || other->actor == actor || other->id == 0 || !other->actor) continue;
        if (actor_shapes_meet(actor->shaped(), other->actor->shaped())) return false;
    }
    return true;
}

bool PhysicsMeshTable::actor_is_free(BodyActor* actor, i16 selector) {
    if (!actor) return false;
    const D3DVECTOR t = truncated(position_of(*actor));
    bool grounded = false;
    // Unlike point_on_ground, a containing entry without a floor does not end the search, so
    // overlapping bounds are tried in turn.
    for (i32 i = 0; i < instances.count && !grounded; i++) {
        const MeshInstance& e = instances.entries[i];
        grounded = e.bounds.contains(&t) && footing(e, t, selector).floor != 0;
    }
    if (!grounded) return false;
    if (!bodies) return true;
    const D3DVECTOR still{0, 0, 0};
    for (i32 n = bodies->count(); n >= 1; n--) {
        const PhysicsBody* other = bodies->get(n);
        if (!other || other->actor == actor || !other->actor) continue;
        float t_contact = 0;
        // Neither shape moves, so the sweep serves as a contact test at the present poses and the
        // contact time is not used.
        if (sweep_actor_shapes(&t_contact, actor->shaped(), &still, other->actor->shaped(), &still)) return false;
    }
    return true;
}
