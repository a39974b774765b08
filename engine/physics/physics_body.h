#pragma once
// One rigid body of the physics world, bound to an actor of the 3D engine.
// The world copies the actor into `current` before each step and back after
// it; `placed` is the state at the body's last placement, against which
// `current` is compared to decide whether the actor must move or turn. A
// state's position is in metres; ground heights and placed positions stay in
// world units. The actor is reached through `BodyActor`, the narrow seam of
// what the physics code reads and writes of an actor.
#include "engine/base/dyn_array.h"
#include "engine/physics/actor_shapes.h"

class PathMesh;
class PhysicsWorld;

// What the physics code needs of an actor; `ActorBody`
// (engine/model/actor_body.h) is the one for the engine's actors.
class BodyActor {
public:
    virtual ~BodyActor() = default;
    virtual void get_position(D3DVECTOR* out) const = 0;
    virtual void set_position(const D3DVECTOR& p) = 0;
    virtual void get_angles(float* heading, float* pitch, float* roll) const = 0;
    virtual void set_angles(float heading, float pitch, float roll) = 0;
    // Collision shape, uniform scale and root node for the pair tests.
    virtual ShapedActor shaped() const = 0;
    // The per-frame counter of the scene group the actor stands in; null
    // outside any group.
    virtual i32* group_frame_counter() = 0;
};

// World units per metre, and its reciprocal, each as the stored states use it.
constexpr float kUnitsPerMetre = 46.1f;
constexpr float kMetresPerUnit = 0.021691974f;

struct BodyDrive {
    D3DVECTOR vector;
    i32 start;       // game clock, ms
    float duration;  // ms
    i32 end;         // start + duration, wrapping like any 32-bit sum
    u16 flag;

    void set(const D3DVECTOR& v, i32 start_ms, u32 duration_ms);
    void clear();
};

struct PhysicsBodyState {
    D3DVECTOR linear_motion;
    D3DVECTOR angular_motion;
    D3DMATRIX inertia;
    D3DMATRIX inverse_inertia;
    D3DVECTOR angles;  // heading, pitch, roll
    float rotation[4];
    D3DVECTOR position;  // metres
    i32 placed_position[3];
    i32 face;  // 1-based polygon of `mesh`, 0 = none
    PathMesh* mesh;
    u16 above_ground;
    float ground_height;  // world units
    BodyDrive drive_a;
    BodyDrive drive_b;
    BodyDrive drive_c;
};

class PhysicsBody {
public:
    // Kinds that the world's step leaves alone, and that placement puts
    // on the ground (above_ground 0).
    static bool kind_is_fixed(i32 kind);
    static bool kind_sits_on_ground(i32 kind);
    // Kinds whose ground normal reports up as soon as it faces up at all.
    static bool kind_levels_any_slope(i32 kind);

    void clear();
    // Answers the clearance the ground lookup used.
    float init(PhysicsWorld* world, BodyActor* actor, float mass, const D3DVECTOR& extents, i16 kind, i16 place);
    void init_state(PhysicsBodyState* state) const;
    void read_actor();
    void write_actor(const PhysicsWorld& world);
    D3DVECTOR* get_world_position(D3DVECTOR* out) const;
    D3DVECTOR* centre_offset(D3DVECTOR* out) const;
    i32 mesh_layer() const { return kind != 0 ? 1 : 0; }
    float clearance() const;
    void set_aux(u16 mode, float a, float b);

    // Drives of the current state. Setting drive b switches the body on in
    // the world singleton.
    void set_drive_a(const D3DVECTOR& v, i32 start, u32 duration);
    void set_drive_b(const D3DVECTOR& v, i32 start, u32 duration);
    void set_drive_c(const D3DVECTOR& v, i32 start, u32 duration);

    // R diag(d) R^T on the upper 3 x 3 block, identity elsewhere.
    static D3DMATRIX* inertia_tensor(const D3DVECTOR& d, const D3DMATRIX& r, D3DMATRIX* out);
    static D3DMATRIX* inverse_inertia_tensor(const D3DVECTOR& d, const D3DMATRIX& r, D3DMATRIX* out);
    // Principal moments of a solid cube whose edge is size.x world units.
    static D3DVECTOR* cube_inertia(float mass, const D3DVECTOR& size, D3DVECTOR* out);

    i32 id;
    i32 kind;
    BodyActor* actor;
    PhysicsBodyState placed;
    PhysicsBodyState current;
    float mass;
    D3DVECTOR extents;  // half sizes, world units
    i16 material;
    D3DVECTOR principal_inertia;
    u16 aux_mode;
    float aux_a, aux_b;
    i32 active_index;  // 0 = not active
};

// The world's bodies by 1-based id. Freed ids are reused, the last freed first.
class PhysicsBodyList {
public:
    PhysicsBodyList() { init(); }
    ~PhysicsBodyList();
    PhysicsBodyList(const PhysicsBodyList&) = delete;
    PhysicsBodyList& operator=(const PhysicsBodyList&) = delete;

    void init();
    i32 create(PhysicsWorld* world, BodyActor* actor, float mass, const D3DVECTOR& extents, i16 kind, i16 place);
    void destroy(i32 id);
    void delete_all();
    // Null outside 1..count and for a freed slot.
    PhysicsBody* get(i32 id) const;
    i32 count() const { return array.count; }

private:
    DynArrayB array;
};
