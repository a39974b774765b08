// Mesh submission to a view's draw-order sorter: the mesh's material runs of
// one pass become runs of the sorter entries keyed by its vertex kind, its
// feature mask, the run's material and the primitive kind, in the bucket of
// its owner, instead of being drawn at once.
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/scene/draw_order_sorter.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"

namespace {

// Actors of owner objects go after the owner-kind buckets.
constexpr i32 kObjectBucketBase = 11;
constexpr i32 kPrimitivePoint = 1;
// Point and triangle values match Direct3D's primitive types, as the sorter key carries them.
constexpr i32 kPrimitiveTriangle = 4;
constexpr i32 kSlotsInMesh = 4;

}  // namespace

// An actor whose object has kind 3 goes to bucket 14; without an object, or with a kind of 0 or
// less, the owner kind itself is the bucket.
i32 Plane::sorter_bucket() const {
    if (owner_kind == MESH_OWNER_ACTOR && owner) {
        const Object* object = static_cast<const Actor*>(owner)->owner;
        if (object && object->kind > 0) return kObjectBucketBase + object->kind;
    }
    return owner_kind;
}

// Settles blending, detail level, upload and tangents first, then walks the material runs and adds
// those belonging to `pass`.
void Plane::submit_to_sorter(DrawOrderSorter* sorter, View* view, i32 pass) {
    if (pass == 2 && all_opaque == 1) return;
    // The sorter copies the vertices themselves.
    settle_blend();
    // Mode 0 selects a level for this view, mode 1 takes the view's fixed level, and other modes
    // stay at 0. A level mesh that is found does the whole submission; if there is none, this mesh
    // goes in itself.
    if (lod_count > 0) {
        i32 level = view->lod_mode == 0 ? select_lod(view) : view->lod_mode == 1 ? view->lod_level : 0;
        if (level != 0) {
            if (Plane* level_mesh = get_lod(&level, true)) {
                level_mesh->submit_to_sorter(sorter, view, pass);
                return;
            }
        }
    }
    upload();
    if (pass == 1 && baked && (flags_a & FLAG_A_TANGENT_LIGHTING) && !(flags_a & FLAG_A_TANGENTS)) compute_tangents();
    if (!has_pass(pass)) return;
    if (pass == 1 && surface_mode == 1) on_surface_mode_1_draw();

    // Baked vertices are already in world space.
    TransformNode* run_nodes = baked ? nullptr : nodes;
    const i32 run_node_count = baked ? 0 : node_count;
    sorter->select_bucket(sorter_bucket());
    DrawOrderKey* key = sorter->entry_key();
    key->vertex_kind = kind;

    // Slots remember the sorter's material ids between calls. Zeroing them once makes the first
    // lookup start without a remembered id.
    if (!sort_slots_ready) {
        if (material_count <= kSlotsInMesh) {
            for (i32 i = 0; i < material_count; ++i) sort_slot_ids[i] = 0;
        } else {
            if (!sort_slots) sort_slots = static_cast<u32*>(MEM_ALLOC_ZERO(size_t(material_capacity) * sizeof(u32)));
            for (i32 i = 0; i < material_count; ++i) sort_slots[i] = 0;
        }
        sort_slots_ready = 1;
    }
    // This test must match the one used for clearing above, or the ids would be read from the
    // wrong array.
    u32* slots = material_count <= kSlotsInMesh ? sort_slot_ids : sort_slots;
    // A shared copy hands over its source's primitives and buffers, as its
    // draws borrow them.
    borrow_source();
    // Non-dynamic runs are submitted from the device buffers, so those are lent as well; dynamic
    // ones use the plain arrays.
    if (!dynamic) lend_source_buffers();
    const void* vertex_array = get_vertices(nullptr);

    Material default_material;
    bool default_made = false;
    i32 default_id = 0;
    for (i32 cursor = 0; cursor < triangle_count;) {
        const DrawRun run = find_run(cursor);
        const i32 m = run.material;
        const Material* material = material_or_default(materials, m, &default_material, &default_made);
        if (!material_in_pass(material, pass)) {
            cursor = run.end;
            continue;
        }
        i32 low, high;
        if (triangle_count < 2 || material_count < 2) {
            // With a single material or triangle the whole vertex array is the range. `high` is
            // inclusive and passed on as high + 1: 24 vertices give 0 to 23, passed as 0 and 24.
            low = 0;
            high = vertex_count - 1;
        } else if (material_vertex_ranges && m < run_table_count()) {
            low = material_vertex_ranges[m].low;
            high = material_vertex_ranges[m].high;
        } else {
            // No range: the sorter computes it from the indices.
            low = vertex_count;
            // The reversed range, low above high, is what stands for "not known".
            high = 0;
        }
        if (m < material_count) {
            // The old id goes in and the answer is stored, so the next submission starts from it.
            // A run without a slot uses default_id, which lasts only for this call.
            slots[m] = u32(sorter->find_material(i32(slots[m]), material));
            key->material_id = i32(slots[m]);
        } else {
            default_id = sorter->find_material(default_id, material);
            key->material_id = default_id;
        }
        key->shader_flags = feature_mask(view);

        if (!dynamic) {
            key->primitive_kind = kPrimitiveTriangle;
            // The key must be complete before the entry begins. Ranges are in indices: a run from
            // primitive 10 to 14 covers indices 30 to 42 and counts 4 primitives.
            sorter->begin_entry();
            sorter->add_indexed_buffers(
                vertex_buffer, index_buffer,
                {vertex_count, low, high + 1, cursor * 3, run.end * 3, run.end - cursor, run_nodes, run_node_count});
        } else if (!has_lines) {
            key->primitive_kind = kPrimitiveTriangle;
            sorter->begin_entry();
            sorter->add_indexed(
                vertex_array, indices,
                {vertex_count, low, high + 1, cursor * 3, run.end * 3, run.end - cursor, run_nodes, run_node_count});
        } else {
            // Sub-runs of one primitive kind each.
            for (i32 s = cursor; s < run.end;) {
                // Meshes with lines may mix kinds within one material, and the kind is part of the
                // key, so each stretch of equal kind gets its own entry.
                const i32 kind_here = primitive_kind_of(s);
                i32 e = s + 1;
                while (e < run.end && primitive_kind_of(e) == kind_here) ++e;
                key->primitive_kind = kind_here;
                sorter->begin_entry();
                if (kind_here == kPrimitiveTriangle) {
                    sorter->add_indexed(vertex_array, indices,
                                        {vertex_count, low, high + 1, s * 3, e * 3, e - s, run_nodes, run_node_count});
                } else {
                    for (i32 p = s; p < e; ++p) {
                        if (kind_here == kPrimitivePoint) {
                            // Every primitive occupies three index slots; a point uses just the
                            // first, giving the one-vertex range v to v + 1.
                            const i32 v = indices[p * 3];
                            sorter->add_points(vertex_array, vertex_count, v, v + 1, 1, run_nodes, run_node_count);
                        } else {
                            // Only the first two of the three index slots are used, so
                            // neighbouring primitives are not contiguous and must be added one at
                            // a time.
                            sorter->add_indexed(
                                vertex_array, indices,
                                {vertex_count, vertex_count, 0, p * 3, p * 3 + 2, 1, run_nodes, run_node_count});
                        }
                    }
                }
                s = e;
            }
        }
        cursor = run.end;
    }
    if (default_made) default_material.release_textures();
    // Pairs with borrow_source() above; skipped runs stay inside the loop, so this is reached on
    // every path after the borrowing.
    return_source();
}
