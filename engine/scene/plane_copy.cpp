// Meshes made from other meshes: copies that own their data or share their
// source's until they first change it, the private copy a shared mesh takes
// then, appending one mesh to another, and the per-material strip lists.
#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"
#include "engine/scene/vertex_move.h"
#include "platform/d3dx9math.h"

namespace {

// `count` is in elements, not bytes. The block may move, so the pointer is taken by reference and
// written back; a pointer into the old block must not be used afterwards.
template <class T>
void resize_block(T*& block, i32 count) {
    block = static_cast<T*>(MEM_RESIZE(block, i32(count * sizeof(T))));
}

// The mesh whose arrays a shared copy reads.
const Plane* data_of(const Plane* mesh) { return mesh->shared && mesh->source ? mesh->source : mesh; }

// The kind of the first vertex array `mesh` holds, or 0 when it holds none.
u8 stored_kind(const Plane* mesh) {
    for (i32 slot = 0; slot < Plane::kVertexSlots; slot++)
        if (mesh->vertices[slot]) return u8(slot + 1);
    return 0;
}

// Allocates and fills this mesh's vertices, primitives and strips from
// `from`, whose counts it takes. The kind follows the array actually held,
// so a source converted after the copy was made is copied whole.
void copy_geometry(Plane* mesh, const Plane* from) {
    // A source that holds no vertex array leaves the kind as it was, and only the vertex copy is
    // skipped. The kind is settled before any room is reserved, because the copy writes into the
    // slot of the source's kind.
    u8 array_kind = stored_kind(from);
    if (array_kind) mesh->kind = array_kind;
    // The copies below start at element 0 and run for this mesh's own counts, so the mesh must
    // come in empty; with counts left over they would read past the end of the source's arrays.
    mesh->reserve_vertices(from->vertex_count, Plane::kVertexExtra);
    mesh->reserve_triangles(from->triangle_count, Plane::kTriangleExtra);
    if (array_kind && mesh->vertex_count > 0)
        std::memcpy(mesh->vertices[array_kind - 1], from->vertices[array_kind - 1],
                    size_t(mesh->vertex_count) * vertex_format_info(array_kind)->size);
    if (mesh->triangle_count > 0) {
        std::memcpy(mesh->indices, from->indices, size_t(mesh->triangle_count) * 3 * sizeof(u16));
        std::memcpy(mesh->triangle_materials, from->triangle_materials, size_t(mesh->triangle_count) * sizeof(u16));
    }
}

// The strip lists of `from`, into blocks of this mesh's own capacities.
void copy_strip_lists(Plane* mesh, const Plane* from) {
    mesh->strip_length_total = from->strip_length_total;
    if (from->strip_lengths) {
        mesh->make_strip_block(mesh->strip_lengths, mesh->kept.strip_lengths, mesh->material_capacity,
                               mesh->kept.least.materials);
        // The two meshes may have room for different numbers of materials. With 6 materials here
        // and a source capacity of 4, four lengths are copied and the other two stay zero from the
        // memset.
        i32 n = mesh->material_count < from->material_capacity ? mesh->material_count : from->material_capacity;
        if (mesh->material_capacity > 0)
            std::memset(mesh->strip_lengths, 0, size_t(mesh->material_capacity) * sizeof(u16));
        if (n > 0) std::memcpy(mesh->strip_lengths, from->strip_lengths, size_t(n) * sizeof(u16));
    }
    // The capacity is taken along with the count, so the block has room for the used indices; only
    // those are copied, not the spare room behind them.
    mesh->strip_capacity = from->strip_capacity;
    mesh->strip_index_count = from->strip_index_count;
    if (from->strip_indices && mesh->strip_capacity > 0) {
        mesh->make_strip_block(mesh->strip_indices, mesh->kept.strip_indices, mesh->strip_capacity,
                               mesh->kept.least.strip_indices);
        std::memcpy(mesh->strip_indices, from->strip_indices, size_t(mesh->strip_index_count) * sizeof(u16));
    }
}

// The per-material run ends and vertex ranges of a mesh sorted by material.
// A mesh with more materials than `from` gets empty runs for the rest, so
// that the draw never reads past the tables.
void copy_material_tables(Plane* mesh, const Plane* from) {
    if (!from->material_ends || !from->material_vertex_ranges) return;
    i32 n = from->material_count;
    i32 total = mesh->material_count > n ? mesh->material_count : n;
    if (total <= 0) return;
    mesh->make_material_tables(total);
    std::memcpy(mesh->material_ends, from->material_ends, size_t(n) * sizeof(u16));
    std::memcpy(mesh->material_vertex_ranges, from->material_vertex_ranges, size_t(n) * sizeof(PlaneVertexRange));
    // Runs are stored by their ends, so a run is empty when its end equals the one before. Ends of
    // {10, 25} stretched to four materials become {10, 25, 25, 25}.
    u16 last_end = n > 0 ? from->material_ends[n - 1] : 0;
    for (i32 m = n; m < total; m++) {
        mesh->material_ends[m] = last_end;
        mesh->material_vertex_ranges[m] = PlaneVertexRange{0xFFFF, 0};
    }
}

// Where `node` sits in `from`'s three arrays, the node at the same place in
// `to`'s; any other node is returned unchanged.
TransformNode* mirror_node(TransformNode* node, const Plane* from, const Plane* to) {
    if (!node) return nullptr;
    TransformNode* const from_arrays[3] = {from->nodes, from->scale_nodes, from->unscale_nodes};
    TransformNode* const to_arrays[3] = {to->nodes, to->scale_nodes, to->unscale_nodes};
    // An array counts only if both meshes have it. The fourth node of the source's `scale_nodes`
    // becomes the fourth of the copy's, while a parent outside the source, such as another mesh's
    // node, stays the parent of both.
    for (i32 a = 0; a < 3; a++)
        if (from_arrays[a] && to_arrays[a] && node >= from_arrays[a] && node < from_arrays[a] + from->node_count)
            return to_arrays[a] + (node - from_arrays[a]);
    return node;
}

// The split arrays must exist before any parent is mirrored: `mirror_node` returns the source's
// own node when the target array is missing, and the copy would then follow the source's chain
// instead of its own.
void copy_nodes(Plane* mesh, const Plane* from) {
    // Bones hung under split chains are hung under the copy's own.
    if (from->nodes_split) mesh->make_split_nodes();
    i32 n = mesh->node_count < from->node_count ? mesh->node_count : from->node_count;
    for (i32 i = 0; i < n; i++) mesh->nodes[i].set_local(&from->nodes[i].local);
    for (i32 i = 0; i < n; i++) {
        mesh->nodes[i].set_parent(mirror_node(from->nodes[i].parent, from, mesh));
        if (from->scale_nodes && mesh->scale_nodes)
            mesh->scale_nodes[i].set_parent(mirror_node(from->scale_nodes[i].parent, from, mesh));
        if (from->unscale_nodes && mesh->unscale_nodes)
            mesh->unscale_nodes[i].set_parent(mirror_node(from->unscale_nodes[i].parent, from, mesh));
    }
    // World matrices wait until every link is set, since a node's world matrix depends on its
    // parents.
    for (i32 i = 0; i < n; i++) mesh->nodes[i].update_world(1);
}

constexpr u8 kCopiedFlagsA = 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80;
constexpr u8 kCopiedFlagsB = Plane::FLAG_B_GLOW | Plane::FLAG_B_LIGHT_MAP;
// Appending replaces these bits with those of the appended mesh; it does not merge them.
constexpr u8 kAppendFlagsA = 0x40 | Plane::FLAG_A_TINT;

}  // namespace

// The vector goes through locals because a vertex is raw bytes with no promised alignment.
// Positions take the whole matrix; directions take only its upper 3x3 part, so translation leaves
// them alone. A scaling matrix changes their length, and nothing here normalizes them again.
void transform_vector_at(u8* at, const D3DMATRIX& m, bool with_translation) {
    D3DVECTOR v;
    std::memcpy(&v, at, sizeof v);
    D3DVECTOR out;
    if (with_translation)
        D3DXVec3TransformCoord(&out, &v, &m);
    else
        D3DXVec3TransformNormal(&out, &v, &m);
    std::memcpy(at, &out, sizeof out);
}

// ---------------------------------------------------------------------------
// Copies

void Plane::copy_from(Plane* other, i32 share) {
    // A copy of a copy goes back to the first copy's source, so the kind and dynamic setting come
    // from there and not from `other`.
    const Plane* p = other->source ? other->source : other;
    init(p->kind, p->dynamic);
    fill_as_copy(other, share);
}

// Geometry, nodes and settings come from the source `p`, but materials come from `other`, so
// changes a copy made to its own materials carry over to copies of it.
void Plane::fill_as_copy(Plane* other, i32 share) {
    Plane* p = other->source ? other->source : other;
    flags_a = p->flags_a & kCopiedFlagsA;
    flags_b = p->flags_b & kCopiedFlagsB;
    // A source without nodes passes on its flags only. `source` and `shared` are not set on this
    // path, so no link to it is made.
    if (!p->nodes || p->node_count == 0) return;

    // No vertices or triangles are asked for here: an owning copy gets them from `copy_geometry`,
    // and a shared one goes without until `restore_arrays`.
    alloc(0, 0, p->material_count, p->node_count);
    if (!share) copy_geometry(this, p);
    // A copy may carry materials that no primitive uses yet; they get room,
    // before strips exist whose lengths would grow with them.
    if (other->material_count > material_count) reserve_materials(other->material_count - material_count);

    caster_level = p->caster_level;
    receiver_level = p->receiver_level;
    baked = p->baked;
    effect_index = p->effect_index;

    has_lines = p->has_lines;
    use_strips = p->use_strips;
    has_strips = p->has_strips;
    if (!share && has_strips) copy_strip_lists(this, p);

    for (i32 i = 0; i < other->material_count; i++) materials[i].copy(&other->materials[i]);

    copy_nodes(this, p);

    owner_kind = p->owner_kind;
    owner = p->owner;
    invalidate(CHANGE_ALL);
    if (!share) copy_material_tables(this, p);
    // Set after the invalidation, so the copy ends with the source's value whatever `invalidate`
    // did to its own.
    changed = p->changed;

    for (i32 level = 1; level <= kLodLevels; level++)
        if (p->lods[level - 1]) set_lod(level, copy_on_nodes(p->lods[level - 1], kept.levels[level - 1]));
    lod_distance = p->lod_distance;
    lod_count = p->lod_count;

    // The shadow volume is not carried over: the copy has none.
    if (p->shadow_mesh) set_shadow_mesh(copy_on_nodes(p->shadow_mesh, kept.shadow_mesh));

    surface_mode = p->surface_mode;

    // A shared copy takes its own reference on each buffer the source has at this moment. These
    // live in the default pool, which must be empty of them before a device reset, so the copy has
    // to listen for device events and release its references too.
    if (share) {
        bool took = false;
        if (p->vertex_buffer) {
            vertex_buffer = p->vertex_buffer;
            vertex_buffer->AddRef();
            took = true;
        }
        if (p->index_buffer) {
            index_buffer = p->index_buffer;
            index_buffer->AddRef();
            took = true;
        }
        if (took && !listener.owner) sys3d.add_device_listener(&listener);
    }

    // Set last, because `shared` is what makes `restore_arrays` act. The source is held by a plain
    // pointer that `restore_arrays` reads through later, so it must outlive a shared copy.
    source = p;
    shared = u8(share ? 1 : 0);
}

// The old textures are released while the count still covers them; the count then drops to zero so
// that the new materials fill the slots from 0. `other` must be a different mesh, as its materials
// are read after that.
void Plane::copy_materials(const Plane* other) {
    for (i32 i = material_count - 1; i >= 0; i--) materials[i].release_textures();
    material_count = 0;
    reserve_materials(other->material_count);
    for (i32 i = 0; i < other->material_count; i++) materials[i].copy(&other->materials[i]);
}

// Methods that change geometry call this first. It returns 1 only when arrays were copied; 0 means
// the mesh was not shared or its source had nothing to give.
i32 Plane::restore_arrays() {
    if (!shared) return 0;
    // These buffers are still the source's. If they were kept, the next `upload` would write this
    // mesh's vertices and indices into what the source draws from.
    if (vertex_buffer) {
        vertex_buffer->Release();
        vertex_buffer = nullptr;
    }
    if (index_buffer) {
        index_buffer->Release();
        index_buffer = nullptr;
    }
    // Cleared before the copying starts, so a nested call to this method returns at once.
    shared = 0;
    const Plane* from = source;
    if (!from || !from->nodes) return 0;

    copy_geometry(this, from);
    // The draw hands a shared copy's strip fields back empty, so the source
    // decides whether there are strips to copy.
    has_strips = from->has_strips;
    if (has_strips) copy_strip_lists(this, from);
    invalidate(CHANGE_ALL);
    copy_material_tables(this, from);
    changed = from->changed;
    return 1;
}

// ---------------------------------------------------------------------------
// Appending

void Plane::append(Plane* other, i32 keep_coordinates, i32 material_mode) {
    // The appended vertices are written into this mesh's own arrays, so a shared mesh must have
    // its private copy first. `data` is where the other mesh's arrays really are, which for a
    // shared copy is its source.
    restore_arrays();
    const Plane* data = data_of(other);

    const i32 had_materials = material_count;
    std::vector<i32> material_map(size_t(other->material_count));
    for (i32 i = 0; i < other->material_count; i++) {
        // Mode 1 looks for an equal material among those present before the call, mode 2 also
        // among those just added, and other modes add each one anew. With 2 materials here and 3
        // incoming, the last two equal to each other but to nothing here, mode 1 maps them to 2,
        // 3, 4 and mode 2 to 2, 3, 3.
        i32 search_end = material_mode == 1 ? had_materials : material_mode == 2 ? material_count : 0;
        i32 found = -1;
        for (i32 j = 0; j < search_end && found < 0; j++)
            if (materials[j].equals(&other->materials[i])) found = j;
        if (found < 0) {
            found = reserve_materials(1);
            materials[found].copy(&other->materials[i]);
        }
        material_map[size_t(i)] = found;
    }

    // The conversion can refuse, or settle on kind 2 when kind 5 is asked for without vertex
    // shaders, so the kind is compared again afterwards.
    if (kind != other->kind) convert_vertex_format(other->kind, nullptr);
    if (kind != other->kind)
        error.fatal("Cannot append a mesh of vertex kind %d to a mesh of kind %d", other->kind, kind);

    // A total of exactly 65535 vertices passes, as the highest index is then 65534.
    const i32 added = data->vertex_count;
    // 0xFFFF marks a missing index, so it is never a vertex.
    if (i64(vertex_count) + added > kNoIndex) error.fatal("A mesh cannot hold more than %d vertices", kNoIndex);
    const i32 first = reserve_vertices(added, kVertexExtra);
    i32 stride = 0;
    const void* from_vertices = other->get_vertices(&stride);
    if (added > 0 && from_vertices && u32(stride) != vertex_format_info(kind)->size)
        error.fatal("Cannot append vertices of %d bytes to a mesh of kind %d", stride, kind);
    u8* to_vertices = nullptr;
    if (kind >= 1 && kind <= kVertexSlots) to_vertices = static_cast<u8*>(vertices[kind - 1]) + size_t(first) * stride;
    if (added > 0 && from_vertices && to_vertices) std::memcpy(to_vertices, from_vertices, size_t(added) * stride);

    // Vertices go from the other mesh's first node to world space and then into this mesh's first
    // node. With the other at x = 10 and this one at x = 4, a vertex at x = 1 lands at 11 - 4 = 7.
    // A baked mesh, or one without nodes, adds no step of its own.
    if (!keep_coordinates && added > 0 && to_vertices) {
        D3DMATRIX m;
        D3DXMatrixIdentity(&m);
        bool moved = false;
        if (!other->baked && other->nodes) {
            other->nodes[0].update_world(1);
            D3DXMatrixMultiply(&m, &m, &other->nodes[0].world);
            moved = true;
        }
        if (!baked && nodes) {
            nodes[0].update_world(1);
            D3DMATRIX inverse;
            D3DXMatrixInverse(&inverse, nullptr, &nodes[0].world);
            D3DXMatrixMultiply(&m, &m, &inverse);
            moved = true;
        }
        if (moved) {
            const VertexFormatInfo* format = vertex_format_info(kind);
            for (i32 v = 0; v < added; v++) {
                u8* vertex = to_vertices + size_t(v) * stride;
                transform_vector_at(vertex, m, true);
                if (!format->no_normal) transform_vector_at(vertex + format->normal_offset, m, false);
            }
        }
    }

    const i32 first_primitive = reserve_triangles(data->triangle_count, kTriangleExtra);
    for (i32 t = 0; t < data->triangle_count; t++) {
        for (i32 k = 0; k < 3; k++) {
            u16 index = data->indices[t * 3 + k];
            // With 100 vertices already here, index 5 becomes 105. An index at or above `added` is
            // left alone, which keeps the 0xFFFF marker intact.
            indices[(first_primitive + t) * 3 + k] = index < added ? u16(index + first) : index;
        }
        u16 m = data->triangle_materials[t];
        // A material number beyond the other mesh's materials has no entry in the map and is kept
        // as it is.
        triangle_materials[first_primitive + t] = m < other->material_count ? u16(material_map[m]) : m;
    }

    has_lines = u8(has_lines | data->has_lines);

    if (kind == 5 && sys3d.bump_shader_path)
        flags_a = u8((flags_a & ~FLAG_A_TANGENT_LIGHTING) | (other->flags_a & FLAG_A_TANGENT_LIGHTING));
    flags_a = u8((flags_a & ~kAppendFlagsA) | (other->flags_a & kAppendFlagsA));
    color = other->color;
    invalidate(CHANGE_ALL);
}

// ---------------------------------------------------------------------------
// Strips

void Plane::copy_strips(Plane* other) {
    // Whether strips are used is the choice of `other`, but the lists are read from the mesh that
    // owns the arrays, since a shared copy's own strip fields may be empty.
    restore_arrays();
    const Plane* data = data_of(other);
    use_strips = other->use_strips;
    has_strips = data->has_strips;
    strip_length_total = data->strip_length_total;
    if (data->strip_lengths && has_strips) {
        resize_block(strip_lengths, material_capacity);
        i32 n = material_count < data->material_capacity ? material_count : data->material_capacity;
        if (material_capacity > 0) std::memset(strip_lengths, 0, size_t(material_capacity) * sizeof(u16));
        if (n > 0) std::memcpy(strip_lengths, data->strip_lengths, size_t(n) * sizeof(u16));
    }
    strip_capacity = data->strip_capacity;
    strip_index_count = data->strip_index_count;
    if (data->strip_indices && strip_capacity > 0) {
        resize_block(strip_indices, strip_capacity);
        std::memcpy(strip_indices, data->strip_indices, size_t(strip_index_count) * sizeof(u16));
    }
}

// Makes room for `n` more indices at the end of one material's strip and returns where they start;
// the caller fills them. Blocks lie in material order, each two entries longer than its strip, and
// a material without a strip takes no space. The position holds only until the next call, which
// may shift the blocks.
i32 Plane::reserve_strip(i32 material, i32 n) {
    restore_arrays();
    if (material < 0 || material >= material_capacity)
        error.fatal("Strip for material %d of a mesh with room for %d materials", material, material_capacity);
    // Lists kept from before the strips were last cleared may be shorter
    // than the materials and hold stale lengths: the strips start over.
    if (!has_strips || !strip_lengths) {
        resize_block(strip_lengths, material_capacity);
        std::memset(strip_lengths, 0, size_t(material_capacity) * sizeof(u16));
        strip_length_total = 0;
        strip_index_count = 0;
    }
    has_strips = 1;

    const i32 old_length = strip_lengths[material];
    i32 start = 0;
    for (i32 m = 0; m < material; m++)
        if (strip_lengths[m]) start += strip_lengths[m] + 2;
    // With lengths {4, 0, 3} the list holds 6 + 5 = 11 entries. Adding 5 to material 1 gives start
    // 6, old block 0 and new block 7, so the total is 18, the last 5 entries move from 6 to 13,
    // and 6 is returned. Adding 2 to material 0 instead grows its block from 6 to 8 and returns 4.
    const i32 old_block = old_length ? old_length + 2 : 0;

    strip_lengths[material] = u16(old_length + n);
    strip_length_total = u16(strip_length_total + n);
    const i32 new_block = old_length + n + 2;
    strip_index_count += new_block - old_block;
    // The 256 spare entries let later calls grow the strips without a resize each time.
    if (strip_index_count > strip_capacity) {
        strip_capacity = strip_index_count + 256;
        resize_block(strip_indices, strip_capacity);
    }
    const i32 after = strip_index_count - start - new_block;
    if (after > 0)
        std::memmove(strip_indices + start + new_block, strip_indices + start + old_block, size_t(after) * sizeof(u16));
    return start + old_length;
}

// Without `free_arrays` the blocks and their capacity stay for reuse, stale lengths included;
// `has_strips` at 0 is what tells `reserve_strip` to zero them.
void Plane::clear_strips(i32 free_arrays) {
    strip_length_total = 0;
    strip_index_count = 0;
    if (free_arrays) {
        if (strip_lengths) {
            MEM_DEL(strip_lengths);
            strip_lengths = nullptr;
        }
        if (strip_indices) {
            MEM_DEL(strip_indices);
            strip_indices = nullptr;
        }
        // Must fall to zero with the block, or `reserve_strip` would believe there is room and
        // skip the allocation.
        strip_capacity = 0;
    }
    has_strips = 0;
    use_strips = 0;
}

void Plane::set_use_strips(u8 on) {
    if (on == use_strips) return;
    // Strips can be switched off at any time, but switched on only when the mesh has them.
    if (on && !has_strips) return;
    use_strips = on;
    invalidate(CHANGE_PRIMITIVES);
}
