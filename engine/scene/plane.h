#pragma once
// Plane: the engine's mesh. One vertex array in one of the vertex formats,
// primitives (triangles, lines, points) over 16-bit vertex indices with one
// material index each, the materials, the transform nodes that place the
// mesh (node 0) and, for skinned meshes, its bones, and the device vertex
// and index buffers made from the data. Every array lives on the tracked
// heap; node arrays, level meshes and shadow meshes are heap objects.
#include "engine/base/types.h"
#include "engine/device/device_listener.h"
#include "engine/scene/colour.h"
#include "engine/scene/material.h"
#include "engine/scene/plane_room.h"
#include "engine/scene/transform_node.h"
#include "platform/d3d9.h"

class PlaneBlend;
class Scene;
class SceneGroup;
class View;

// Lowest and highest vertex index used by one material's primitives.
// What owns a mesh (Plane::owner_kind). The draw-order sorter buckets
// meshes by it, an actor's meshes answer through their actor, and the
// shell's debug keys hide the two switched kinds.
enum MeshOwnerKind : i32 {
    MESH_OWNER_SWITCHED_3 = 3,  // hidden while owner_kind3_switch is off
    MESH_OWNER_ACTOR = 4,
    MESH_OWNER_BILLBOARD = 5,
    MESH_OWNER_BILLBOARD_HEIGHT_CLIP = 6,  // drawn with the canvas projection outside reflections
    MESH_OWNER_PARTICLES = 7,
    MESH_OWNER_CANVAS = 8,
    MESH_OWNER_OCCLUDER_DEBUG = 9,
    MESH_OWNER_SWITCHED_10 = 10,  // hidden while owner_kind10_switch is off
};

struct PlaneVertexRange {
    u16 low;
    u16 high;
};

class Plane {
public:
    static constexpr i32 kVertexSlots = PlaneRoom::kVertexSlots;  // kinds 1 to 9
    static constexpr i32 kLodLevels = PlaneRoom::kLevels;
    static constexpr u16 kNoIndex = 0xFFFF;
    static constexpr i32 kVertexExtra = 31;
    static constexpr i32 kTriangleExtra = 7;

    // Invalidation bits: material state, vertex data, primitives / strips.
    enum : i32 { CHANGE_MATERIALS = 0x1, CHANGE_VERTICES = 0x2, CHANGE_PRIMITIVES = 0x4, CHANGE_ALL = -1 };
    enum : u8 {
        FLAG_A_TANGENTS = 0x01,
        FLAG_A_TANGENT_SKIN = 0x02,
        FLAG_A_TANGENT_LIGHTING = 0x04,
        FLAG_A_TINT = 0x10,
    };
    enum : u8 { FLAG_B_GLOW = 0x01, FLAG_B_LIGHT_MAP = 0x02 };

    // Meshes live on the tracked heap: made by mem_new<Plane> (or a derived
    // type) and ended by mem_delete, never by a plain new.
    static void* operator new(size_t) = delete;
    static void* operator new(size_t, void* place) noexcept { return place; }
    Plane() { init(0, 0); }
    Plane(u8 kind_, u8 dynamic_) { init(kind_, dynamic_); }
    Plane(const Plane&) = delete;
    Plane& operator=(const Plane&) = delete;

    // ---- life cycle ---------------------------------------------------------
    void init(u8 kind_, u8 dynamic_);
    // An empty mesh with the vertex kind, dynamic switch, shader feature
    // flags and effect record of `other`.
    void init_like(const Plane* other);
    // Discards everything, then sets the mesh up with that many vertices,
    // primitives and materials (the counts are set; the caller fills them)
    // and `node_count` new nodes, or the nodes of `lod_parent` when 0.
    void alloc(i32 vertices, i32 triangles, i32 material_total, i32 nodes_wanted);
    // Releases everything; the mesh may be deleted afterwards (`delete_mesh`
    // does both).
    void free();
    void release_data();
    // Empties the mesh for refilling, keeping its arrays.
    void clear();
    void release_nodes();

    // ---- filling ------------------------------------------------------------
    // Each returns the index of the first new entry. A reserve that fits
    // changes no capacity; one that does not grows to the need plus `extra`.
    i32 reserve_vertices(i32 n, i32 extra);
    i32 reserve_triangles(i32 n, i32 extra);
    i32 reserve_materials(i32 n);
    // The vertex array of the mesh's kind (the source's for a shared copy),
    // with the vertex size in bytes written to `out_size` when given.
    void* get_vertices(i32* out_size);
    void set_triangle(i32 n, i32 material, u16 i0, u16 i1, u16 i2);
    void set_line(i32 n, i32 material, u16 i0, u16 i1);
    void set_point(i32 n, i32 material, u16 i0);
    void invalidate(i32 bits);
    void sort_triangles_by_material(i32 reorder);

    // ---- queries ------------------------------------------------------------
    // Whether a material draws in `pass` (in pass 3 a translucent one does
    // too); a mesh without materials draws its triangles in pass 1. Inline:
    // the translucent pass asks it of every drawn actor each frame.
    bool has_pass(i32 pass) const {
        if (material_count == 0) return pass == 1 && triangle_count > 0;
        for (i32 i = 0; i < material_count; i++) {
            if (materials[i].pass == pass) return true;
            if (pass == 3 && (materials[i].material_flags & Material::MATERIAL_TRANSLUCENT)) return true;
        }
        return false;
    }
    bool is_glow() const { return (flags_b & FLAG_B_GLOW) != 0; }
    bool passes_detail_filter(const View* view) const;
    // The mesh (or the one whose data it shares) has its geometry and no
    // texture effect in the off phase of its control record. Inline: every
    // actor the cull takes asks, most with no effect to look at.
    bool is_ready() const {
        const Plane* p = this;
        while (p->shared && p->source) p = p->source;
        if (p->vertex_count == 0 || p->triangle_count == 0) return false;
        return !p->check_effects || p->effects_in_window();
    }
    bool effects_in_window() const;
    void set_owner(void* new_owner);
    void set_reflector_group(SceneGroup* group) { reflector_group = group; }

    // ---- bone chains --------------------------------------------------------
    void set_node_scale(i32 n, float sx, float sy, float sz, bool keep_children_unscaled);
    void set_node_offset(i32 n, float x, float y, float z);
    void set_node_rotation(i32 n, float heading, float pitch, float roll);
    // The same on any three node arrays (a body of parts keeps its shared
    // skeleton outside its meshes): bone i gets its scale node between it
    // and its parent and its unscale node between it and its children.
    static void split_bone_chains(TransformNode* bones, TransformNode* scales, TransformNode* unscales, i32 count);
    // The scale and unscale nodes of a mesh that owns its nodes, made when
    // a bone is first scaled, offset or turned (or a body of parts takes the
    // mesh's bones over): most meshes never split a chain, and a person's
    // twenty bones held two more arrays of them for nothing. False when the
    // mesh borrows its nodes and has none.
    bool make_split_nodes();
    // The split arrays' callbacks and modes for the mesh's nodes.
    void prepare_split_nodes();
    static void scale_bone_chain(TransformNode* scale, TransformNode* unscale, float sx, float sy, float sz,
                                 bool keep_children_unscaled);
    static void offset_bone_chain(TransformNode* scale, float x, float y, float z);
    static void rotate_bone_chain(TransformNode* scale, float heading, float pitch, float roll);
    // Detaches the scale and unscale nodes and deletes the three arrays.
    static void delete_bone_nodes(TransformNode* bones, TransformNode* scales, TransformNode* unscales, i32 count);

    // ---- device buffers -----------------------------------------------------
    // 1 when it built or refreshed the device data, 0 when it did nothing.
    i32 upload();
    // The device-reset callback: event 0 drops the buffers, 1 rebuilds them.
    static void on_device_event(void* mesh, i32 event, u32 data);

    // ---- drawing (plane_draw.cpp, plane_draw_variants.cpp, plane_draw_state.cpp) ----
    void draw(View* view, i32 pass, i32 effect, Material* materials_used);
    // `draw` with the mesh's own materials, its opaque runs held in `queue`
    // when it can hold them (run_queue.h), else drawn at once.
    void draw_queued(View* view, i32 pass, class RunQueue* queue);
    // The queue's drawing of held runs: the mesh's held world and buffers,
    // one run with its material's full state, the end of the mesh's turn.
    void begin_held_runs(View* view, const struct QueuedMesh& held);
    // `previous` and `previous_run`: the run drawn just before in the queue's
    // turn (null for its first); a run that sets the same state as it sets
    // only its textures and lighting colours.
    void draw_held_run(View* view, const struct QueuedMesh& held, const struct QueuedRun& run,
                       const struct QueuedMesh* previous, const struct QueuedRun* previous_run);
    void end_held_runs() { return_source(); }
    void draw_filtered(View* view, i32 pass, i32 filter, i32 reserved);
    void draw_material(View* view, i32 pass, i32 index, Material* material, i32 first);
    void draw_material_same_state(View* view, i32 pass, i32 index, i32 rebind);
    void redraw_material(View* view, i32 pass, i32 index, Material* material, i32 effect);
    void redraw(View* view, i32 pass, i32 effect);
    // Spans of this mesh's triangles drawn with materials held elsewhere
    // (merged copies of many meshes): the world, buffers and stencil mark
    // set once, then each span [first, end) of material run `m` drawn with
    // `material`'s full state, then the end. False: nothing to draw in the
    // pass, and no end is due.
    bool begin_spans(View* view, i32 pass, Scene** lights_off);
    void draw_span(View* view, const Material* material, i32 m, i32 first, i32 end);
    void end_spans(Scene* lights_off) { finish_draw(lights_off); }
    u32 feature_mask(const View* view) const;
    void bind_texture_animation(const char* model_name, u8 variant);
    void apply_texture_animation(i32 material);
    // ---- texture effects (plane_effect.cpp) ----
    // Dresses the materials that the layers of effect n name with the
    // layers' textures and stage modes; 0 or an unknown effect does nothing.
    void bind_texture_effect(i32 n);
    // Moves the numbered frames of an effect material on by the tick time;
    // a bump-mapped water surface also hands the device its position in
    // `view`.
    void switch_effect_frames(Material* material, View* view) const;
    void upload_bone_matrices();
    // The world matrices of `count` nodes to the current vertex-shader
    // variant's bone registers (three rows each), `group` nodes per load;
    // nothing without a vertex-shader set.
    static void load_bone_registers(const TransformNode* nodes, i32 count, i32 group);
    // Vertex format 8 drawn in a shadow view: node 0's and node 1's world
    // matrices to the vertex shader's two blend matrices.
    void upload_blend_matrices(View* view);
    // The vertex-shader set's scatter scale for a material of `stage_mode`.
    static void set_scatter_scale(const View* view, u32 stage_mode);
    u32 set_surface_mode(u32 mode);
    void on_surface_mode_1();
    void on_surface_mode_1_draw();
    // The stencil mark (plane_stencil_mark.cpp): a mesh of an actor answers
    // its actor's switch. The render paths set the stencil reference from it
    // while the view's scene has its marks on.
    void set_stencil_mark(u32 value);
    i32 get_stencil_mark() const;
    void apply_stencil_mark(const View* view) const;

    // ---- mirrors (plane_reflection.cpp, plane_mirror.cpp) ----
    // The position of vertex i; false for kinds without one at the start
    // of the vertex (3, 6, 7) and for an index outside the vertices.
    bool vertex_position(i32 i, D3DVECTOR* out);
    // Any material with a reflection amount.
    bool is_reflective() const;
    // Draws the scene mirrored in material m's horizontal plane into the
    // render-target `texture`; `out_matrix` takes the main view's clip
    // space to the texture's coordinates. False when nothing was drawn.
    bool render_reflection(i32 m, View* view, class TextureBase* texture, D3DMATRIX* out_matrix);
    // A planar mirror (a material of shade mode 26) drawn straight into the
    // frame through the stencil buffer.
    void draw_stencil_mirror(View* view);

    // ---- draw-order submission (plane_submit.cpp) ----
    // Hands the mesh's material runs of `pass` to the sorter instead of
    // drawing them; the caller has set the key's light-set id.
    void submit_to_sorter(class DrawOrderSorter* sorter, View* view, i32 pass);
    // The owner kind, or for an actor's mesh whose owner object has a kind
    // above 0, 11 + that kind.
    i32 sorter_bucket() const;

    // ---- stencil shadow volumes (plane_shadow_volume.cpp) ----
    // The volume of the mesh for `light`: the triangles facing the light as
    // a cap and a quad per silhouette edge stretched 300 + `extra_length`
    // units away from it, in the device layer's scratch arrays (valid until
    // the next build). `out_matrix` is the world matrix to draw them with.
    void build_shadow_volume(const class SceneLight* light, void** out_vertices, i32* out_vertex_count,
                             u16** out_indices, i32* out_triangle_count, u8* out_flag, D3DMATRIX* out_matrix,
                             float extra_length);
    // Adds the edge (a, b) to the sorted list, or removes it when it or its
    // reverse is listed. The list must have room for one more edge.
    static void toggle_shadow_edge(u16* list, i32* count, u16 a, u16 b);

private:
    // One run of primitives drawn with one material, and its vertex range.
    struct DrawRun {
        i32 material;
        i32 end;
        u16 low;
        u16 high;
    };
    bool caster_skipped() const;
    // In the shadow-map pass: false when the mesh casts no shadow at the
    // configured detail; otherwise the scene's lights stay off for the draw
    // and `*lights_off` is the scene whose lights `finish_draw` switches on.
    bool enter_shadow_pass(View* view, Scene** lights_off);
    // The first steps of `draw` and `draw_material`: the pass tests, the
    // glow count and the shadow-map pass; false when the mesh is not drawn.
    bool begin_full_draw(View* view, i32 pass, Scene** lights_off);
    // The end of every path: borrowed fields returned, lights on again.
    void finish_draw(Scene* lights_off);
    // A shared copy reads its source's primitives for the length of a draw.
    void borrow_source();
    void return_source();
    // The fields a shared copy borrows: `from`'s, or zero when null.
    void set_borrowed_fields(const Plane* from);
    // The first steps of the two redraw paths, up to the world transform;
    // false when the mesh is not drawn.
    bool begin_redraw(View* view, i32 pass, Scene** lights_off);
    void set_world_transform(bool blend_matrix);
    void set_blend_matrix();
    void bind_buffers();
    // A pose left to the device deformed on the processor after all, for
    // uses that read the vertices.
    void settle_blend();
    // `draw_run` with the device blending a skinned pose when it does.
    void draw_blended_run(i32 cursor, const DrawRun& run) const;
    // A shared copy with no device buffers of its own takes its source's
    // (one reference each), uploading the source when it has none yet.
    void lend_source_buffers();
    DrawRun find_run(i32 cursor) const;
    // Entries in the run tables (material ends, vertex ranges) being drawn
    // from: a shared copy borrows its source's, which may hold fewer entries
    // than the copy has materials.
    i32 run_table_count() const { return shared && source ? source->material_count : material_count; }
    void set_vertex_range(i32 m, DrawRun* run) const;
    void draw_run(i32 cursor, const DrawRun& run) const;
    void draw_primitives(const DrawRun& run, i32 primitive_kind, i32 first, i32 count) const;
    i32 primitive_kind_of(i32 n) const;
    bool reflection_stage(const Material* material, i32 m, u32* stage) const;
    void begin_reflection(i32 m, u32 stage) const;
    static void end_reflection(u32 stage);
    static bool material_in_pass(const Material* material, i32 pass);
    static void bind_textures(const Material* material);
    static void apply_fog(View* view);
    // Everything of a material that goes to the device before the commit.
    void set_material_state(View* view, const Material* material, i32 animation_index, u32 mesh_flags);
    // `mats`[m], or for an index past the materials the default material,
    // made in `*fallback` on first use.
    Material* material_or_default(Material* mats, i32 m, Material* fallback, bool* fallback_made) const;
    // `draw` and `draw_queued`.
    void draw_into(View* view, i32 pass, Material* materials_used, class RunQueue* queue);
    // Holds the mesh's runs of `pass` in `queue` with its world and flags;
    // false (nothing held) for a mesh the queue cannot draw later as it is
    // drawn now.
    bool hold_runs(View* view, i32 pass, Material* mats, class RunQueue* queue);
    // Every run whose material passes the stage filter and the pass, each
    // with its material's full state.
    void draw_runs(View* view, i32 pass, Material* mats, u32 stage_filter, bool texcoord_after_commit);
    // The full state of one material, the commit, then the run. Fog and
    // bones are set when `first` is 1 or the commit chose another vertex
    // shader; `texcoord_after_commit` sets a reflection stage's coordinate
    // index again after the commit.
    void draw_run_with_state(View* view, const Material* material, i32 m, i32 animation_index, u32 mesh_flags,
                             i32 cursor, const DrawRun& run, i32 first, bool texcoord_after_commit);
    // After the material's state: the reflection stage, the commit, fog,
    // clip planes and bones, the run, the reflection's end.
    void commit_and_draw_run(View* view, const Material* material, i32 m, i32 cursor, const DrawRun& run, i32 first,
                             bool texcoord_after_commit);
    // True when drawing `material` of this mesh with `mesh_flags` hands the
    // device layer the state that `other_material` of `other_mesh` did with
    // `other_flags`, textures and lighting colours aside.
    bool sets_state_of(const Material& material, u32 mesh_flags, const Plane& other_mesh,
                       const Material& other_material, u32 other_flags) const;
    // A run right after one that set its state: its lighting colours and
    // textures, then the commit and the run.
    void draw_run_after_same_state(View* view, const Material* material, i32 m, i32 cursor, const DrawRun& run,
                                   bool texcoord_after_commit);
    // The redraw paths' end of a run: clip planes, commit, bones, draw.
    void redraw_run(View* view, i32 cursor, const DrawRun& run);
    // The first primitive of material i's run in a mesh sorted by material.
    bool material_run_start(i32 i, i32* start) const;
    static bool passes_stage_filter(u32 filter, i32 stage_mode);

public:
    static u32 tint_of(ColorBGRA mesh_color, ColorBGRA material_color);
    // Marks this mesh and its level meshes as outdoor models (see `daylit`).
    void set_daylit(u8 on);
    // ---- end of drawing ----

    // ---- fields -------------------------------------------------------------
    TransformNode* nodes;
    TransformNode* scale_nodes;
    TransformNode* unscale_nodes;
    u32 nodes_split;
    u8 kind;
    u8 dynamic;
    u8 node_count;
    u8 owns_nodes;
    u8 has_lines;
    // 0xFF until computed; then 1 when no material draws in pass 2.
    u8 all_opaque;
    u8 changed;
    u8 shared;
    Plane* source;
    i32 vertex_count;
    i32 vertex_capacity;
    // The vertices already hold node 0's transform.
    i32 baked;
    void* vertices[kVertexSlots];
    ColorBGRA color;
    i32 triangle_count;
    i32 triangle_capacity;
    u16* indices;
    u16* triangle_materials;
    u16* material_ends;
    PlaneVertexRange* material_vertex_ranges;
    u8 use_strips;
    u8 has_strips;
    u16 strip_length_total;
    u16* strip_lengths;
    i32 strip_capacity;
    i32 strip_index_count;
    u16* strip_indices;
    i32 material_count;
    i32 material_capacity;
    Material* materials;
    u32 check_effects;
    // 1-based texture-animation record; -1 none found, 0 not looked up.
    i32 effect_index;
    u32 effect_value;
    i32 owner_kind;
    void* owner;
    SceneGroup* reflector_group;
    D3DVECTOR position;
    D3DMATRIX* material_matrices;
    u32* reflection_stages;
    i32 detail_levels[2];
    i32 reflection_thresholds[2];
    u32 dirty;
    IDirect3DVertexBuffer9* vertex_buffer;
    IDirect3DIndexBuffer9* index_buffer;
    // Set by the skin for a pose the device blends: drawn from its buffers,
    // the own vertices not deformed.
    PlaneBlend* blend;
    DeviceListener listener;
    i32 sort_slots_ready;
    u32 sort_slot_ids[4];
    u32* sort_slots;
    Plane* lods[kLodLevels];
    float lod_distance;
    i8 lod_count;
    i8 lod_level;
    Plane* lod_parent;
    Plane* shadow_mesh;
    Plane* shadow_volume;
    Plane* linked_by;
    u8 flags_a;
    u8 flags_b;
    // Set on the outdoor models of a city, which are drawn unlit in their
    // own colours: a view with a daylight tint modulates them by it, so they
    // follow the time of day as the lit ground does.
    u8 daylit;
    u16* shadow_edges;
    u32 stencil_mark;
    u32 surface_mode;
    i8 caster_level;
    i8 receiver_level;
    i16 is_reflector;
    // The length of the owned node arrays (at least `node_count`).
    u8 node_room;
    // Set while a run queue holds runs of this mesh.
    u8 run_held;
    // 1 + the slot that keeps the mesh's device-blended bone matrices
    // (PlaneBlend::posed_matrices), 0 for none; the slot says whether it is
    // still the mesh's.
    u8 pose_slot;
    // Set once a blended mesh's rider room was written from, or found to
    // hold, this mesh's arrays (see `rider_data_changes`).
    u8 rider_lent;
    // The last change to the vertices or triangles (`invalidate` with
    // CHANGE_VERTICES or CHANGE_PRIMITIVES), stamped from one clock for every
    // mesh: a world-space copy tells by it whether what it copied is still
    // this, even after the mesh took its own arrays in place of its source's.
    u32 geometry_edits;
    static u32 geometry_edit_clock;
    // Set once the mesh was copied into a merged copy (or is the data of
    // one copied): its geometry changes are then also counted in
    // `merged_geometry_edits`, which the copies compare once a frame.
    u8 in_merged_copy;
    static u32 merged_geometry_edits;

    // ---- storage kept by a rebuilt copy (plane_kept.cpp) ----
    // A copy that reads its source's data cannot hold own primitive arrays
    // in its fields (a draw lends it the source's), so what `recopy_from`
    // keeps waits here, each block with its room in entries, until the copy
    // makes its own arrays, sorts or uploads them. Every block waiting is
    // filled as a new tracked block is, and its nodes are new.
    struct KeptIndexSet {
        u16* indices;
        u16* materials;
        i32 room;
    };
    struct KeptStorage {
        TransformNode* nodes;
        TransformNode* scale_nodes;
        TransformNode* unscale_nodes;
        i32 node_room;
        Material* materials;
        D3DMATRIX* material_matrices;
        u32* reflection_stages;
        i32 material_room;
        // One array of each vertex kind (slot kind - 1): looks of other
        // kinds take turns in one copy.
        void* vertices[kVertexSlots];
        i32 vertex_rooms[kVertexSlots];
        // Two sets: the sort by material writes one while reading the other.
        KeptIndexSet index_sets[2];
        u16* material_ends;
        PlaneVertexRange* vertex_ranges;
        i32 table_room;
        u16* strip_lengths;
        u16* strip_indices;
        // The level and shadow meshes' copies, made again in place.
        Plane* levels[kLodLevels];
        Plane* shadow_mesh;
        IDirect3DVertexBuffer9* vertex_buffers[kVertexSlots];
        IDirect3DIndexBuffer9* index_buffer;
        // Set on a copy kept or rebuilt for other looks: the arrays its own
        // sort and invalidations replace wait here too rather than being
        // freed.
        u8 keeping;
        // The room of the looks it may be made again as: what waits is
        // made up to it, and an array that must grow grows to at least it.
        PlaneRoom least;
    };
    KeptStorage kept;
    // Frees or releases everything waiting in `kept`.
    void release_kept();
    // The run tables (material ends and vertex ranges) with room for at
    // least n entries each, taken from `kept` when they wait there.
    void make_material_tables(i32 n);
    // The run tables gone: freed, or kept for the next on a rebuilt copy.
    void drop_material_tables();
    // `block` (a strip list) with room for at least n entries, the one
    // waiting in `waiting` taken first; a rebuilt copy grows a block only
    // when it is too small, and then to at least `least` entries; any other
    // mesh sizes it to n.
    void make_strip_block(u16*& block, u16*& waiting, i32 n, i32 least);
    // The room an array of n entries is made with: on a kept or rebuilt
    // copy at least `least` (an entry of kept.least), else n.
    i32 room_for(i32 n, i32 least) const { return kept.keeping && least > n ? least : n; }
    // A shared copy of `from` on this mesh's nodes (its level and shadow
    // meshes): the one waiting in `waiting` made again, or a new one.
    Plane* copy_on_nodes(Plane* from, Plane*& waiting);
    // A waiting index set with room for n primitives, or null.
    KeptIndexSet* kept_index_set(i32 n);
    // Hands the index arrays over to `kept` when it keeps them and has a
    // free set; false when the caller frees them.
    bool park_index_set(u16* set_indices, u16* set_materials, i32 room);
    // Hands the owned node arrays, made new, over to `kept`; the mesh then
    // holds none.
    void park_nodes();
    // Makes every array that waits in `kept` new at the room of kept.least
    // where neither it nor what the copy holds (and making the copy again
    // would keep) has that room, so that a kept copy grows at most once
    // however the looks it is made again as differ: node arrays and
    // materials always, and with `own_arrays` (its owner makes the copy's
    // own arrays) the vertex arrays, both primitive sets, the run tables
    // and the strip lists.
    void stock_kept(bool own_arrays);
    // The same for the device buffers of the copy's kind, when it holds or
    // keeps one (its owner uploads it): one waits with the room of
    // kept.least.
    void stock_kept_buffers();
    // The waiting device buffer of the mesh's kind and of this usage and
    // format, if any; one that does not match is released.
    IDirect3DVertexBuffer9* take_kept_vertex_buffer(DWORD usage, DWORD fvf);
    IDirect3DIndexBuffer9* take_kept_index_buffer(DWORD usage);
    // Whether a device buffer waits in `kept`.
    bool keeps_buffers() const;
    // Kept device buffers go with the device like the mesh's own: the mesh
    // listens to the device while any waits.
    void listen_for_kept_buffers();

    // ---- tangent frames, baking, levels of detail, picking ----
    // A vertex in the five-texture-set layout of kind 2.
    struct Vertex2 {
        D3DVECTOR position;
        D3DVECTOR normal;
        u32 colour;
        float tex[5][2];
    };
    // Tangent, normal copy and binormal of every vertex of a kind-5 mesh,
    // from the positions and the first texture coordinates; once per mesh.
    i32 compute_tangents();
    // Node 0's transform moved into the vertices of the level meshes, this
    // mesh and its shadow mesh, each once, so they draw with identity.
    void bake_transforms();
    // The unit direction in the first vertex's tangent plane in which the
    // second texture coordinate decreases.
    D3DVECTOR* triangle_tangent(D3DVECTOR* out, Vertex2 first, Vertex2 second, Vertex2 third);
    // Stage 0 of the first material becomes the bump-environment map ("-EB")
    // of the height image that was there, made once and then found by name.
    // False when there is nothing to build from or the texture cannot be made.
    bool build_bump_env_texture();

    // Levels 1 to 4; level 0 is the mesh itself. A null `mesh` makes an
    // empty one like this mesh. Returns the level mesh.
    Plane* set_lod(i32 level, Plane* mesh);
    i32 remove_lod(i32 level);
    void destroy_lods();
    void set_lod_params(i32 count, float distance);
    Plane* set_lod_parent(Plane* parent, i32 level);
    i32 select_lod(const View* view) const;
    // The mesh of slot `*level`; with `fallback` the nearest lower one that
    // exists, `*level` lowered to it. Null means: draw the mesh itself.
    Plane* get_lod(i32* level, bool fallback) const;
    // Moves with `from`'s bones: its node arrays, not owned.
    Plane* share_nodes(Plane* from);
    // Frees the mesh's own bone nodes and moves with the given arrays (not
    // owned); its level and shadow meshes, which moved with the freed ones,
    // follow.
    void share_bones(TransformNode* bones, TransformNode* scales, TransformNode* unscales, i32 count);
    // The level this mesh draws as for `view`, or null for itself.
    Plane* lod_for_view(const View* view) const;

    // 0 when the world-space segment meets no triangle, else 1 + the index of
    // the nearest triangle hit, its segment parameter written to `t_out`.
    i32 intersect_ray(float* t_out, const struct Segment* segment, u8 two_sided);

    // ---- mesh files and records ----
    // Static mesh files (versions 0, 50, 500, 501): 1 read, 0 refused. A
    // damaged or cut file is refused too, with a log line naming the file.
    i32 read(class FileMem& file, u8 texture_flag);
    i32 read_v0(class FileMem& file, u8 texture_flag);
    i32 read_v50(class FileMem& file, u8 texture_flag);
    i32 read_v100(class FileMem& file, u8 texture_flag);
    i32 read_v500(class FileMem& file, u8 texture_flag, bool with_colours);
    // Skinned model mesh files (versions 0, 50, 500, 501) into this mesh and
    // `skin`: 1 read, 0 refused (version 100 and unknown versions, and a
    // damaged or cut file, logged with its name).
    i32 read_skinned(class FileMem& file, class Skin* skin, u8 hardware_skinning, u8 texture_flag);
    // A version-50 file of a kind-1 mesh; 0 for another kind or a failed write.
    i32 write(class File& file) { return write_v50(file); }
    i32 write_v50(class File& file);
    // Slices of a read: 1 finished, 0 failed, -1 call again from the state's
    // resume position.
    i32 read_step(class FileMem& file, struct MeshLoadState* state, u8 texture_flag);
    i32 read_step_checked(class FileMem& file, struct MeshLoadState* state, u8 texture_flag);
    i32 read_v500_step(class FileMem& file, struct MeshLoadState* state, bool with_colours);
    // The same for a skinned model mesh into this mesh and `skin`; a
    // damaged or cut file ends the read with 0 and a log line naming it.
    i32 read_skinned_step(class FileMem& file, class Skin* skin, struct SkinnedLoadState* state, u8 hardware_skinning,
                          u8 texture_flag);
    i32 read_skinned_v500_step(class FileMem& file, class Skin* skin, struct SkinnedLoadState* state,
                               bool with_colours);
    // The mesh exactly as built: kind, node matrices, materials, vertices,
    // primitives and strips.
    i32 write_record(class File& file);
    i32 read_record(class FileMem& file, u8 texture_flag);
    i32 read_record_checked(class FileMem& file, u8 texture_flag);

    // ---- copies, appending, conversion, strips, private copies and links ----
    // Makes this fresh (or freed) mesh a copy of `other`: with `share` it
    // owns materials and nodes but reads the vertices, primitives and strips
    // of the first mesh of the copy chain until it first writes them.
    void copy_from(Plane* other, i32 share);
    // Makes this mesh, a copy of another model that its owner no longer
    // shows, a copy of `other` that nothing tells from one copy_from makes
    // in a new mesh, while keeping the storage of the copy it was: nodes,
    // materials, vertices, primitives, run tables and device buffers wait in
    // `kept` and are taken again wherever a new copy would make them and
    // they are large enough; one too small grows, and then stays at its
    // largest. People of many looks coming and going reuse one another's
    // copies without allocating once the most shown at once were built.
    // With `least`, what waits in `kept` is first made up to its room
    // (stock_kept), and an array that must grow grows to at least it.
    void recopy_from(Plane* other, i32 share, const PlaneRoom* least = nullptr);
    // A copy set aside to be made again as any of some looks: its storage
    // made up to their room now, so that making it again as one of them
    // allocates nothing.
    void keep_room_for(const PlaneRoom& least);
    // How well the storage of this copy would hold a copy of `other`: the
    // number of arrays that would have to grow, times 2^32, plus the room
    // left over (vertices and primitives); less is a better fit.
    i64 recopy_misfit(const Plane* other) const;
    // copy_from's work on a mesh just cleared.
    void fill_as_copy(Plane* other, i32 share);
    void copy_materials(const Plane* other);
    // Material mode 0 adds copies of all of `other`'s materials; 1 reuses an
    // equal one among those this mesh had before the call; 2 among all of
    // its current ones. Without `keep_coordinates` the appended vertices
    // are taken from `other`'s node 0 space into this mesh's.
    void append(Plane* other, i32 keep_coordinates, i32 material_mode);
    // False (nothing changed) for a pair of kinds that has no conversion.
    // Kind 5 without vertex shaders becomes kind 2.
    bool convert_vertex_format(u8 target, class Skin* skin);
    // Registers the tangents and binormals of a kind-5 mesh with its skin so
    // that skinning turns them too; 1 when done, 0 when not applicable.
    i32 add_tangent_skinning(class Skin* skin);
    void copy_strips(Plane* other);
    // Grows the strip of `material` by n triangles; returns where in
    // `strip_indices` the caller writes (n + 2 indices for a new strip).
    i32 reserve_strip(i32 material, i32 n);
    void clear_strips(i32 free_arrays);
    void set_use_strips(u8 on);

    // A shared copy takes its own copies of its source's data: 1 when data
    // were copied, 0 otherwise.
    i32 restore_arrays();
    Plane* get_shadow_mesh() const { return shadow_mesh; }
    Plane* get_shadow_volume() const { return shadow_volume; }
    // The mesh becomes owned by this one; one replaced is handed back to
    // whoever holds it.
    void set_shadow_mesh(Plane* mesh);
    void set_shadow_volume(Plane* mesh);
    void register_reflector();
    void unregister_reflector();
    // The cube texture `name` into every environment-mapped material.
    void set_environment_map(const char* name);
    void update_all_opaque();
    void set_detail_level(i32 index, i32 value, bool clear);
    void set_reflection_threshold(i32 index, i32 value, bool clear);
    // Translucent drawing at `alpha`, and back from an untouched copy of
    // the model.
    void fade(u8 alpha);
    void unfade(const Plane* model, u8 modulate);
    // The red, green and blue of every own vertex's diffuse colour from the
    // 0xAARRGGBB `value` (kinds 1, 2, 4, 5 and 8).
    void set_vertex_colors(u32 value);

    // A still mesh (a person's head) handed by its owner to the next draw
    // of the device-blended mesh `rider_carrier` in pass 1 (static: one draw
    // at a time, and no room in every mesh). When it sets the state of the
    // run that ends the blended triangles, it is drawn from PlaneBlend's
    // rider room with that run, its world, buffers and bones: in the same
    // call when its lighting colours agree too, else in a call right after
    // it with only those set. The draw sets `rider` back to null when it
    // drew it; otherwise the caller draws the rider itself.
    static Plane* rider;
    static const Plane* rider_carrier;
    // Counts changes of the vertices or primitives of meshes marked
    // `rider_lent`, and their release: every rider room compares what it
    // holds again before it draws it.
    static u32 rider_data_changes;

private:
    // Whether `riding`'s one material, drawn with its flags `rider_flags`,
    // sets what `material` of this mesh with `mesh_flags` sets, lighting
    // colours aside: state, textures, stencil mark and surface mode.
    bool rider_joins(const Material& material, u32 mesh_flags, const Plane& riding, u32 rider_flags) const;
};

// Releases a mesh made by mem_new and ends it; the pointer becomes null. Null
// is allowed. The tracked heap notes the caller's file and line.
void delete_mesh(Plane*& mesh, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Settings of the mesh layer read by the city's sky set-up: with the model
// switch on, sky models are read as meshes; with it off the sky is a built
// box, of one cube texture while the cube switch is on, else of six faces.
// Both are off: the sample data's sky is the six-face box.
extern u8 sky_model_switch;
extern u8 sky_cube_switch;
