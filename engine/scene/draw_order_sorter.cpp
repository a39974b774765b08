// The draw-order sorter: entries kept sorted by key in numbered buckets,
// runs refilled every frame from process-wide pools, records of lights,
// light sets and materials found by their holders' hints, and the merged
// draw that walks the buckets in light-set order.
#include "engine/scene/draw_order_sorter.h"

#include <cstring>
#include <type_traits>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/vertex_format.h"
#include "engine/device/vertex_shader_set.h"
#include "engine/model/view_fog.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"

namespace {

// Geometry handed over during a frame is filed under its key and drawn later in key order, with
// device state changed where neighbouring keys differ. A frame runs begin(), then select_bucket()
// and begin_entry() ahead of the add_ methods that fill the current entry, then draw() for a pass,
// and flush() to drop what has aged. Keys hold ids from the find_ methods, which are positions in
// the record arrays. Frame stamps tie this together: draw() takes only entries stamped this frame,
// and flush() discards entries and records by the age of their stamp.
constexpr i32 kRecordGrowStep = 30;
constexpr i32 kEntryGrowStep = 128;
constexpr i32 kSpareBuckets = 16;
constexpr i32 kFogFlags = 0x2 | 0x4 | 0x8;
// Runs of this vertex kind are skinned by the vertex shader, whose bone
// registers take this many nodes per load.
constexpr u8 kSkinnedVertexKind = 7;
constexpr i32 kBonesPerLoad = 24;
const D3DMATRIX kIdentityWorld = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The counter must not advance between begin_entry() and draw(), because draw() skips an entry
// whose stamp is not the current one.
i32 frame_now() { return sys.frames_drawn; }

// Frames since the stamp, as an unsigned count.
u32 age_of(i32 stamp) { return u32(frame_now()) - u32(stamp); }

// The order comes from the raw bytes of the key, so it depends on the field layout and need not be
// the numeric order of a multi-byte field.
int compare_draw_order_keys(const void* a, const void* b) { return std::memcmp(a, b, sizeof(DrawOrderKey)); }

u32 vertex_size(u8 kind) {
    const VertexFormatInfo* info = vertex_format_info(kind);
    return info ? info->size : 0;
}

template <typename Run>
void give_run(Run** pool, i32* length, Run* run) {
    if (draw_order_run_pools.pooling && *length < DrawOrderRunPools::kMaxPooled) {
        run->next = *pool;
        *pool = run;
        ++*length;
    } else {
        MEM_DEL(run);
    }
}

template <typename Run>
Run* take_run(Run** pool, i32* length) {
    if (Run* run = *pool) {
        *pool = run->next;
        --*length;
        // A pooled run keeps its old contents apart from this link, unlike the zeroed one below,
        // so the add_ methods have to write the fields that draw_runs() reads.
        run->next = nullptr;
        return run;
    }
    return static_cast<Run*>(MEM_ALLOC_ZERO(sizeof(Run)));
}

// The run after the entry's fill cursor, taken from the pool and linked in
// when the list ends there; it becomes the cursor.
template <typename Run>
Run* next_run(Run** head, Run** cursor, Run** pool, i32* pool_length) {
    // A null cursor means nothing has been filled since the reset, so filling starts at the head
    // of the old list. If that held 3 runs and 2 are added now, the third stays linked with counts
    // of 0.
    Run* run = *cursor ? (*cursor)->next : *head;
    if (!run) {
        run = take_run(pool, pool_length);
        if (*cursor)
            (*cursor)->next = run;
        else
            *head = run;
    }
    *cursor = run;
    return run;
}

template <typename Run>
void free_pool(Run** pool, i32* length) {
    while (Run* run = *pool) {
        *pool = run->next;
        MEM_DEL(run);
    }
    *length = 0;
}

void run_pools_acquire() {
    DrawOrderRunPools& p = draw_order_run_pools;
    if (p.living_sorters == 0) {
        p.vertex_runs = nullptr;
        p.vertex_count = 0;
        p.indexed_runs = nullptr;
        p.indexed_count = 0;
    }
    ++p.living_sorters;
}

// attach_pools() raises the count of living sorters and free() lowers it, so the two must pair up;
// the pools are emptied when the last sorter goes.
void run_pools_release() {
    DrawOrderRunPools& p = draw_order_run_pools;
    if (--p.living_sorters > 0) return;
    p.living_sorters = 0;
    free_pool(&p.vertex_runs, &p.vertex_count);
    free_pool(&p.indexed_runs, &p.indexed_count);
}

// The record search: the hint first, then from the newest record back, else
// a new record filled from the object.
template <typename Record, typename Equal, typename Fill>
i32 find_record(DynArrayB& records, i32 hint, Equal equal, Fill fill) {
    const i32 now = frame_now();
    // Ids count from 1, so a hint of 0 or one beyond the array just leads to the search. An id of
    // 0 in a record marks a removed slot, which must not be matched.
    if (hint >= 1 && hint <= records.count) {
        auto* r = static_cast<Record*>(records.get(hint));
        if (r->id != 0 && equal(*r)) {
            r->last_use = now;
            return hint;
        }
    }
    for (i32 n = records.count; n >= 1; --n) {
        auto* r = static_cast<Record*>(records.get(n));
        if (r->id != 0 && equal(*r)) {
            r->last_use = now;
            return r->id;
        }
    }
    Record blank;
    std::memset(static_cast<void*>(&blank), 0, sizeof blank);
    const i32 id = records.add(&blank);
    auto* r = static_cast<Record*>(records.get(id));
    r->id = id;
    r->last_use = now;
    fill(*r);
    return id;
}

}  // namespace

// ---- keys, entries, light sets ------------------------------------------------

static_assert(std::is_trivially_copyable_v<DrawOrderKey>, "DrawOrderKey is cleared byte by byte");
void DrawOrderKey::set(i32 light_set, u8 kind, u32 flags, i32 material, i32 primitive) {
    // Padding takes part in the byte comparison too, so without the clearing two keys of equal
    // values could differ.
    std::memset(this, 0, sizeof *this);
    light_set_id = light_set;
    vertex_kind = kind;
    shader_flags = flags;
    material_id = material;
    primitive_kind = primitive;
}

void DrawOrderEntry::release_runs() {
    DrawOrderRunPools& p = draw_order_run_pools;
    while (VertexRun* run = vertex_runs) {
        // The head moves on first, because give_run() either relinks the run into the pool or
        // frees it.
        vertex_runs = run->next;
        give_run(&p.vertex_runs, &p.vertex_count, run);
    }
    while (IndexedRun* run = indexed_runs) {
        indexed_runs = run->next;
        give_run(&p.indexed_runs, &p.indexed_count, run);
    }
    vertex_cursor = nullptr;
    indexed_cursor = nullptr;
}

// The runs stay linked for reuse. Their zero counts make draw_runs() pass over those not refilled,
// and the null cursors send the next fill back to the head.
void DrawOrderEntry::reset_runs() {
    for (VertexRun* run = vertex_runs; run; run = run->next) run->vertex_count = run->primitive_count = 0;
    for (IndexedRun* run = indexed_runs; run; run = run->next)
        run->vertex_count = run->index_count = run->primitive_count = 0;
    vertex_cursor = nullptr;
    indexed_cursor = nullptr;
}

// Lights beyond kMaxLights are left out. The set stores ids and not the lights themselves, so each
// light's sorter_light_id must be current before a set is filled or matched.
void SorterLightSet::fill(const SceneGroup* group) {
    count = 0;
    for (i32 i = 0; const SceneLight* light = group->get_light(i); ++i) {
        if (count < kMaxLights) light_ids[count] = light->sorter_light_id;
        if (count < kMaxLights) ++count;
    }
    light_set = group->light_set;
}

bool SorterLightSet::matches(const SceneGroup* group) const {
    // The group's count gets the same cap as in fill(), otherwise a group with too many lights
    // would never match its own record. Ids are compared in order, so the same lights in another
    // order make another set.
    const i32 lights = group->num_lights < kMaxLights ? group->num_lights : kMaxLights;
    if (lights != count || group->light_set != light_set) return false;
    for (i32 i = 0; i < count; ++i)
        if (group->get_light(i)->sorter_light_id != light_ids[i]) return false;
    return true;
}

// ---- life cycle -----------------------------------------------------------------

void DrawOrderSorter::init() {
    // Nothing is released here, so a sorter in use has to go through free() first. The shared
    // pools are joined separately, by attach_pools().
    lights.init(i32(sizeof(SorterLight)), kRecordGrowStep, 0, 0);
    light_sets.init(i32(sizeof(SorterLightSet)), kRecordGrowStep, 0, 0);
    materials.init(i32(sizeof(SorterMaterial)), kRecordGrowStep, 0, 0);
    bucket_count = bucket_capacity = current_bucket = 0;
    buckets = nullptr;
    current_entry = nullptr;
    std::memset(&key, 0, sizeof key);
}

void DrawOrderSorter::attach_pools() { run_pools_acquire(); }

// The runs go back before the pool count is lowered, so the last sorter's own runs are freed with
// the pools. Records let go of textures and lights before their arrays are cleared; slots with id
// 0 are passed over, as prune_records() has done that for them.
void DrawOrderSorter::free() {
    current_entry = nullptr;
    for (i32 b = 0; b < bucket_count; ++b) {
        DrawOrderBucket& bucket = buckets[b];
        for (i32 e = bucket.entry_count - 1; e >= 0; --e) bucket.entries[e].release_runs();
        if (bucket.entries) MEM_DEL(bucket.entries);
        bucket.entries = nullptr;
        bucket.entry_count = bucket.entry_capacity = 0;
    }
    current_bucket = bucket_count = 0;
    if (buckets) MEM_DEL(buckets);
    buckets = nullptr;
    bucket_capacity = 0;
    run_pools_release();
    for (i32 n = materials.count; n >= 1; --n) {
        auto* r = static_cast<SorterMaterial*>(materials.get(n));
        if (r->id) r->material.release_textures();
    }
    materials.clear(false);
    light_sets.clear(false);
    for (i32 n = lights.count; n >= 1; --n) {
        auto* r = static_cast<SorterLight*>(lights.get(n));
        if (r->id) r->light.free();
    }
    lights.clear(false);
}

void DrawOrderSorter::destroy() {
    free();
    lights.release();
    light_sets.release();
    materials.release();
}

// ---- per frame ------------------------------------------------------------------

void DrawOrderSorter::begin() {
    current_entry = nullptr;
    for (i32 b = 0; b < bucket_count; ++b)
        for (i32 e = 0; e < buckets[b].entry_count; ++e) buckets[b].entries[e].reset_runs();
}

// A negative n means bucket 0. Growth leaves spare room: asking an empty sorter for bucket 3 puts
// 4 buckets in use with a capacity of 19.
void DrawOrderSorter::select_bucket(i32 n) {
    if (n < 0) n = 0;
    if (n >= bucket_count) {
        if (bucket_capacity < n + 1) {
            bucket_capacity = n + kSpareBuckets;
            buckets =
                static_cast<DrawOrderBucket*>(MEM_RESIZE(buckets, bucket_capacity * i32(sizeof(DrawOrderBucket))));
        }
        // Only the buckets up to n are cleared; spare ones get it when they come into use. A
        // zeroed bucket is a valid empty one.
        std::memset(&buckets[bucket_count], 0, size_t(n + 1 - bucket_count) * sizeof(DrawOrderBucket));
        bucket_count = n + 1;
    }
    current_bucket = n;
    // The current entry belongs to the bucket left behind, so begin_entry() has to follow before
    // the add_ methods store anything.
    current_entry = nullptr;
}

void DrawOrderSorter::begin_entry() {
    if (bucket_count == 0) select_bucket(0);
    DrawOrderBucket& bucket = buckets[current_bucket];
    i32 position = 0;
    // Both found and position count from 1. A match gives the entry with the same key, so repeated
    // calls add runs to one entry; otherwise position is where a new entry keeps the bucket
    // sorted.
    const i32 found = misc.bsearch(&key, bucket.entries, bucket.entry_count, i32(sizeof(DrawOrderEntry)),
                                   compare_draw_order_keys, &position);
    DrawOrderEntry* entry;
    if (found > 0) {
        entry = &bucket.entries[found - 1];
    } else {
        if (bucket.entry_count >= bucket.entry_capacity) {
            bucket.entry_capacity = bucket.entry_count + kEntryGrowStep;
            bucket.entries = static_cast<DrawOrderEntry*>(
                MEM_RESIZE(bucket.entries, bucket.entry_capacity * i32(sizeof(DrawOrderEntry))));
        }
        DrawOrderEntry fresh;
        std::memset(&fresh, 0, sizeof fresh);
        fresh.key = key;
        misc.array_insert(bucket.entries, bucket.entry_count, i32(sizeof(DrawOrderEntry)), position, &fresh);
        ++bucket.entry_count;
        // The pointer is taken after the resize and the insertion, since both can move entries.
        // For the same reason it must not be kept past the next insertion into this bucket.
        entry = &bucket.entries[position - 1];
    }
    entry->last_use = frame_now();
    current_entry = entry;
}

VertexRun* DrawOrderSorter::next_vertex_run() {
    DrawOrderRunPools& p = draw_order_run_pools;
    return next_run(&current_entry->vertex_runs, &current_entry->vertex_cursor, &p.vertex_runs, &p.vertex_count);
}

IndexedRun* DrawOrderSorter::next_indexed_run() {
    DrawOrderRunPools& p = draw_order_run_pools;
    return next_run(&current_entry->indexed_runs, &current_entry->indexed_cursor, &p.indexed_runs, &p.indexed_count);
}

// The vertices are not copied, so the caller's memory must stay valid until draw(). The pointer is
// moved to the first vertex used, which is why first_vertex is 0: with 32-byte vertices and first
// 10 it moves 320 bytes.
void DrawOrderSorter::add_points(const void* vertices, i32 vertex_count, i32 first, i32 end, i32 primitives,
                                 TransformNode* nodes, i32 node_count) {
    (void)vertex_count;
    if (!current_entry) return;
    VertexRun* run = next_vertex_run();
    run->vertex_count = end - first;
    run->first_vertex = 0;
    run->vertices = static_cast<const u8*>(vertices) + size_t(first) * vertex_size(current_entry->key.vertex_kind);
    run->vertex_buffer = nullptr;
    run->primitive_count = primitives;
    run->nodes = nodes;
    run->node_count = node_count;
}

void DrawOrderSorter::add_points_buffer(IDirect3DVertexBuffer9* buffer, i32 vertex_count, i32 first, i32 end,
                                        i32 primitives, TransformNode* nodes, i32 node_count) {
    (void)vertex_count;
    if (!current_entry) return;
    VertexRun* run = next_vertex_run();
    run->vertex_count = end - first;
    // The start stays a vertex number here, as DrawPrimitive wants it, and the buffer being set
    // makes draw_runs() take the device path.
    run->first_vertex = first;
    run->vertices = nullptr;
    run->vertex_buffer = buffer;
    run->primitive_count = primitives;
    run->nodes = nodes;
    run->node_count = node_count;
}

void DrawOrderSorter::add_indexed(const void* vertices, const u16* indices, const IndexedSpan& span) {
    if (!current_entry) return;
    const i32 vertex_count = span.vertex_count, low = span.low, end = span.end;
    const i32 first_index = span.first_index, end_index = span.end_index;
    u16 lo = u16(low), hi = u16(end);
    // An end below low makes the range come from the indices. With 100 vertices and indices 7, 3
    // and 9, lo becomes 3 and hi 10, so the run covers 7 vertices.
    if (hi < lo) {
        lo = u16(vertex_count);
        hi = 0;
        for (i32 i = first_index; i < end_index; ++i) {
            const u16 v = indices[i];
            if (v < lo) lo = v;
            if (v >= hi) hi = u16(v + 1);
        }
    }
    IndexedRun* run = next_indexed_run();
    run->vertex_count = i32(hi) - i32(lo);
    // The vertex pointer is not moved: the indices still count from its start, and draw_runs()
    // shifts vertices and indices together by low_vertex. The index pointer is moved below, so
    // first_index is 0.
    run->low_vertex = lo;
    run->vertices = static_cast<const u8*>(vertices);
    run->vertex_buffer = nullptr;
    run->index_count = end_index - first_index;
    run->first_index = 0;
    run->indices = indices + first_index;
    run->index_buffer = nullptr;
    run->primitive_count = span.primitives;
    run->nodes = span.nodes;
    run->node_count = span.node_count;
}

void DrawOrderSorter::add_indexed_buffers(IDirect3DVertexBuffer9* vertex_buffer, IDirect3DIndexBuffer9* index_buffer,
                                          const IndexedSpan& span) {
    if (!current_entry) return;
    IndexedRun* run = next_indexed_run();
    // Indices in a device buffer are not scanned, so the caller has to give the true range. Both
    // ends are cut to sixteen bits.
    run->vertex_count = i32(u16(span.end)) - i32(u16(span.low));
    run->low_vertex = u16(span.low);
    run->vertices = nullptr;
    run->vertex_buffer = vertex_buffer;
    run->index_count = span.end_index - span.first_index;
    run->first_index = span.first_index;
    run->indices = nullptr;
    run->index_buffer = index_buffer;
    run->primitive_count = span.primitives;
    run->nodes = span.nodes;
    run->node_count = span.node_count;
}

// ---- records ----------------------------------------------------------------------

i32 DrawOrderSorter::find_light(i32 hint, const SceneLight* light) {
    // Records are matched by content, so equal lights of different holders share one id, and light
    // sets built from those ids can match as well.
    return find_record<SorterLight>(
        lights, hint, [light](const SorterLight& r) { return r.light.equals(*light); },
        [light](SorterLight& r) {
            r.light.clear();
            r.light.copy(*light);
        });
}

i32 DrawOrderSorter::find_light_set(i32 hint, const SceneGroup* group) {
    return find_record<SorterLightSet>(
        light_sets, hint, [group](const SorterLightSet& r) { return r.matches(group); },
        [group](SorterLightSet& r) { r.fill(group); });
}

i32 DrawOrderSorter::find_material(i32 hint, const Material* material) {
    return find_record<SorterMaterial>(
        materials, hint, [material](const SorterMaterial& r) { return r.material.equals(material); },
        [material](SorterMaterial& r) {
            r.material.init();
            r.material.copy(material);
        });
}

// Null stands for an id out of range as well as for a removed record, so 0 can be passed for none.
SorterMaterial* DrawOrderSorter::material_record(i32 id) const {
    if (id < 1 || id > materials.count) return nullptr;
    auto* r = static_cast<SorterMaterial*>(materials.get(id));
    return r->id ? r : nullptr;
}

SorterLightSet* DrawOrderSorter::light_set_record(i32 id) const {
    if (id < 1 || id > light_sets.count) return nullptr;
    auto* r = static_cast<SorterLightSet*>(light_sets.get(id));
    return r->id ? r : nullptr;
}

SorterLight* DrawOrderSorter::light_record(i32 id) const {
    if (id < 1 || id > lights.count) return nullptr;
    auto* r = static_cast<SorterLight*>(lights.get(id));
    return r->id ? r : nullptr;
}

// ---- flush --------------------------------------------------------------------------

void DrawOrderSorter::flush() {
    for (i32 b = 0; b < bucket_count; ++b) {
        DrawOrderBucket& bucket = buckets[b];
        // Survivors close up towards the front in their old order, so the bucket stays sorted for
        // the search in begin_entry().
        i32 kept = 0;
        for (i32 e = 0; e < bucket.entry_count; ++e) {
            DrawOrderEntry& entry = bucket.entries[e];
            if (age_of(entry.last_use) <= kMaxAge) {
                // The copy takes over the run lists. The old slot still points at them until it is
                // overwritten or cut off by the new count, so its runs must not be released.
                if (kept != e) bucket.entries[kept] = entry;
                ++kept;
            } else {
                entry.release_runs();
            }
        }
        bucket.entry_count = kept;
    }
    prune_records();
    current_entry = nullptr;
}

// Going from the last record down, a removal does not disturb the positions still to be visited.
// Zeroing the id hides the record from searches and lookups, and textures or lights are let go
// before the slot is given up. A light set may outlast one of its lights; light_record() then
// gives null and the light is passed over.
void DrawOrderSorter::prune_records() {
    for (i32 n = materials.count; n >= 1; --n) {
        auto* r = static_cast<SorterMaterial*>(materials.get(n));
        if (r->id == 0 || age_of(r->last_use) <= kMaxAge) continue;
        r->id = 0;
        r->material.release_textures();
        materials.remove(n);
    }
    for (i32 n = light_sets.count; n >= 1; --n) {
        auto* r = static_cast<SorterLightSet*>(light_sets.get(n));
        if (r->id == 0 || age_of(r->last_use) <= kMaxAge) continue;
        r->id = 0;
        light_sets.remove(n);
    }
    for (i32 n = lights.count; n >= 1; --n) {
        auto* r = static_cast<SorterLight*>(lights.get(n));
        if (r->id == 0 || age_of(r->last_use) <= kMaxAge) continue;
        r->id = 0;
        r->light.free();
        lights.remove(n);
    }
}

// ---- draw -----------------------------------------------------------------------------

void DrawOrderSorter::switch_light_set(i32 previous, i32 next, Scene* scene) {
    // The old set comes off the device before the new one goes on, so an enabled light in both is
    // detached and attached again. For the first entry previous is 0, which finds no set. If next
    // is unknown, the old lights are off and the scene is not told of a change.
    if (const SorterLightSet* set = light_set_record(previous)) {
        for (i32 i = 0; i < set->count; ++i)
            if (SorterLight* l = light_record(set->light_ids[i]); l && l->light.is_enabled())
                l->light.detach_from_device();
    }
    const SorterLightSet* set = light_set_record(next);
    if (!set) return;
    for (i32 i = 0; i < set->count; ++i)
        if (SorterLight* l = light_record(set->light_ids[i]); l && l->light.is_enabled()) l->light.attach_to_device();
    if (scene) scene->use_light_set(set->light_set);
}

void DrawOrderSorter::hand_over_material(const SorterMaterial* record, View* view) {
    const Material& m = record->material;
    D3DMATERIAL9 d3d_material;
    sys3d.device->SetMaterial(m.get_d3d_material(&d3d_material));
    sys3d.forget_material_colours();
    for (i32 stage = 0; stage < Material::kStages; ++stage) {
        IDirect3DBaseTexture9* wanted = m.textures[stage] ? m.textures[stage]->device_texture : nullptr;
        // bound_texture mirrors the device and spares it repeated calls, so the two must be
        // changed together. A stage without a texture is unbound with null.
        if (wanted == sys3d.bound_texture[stage]) continue;
        sys3d.device->SetTexture(DWORD(stage), wanted);
        sys3d.bound_texture[stage] = wanted;
    }
    sys3d.set_blend_mode(u32(m.shade_mode));
    sys3d.set_stage_mode(u32(m.stage_mode));
    sys3d.set_effect_clock(m.effect_control);
    sys3d.select_filter_preset(u32(m.filter_mode));
    sys3d.set_raster_word(m.flags);
    sys3d.apply_material_state();
    if (sys3d.vertex_shader_set) sys3d.vertex_shader_set->scatter.scatter_scale = 1.0f;
    if (sys3d.current.effect_flags & kFogFlags)
        view->bind_fog(-1);
    else if (view->fog)
        view->fog->disable();
}

void DrawOrderSorter::draw_entry(const DrawOrderEntry& entry, const DrawOrderKey* previous, Scene* scene, View* view) {
    const DrawOrderKey& k = entry.key;
    // A state is set only where the key differs from that of the entry drawn before; a null
    // previous sets them all. The flags go ahead of the material because hand_over_material()
    // reads the current flags to choose the fog.
    if (!previous || previous->light_set_id != k.light_set_id)
        switch_light_set(previous ? previous->light_set_id : 0, k.light_set_id, scene);
    if (!previous || previous->shader_flags != k.shader_flags)
        sys3d.set_effect_flags(sys3d.filter_effect_flags(view->shader_flags() | k.shader_flags));
    if (!previous || previous->material_id != k.material_id) hand_over_material(material_record(k.material_id), view);
    draw_runs(entry);
}

void DrawOrderSorter::draw_runs(const DrawOrderEntry& entry) {
    const DrawOrderKey& k = entry.key;
    const u32 stride = vertex_size(k.vertex_kind);
    // Values outside 1 to 6 fall back to 4, the triangle list.
    const i32 primitive = k.primitive_kind >= 1 && k.primitive_kind <= 6 ? k.primitive_kind : 4;
    const D3DPRIMITIVETYPE type = D3DPRIMITIVETYPE(primitive);
    bool committed = false;
    IDirect3DDevice9* device = sys3d.device;
    // A device-skinned run takes its nodes as bones, loaded once the
    // entry's material is committed: the commit picks the vertex-shader
    // variant whose registers they go to. Other runs are placed by node 0.
    const bool skinned = k.vertex_kind == kSkinnedVertexKind;
    auto place = [&](TransformNode* nodes) {
        if (skinned) return;
        if (nodes) {
            nodes[0].update_world(1);
            device->SetTransform(D3DTS_WORLD, &nodes[0].world);
        } else {
            device->SetTransform(D3DTS_WORLD, &kIdentityWorld);
        }
    };
    auto ready_to_draw = [&](const TransformNode* nodes, i32 node_count) {
        // The state is applied once per entry, but only after the first run has set its vertex
        // kind, so this has to be called between placing the vertices and drawing. Bones are
        // loaded for each run, since runs may have different nodes.
        if (!committed) sys3d.apply_material_state();
        committed = true;
        if (skinned) Plane::load_bone_registers(nodes, node_count, kBonesPerLoad);
    };
    for (const VertexRun* run = entry.vertex_runs; run; run = run->next) {
        if (run->vertex_count <= 0) continue;
        place(run->nodes);
        if (run->vertex_buffer) {
            const HRESULT r = device->SetStreamSource(0, run->vertex_buffer, 0, stride);
            if (FAILED(r)) error.fatal("Cannot set vertex buffer (%s)", d3d_error_name(r));
            sys3d.set_vertex_kind(k.vertex_kind);
            ready_to_draw(run->nodes, run->node_count);
            device->DrawPrimitive(type, UINT(run->first_vertex), UINT(run->primitive_count));
            if (type == D3DPT_TRIANGLELIST) sys3d.stats[0] += u32(run->primitive_count);
        } else {
            sys3d.append_vertices(k.vertex_kind, run->vertices + size_t(run->first_vertex) * stride,
                                  u32(run->vertex_count));
            ready_to_draw(run->nodes, run->node_count);
            sys3d.draw_primitive(primitive, 0, u32(run->primitive_count));
        }
    }
    for (const IndexedRun* run = entry.indexed_runs; run; run = run->next) {
        if (run->index_count <= 0) continue;
        place(run->nodes);
        if (run->vertex_buffer && run->index_buffer) {
            HRESULT r = device->SetStreamSource(0, run->vertex_buffer, 0, stride);
            if (FAILED(r)) error.fatal("Cannot set vertex buffer (%s)", d3d_error_name(r));
            r = device->SetIndices(run->index_buffer);
            if (FAILED(r)) error.fatal("Cannot set index buffer (%s)", d3d_error_name(r));
            sys3d.set_vertex_kind(k.vertex_kind);
            ready_to_draw(run->nodes, run->node_count);
            // These indices still count from the start of the buffer, so the base vertex is 0 and
            // low_vertex only tells the device where the used range begins.
            device->DrawIndexedPrimitive(type, 0, UINT(run->low_vertex), UINT(run->vertex_count),
                                         UINT(run->first_index), UINT(run->primitive_count));
            if (type == D3DPT_TRIANGLELIST) sys3d.stats[0] += u32(run->primitive_count);
        } else {
            sys3d.append_vertices(k.vertex_kind, run->vertices + size_t(run->low_vertex) * stride,
                                  u32(run->vertex_count));
            // Only vertices from low_vertex on were appended, so the indices must drop by as much.
            // In sixteen bits a low_vertex of 3 gives 65533, and index 7 plus 65533 wraps to 4.
            sys3d.append_indices(run->indices + run->first_index, u32(run->index_count), u16(-run->low_vertex));
            ready_to_draw(run->nodes, run->node_count);
            sys3d.draw_indexed(primitive, 0, u32(run->primitive_count));
        }
    }
}

void DrawOrderSorter::draw(Scene* scene, View* view, i32 pass) {
    // The cursors start over on each call, so the same entries can be walked again for another
    // pass.
    for (i32 b = 0; b < bucket_count; ++b) buckets[b].draw_cursor = 0;
    sys3d.device->SetTransform(D3DTS_WORLD, &kIdentityWorld);
    const i32 now = frame_now();
    const DrawOrderKey* previous = nullptr;
    for (;;) {
        // The smallest light-set id at the cursors, and the buckets that hold it.
        i32 m = 0, first = -1, last = -1;
        // With cursors at ids 2, 1, 3 and 1, m becomes 1, first 1 and last 3. Bucket 2 lies
        // between them but stands at id 3, so the loop below takes nothing from it.
        for (i32 b = 0; b < bucket_count; ++b) {
            const DrawOrderBucket& bucket = buckets[b];
            if (bucket.draw_cursor >= bucket.entry_count) continue;
            const i32 id = bucket.entries[bucket.draw_cursor].key.light_set_id;
            if (first < 0 || id < m) {
                m = id;
                first = last = b;
            } else if (id == m) {
                last = b;
            }
        }
        if (first < 0 || m > light_sets.count) break;
        for (i32 b = first; b <= last; ++b) {
            DrawOrderBucket& bucket = buckets[b];
            while (bucket.draw_cursor < bucket.entry_count &&
                   bucket.entries[bucket.draw_cursor].key.light_set_id <= m) {
                // The cursor advances before the tests, so a skipped entry cannot hold up the
                // walk. Skipped are entries not begun this frame, those whose material record is
                // gone and those of another pass.
                const DrawOrderEntry& entry = bucket.entries[bucket.draw_cursor++];
                const SorterMaterial* material = material_record(entry.key.material_id);
                if (entry.last_use != now || !material || material->material.pass != pass) continue;
                draw_entry(entry, previous, scene, view);
                // Skipped entries changed no device state, so they do not count as previous. The
                // pointer stays good because nothing is inserted while drawing.
                previous = &entry.key;
            }
        }
    }
    if (previous) {
        // The enabled lights of the last set come off the device here, since no later
        // switch_light_set() call in this walk would detach them.
        if (const SorterLightSet* set = light_set_record(previous->light_set_id)) {
            for (i32 i = 0; i < set->count; ++i)
                if (SorterLight* l = light_record(set->light_ids[i]); l && l->light.is_enabled())
                    l->light.detach_from_device();
        }
    }
}
