/*
 * Manages a mesh's storage and keeps its derived data in step with its contents. `alloc` sets a
 * mesh up through the reserve methods, which append entries and return the first new index; the
 * caller then fills them, for instance with `set_triangle`. Arrays waiting in `kept` are taken
 * before new ones are made. Edits are announced through `invalidate`, which drops the run tables
 * that `sort_triangles_by_material` builds. `clear` empties a mesh but leaves its arrays for
 * refilling, `release_data` gives the arrays up, and `free` also ends the levels and the kept
 * storage.
 */
#include "engine/scene/plane.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "platform/d3dx9math.h"

namespace {

// Takes the pointer by reference and nulls it, so a repeated release finds nothing left to free.
template <class T>
void free_block(T*& block) {
    if (block) {
        MEM_DEL(block);
        block = nullptr;
    }
}

// `count` is in entries, not bytes.
template <class T>
void resize_block(T*& block, i32 count) {
    block = static_cast<T*>(MEM_RESIZE(block, i32(count * sizeof(T))));
}

// A sort by material counts its buckets (one per material and one for
// primitives of no material) on the stack up to this many.
constexpr i32 kSortBucketsOnStack = 64;

}  // namespace

static_assert(std::is_trivially_copyable_v<Plane>, "Plane is cleared byte by byte");
// Overwrites every pointer without releasing anything, so a mesh that still holds data must go
// through `free` first.
void Plane::init(u8 kind_, u8 dynamic_) {
    std::memset(static_cast<void*>(this), 0, sizeof(Plane));
    kind = kind_;
    dynamic = dynamic_;
    all_opaque = 0xFF;
    listener.init(nullptr, nullptr, 0);
}

// The mask drops 0x01, 0x02 and 0x40, so the marks for tangents and tangent skinning do not pass
// to a mesh that has no vertices yet: flags 0x17 arrive as 0x14.
void Plane::init_like(const Plane* other) {
    init(other->kind, other->dynamic);
    flags_a = other->flags_a & (0x04 | 0x08 | 0x10 | 0x20 | 0x80);
    flags_b = other->flags_b & (FLAG_B_GLOW | FLAG_B_LIGHT_MAP);
    effect_index = other->effect_index;
}

// Starts with `release_data`, which zeroes the counts, so the reserves below begin at index 0. It
// leaves `lod_parent` and `kept` in place, and both are needed for the nodes.
void Plane::alloc(i32 vertices_wanted, i32 triangles, i32 material_total, i32 nodes_wanted) {
    release_data();

    if (nodes_wanted <= 0) {
        // Borrowed nodes are the parent's own arrays, so they are valid only as long as the parent
        // keeps them.
        if (!lod_parent) error.fatal("A mesh without nodes needs a level parent to borrow them from");
        owns_nodes = 0;
        node_count = lod_parent->node_count;
        nodes = lod_parent->nodes;
    } else {
        owns_nodes = 1;
        node_count = u8(nodes_wanted);
        // The split arrays travel with the bones because all three share one room. `node_count` is
        // what the mesh uses and `node_room` what the arrays hold: 10 nodes wanted on a keeping
        // copy whose `least.nodes` is 20 make arrays of 20.
        if (kept.nodes && kept.node_room >= node_count) {
            nodes = kept.nodes;
            scale_nodes = kept.scale_nodes;
            unscale_nodes = kept.unscale_nodes;
            node_room = u8(kept.node_room);
        } else {
            if (kept.nodes) delete_bone_nodes(kept.nodes, kept.scale_nodes, kept.unscale_nodes, kept.node_room);
            const i32 room = room_for(node_count, kept.least.nodes);
            nodes = new TransformNode[room];
            scale_nodes = unscale_nodes = nullptr;
            node_room = u8(room);
        }
        // The arrays now belong to the mesh or are deleted; leaving them in `kept` would give them
        // two owners.
        kept.nodes = kept.scale_nodes = kept.unscale_nodes = nullptr;
        kept.node_room = 0;
        // Nothing listens to a bone's changes: without a callback, a pose
        // and a world worked out call nothing per bone.
        for (i32 i = 0; i < node_count; i++) nodes[i].set_callback(nullptr, nullptr);
        // Kept split arrays are set up again with the bones; none are made.
        if (scale_nodes && unscale_nodes) prepare_split_nodes();
    }

    // `release_data` resets a registered listener, so the callback and its mesh pointer are set
    // again.
    listener.init(on_device_event, this, 0);

    reserve_vertices(vertices_wanted, kVertexExtra);
    reserve_triangles(triangles, kTriangleExtra);
    // `reserve_materials` does not look in `kept`, so the waiting arrays are installed first. It
    // then sees their room as the capacity and grows them only if that is too small.
    if (kept.materials && !materials) {
        materials = kept.materials;
        material_matrices = kept.material_matrices;
        reflection_stages = kept.reflection_stages;
        material_capacity = kept.material_room;
        kept.materials = nullptr;
        kept.material_matrices = nullptr;
        kept.reflection_stages = nullptr;
        kept.material_room = 0;
    }
    reserve_materials(material_total);

    surface_mode = 0;
    color.color_bgra_from_argb(0xFFFFFFFFu);
    caster_level = 0;
    receiver_level = 0;
    detail_levels[0] = 1;
    detail_levels[1] = 0;
    reflection_thresholds[0] = 1;
    reflection_thresholds[1] = 0;
}

void delete_mesh(Plane*& mesh, const char* file, int line) {
    if (!mesh) return;
    // `Plane` is trivially copyable and so has no destructor work: deleting it without `free`
    // would leak all it owns.
    mesh->free();
    mem_delete(mesh, file, line);
    mesh = nullptr;
}

// The data goes first, while the level meshes still exist to be emptied with it. `release_kept`
// comes last, so that anything an earlier step sets aside is released too.
void Plane::free() {
    release_data();
    destroy_lods();
    set_lod_parent(nullptr, lod_level);
    release_kept();
}

void Plane::release_data() {
    if (rider_lent) ++rider_data_changes;
    source = nullptr;
    shared = 0;
    // The level meshes lose their data but stay in their slots; `destroy_lods` ends them.
    for (i32 level = kLodLevels - 1; level >= 0; level--)
        if (lods[level]) lods[level]->release_data();
    lod_count = 0;
    free_block(sort_slots);
    free_block(material_vertex_ranges);
    free_block(material_ends);

    if (index_buffer) {
        index_buffer->Release();
        index_buffer = nullptr;
    }
    if (vertex_buffer) {
        vertex_buffer->Release();
        vertex_buffer = nullptr;
    }

    // Materials hold counted texture references, which must be given back before the array that
    // stores them is freed.
    for (i32 i = material_count - 1; i >= 0; i--) materials[i].release_textures();
    free_block(materials);
    free_block(material_matrices);
    free_block(reflection_stages);
    material_capacity = 0;
    material_count = 0;

    for (void*& array : vertices) free_block(array);
    vertex_count = 0;
    vertex_capacity = 0;

    free_block(indices);
    free_block(triangle_materials);
    triangle_count = 0;
    triangle_capacity = 0;

    clear_strips(1);

    // The device must forget the listener while the mesh still exists, or a later device event
    // would call back into freed memory.
    if (listener.owner) {
        listener.owner->remove_device_listener(&listener);
        listener.reset();
    }

    release_nodes();
    node_count = 0;
    free_block(shadow_edges);

    // Going through the address of each field lets `delete_mesh` null the field itself.
    for (Plane** owned : {&shadow_mesh, &shadow_volume}) {
        delete_mesh(*owned);
    }
    linked_by = nullptr;

    if (is_reflector && reflector_group) {
        reflector_group->remove_reflector(this);
        is_reflector = 0;
    }
    effect_index = 0;
}

// Capacities stay, so refilling up to the earlier size allocates nothing. The share with a source
// ends here as well, and the final `invalidate` drops run tables that described the old
// primitives.
void Plane::clear() {
    source = nullptr;
    shared = 0;
    triangle_count = 0;
    has_lines = 0;
    clear_strips(0);
    vertex_count = 0;
    for (i32 i = material_count - 1; i >= 0; i--) materials[i].release_textures();
    material_count = 0;
    invalidate(CHANGE_ALL);
}

// Growth may move the array, so a pointer from `get_vertices` must be fetched again afterwards.
// With count 100 and capacity 131, reserving 20 fits and returns 100; 20 more need 140, so with
// `extra` 31 the capacity becomes 171, or more on a keeping copy.
i32 Plane::reserve_vertices(i32 n, i32 extra) {
    if (vertex_capacity < vertex_count + n) {
        // A shared copy needs its own data before its array can grow.
        restore_arrays();
        vertex_capacity = vertex_count + n + extra;
        if (kind >= 1 && kind <= kVertexSlots)
            vertex_capacity = room_for(vertex_capacity, kept.least.vertices[kind - 1]);
        const VertexFormatInfo* format = vertex_format_info(kind);
        if (kind >= 1 && kind <= kVertexSlots && format) {
            void*& array = vertices[kind - 1];
            bool fits = false;
            if (!array && kept.vertices[kind - 1]) {
                // A kept array with room enough is used at its room; a
                // smaller one grows as a new array would be made.
                array = kept.vertices[kind - 1];
                fits = kept.vertex_rooms[kind - 1] >= vertex_count + n;
                if (fits) vertex_capacity = kept.vertex_rooms[kind - 1];
                kept.vertices[kind - 1] = nullptr;
                kept.vertex_rooms[kind - 1] = 0;
            }
            // Covers three cases: no array yet, an own array that is full, and a kept one that is
            // too small.
            if (!fits) array = MEM_RESIZE(array, i32(vertex_capacity * format->size));
        }
    }
    i32 first = vertex_count;
    vertex_count += n;
    return first;
}

i32 Plane::reserve_triangles(i32 n, i32 extra) {
    if (triangle_capacity < triangle_count + n) {
        restore_arrays();
        triangle_capacity = room_for(triangle_count + n + extra, kept.least.triangles);
        bool fits = false;
        if (!indices && !triangle_materials) {
            // The smallest kept set that holds them, else the largest, grown.
            KeptIndexSet* set = kept_index_set(triangle_count + n);
            if (!set) set = kept_index_set(0);
            if (set) {
                indices = set->indices;
                triangle_materials = set->materials;
                fits = set->room >= triangle_count + n;
                if (fits) triangle_capacity = set->room;
                *set = KeptIndexSet{};
            }
        }
        // Both arrays grow together, with three indices per primitive: 50 primitives with 7 extra
        // give 57 material entries and 171 indices.
        if (!fits) {
            resize_block(indices, triangle_capacity * 3);
            resize_block(triangle_materials, triangle_capacity);
        }
    }
    i32 first = triangle_count;
    triangle_count += n;
    return first;
}

i32 Plane::reserve_materials(i32 n) {
    i32 first = material_count;
    i32 total = first + n;
    if (total > material_capacity) {
        // One spare entry is added, so 2 materials make room for 3. Every array indexed by
        // material has to follow this one capacity.
        material_capacity = room_for(total + 1, kept.least.materials);
        resize_block(materials, material_capacity);
        resize_block(material_matrices, material_capacity);
        resize_block(reflection_stages, material_capacity);
        if (has_strips) resize_block(strip_lengths, material_capacity);
    }
    material_count = total;
    for (i32 i = first; i < total; i++) {
        materials[i].init();
        D3DXMatrixIdentity(&material_matrices[i]);
        reflection_stages[i] = 0xFFFFFFFFu;
        if (has_strips) strip_lengths[i] = 0;
    }

    // Draw-order ids: the first four live in the mesh, more in a block that
    // spans the capacity.
    bool passes_four = sort_slots_ready && first <= 4 && total > 4;
    // With ids ready, going from 3 to 5 materials creates the block, copies the four inline ids
    // into it and then zeroes entries 3 and 4, which belong to the new materials. Up to four
    // materials need no block.
    if (sort_slots || passes_four) {
        bool created = sort_slots == nullptr;
        resize_block(sort_slots, material_capacity);
        if (created) std::memset(sort_slots, 0, material_capacity * sizeof(u32));
        if (passes_four) std::memcpy(sort_slots, sort_slot_ids, sizeof(sort_slot_ids));
        for (i32 i = first; i < total; i++) sort_slots[i] = 0;
    }
    for (i32 i = first; i < total && i < 4; i++) sort_slot_ids[i] = 0;
    return first;
}

// Follows a chain of shared copies to the mesh that holds the data. A kind outside 1 to 9 gives
// null and size 0.
void* Plane::get_vertices(i32* out_size) {
    if (shared && source) return source->get_vertices(out_size);
    const VertexFormatInfo* format = vertex_format_info(kind);
    if (kind < 1 || kind > kVertexSlots || !format) {
        if (out_size) *out_size = 0;
        return nullptr;
    }
    if (out_size) *out_size = i32(format->size);
    return vertices[kind - 1];
}

// `n` must already be reserved, as nothing checks it here. The arrays are made the mesh's own
// first, so the write cannot land in a source's data. The caller reports the change through
// `invalidate`.
void Plane::set_triangle(i32 n, i32 material, u16 i0, u16 i1, u16 i2) {
    restore_arrays();
    triangle_materials[n] = u16(material);
    indices[n * 3] = i0;
    indices[n * 3 + 1] = i1;
    indices[n * 3 + 2] = i2;
}

// A line leaves one index slot at `kNoIndex` and a point two. `has_lines` stays set even if the
// entry is later overwritten by a triangle; `clear` resets it.
void Plane::set_line(i32 n, i32 material, u16 i0, u16 i1) {
    set_triangle(n, material, i0, i1, kNoIndex);
    has_lines = 1;
}

void Plane::set_point(i32 n, i32 material, u16 i0) {
    set_triangle(n, material, i0, kNoIndex, kNoIndex);
    has_lines = 1;
}

u32 Plane::rider_data_changes = 0;
u32 Plane::geometry_edit_clock = 0;
u32 Plane::merged_geometry_edits = 0;
Plane* Plane::rider = nullptr;
const Plane* Plane::rider_carrier = nullptr;

// After `CHANGE_PRIMITIVES` the run tables are gone until the mesh is sorted again.
void Plane::invalidate(i32 bits) {
    if (rider_lent && (bits & (CHANGE_VERTICES | CHANGE_PRIMITIVES))) ++rider_data_changes;
    dirty |= u32(bits);
    if (bits & CHANGE_PRIMITIVES) drop_material_tables();
    if (bits & (CHANGE_MATERIALS | CHANGE_VERTICES | CHANGE_PRIMITIVES)) changed = 1;
    if (bits & (CHANGE_VERTICES | CHANGE_PRIMITIVES)) {
        // The shared clock moves before each stamp, so edits of two meshes do not receive the same
        // number.
        geometry_edits = ++geometry_edit_clock;
        if (in_merged_copy) ++merged_geometry_edits;
    }
}

// With `reorder` the primitives are regrouped by material; without it they must already be
// grouped, and only the tables are rebuilt. A mesh with at most one primitive or one material gets
// no tables.
void Plane::sort_triangles_by_material(i32 reorder) {
    if (triangle_count <= 1 || material_count <= 1) {
        drop_material_tables();
        return;
    }

    if (reorder) {
        // Counting sort, stable within each material. Primitives whose
        // material index is out of range go last, in their order, into a
        // bucket of their own; the counters are wide enough for any count.
        i32 buckets = material_count + 1;
        // The stack array serves up to 63 materials, since one bucket is for primitives of no
        // material.
        i32 next_on_stack[kSortBucketsOnStack] = {};
        i32* next = buckets <= kSortBucketsOnStack ? next_on_stack
                                                   : static_cast<i32*>(MEM_ALLOC_ZERO(buckets * i32(sizeof(i32))));
        for (i32 t = 0; t < triangle_count; t++) {
            i32 m = triangle_materials[t];
            next[m < material_count ? m : material_count]++;
        }
        // Turns the counts into start positions: counts 2, 3, 1 become 0, 2, 5.
        i32 start = 0;
        for (i32 b = 0; b < buckets; b++) {
            i32 count = next[b];
            next[b] = start;
            start += count;
        }
        // Written into a kept set when one has room, so that a rebuilt copy
        // sorts without allocating.
        KeptIndexSet* spare = kept_index_set(triangle_count);
        const i32 sorted_room = spare ? spare->room : room_for(triangle_count, kept.least.triangles);
        u16* sorted_indices = spare ? spare->indices : static_cast<u16*>(MEM_ALLOC(sorted_room * 3 * i32(sizeof(u16))));
        u16* sorted_materials = spare ? spare->materials : static_cast<u16*>(MEM_ALLOC(sorted_room * i32(sizeof(u16))));
        for (i32 t = 0; t < triangle_count; t++) {
            i32 m = triangle_materials[t];
            i32 to = next[m < material_count ? m : material_count]++;
            std::memcpy(&sorted_indices[to * 3], &indices[t * 3], 3 * sizeof(u16));
            sorted_materials[to] = u16(m);
        }
        // The replaced arrays take the place of the spare set now in use, ready for the next sort.
        // Without a spare they are parked if `kept` accepts them, else freed.
        if (spare) {
            *spare = KeptIndexSet{indices, triangle_materials, triangle_capacity};
        } else if (!park_index_set(indices, triangle_materials, triangle_capacity)) {
            MEM_DEL(indices);
            MEM_DEL(triangle_materials);
        }
        indices = sorted_indices;
        triangle_materials = sorted_materials;
        triangle_capacity = sorted_room;

        drop_material_tables();
        make_material_tables(material_count);
        // Each write moved its bucket's position on, so it now stands at the bucket's end: starts
        // 0, 2, 5 have become 2, 5, 6. A material without primitives ends where the one before it
        // does.
        for (i32 m = 0; m < material_count; m++) material_ends[m] = u16(next[m]);
        if (next != next_on_stack) MEM_DEL(next);
    } else {
        make_material_tables(material_count);
        std::memset(material_ends, 0, material_count * sizeof(u16));
        // The last primitive of a material decides its exclusive end: materials 0, 0, 1, 2, 2 give
        // 2, 3, 5. Here a material without primitives keeps 0.
        for (i32 t = 0; t < triangle_count; t++)
            if (triangle_materials[t] < material_count) material_ends[triangle_materials[t]] = u16(t + 1);
    }

    for (i32 m = 0; m < material_count; m++) {
        // The range starts inverted so that the first real index narrows it: with 100 vertices it
        // is 99 to 0, and indices 10, 12, 11 make it 10 to 12.
        material_vertex_ranges[m].low = u16(vertex_count - 1);
        material_vertex_ranges[m].high = 0;
    }
    for (i32 t = 0; t < triangle_count; t++) {
        i32 m = triangle_materials[t];
        if (m >= material_count) continue;
        PlaneVertexRange& range = material_vertex_ranges[m];
        for (i32 k = 0; k < 3; k++) {
            u16 index = indices[t * 3 + k];
            // An unused slot of a line or point would otherwise raise `high` to 65535.
            if (index == kNoIndex) continue;
            if (index < range.low) range.low = index;
            if (index > range.high) range.high = index;
        }
    }
}

// One matching slot is enough, and a threshold of 0 or less switches its slot off. Thresholds 2
// and 0 against levels 1 and 5 fail: the first level is too low and the second is not compared.
bool Plane::passes_detail_filter(const View* view) const {
    for (i32 i = 0; i < 2; i++)
        if (view->detail_thresholds[i] > 0 && detail_levels[i] >= view->detail_thresholds[i]) return true;
    return false;
}

bool Plane::effects_in_window() const {
    // A material whose texture effect is in the off phase of its control
    // record hides the mesh for as long as that phase lasts.
    for (i32 i = 0; i < material_count; i++) {
        const Material& m = materials[i];
        if (!TexEffect::is_effect_mode(u32(m.stage_mode)) || m.effect_control == 0) continue;
        // Reached only when a material depends on a control record; until the effect data is
        // initialised, such a mesh counts as not ready.
        if (!tex_effect_res.initialised) return false;
        if (!TexEffect::in_window(tex_control_res.get(m.effect_control),
                                  tex_effect_res.get(TexEffect::effect_of(u32(m.stage_mode)))))
            return false;
    }
    return true;
}

// Levels are reached only while `lod_count` is set, and `owner_kind` is left as it was.
void Plane::set_owner(void* new_owner) {
    owner = new_owner;
    if (lod_count)
        for (i32 level = kLodLevels - 1; level >= 0; level--)
            if (lods[level]) lods[level]->owner = new_owner;
}
