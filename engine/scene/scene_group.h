#pragma once
// SceneGroup: one region of a Scene. A box in the world with a main mesh, an
// optional detail mesh and an actor of its own, the chain of actors standing
// in it, lights of its own and the meshes of the region that reflect. The
// scene's spatial index is built over the group boxes.
#include "engine/base/types.h"
#include "engine/scene/colour.h"
#include "engine/math/vector.h"

class Actor;
class Plane;
class Scene;
class SceneLight;
class View;
struct SceneIndexNode;

class Portal;

class SceneGroup {
public:
    static constexpr i32 kMaxPortalPlanes = 6;
    static constexpr i32 kTiers = 4;

    // ---- lifetime ------------------------------------------------------------
    void reset();
    void init(const Box3* box);
    void free();
    void destroy();

    // The sphere's radius 0 draws the main mesh without a frustum test.
    void set_mesh(Plane* mesh, const Sphere* sphere);

    // ---- actor chain ---------------------------------------------------------
    void add_actor(Actor* actor);
    void remove_actor(Actor* actor);
    void clear_actors();

    // ---- lights (0-based) ----------------------------------------------------
    void clear_lights();
    SceneLight* add_light();
    void remove_light(SceneLight* light);
    SceneLight* get_light(i32 n) const;
    void lights_on();
    void lights_off();

    void reset_tier_counts();
    u8 is_shown() const { return shown; }
    void set_shown(u8 flag) { shown = flag; }

    // ---- portals (portal.cpp) ------------------------------------------------
    void add_portal(Portal* portal);
    // Takes the portal out of this group's list and the other group's, then
    // deletes it; a portal the group does not list changes nothing.
    void remove_portal(Portal* portal);
    // Every portal of the group removed so, and the list freed.
    void remove_portals();

    // ---- reflectors ----------------------------------------------------------
    void add_reflector(Plane* mesh);
    void remove_reflector(Plane* mesh);
    bool has_reflectors() const { return num_reflectors > 0; }
    i32 reflector_count() const { return num_reflectors; }
    Plane* get_reflector(i32 n) const { return reflectors[n]; }

    // Static lighting from the group's own lights into a mesh's vertex colours.
    void bake_lighting(Plane* mesh, ColorRGBA base);

    // ---- drawing (scene_draw.cpp) --------------------------------------------
    void draw(View* view, i32 pass, i32 tier, u32 filter, bool count_tiers);
    bool mesh_visible(View* view) const;
    bool fade_detail_mesh(View* view);
    bool fade_group_actor(View* view);
    // The chain's actors of one tier: culled, sorted, batched or drawn, stamped.
    void draw_actor_chain(View* view, i32 pass, i32 tier, bool count_tiers);
    // The translucent pass's part of it: the drawn actors of one tier whose
    // meshes have translucent parts, farthest first.
    void draw_translucent_tier(View* view, i32 tier, bool count_tiers);
    // The merged copy of the group's still actors that may draw for them in
    // this view and pass, made again first when more are ready; null: none.
    class MergedStatics* merged_statics_for(View* view, i32 pass);
    // The flagged actors not in the merged copy that could join it; those
    // whose model is not ready yet counted in `waiting`.
    i32 count_unmerged_statics(i32* waiting) const;
    // The planar stencil mirrors of the group's main, detail and actor
    // meshes (plane_mirror.cpp).
    void draw_stencil_mirrors(View* view);
    // Clears the stencil to the top of `stencil_bits` and sets the stencil
    // states for each shadow-volume light of the group, with textures, fog
    // and colour writes off for the length of it (plane_shadow_volume.cpp).
    void set_up_shadow_stencil(View* view, i32 stencil_bits);
    // The primary light pick over the group's own lights, continuing the
    // record of the main scene (scene_primary_light.cpp).
    i32 pick_primary_light(View* view);

    // ---- draw-order sorter (scene_submit.cpp) -----------------------------------
    // The group's lights and light set found in the sorter, then its meshes
    // and own actor and, with the switch on, its actor chain submitted.
    void submit(class DrawOrderSorter* sorter, View* view, i32 pass);
    // The group's lights on, the tier-0 content drawn in pass 1 unless the
    // sorter takes it, the lights off again.
    void draw_lit(View* view, i32 pass);
    // An indexed triangle list added to the sorter's open entry in runs below
    // 12288 vertices and 16383 indices.
    static void submit_triangles(class DrawOrderSorter* sorter, class TransformNode* nodes, i32 node_count,
                                 const void* vertices, const u16* indices, i32 vertex_count, i32 index_count);

    // Takes the portal out of this group's list only.
    bool drop_portal(const Portal* portal);

    // ---- fields --------------------------------------------------------------
    Scene* scene;
    SceneIndexNode* index_node;
    Box3 bounds;
    Plane* mesh;
    Sphere bounding_sphere;
    Actor* group_actor;
    Plane* detail_mesh;
    Portal** portals;
    i32 portal_count;
    i32 portal_capacity;
    i32 portal_entries;
    u8 portal_done;
    u8 clip_ready;
    D3DXPLANE portal_planes[kMaxPortalPlanes];
    i32 portal_plane_count;
    i32 draw_priority;
    Actor* oldest_actor;
    Actor* newest_actor;
    i32 num_lights;
    i32 light_capacity;
    SceneLight** lights;
    u8 light_set;
    u8 shown;
    // Each actor of the chain chooses its own eight best lights of the group.
    u8 light_actors;
    i32 tier_counts[kTiers];
    i32 reflector_capacity;
    i32 num_reflectors;
    Plane** reflectors;
    i32 sorter_light_set_id;
    // The group's still actors merged for drawing (merged_statics.h), made
    // again when one joins: `statics_dirty` from a join until every flagged
    // actor's model is ready; `statics_left_out` the mergeable ones the last
    // making had no room for.
    class MergedStatics* merged_statics;
    u8 statics_dirty;
    i32 statics_left_out;
    // The region a city map's scene-group command gave this group (its bounds
    // are wider); empty for groups of other scenes.
    Box3 region;
    // The translucent pass walks the chain once per tier. The walk of tier 1,
    // which counts every tier, keeps here the drawn actors of the other tiers
    // in chain order, and the walks of those tiers read them from here. Kept
    // until the tiers are counted again, the chain changes or the chain is
    // culled again (`later_tiers_valid` cleared); the room stays allocated.
    struct TierEntry {
        Actor* actor;
        i32 tier;
    };
    TierEntry* later_tiers;
    i32 later_tier_count;
    i32 later_tier_capacity;
    u8 later_tiers_valid;
};

// Translucent actors in draw order: by tier, then farther first.
bool compare_translucent_actors(Actor* a, Actor* b);

// Fades a mesh with the ground distance d from the camera target: untinted up
// to 1450, fading to alpha 0 at 3072, not drawn beyond. Returns whether the
// mesh is drawn.
bool fade_mesh_by_distance(Plane* mesh, float d);
