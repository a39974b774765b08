#pragma once
// DrawOrderSorter: collects the material runs of a frame instead of drawing
// them at once, and then draws them in one pass ordered so that device state
// changes only when it must. Submitters name a bucket and fill a key (light
// set, vertex kind, shader flags, material, primitive kind); the sorter
// keeps one entry per key in each bucket, appends the submitted vertex and
// index ranges to it as runs, and keeps its own copies of the lights, light
// sets and materials the keys name. Entries, runs and records live from
// frame to frame and are pruned after four frames without use, so a steady
// scene allocates nothing. A view owns at most one (View::enable_sorter).
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/scene/material.h"
#include "engine/scene/scene_light.h"
#include "platform/d3d9.h"

class Scene;
class SceneGroup;
class TransformNode;
class View;

// Compared as its 20-byte little-endian image, byte by byte.
struct DrawOrderKey {
    i32 light_set_id;
    u8 vertex_kind;
    u8 zero[3];
    u32 shader_flags;
    i32 material_id;
    i32 primitive_kind;  // 1 point list, 2 line list, 4 triangle list

    void set(i32 light_set, u8 kind, u32 flags, i32 material, i32 primitive);
};
static_assert(sizeof(DrawOrderKey) == 20, "the key is compared as 20 bytes");

// A range of vertices drawn without indices.
struct VertexRun {
    i32 vertex_count;
    i32 first_vertex;
    const u8* vertices;
    IDirect3DVertexBuffer9* vertex_buffer;
    i32 primitive_count;
    TransformNode* nodes;
    i32 node_count;
    VertexRun* next;
};

// What an indexed run given to the sorter draws: the vertices low to end
// (one past the last) of vertex_count, the indices first_index to end_index
// (one past the last) making `primitives`, and the submitter's transform
// nodes. An end below low makes the sorter compute the vertex range from the
// indices (array runs only).
struct IndexedSpan {
    i32 vertex_count = 0;
    i32 low = 0;
    i32 end = 0;
    i32 first_index = 0;
    i32 end_index = 0;
    i32 primitives = 0;
    TransformNode* nodes = nullptr;
    i32 node_count = 0;
};

struct IndexedRun {
    i32 vertex_count;
    i32 low_vertex;
    const u8* vertices;
    IDirect3DVertexBuffer9* vertex_buffer;
    i32 index_count;
    i32 first_index;
    const u16* indices;
    IDirect3DIndexBuffer9* index_buffer;
    i32 primitive_count;
    TransformNode* nodes;
    i32 node_count;
    IndexedRun* next;
};

struct DrawOrderEntry {
    DrawOrderKey key;
    i32 last_use;
    VertexRun* vertex_runs;
    VertexRun* vertex_cursor;
    IndexedRun* indexed_runs;
    IndexedRun* indexed_cursor;

    void release_runs();
    void reset_runs();
};

struct DrawOrderBucket {
    i32 entry_count;
    i32 entry_capacity;
    i32 draw_cursor;
    DrawOrderEntry* entries;
};

struct SorterLight {
    i32 id;
    i32 last_use;
    SceneLight light;
};

struct SorterLightSet {
    static constexpr i32 kMaxLights = 32;
    i32 id;
    i32 last_use;
    i32 count;
    i32 light_ids[kMaxLights];
    u8 light_set;

    void fill(const SceneGroup* group);
    bool matches(const SceneGroup* group) const;
};

struct SorterMaterial {
    i32 id;
    i32 last_use;
    Material material;
};

// The run pools, shared by every sorter of the process.
struct DrawOrderRunPools {
    static constexpr i32 kMaxPooled = 40;
    VertexRun* vertex_runs;
    i32 vertex_count;
    IndexedRun* indexed_runs;
    i32 indexed_count;
    i32 living_sorters;
    u8 pooling;  // starts at 1; nothing changes it
};
extern DrawOrderRunPools draw_order_run_pools;

class DrawOrderSorter {
public:
    // Records and entries unused for more frames than this are pruned.
    static constexpr u32 kMaxAge = 3;

    // ---- life cycle ---------------------------------------------------------
    void init();
    void attach_pools();
    void free();
    void destroy();

    // ---- one frame: begin, submissions, flush, draw ---------------------------
    void begin();
    void flush();
    void draw(Scene* scene, View* view, i32 pass);

    // ---- submission -----------------------------------------------------------
    // Each returns the record's id; callers keep it as the next frame's hint.
    i32 find_light(i32 hint, const SceneLight* light);
    // The group's lights must have been found in this frame first.
    i32 find_light_set(i32 hint, const SceneGroup* group);
    i32 find_material(i32 hint, const Material* material);
    DrawOrderKey* entry_key() { return &key; }
    void select_bucket(i32 n);
    void begin_entry();
    // End values are one past the last vertex or index. Nodes: the
    // submitter's transform nodes (bones for kind 7, else node 0 places the
    // run); none draws with the identity.
    void add_points(const void* vertices, i32 vertex_count, i32 first, i32 end, i32 primitives, TransformNode* nodes,
                    i32 node_count);
    void add_points_buffer(IDirect3DVertexBuffer9* buffer, i32 vertex_count, i32 first, i32 end, i32 primitives,
                           TransformNode* nodes, i32 node_count);
    // Indexed runs: vertices and indices as arrays, or as device buffers.
    void add_indexed(const void* vertices, const u16* indices, const IndexedSpan& span);
    void add_indexed_buffers(IDirect3DVertexBuffer9* vertex_buffer, IDirect3DIndexBuffer9* index_buffer,
                             const IndexedSpan& span);

    i32 bucket_total() const { return bucket_count; }
    const DrawOrderBucket* bucket(i32 n) const { return n >= 0 && n < bucket_count ? &buckets[n] : nullptr; }
    const DrawOrderEntry* current() const { return current_entry; }
    SorterMaterial* material_record(i32 id) const;
    SorterLightSet* light_set_record(i32 id) const;
    SorterLight* light_record(i32 id) const;
    i32 material_records() const { return materials.count; }
    i32 light_set_records() const { return light_sets.count; }
    i32 light_records() const { return lights.count; }

    // ---- fields -----------------------------------------------------------------
    DynArrayB lights;
    DynArrayB light_sets;
    DynArrayB materials;
    i32 bucket_count;
    i32 bucket_capacity;
    i32 current_bucket;
    DrawOrderBucket* buckets;
    DrawOrderEntry* current_entry;
    DrawOrderKey key;

private:
    VertexRun* next_vertex_run();
    IndexedRun* next_indexed_run();
    void prune_records();
    void switch_light_set(i32 previous, i32 next, Scene* scene);
    void hand_over_material(const SorterMaterial* record, View* view);
    void draw_entry(const DrawOrderEntry& entry, const DrawOrderKey* previous, Scene* scene, View* view);
    void draw_runs(const DrawOrderEntry& entry);
};
