#pragma once
// The physics world's own list of placed walk meshes, beside a pointer to the
// world's body list, and the three placement questions asked of it: whether a
// point stands on ground, whether an actor has ground under it and overlaps
// no other body, and whether an actor has a floor under it and touches no
// other body. Positions are truncated toward zero before any lookup.
#include "engine/nav/mesh_instances.h"

class BodyActor;
class PhysicsBodyList;

class PhysicsMeshTable {
public:
    // A polygon this close above a point with no floor under it still
    // counts as its ground.
    static constexpr float kCeilingReach = 20;

    PhysicsMeshTable() = default;
    ~PhysicsMeshTable() { instances.count = 0; }
    PhysicsMeshTable(const PhysicsMeshTable&) = delete;
    PhysicsMeshTable& operator=(const PhysicsMeshTable&) = delete;

    void init(PhysicsBodyList* body_list);
    void clear() { instances.count = 0; }

    // False (nothing added) when the table is full; a pair already listed is kept.
    bool add_instance(PathMesh* first, PathMesh* second, i32 offset_x, i32 offset_y, const Box3* bounds);
    // The last entry with the pair goes; the later ones move down.
    void remove_instance(PathMesh* first, PathMesh* second);

    bool point_on_ground(D3DVECTOR p, i16 selector);
    bool actor_fits(BodyActor* actor, i16 selector);
    bool actor_is_free(BodyActor* actor, i16 selector);
    bool accept_pair(const void*, const void*) const { return true; }

    PhysicsBodyList* bodies = nullptr;
    MeshInstanceList instances = {};
};
