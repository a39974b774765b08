#pragma once
// Actor: one placed instance of an actor definition standing in a scene. It
// owns a root transform node (position and orientation), an optional scale
// node that hangs between the root and its children only while the scale
// differs from +-1, and its own copy of the definition's mesh, which reads
// the definition's vertex data until the actor changes it (or, as a body of
// parts, up to ten such copies on one shared skeleton). Actors are plain
// records: the creator calls init, stores and loads the definition, calls
// build, places the actor, and calls free before deleting the record.
#include <bit>

#include "engine/base/types.h"
#include "engine/model/anim_def.h"
#include "engine/physics/collision_shape.h"
#include "engine/scene/colour.h"
#include "engine/math/vector.h"
#include "engine/scene/transform_node.h"
#include "platform/d3d9types.h"

class ActorDef;
class AnimDef;
class MorphData;
class Object;
class Plane;
struct PlaneRoom;
class Scene;
class SceneGroup;
class TransformNode;
class View;
struct AnimKey;

// One of the eight lights an actor chose of its group.
struct LightChoice {
    i32 number;  // 0-based within the group
    float distance_sq;
    u8 enabled;
    u8 kind;
};

class Actor {
public:
    static constexpr i32 kMaxParts = 10;
    static constexpr i32 kLightSlots = 8;
    // A scale this close to +-1 takes the scale node out of the chain.
    static constexpr float kUnitScaleTolerance = 0.0001f;
    enum : u8 { KIND_STATIC = 0, KIND_SKINNED = 1, KIND_SPRITE = 2 };
    enum : i32 { ATTACH_NONE = 0, ATTACH_BILLBOARD = 1, ATTACH_OBJECT = 2, ATTACH_OBJECT_LOCAL = 3 };

    // The mesh list, its count and the node are passed by reference: the
    // callback sees, and may replace, what the draw will use.
    using DrawCallback = void (*)(Actor* actor, View* view, i32 pass, Plane** meshes, i32* count, TransformNode** node);
    using FreeCallback = void (*)(Actor* actor);
    using AnimCallback = void (*)(Actor* actor, AnimDef* anim, i32 index, i32 second_index);
    using PoseCallback = void (*)(Actor* actor, View* view);

    // ---- life cycle ----------------------------------------------------------
    void init();
    void build();
    void free();
    // Whether the actor can be kept, once its owner is done with it, for the
    // next actor of its definition: one model, unscaled, nothing carried,
    // morphed or recoloured, no free callback.
    bool can_reuse() const;
    // Puts a kept actor back as build() left it, keeping its node, its copy
    // of the model's mesh and its arrays: people come and go in a running
    // street without allocating.
    void reuse();
    // Makes a kept actor (can_reuse) of another definition into a new actor
    // of `wanted`, built as build() builds one, in the storage it has: its
    // node, its mesh copy's arrays and its own (each grown only when too
    // small). The crowd's looks come and go in a running street; the number
    // shown of one look keeps reaching new highs, the number shown at all
    // does not. With `least`, an array that must grow grows to at least its
    // room (the largest of the looks the actor may be rebuilt as).
    void rebuild_as(ActorDef* wanted, const PlaneRoom* least = nullptr);
    // How well this kept actor's storage would hold an actor of `wanted`
    // (less is better): the arrays that would have to grow first, then
    // another kind of model, then the room left over (Plane::recopy_misfit).
    // Only for definitions with a model.
    i64 rebuild_misfit(const ActorDef* wanted) const;
    // A kept actor's storage made up now to the room of the looks it may be
    // rebuilt as (Plane::keep_room_for, and its key arrays), so that it
    // grows once, not at its first rebuild as each.
    void keep_room_for(const PlaneRoom& least);
    // A misfit at or above this has arrays that would grow.
    static constexpr i64 kGrowingMisfit = i64(1) << 33;
    // Lets go of the nodes of other actors hanging on this one's root or
    // bones (a head, a held item), as freeing the actor would: a kept actor
    // must not carry them to its next owner.
    void let_go_of_hangers();
    // Replace or drop body part n (0..9) and recompute the body's sphere.
    void set_part(i32 n, ActorDef* part);
    void remove_part(i32 n);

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
    // Stretches the actor along its own z axis only (x and y keep the
    // uniform scale), through the same scale node.
    void set_scale_z(float s);
    // The bounding sphere as centre x, y, z and radius. In the world it is
    // kept between queries while the actor stands where it stood.
    // Hung on a parent (a head on its body's bone), the root is brought up
    // to date first: a kept sphere made under the parent still stands then,
    // since working the root out again runs its callback, which drops it.
    void get_world_point(float out[4], bool in_world) const {
        if (in_world && attach_kind == ATTACH_NONE) {
            const bool hung = node->parent != nullptr;
            if (hung) node->update_world(1);
            if (world_point_made(hung ? POINT_FROM_PARENT : POINT_FROM_ROOT)) {
                out[0] = world_point[0];
                out[1] = world_point[1];
                out[2] = world_point[2];
                out[3] = world_point[3];
                return;
            }
        }
        find_world_point(out, in_world);
    }
    // Drops the kept world sphere: the placement or the sphere it is made of
    // changed. The root and scale nodes call it on every change.
    void forget_world_point() const { world_point_kept = 0; }
    // The root was touched or worked out again: its turn is asked again.
    void forget_turn() { turn_kept = 0; }
    // The callback of the root and the scale node: the kept sphere and turn
    // are dropped.
    static void node_changed(void* user);
    // The bounding box; in the world only its two corners are carried over.
    void get_world_box(Box3* out, bool in_world, View* view) const;

    // ---- culling and drawing (actor_draw.cpp) ---------------------------------
    // Culls after leaving the draw distance before the fade-out starts, and
    // the distance fade's step per tick.
    static constexpr i32 kGraceCulls = 10;
    static constexpr i32 kFadeStep = 15;
    // Pass 1 runs the full test; other passes answer from its result (the
    // translucent pass, once per actor and tier walk, without a call).
    i32 cull(View* view, i32 pass) { return pass == 2 ? drawn : cull_in_pass(view, pass); }
    i32 cull_in_pass(View* view, i32 pass);
    bool is_drawable() const;
    bool passes_levels(const View* view) const;
    void set_mesh_level(i32 i, i32 value, bool clear);
    bool has_glow(const View* view) const;
    // With a queue, the mesh's opaque runs may be held in it (run_queue.h).
    void draw(View* view, i32 pass, class RunQueue* queue = nullptr);
    // What drawing tells the world when View::picture_off: the pose's clock
    // set as a pose would, the event callback, the owner's night light.
    void draw_unpictured(View* view, i32 pass, bool night_light);
    // Prepares the meshes as a draw would and hands each to the view's
    // draw-order sorter; a mesh without blended materials sits out pass 2.
    void queue_sorted(class DrawOrderSorter* sorter, View* view, i32 pass);
    void prepare_draw(View* view, i32 pass, Plane** list, i32* count, TransformNode** out_node);
    // A body of parts drawn material by material, equal materials together.
    static constexpr i32 kMaxPartEntries = 20;
    void draw_parts(View* view, i32 pass, Plane** list, i32 count);
    void choose_lights();
    void set_mesh_shadow(View* view, Plane* target);

    // ---- animation (actor_anim.cpp) -------------------------------------------
    void play_animation(AnimDef* anim_def, const char* name, i32 start, u8 loop, u8 blend, float blend_time_);
    void set_animation(i32 index, i32 start, u8 loop);
    void set_part_animation(i32 index, i32 part, i32 start, u8 loop);
    void set_animation_speed(float s);
    float get_animation_speed() const { return anim_speed; }
    bool is_sprite() const;
    // The picture direction (0..directions-1) of a sprite turned by `heading`
    // seen from a camera heading.
    static i32 sprite_direction(float camera_heading, float heading, i32 directions);
    // The clock the actor animates on: real time for owners of kind -1,
    // game time otherwise.
    i32 clock_now() const;
    void prepare_shadow_mesh(Plane** out_mesh, TransformNode** out_node);
    // Poses a level mesh at `now` without asking the pose callback, and
    // deforms it through the level's skin when asked.
    void pose_now(Plane* level_mesh, i32 level, i32 now, bool deform);
    // Only a drawn actor is posed, so one out of view holds the pose of its
    // last draw. A reader of its bones' world places (the camera sent to a
    // person) poses them here first: the bones of the whole mesh as the draw
    // would pose them now. The next draw still poses and deforms it.
    void pose_bones_now();
    void add_morph(const char* key, const char* folder, const char* name, const D3DMATRIX* matrix);
    void add_morph_copy(const MorphData* source, const D3DMATRIX* matrix);
    void set_morph_target(const char* key, const char* target);
    void set_morph_target_over(const char* key, const char* target, i32 duration);
    void set_morph_target_over_at(const char* key, const char* target, i32 start, i32 duration);
    void play_morph_animation(const char* key, const char* folder, const char* name);
    i32 get_morph_count() const { return morph_count; }
    MorphData* find_morph(const char* key) const;
    void set_texture_animation(i32 value, i32 part);
    i32 get_texture_animation(i32 part) const;
    void reset_texture_animation();

    // ---- colour and material overrides (actor_color.cpp) ----------------------
    void set_color_override(u8 on, ColorBGRA colour);
    // factor 0, 1, or anything else for 2 (the distance fade).
    void set_alpha_factor(u8 value, i32 factor);
    u8 get_alpha_factor(i32 factor) const { return alpha_factor[factor_slot(factor)]; }
    void end_fade();
    void enable_alpha(u8 on, i32 part);
    void set_alpha(u8 value);
    void enable_brightness(u8 on, i32 part);
    void set_brightness(u8 value);
    bool get_alpha_switch(i32 part) const;
    bool get_brightness_switch() const;
    void set_mark_mode(u8 on);
    void set_outline_mode(u8 on);
    void set_cel_shading(u8 on);
    void set_part_highlight(u8 on, i32 part);
    void apply_highlight_color(u8 red, u8 green, u8 blue, u8 alpha_, i32 part);
    void set_texture_effect(i32 n, i32 part);
    void set_texture_effect_value(i32 value);
    void set_environment_map(const char* name, bool also_definition);
    // The timed fade's step of a draw.
    void advance_timed_fade();
    // The slot of `alpha_factor` that holds factor 0, 1 or 2.
    static i32 factor_slot(i32 factor) { return factor == 0 ? 2 : factor == 1 ? 1 : 0; }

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
    AnimDef* hint_owner;
    i32* key_hints;
    // The last pose's inputs, so that the same pose again leaves its bones.
    PoseMemo pose_memo;
    // Entries the two arrays above have room for (a rebuilt actor keeps
    // them at their largest).
    i16 blend_key_room;
    i16 key_hint_room;
    // key_hints of a skinned look this rebuilt actor had, waiting while its
    // look is static (whose key_hints are null).
    i32* idle_key_hints;
    TransformNode* node;
    TransformNode* scale_node;
    Plane* mesh;
    Plane* draw_mesh;
    u8 posed_level;
    // Set while `posed_at` says nothing: never posed yet, moved, or given a
    // new animation. Every clock value is a valid time (a game that has not
    // run yet is at 0), so no value of `posed_at` can mean "not posed".
    u8 pose_due;
    u8 shadow_pose_due;
    u8 fade_start_alpha;
    u8 loop_mode;
    u8 blend_on;
    u8 mark_mode;
    u8 outline_mode;
    u8 drawn;
    float depth;
    i16 morph_capacity;
    i16 morph_count;
    MorphData** morphs;
    u8 color_override;
    u8 fade_mode;
    u8 stencil_mark;
    u8 user_flag;
    // The items' own colouring marks, 0 after build: a marker's actor is
    // tinted with its colour, a window light's effect took its colour.
    u8 tint_mark;
    u8 light_tint_mark;
    LightChoice* light_slots;
    u8 part_highlight[kMaxParts];
    i32 grace;
    u8 alpha_factor[3];
    u8 multi_part;
    u8 parts_reversed;
    // ---- a body of parts: up to ten part meshes on one shared skeleton ----
    ActorDef* part_defs[kMaxParts];  // not owned
    Plane* part_mesh[kMaxParts];     // owned
    // The first part mesh's three node arrays, taken over by the actor.
    TransformNode* skeleton_nodes;
    TransformNode* bone_override_nodes;
    TransformNode* bone_inverse_nodes;
    u8 bone_overrides_on;
    // The body's bounding sphere in the actor's space.
    D3DVECTOR centre;
    float radius;
    i8 light_count;
    i8 bone_count;
    Box3 bounds;
    Plane* draw_list[kMaxParts];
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
    // Set by the rider's turn in the group's draw when it left its drawing
    // to this carrier, whose turn comes later in the same walk; the
    // carrier's turn takes it (see `rider` below).
    u8 rider_due;
    float heading;
    float pitch;
    float roll;
    // The angles the root's turn was last written from, while the root has
    // not been touched or worked out again since (its callback clears
    // `turn_kept`): turned again from the same bits, the turn is the one it
    // holds.
    float turn_angles[3];
    u8 visible;
    u8 fade_started;
    u8 turn_kept;
    i32 fade_stamp;
    i8 shadow_level;
    u8 shadow_style;
    // Compared first when the opaque actors of a group are sorted.
    i32 sort_key;
    // Set by the owner of an actor that never moves nor changes its look
    // (a road piece, a lamp post): its group may draw it from a merged copy.
    u8 stays_put;
    // Its member number in the group's merged copy (0: none).
    u16 merge_slot;
    // The scene's draw counter when the actor was last drawn (0: culled).
    u16 draw_stamp;
    // The world sphere of an actor placed by its own root node alone, or by
    // its root's world under a parent (a head hung on its body's bone), kept
    // between queries: culling, shadows, lights and the city's group lookup
    // all ask for it every frame, and most actors stand still. The root and
    // scale nodes drop it when they change or are worked out again (and a
    // body when its parts' sphere does); the open fields it was made from
    // are compared, since they are set directly.
    mutable u8 world_point_kept;
    mutable u8 world_point_kind;
    mutable u8 world_point_multi_part;
    // How it was made (POINT_FROM_...).
    mutable u8 world_point_from;
    mutable u32 world_point_scale;
    mutable const ActorDef* world_point_def;
    mutable const Object* world_point_owner;
    mutable float world_point[4];
    // The links of the actor chain of `group`, oldest to newest.
    Actor* group_older;
    Actor* group_newer;
    // The collision shape in model coordinates (kind 0: none), read by the
    // physics code and the light system's line of sight.
    CollisionShape shape;
    // The last cull's sphere test (in the frustum and not occluded) with the
    // view, its frustum stamp and the sphere it was made for: a still actor
    // under a still camera is answered without testing again. Only tests
    // made without extra clip planes or chosen occluders are kept.
    const View* cull_view;
    u32 cull_frustum;
    Sphere cull_sphere;
    u8 cull_in_view;

    // ---- a rider: a still actor hung on this one (a person's head) ---------
    // drawn by this actor's draw in pass 1 where it can: inside the same
    // device-blended call when the two set one state, else right after. The
    // owner makes the pair; freeing, keeping or rebuilding either ends it.
    Actor* rider;
    Actor* carrier;
    void carry(Actor* rider_actor);
    void drop_carry();
    // At the rider's turn: whether its carrier's turn comes after it in this
    // walk of the group's actors and will draw it (pass 1 with a run queue,
    // both drawn, the carrier an actor the walk hands to `draw`, the rider a
    // still mesh the carrier can take).
    bool leaves_drawing_to_carrier(const View* view, i32 pass, const class RunQueue* queue) const;

private:
    // The fields build() sets past the allocations, from a fresh init().
    void set_built_state();
    // What build() sets on the new copy of the model's mesh and takes from
    // the model with it.
    void dress_mesh_copy();
    // blend_keys and key_hints as build() makes them, in the arrays the
    // actor has when they are large enough.
    void make_key_arrays();
    // What every placement setter ends with: the root changed, pose again.
    void touch_root();
    // The pose of this clock value is the one the mesh holds.
    // Morphs write the deformed vertices afterwards: such a pose stays on
    // the processor.
    bool device_blend_ok() const { return morph_count == 0; }
    bool posed_for(i32 now, i32 level) const { return !pose_due && now == posed_at && u8(level) == posed_level; }
    // The scale node's diagonal (s, s, z); out of the chain while both are
    // within the unit tolerance.
    void place_scale_node(float s, float z);
    void placement_matrix(D3DMATRIX* out) const;
    // Where a kept world sphere was made from: the root's own matrix, or the
    // root's world under a parent (a head on its body's bone).
    enum : u8 { POINT_FROM_ROOT, POINT_FROM_PARENT };
    // Kept, made from `from`, for the open fields as they are now.
    bool world_point_made(u8 from) const {
        return world_point_kept && world_point_from == from && world_point_def == def && world_point_owner == owner &&
               world_point_kind == model_kind && world_point_multi_part == multi_part &&
               world_point_scale == std::bit_cast<u32>(scale);
    }
    // get_world_point worked out, kept when the root places the actor (alone
    // or under a parent).
    void find_world_point(float out[4], bool in_world) const;
    // False for a bone the actor does not have; a body of parts inserts its
    // override chains on first use. Resets the pose.
    bool bone_in_range(i32 bone);
    void set_rotation_from_angles();
    // Animation steps of a draw: the time advance, the pose of a level mesh
    // (once per clock value and level), the sprite quads, the morphs.
    void advance_time(i32 now);
    void pose(View* view, Plane* level_mesh, i32 level, i32 now);
    // The quads of the single sprite (part -1) or of sprite part `part`.
    void build_sprite(View* view, i32 now, i32 part);
    void apply_morphs(Plane* target, i32 level);
    class Skin* level_skin(i32 level) const;
    void free_morphs();
    MorphData* append_morph();
    // A restart of the current animation without blending.
    void restart_animation(i32 start, u8 loop);
    // Sets or clears a switch bit of flag byte 2 on the meshes of `part`
    // and their levels where their models allow it; false when none does.
    bool switch_mesh_flag(u8 bit, u8 on, i32 part);
    // The switch and value setters without their "unchanged" shortcut.
    void switch_alpha(u8 on);
    void switch_brightness(u8 on);
    void write_alpha(u8 value);
    void write_brightness(u8 value);
    // The owner's answer to the cull's outcome (the outcome without one).
    i32 report_drawn(i32 outcome);
    // Whether `sphere` is in the view's frustum and not hidden by its
    // occluders, from the last cull when nothing it depends on changed.
    bool sphere_in_view(View* view, const Sphere& sphere);
    // True once per tick: the distance fade steps at most once per tick.
    bool fade_step_due();
    // The level mesh of `m` for a draw in `view`, its level written out.
    static Plane* level_mesh(Plane* m, const View* view, i32* level);
    // ---- bodies of parts (actor_parts.cpp) ----
    void build_parts();
    void free_parts();
    // A data-sharing copy of the part's model mesh owned by this actor.
    Plane* new_part_mesh(ActorDef* part);
    // Parentless nodes of the mesh's first two arrays go under the root.
    void hang_under_root(Plane* m);
    void recompute_sphere();
    // The meshes of a draw of a body; returns their count.
    i32 prepare_parts(View* view, Plane** list, i32 now);
    // Poses `mesh` through the animation with `d`'s bone map.
    void pose_mesh(const ActorDef* d, Plane* level_mesh, i32 now);
    // The meshes an override reaches with their definitions' meshes: the
    // single mesh, or the part meshes (all for part 10, else part `part`).
    i32 meshes_of(i32 part, Plane** meshes, const Plane** definitions) const;
    // Calls f(mesh, definition's mesh) for each of them.
    template <class F>
    void each_mesh(i32 part, F f) const {
        Plane* meshes[kMaxParts];
        const Plane* definitions[kMaxParts];
        const i32 count = meshes_of(part, meshes, definitions);
        for (i32 k = 0; k < count; k++) f(meshes[k], definitions[k]);
    }
};

// The per-class display switches of Actor::class_enabled, one byte per class,
// stored negated so that all start on.
extern u8 actor_class_disabled[256];
