#pragma once
// Scene: what a View renders. It holds scene groups with their meshes and
// actors, scene lights, a flat list of free actors, billboards, the sky
// meshes and a few meshes of its own, occluders, and the spatial index with
// the visible-group list of the current view. Scenes are embedded by value in
// their owners and set up and torn down through reset/init/clear/free.
#include "engine/base/types.h"
#include "engine/scene/plane.h"
#include "engine/scene/run_queue.h"
#include "engine/math/vector.h"

class Actor;
class Billboard;
class SceneGroup;
class SceneLight;
class View;
struct SceneIndexNode;

// The mesh type of the scene's two sky meshes. The scene deletes its sky
// meshes as SkyPlanes, so whatever is given to Scene::set_mesh and
// Scene::set_sky_layer must be one.
class SkyPlane : public Plane {
public:
    SkyPlane() = default;
    SkyPlane(u8 kind_, u8 dynamic_) : Plane(kind_, dynamic_) {}
    // Releases the device data and frees the mesh; virtual, as the scene
    // deletes sky meshes of other shapes (the sky box) through this type.
    virtual ~SkyPlane();

    float sky_value = 0.0f;
};

// A quad that hides what lies behind it. The corners are given by whoever
// adds it; the planes are completed by the view each frame.
struct Occluder {
    D3DVECTOR corners[4];
    D3DXPLANE planes[5];
    i32 plane_count;
};

// What the primary light pick found (the chosen light's direction and colour,
// the best and second-best values).
struct PrimaryLightInfo {
    i32 first_found;
    i32 spare;
    i32 found_count;
    float best_value;
    float second_value;
    D3DVECTOR direction;
    float color[4];
};

// A node of the sorted billboard queue; the head node holds no billboard.
// One actor listed for a group's sort, with the keys the sort compares
// copied beside it so that the comparisons read one array.
struct ActorSortEntry {
    i32 key;
    float depth;
    Actor* actor;
};

struct BillboardQueueNode {
    Billboard* billboard;
    BillboardQueueNode* next;
    // Deletes every node after this one (the rest of the chain first).
    void destroy();
};

class Scene {
public:
    static constexpr i32 kMaxLights = 512;

    // ---- lifetime ------------------------------------------------------------
    void reset();
    void init();
    void free();
    void destroy();
    // Empties the scene but keeps its arrays; box, when given, becomes the bounds.
    void clear(const Box3* box);

    // ---- scene meshes --------------------------------------------------------
    void set_mesh(Plane* mesh);
    void set_sky_layer(Plane* mesh);
    void set_extra_mesh(Plane* mesh);
    void free_extra_mesh();
    void set_shadow_mesh(Plane* mesh);
    void free_shadow_mesh();
    // Releases what the slot holds without comparing: never pass the mesh it holds.
    void set_aux_mesh(Plane* mesh);

    // ---- groups (1-based) ----------------------------------------------------
    SceneGroup* add_group();
    void remove_group(SceneGroup* group);
    i32 group_count() const { return num_groups; }
    SceneGroup* get_group(i32 n) const;
    void set_all_groups_shown(u8 flag);
    i32 get_visible_count() const { return visible_count; }

    // ---- lights (0-based) ----------------------------------------------------
    void clear_lights();
    // A new cleared light at the end of the list; remove_light takes it off
    // the device, out of the list and deletes it (nothing for a stranger).
    SceneLight* add_light();
    void remove_light(SceneLight* light);
    SceneLight* get_light(i32 n) const;
    i32 light_count() const { return num_lights; }
    void lights_on();
    void lights_off();
    void restore_lights();
    void lights_on_level(i32 unused, i32 level);

    // ---- actors (the flat list, 1-based) -------------------------------------
    void add_actor(Actor* actor);
    void remove_actor(Actor* actor);
    void clear_actors();
    i32 actor_count() const { return num_actors; }
    Actor* get_actor(i32 n) const;

    // ---- billboards ----------------------------------------------------------
    i32 add_billboard(Billboard* billboard);
    void remove_billboard(Billboard* billboard);
    // Queues the billboard for this frame's drawing after the scene, before
    // the first queued one of a lower sort value (equal values keep their
    // order of queuing). The queue does not own it.
    void queue_billboard(Billboard* billboard);
    void free_billboards();

    // ---- occluders -----------------------------------------------------------
    i32 add_occluder();
    i32 occluder_count() const { return num_occluders; }
    Occluder* get_occluder(i32 n) const { return &occluders[n]; }
    void remove_occluder(i32 n);
    void set_occluder_debug(i32 flag) { occluder_debug = flag; }
    void set_occluders_enabled(i32 flag) { occluders_enabled = flag; }
    void select_occluders(View* view);
    void end_occluders() { selected_occluders = 0; }

    // ---- other ---------------------------------------------------------------
    void set_sun_light(SceneLight* light);
    // Gives the vertex-shader set the sun's device light index, which can
    // change as lights are switched (nothing without a set or a sun).
    void pass_sun_light_index() const;
    // The primary light pick (scene_primary_light.cpp): the enabled
    // directional light most side-on to the view's camera, recorded in
    // `primary_light`; its device light index, or -1 when none was chosen.
    i32 pick_primary_light(View* view);
    const PrimaryLightInfo& primary_light_info() const { return primary_light; }
    void set_tier_passes(i32 flag) { tier_passes = flag; }
    i32 get_tier_passes() const { return tier_passes; }
    bool stencil_marks_on() const { return (flags & 0x10) != 0; }
    void set_stencil_marks(bool on);
    u32 get_flags() const { return flags; }
    bool is_ready() const { return true; }
    // The scene's option word (the city scene sets 1).
    void set_option(u32 value) { option = value; }

    // ---- spatial index and visible groups (scene_index.cpp) -----------------
    void build_index();
    void free_index();
    SceneGroup** query_box(const Box3* box, i32* count);
    SceneGroup** collect_in_frustum(View* view, i32* count);
    void collect_visible(View* view);
    static void sort_visible_groups(SceneGroup** list, i32 count, const D3DXPLANE* camera_plane);
    // Groups' lights, and the switches of the scene's own lights between
    // them, made only once a group draws (on; off for tests that compare
    // with every visit's lights put on).
    static bool lights_when_drawn;
    SceneIndexNode* build_index_range(i32 start, i32 end);
    // The portal walk (portal.cpp): the last group, in scene order, whose
    // box holds the point, and the visible list collected through portals
    // from it with each group's portal planes.
    SceneGroup* portal_start(const D3DVECTOR& target) const;
    void collect_through_portals(View* view);

    // ---- drawing (scene_draw.cpp) --------------------------------------------
    void draw(View* view);
    void draw_billboards(View* view);
    void draw_sky(View* view);
    void draw_sky_mesh(View* view, Plane* mesh);
    void draw_sky_billboards(View* view);
    bool needs_visibility(View* view) const;
    void draw_pass(View* view, i32 pass);
    void draw_groups(View* view, i32 pass, i32 tier, i32 mode);
    void reset_tier_counts();
    // The scene's own lights off for a group with a light set of its own,
    // on for one without, when that differs from the set in use.
    void use_light_set(u8 light_set);
    // The same switch wanted (want_scene_lights): made before the groups
    // next draw or a light goes on or off, left unmade where it is switched
    // back before either.
    void want_light_set(u8 light_set);
    // Whether switching the lights on (`first_on`) or off and back again
    // would leave the lights and the device as they stand: the same lights
    // on, in the same slots and ambient order with the same light blocks and
    // ambient colour, none with a change to make. The light kinds' shader
    // changes that the two switches mark are marked when it says so.
    bool switched_back_as_they_stand(bool first_on);
    // The scene's mirror pre-pass: every group's planar stencil mirrors, in
    // group order, each in a scene bracket of its own (plane_mirror.cpp).
    // Nothing in the game calls it; the reflections it shows come from the
    // reflection textures.
    void draw_stencil_mirrors(View* view);
    // The sorted frame of a view with a draw-order sorter: the visible
    // groups' opaque content submitted and drawn through the sorter, the
    // rest drawn directly (scene_submit.cpp).
    void render(View* view);

    // ---- fields --------------------------------------------------------------
    Box3 bounds;
    Plane* sky_mesh;
    Plane* sky_layer_mesh;
    Plane* aux_mesh;
    i32 tier_passes;
    i32 num_groups;
    i32 group_capacity;
    SceneGroup** groups;
    SceneIndexNode* index;
    SceneGroup** visible;
    i32 visible_count;
    i32 visible_capacity;
    i32 num_lights;
    i32 light_capacity;
    SceneLight** lights;
    u8 saved_light_on[kMaxLights];
    Occluder* occluders;
    i32 num_occluders;
    i32 occluder_capacity;
    i32 selected_occluders;
    i32 occluder_debug;
    i32 occluders_enabled;
    u8 current_light_set;
    Plane* extra_mesh;
    Plane* shadow_mesh;
    i32 num_actors;
    i32 actor_capacity;
    Actor** actors;
    Plane* occluder_mesh;
    PrimaryLightInfo primary_light;
    SceneLight* sun_light;
    u32 flags;
    BillboardQueueNode* billboard_queue;
    i32 billboard_count;
    Billboard** billboards;
    SceneGroup** query_list;
    // Room in the sort list for `n` actors of one group, made ahead.
    void reserve_actor_sort(i32 n);
    i32 actor_sort_capacity;
    Actor** actor_sort_list;
    // The same actors with their sort keys, grown with the list.
    ActorSortEntry* actor_sort_keys;
    // The opaque runs of the group chain being drawn, drawn by state at its end.
    RunQueue run_queue;
    u16 draw_counter;
    u32 option;

private:
    void build_occluder_mesh();
};

// The world scene of the game's 3D screens.
extern Scene main_scene;

// Switches of the application shell that the scene drawing reads; all three
// start at 1 and only debug keys flip them.
extern i32 sky_switch;
extern u8 owner_kind10_switch;
extern u8 owner_kind3_switch;
// With a view's draw-order sorter: the groups' meshes and own actors go to
// it (on), the actor chains go to it (off); nothing changes either.
extern i32 sort_group_meshes;
extern i32 sort_actor_chains;
// The post-processing pass in progress: 2 while the view is drawn again into
// the glow target, 0 outside post-processing.
extern i32 hdr_pass;
