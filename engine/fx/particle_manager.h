#pragma once
// The particle effects running in the world. An effect starts from a
// compiled definition at a position and heading in a scene group; its
// instance holds a running emitter that shares the definition's sequences
// and an actor that draws the emitter's mesh. Each drawn frame the views
// update the instances; a finished one is parked (at most 100) and reused
// by a later start of the same definition instead of being rebuilt.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/fx/particle_emitter.h"
#include "platform/d3d9types.h"

class Actor;
class Object;
class SceneGroup;
class TransformNode;
class View;

// While 0 every instance update returns at once and keeps the instance.
extern i32 particles_enabled;

class ParticleInstance {
public:
    // Radius of the bounding sphere that the effect's actor is culled by.
    static constexpr float kCullRadius = 200.0f;

    ParticleInstance() = default;
    ~ParticleInstance();
    ParticleInstance(const ParticleInstance&) = delete;
    ParticleInstance& operator=(const ParticleInstance&) = delete;

    // What a start gives an instance, new or parked.
    struct Start {
        SceneGroup* group;
        ParticleEmitter* definition;
        D3DVECTOR offset;
        D3DVECTOR position;
        i32 mode;
        float yaw;
        u32 delay_ms;
        u32 duration_ms;  // 0: endless
        Object* owner;    // none: the emitter itself
    };

    // A new instance: its emitter, its actor in the group, placed.
    void initialise(const Start& start);
    // A parked instance runs again at once with the new start values.
    void restart(const Start& start);
    // Follow an actor (and optionally one of its nodes); none detaches.
    void attach(Actor* actor, TransformNode* node);
    // Heading and position are taken from this actor when emission starts.
    void set_yaw_source(Actor* actor);
    // Keep (1) or finished (0).
    i32 update(View* view);
    // Stopped, hidden, detached and moved back to the origin.
    void deactivate();
    bool has_ended() const;
    Actor* actor() const { return emitter.actor; }

    u16 index = 0;
    u8 active = 0;
    D3DVECTOR offset = {};
    float yaw = 0.0f;
    Actor* attach_actor = nullptr;
    TransformNode* attach_node = nullptr;
    Actor* yaw_source = nullptr;
    u8 attached = 0;
    u8 follow_yaw = 0;
    float time_scale = 1.0f;
    u32 start_time = 0;
    u32 end_time = 0;
    u32 last_run = 0;
    ParticleEmitter emitter;

private:
    void place(const Start& start);
    D3DVECTOR start_point(const D3DVECTOR& at) const;
    bool expired() const;
};

class ParticleManager {
public:
    static constexpr i32 kGrowStep = 20;
    static constexpr i32 kMaxFinished = 100;

    ParticleManager();
    ~ParticleManager() { delete_all(); }
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // The handle of the instance that runs `definition`; 0 without one.
    i32 spawn(SceneGroup* group, ParticleEmitter* definition, const D3DVECTOR& offset, const D3DVECTOR& position,
              i32 mode, float yaw, u32 delay_ms, u32 duration_ms, Object* owner);
    // Deletes the instance and frees its slot; other handles are ignored.
    void remove(i32 handle);
    // Once per drawn frame: every running instance for this view.
    void display(View* view);
    // Parks a finished instance; 0 when it is not active.
    i32 retire(i32 handle);
    // Empties the finished list; its instances stay, inactive.
    void forget_finished() { finished_count = 0; }
    void delete_all();
    ParticleInstance* instance(i32 handle) const;
    i32 instance_count() const { return instances.count; }
    i32 start_instance(i32 handle);
    i32 start_instance_in_group(i32 handle, SceneGroup* group);

    DynArrayB instances;  // of ParticleInstance*; the 1-based slot is the handle
    u32 finished[kMaxFinished] = {};
    u32 finished_count = 0;
};

extern ParticleManager particle_manager;
