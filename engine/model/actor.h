#pragma once
// Actor: one placed instance of an actor definition standing in a scene. It
// owns a root transform node (position and orientation), an optional scale
// node that hangs between the root and its children only while the scale
// differs from +-1, and its own copy of the definition's mesh, which reads
// the definition's vertex data until the actor changes it. Actors are plain
// records: the creator calls init, stores and loads the definition, calls
// build, places the actor, and calls free before deleting the record.
#include "engine/base/types.h"
#include "engine/scene/vector.h"
#include "platform/d3d9types.h"

class ActorDef;
class AnimDef;
class Object;
class Plane;
class Scene;
class SceneGroup;
class TransformNode;
class View;
struct AnimKey;

class Actor {
public:
    static constexpr i32 kMaxParts = 10;
    static constexpr i32 kLightSlots = 8;
    // Owner kind of a mesh that belongs to an actor.
    static constexpr i32 kMeshOwnerKind = 4;
    // A scale this close to +-1 takes the scale node out of the chain.
    static constexpr float kUnitScaleTolerance = 0.0001f;
    enum : u8 { KIND_STATIC = 0, KIND_SKINNED = 1, KIND_SPRITE = 2 };
    enum : i32 { ATTACH_NONE = 0, ATTACH_BILLBOARD = 1, ATTACH_OBJECT = 2, ATTACH_OBJECT_LOCAL = 3 };

    using DrawCallback = void (*)(Actor* actor, View* view, i32 pass, Plane** meshes, i32 count, TransformNode* node);
    using FreeCallback = void (*)(Actor* actor);
    using AnimCallback = void (*)(Actor* actor, AnimDef* anim, i32 index, i32 second_index);
    using PoseCallback = void (*)(Actor* actor, View* view);

    // ---- life cycle ----------------------------------------------------------
    void init();
    void build();
    void free();

    // ---- placement -----------------------------------------------------------
    void set_position(const D3DVECTOR& p);
    void set_position_xyz(float x, float y, float z);
    D3DVECTOR get_position() const;
    void set_orientation(const D3DMATRIX& m);
    void get_orientation(D3DMATRIX* out) const;
    void get_world_matrix(D3DMATRIX* out) const;
    TransformNode* get_node() const { return node; }
    void set_yaw(float h);
    void set_pitch(float p);
    void set_roll(float r);
    void set_angles(float h, float p, float r);
    float get_yaw() const { return heading; }
    float get_pitch() const { return pitch; }
    float get_roll() const { return roll; }
    void get_angles(float* h, float* p, float* r) const;
    void set_scale(float s);
    // The bounding sphere as centre x, y, z and radius.
    void get_world_point(float out[4], bool in_world) const;

    // ---- scene membership ----------------------------------------------------
    void set_group(SceneGroup* g);
    void set_scene(Scene* s);
    ActorDef* get_def() const { return def; }

    // ---- callbacks and small switches ----------------------------------------
    void set_event_callback(DrawCallback f) { draw_callback = f; }
    void set_free_callback(FreeCallback f) { free_callback = f; }
    void set_anim_callback(AnimCallback f) { anim_callback = f; }
    void set_pose_callback(PoseCallback f) { pose_callback = f; }
    void set_stencil_mark(u8 b) { stencil_mark = b; }
    u8 get_stencil_mark() const { return stencil_mark; }
    void set_user_flag(u8 b) { user_flag = b; }
    u8 get_user_flag() const { return user_flag; }
    void set_part_color_count(i32 part, i32 n);
    void set_part_color(i32 part, i32 i, u32 colour);
    // Per-bone overrides, forwarded to the mesh's bone chains.
    void set_bone_scale(i32 bone, float sx, float sy, float sz, i32 mode);
    void set_bone_offset(i32 bone, float x, float y, float z);
    void set_bone_rotation(i32 bone, float h, float p, float r);
    void update_hook(i32) {}
    // Engine-wide per-class display switches, all on at start.
    static bool class_enabled(i8 i);
    static void set_class_enabled(i8 i, bool on);

    // ---- fields --------------------------------------------------------------
    ActorDef* def;
    AnimDef* anim;
    Object* owner;
    i32 attach_kind;
    void* attached;
    u8 model_kind;
    SceneGroup* group;
    Scene* scene;
    float scale;
    i32 texfx_id;
    float fade_rate;
    i32 fade_start;
    i32 texfx_value;
    i32 list_index;
    i32 anim_index;
    i32 part_anim_index[kMaxParts];
    i32 anim_part;
    i32 anim_start;
    i32 anim_clock;
    u32 anim_time;
    float anim_speed;
    i32 posed_at;
    i32 shadow_posed_at;
    AnimKey* blend_keys;
    float blend_time;
    void* hint_owner;
    i32* key_hints;
    TransformNode* node;
    TransformNode* scale_node;
    Plane* mesh;
    Plane* draw_mesh;
    u8 posed_level;
    u8 fade_start_alpha;
    u8 loop_mode;
    u8 blend_on;
    u8 mark_mode;
    u8 outline_mode;
    u8 drawn;
    float depth;
    i16 morph_capacity;
    i16 morph_count;
    void** morphs;
    u8 color_override;
    u8 fade_mode;
    u8 stencil_mark;
    u8 user_flag;
    void* light_slots;
    u8 part_highlight[kMaxParts];
    i32 grace;
    u8 alpha_factor[3];
    u8 multi_part;
    u8 parts_reversed;
    i8 light_count;
    i8 bone_count;
    Box3 bounds;
    DrawCallback draw_callback;
    FreeCallback free_callback;
    AnimCallback anim_callback;
    PoseCallback pose_callback;
    u32* part_colors[kMaxParts];
    i32 part_color_count[kMaxParts];
    u8 brightness_on;
    u8 alpha_on;
    u8 brightness;
    u8 alpha;
    u8 lights_dirty;
    float heading;
    float pitch;
    float roll;
    u8 visible;
    u8 fade_started;
    i32 fade_stamp;
    i8 shadow_level;
    u8 shadow_style;
    // The links of the actor chain of `group`, oldest to newest.
    Actor* group_older;
    Actor* group_newer;

private:
    // What every placement setter ends with: the root changed, pose again.
    void touch_root();
    void set_rotation_from_angles();
};

// The per-class display switches of Actor::class_enabled, one byte per class,
// stored negated so that all start on.
extern u8 actor_class_disabled[256];
