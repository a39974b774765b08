#pragma once
// The rigid-body world: the global `physics_world` keeps the bodies, each
// bound to an actor, the list of bodies it simulates, its own table of placed
// walk meshes, and a game-time clock. Once per frame `process` copies each
// simulated body's actor into the body, lets the integrator step it and copies
// the result back. Bodies stand on the walk meshes placed through the global
// `mesh_instances`; the ground operations live in physics_ground.cpp. The
// game constructs the world and otherwise leaves it alone.
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_integrator.h"
#include "engine/physics/physics_mesh_table.h"

class MeshPolygon;

class PhysicsWorld {
public:
    // Height reported where no mesh holds a point, with `deep_void` set.
    static constexpr float kVoidHeight = -5000;
    // Layer argument of the passability operations that means both layers.
    static constexpr i32 kBothLayers = -1;
    // Answers of move_body.
    enum : i32 { MOVE_REFUSED = 0, MOVE_DONE = 1, MOVE_NO_ACTOR = 2 };
    // Value returned by add_body for a dry run.
    static constexpr i32 kDryRun = -2;

    PhysicsWorld() = default;
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void init();
    void deinit();
    void reset();
    void set_enabled(i16 flag);

    i32 add_body(BodyActor* actor, float mass, i16 kind, i16 dry_run, i16 material, i16 activate);
    void reinit_body(i32 id, float mass, i16 kind, i16 dry_run, i16 material, i16 activate);
    void remove_body(i32 id);
    void set_body_active(i32 id, i16 on);
    i32 is_body_active(i32 id) const;
    PhysicsBody* get_body(i32 id) const { return bodies.get(id); }
    i32 active_count() const { return active ? active->count - active->free_count() : 0; }

    void process();

    // Ground under a point of a mesh placed in `mesh_instances`.
    void get_ground(D3DVECTOR* normal, float* height, PathMesh* mesh, i32 polygon, float x, float y, i32 kind) const;
    void get_ground_normal(D3DVECTOR* normal, PathMesh* mesh, i32 polygon, float x, float y) const;
    void locate_body(i32 id);
    // Moves the body's footing and the actor to `to`, whose z becomes the
    // ground height.
    i32 move_body(BodyActor* actor, PhysicsBody* body, const D3DVECTOR& from, D3DVECTOR* to);
    i32 set_actor_angles(BodyActor* actor, float heading, float pitch, float roll);
    i32 track_on_meshes(PathMesh** mesh, i32* polygon, i32 layer, const D3DVECTOR& from, const D3DVECTOR& to,
                        float size) const;
    // From and to in the mesh's own integer coordinates.
    i32 track_across_meshes(PathMesh** mesh, i32* polygon, i16 layer, const i32 from[3], const i32 to[3]) const;
    // The polygon changed (1-based, 0 = none).
    i32 set_passability_at(float x, float y, float z, i32 layer, i8 value, PathMesh** out_mesh);
    i32 set_passability_in_box(const Box3& box, const D3DMATRIX* transform, i32 layer, i8 value, u8 whole);

    PhysicsIntegrator integrator;
    PhysicsMeshTable mesh_table;
    u32 clock = 0;                // game time at the end of the last process; 0 = not started
    DynArrayB* active = nullptr;  // of PhysicsBody*, null outside init..deinit
    i16 enabled = 0;
    i16 deep_void = 0;
    i16 single_mesh_tracking = 0;
    PhysicsBodyList bodies;

private:
    bool body_stands_on(const MeshPolygon& polygon, i32 layer) const;
};

extern PhysicsWorld physics_world;
