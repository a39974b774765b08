// A mesh copy made again as the copy of another model in the storage of the
// copy it was: what a new copy would allocate (nodes, materials, vertices,
// primitives, run tables, device buffers) is taken from what the old copy
// held whenever it is large enough. Each kept block is filled as a new
// tracked block is and each kept node is new, so that the copy starts as
// one made in a new mesh.
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "engine/base/mem.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"

namespace {

template <class T>
void free_block(T*& block) {
    if (block) {
        MEM_DEL(block);
        block = nullptr;
    }
}

template <class T>
void refill(T* block, i32 count) {
    if (block && count > 0) std::memset(static_cast<void*>(block), Mem::kNewBlockFill, size_t(count) * sizeof(T));
}

// Nodes as `new TransformNode[room]` makes them, out of every chain.
void renew_nodes(TransformNode* array, i32 room) {
    if (!array) return;
    for (i32 i = 0; i < room; i++) array[i].~TransformNode();
    for (i32 i = 0; i < room; i++) new (&array[i]) TransformNode();
}

template <class Buffer>
void release_buffer(Buffer*& buffer) {
    if (buffer) {
        buffer->Release();
        buffer = nullptr;
    }
}

// Entries of the smaller of the two run tables' blocks.
i32 table_room(u16* ends, PlaneVertexRange* ranges) {
    const i32 a = mem.get_mem_size(ends) / i32(sizeof(u16));
    const i32 b = mem.get_mem_size(ranges) / i32(sizeof(PlaneVertexRange));
    return a < b ? a : b;
}

// `block` made new with room for `count` entries, filled as a new block.
template <class T>
void make_new_block(T*& block, i32 count) {
    if (block) MEM_DEL(block);
    block = static_cast<T*>(MEM_ALLOC(count * i32(sizeof(T))));
}

// Moves a mesh's run tables into its kept storage, refilled as new blocks,
// when none wait there; false when nothing was moved.
bool park_material_tables(Plane& mesh) {
    if (!mesh.material_ends || !mesh.material_vertex_ranges || mesh.kept.material_ends) return false;
    mesh.kept.table_room = table_room(mesh.material_ends, mesh.material_vertex_ranges);
    refill(mesh.material_ends, mesh.kept.table_room);
    refill(mesh.material_vertex_ranges, mesh.kept.table_room);
    mesh.kept.material_ends = mesh.material_ends;
    mesh.kept.vertex_ranges = mesh.material_vertex_ranges;
    mesh.material_ends = nullptr;
    mesh.material_vertex_ranges = nullptr;
    return true;
}

}  // namespace

void PlaneRoom::take_in(const Plane* look) {
    // What a copy of `look` makes: fill_as_copy's and restore_arrays' sizes.
    const Plane* p = look->source ? look->source : look;
    auto widen = [](i32& room, i32 n) { room = n > room ? n : room; };
    widen(nodes, p->node_count);
    widen(materials, look->material_count > p->material_count ? look->material_count : p->material_count);
    if (p->kind >= 1 && p->kind <= kVertexSlots) widen(vertices[p->kind - 1], p->vertex_count);
    widen(triangles, p->triangle_count);
    widen(strip_indices, p->strip_capacity);
    for (i32 sub = 0; sub <= kLevels; sub++) {
        const Plane* held = sub < kLevels ? p->lods[sub] : p->shadow_mesh;
        if (!held) continue;
        const Plane* from = held->source ? held->source : held;
        widen(sub_nodes[sub], from->node_count > 0 ? from->node_count : 1);
        widen(sub_materials[sub],
              held->material_count > from->material_count ? held->material_count : from->material_count);
    }
}

void PlaneRoom::take_in(const PlaneRoom& other) {
    auto widen = [](i32& room, i32 n) { room = n > room ? n : room; };
    widen(nodes, other.nodes);
    widen(materials, other.materials);
    for (i32 slot = 0; slot < kVertexSlots; slot++) widen(vertices[slot], other.vertices[slot]);
    widen(triangles, other.triangles);
    widen(strip_indices, other.strip_indices);
    for (i32 sub = 0; sub <= kLevels; sub++) {
        widen(sub_nodes[sub], other.sub_nodes[sub]);
        widen(sub_materials[sub], other.sub_materials[sub]);
    }
}

void Plane::recopy_from(Plane* other, i32 share, const PlaneRoom* least) {
    // An owner that made the copy's own arrays (a city view) makes them
    // again for the next look; one that draws shared copies does not.
    const bool made_own = !shared;
    if (owns_nodes && nodes && node_room > 0) park_nodes();

    for (i32 i = material_count - 1; i >= 0; i--) materials[i].release_textures();
    material_count = 0;
    if (materials && material_matrices && reflection_stages && !kept.materials) {
        refill(materials, material_capacity);
        refill(material_matrices, material_capacity);
        refill(reflection_stages, material_capacity);
        kept.materials = materials;
        kept.material_matrices = material_matrices;
        kept.reflection_stages = reflection_stages;
        kept.material_room = material_capacity;
        materials = nullptr;
        material_matrices = nullptr;
        reflection_stages = nullptr;
        material_capacity = 0;
    }

    // The level and shadow meshes' copies move with this mesh's nodes; they
    // wait detached and are made again on them.
    for (i32 level = 0; level < kLodLevels; level++) {
        Plane* held = lods[level];
        if (!held) continue;
        lods[level] = nullptr;
        held->lod_parent = nullptr;
        if (kept.levels[level])
            delete_mesh(held);
        else
            kept.levels[level] = held;
    }
    if (Plane* held = shadow_mesh) {
        shadow_mesh = nullptr;
        held->linked_by = nullptr;
        if (kept.shadow_mesh)
            delete_mesh(held);
        else
            kept.shadow_mesh = held;
    }

    // A shared copy holds none of these but what a draw lends it.
    if (!shared) {
        const bool kind_known = kind >= 1 && kind <= kVertexSlots;
        const VertexFormatInfo* format = kind_known ? vertex_format_info(kind) : nullptr;
        if (format && vertices[kind - 1] && vertex_capacity > kept.vertex_rooms[kind - 1]) {
            if (kept.vertices[kind - 1]) MEM_DEL(kept.vertices[kind - 1]);
            std::memset(vertices[kind - 1], Mem::kNewBlockFill, size_t(vertex_capacity) * format->size);
            kept.vertices[kind - 1] = vertices[kind - 1];
            kept.vertex_rooms[kind - 1] = vertex_capacity;
            vertices[kind - 1] = nullptr;
        }
        if (indices && triangle_materials) {
            refill(indices, triangle_capacity * 3);
            refill(triangle_materials, triangle_capacity);
            // The two largest of the held set and the kept ones stay.
            KeptIndexSet sets[3] = {
                kept.index_sets[0], kept.index_sets[1], {indices, triangle_materials, triangle_capacity}};
            for (i32 i = 0; i < 2; i++)
                for (i32 j = i + 1; j < 3; j++)
                    if (sets[j].indices && (!sets[i].indices || sets[j].room > sets[i].room))
                        std::swap(sets[i], sets[j]);
            if (sets[2].indices) {
                MEM_DEL(sets[2].indices);
                MEM_DEL(sets[2].materials);
            }
            kept.index_sets[0] = sets[0];
            kept.index_sets[1] = sets[1];
            indices = nullptr;
            triangle_materials = nullptr;
        }
        park_material_tables(*this);
        for (auto [held, waiting] :
             {std::pair{&strip_lengths, &kept.strip_lengths}, {&strip_indices, &kept.strip_indices}}) {
            if (!*held || (*waiting && mem.get_mem_size(*waiting) >= mem.get_mem_size(*held))) continue;
            if (*waiting) MEM_DEL(*waiting);
            refill(*held, mem.get_mem_size(*held) / i32(sizeof(u16)));
            *waiting = *held;
            *held = nullptr;
        }
        if (kind_known && vertex_buffer && !kept.vertex_buffers[kind - 1])
            std::swap(vertex_buffer, kept.vertex_buffers[kind - 1]);
        if (index_buffer && !kept.index_buffer) std::swap(index_buffer, kept.index_buffer);
    }

    // Everything else goes as freeing the mesh would let it go; `free` would
    // let the kept storage go too, so it waits aside meanwhile.
    const KeptStorage waiting = kept;
    kept = KeptStorage{};
    free();
    const Plane* p = other->source ? other->source : other;
    init(p->kind, p->dynamic);
    kept = waiting;
    kept.keeping = 1;
    if (least) {
        kept.least.take_in(*least);
        stock_kept(made_own);
        stock_kept_buffers();
    }
    fill_as_copy(other, share);
    listen_for_kept_buffers();
}

void Plane::stock_kept(bool own_arrays) {
    // What the copy holds counts where making it again keeps it: the larger
    // node, vertex and strip arrays, the two largest primitive sets, and
    // materials and run tables when none wait.
    const PlaneRoom& room = kept.least;
    auto larger = [](i32 a, i32 b) { return a > b ? a : b; };
    if (room.nodes > larger(owns_nodes && nodes ? node_room : 0, kept.node_room)) {
        if (kept.nodes) delete_bone_nodes(kept.nodes, kept.scale_nodes, kept.unscale_nodes, kept.node_room);
        // The split arrays are made only for a mesh that splits a chain.
        kept.nodes = new TransformNode[room.nodes];
        kept.scale_nodes = kept.unscale_nodes = nullptr;
        kept.node_room = room.nodes;
    }
    const i32 material_have = kept.materials ? kept.material_room : materials ? material_capacity : 0;
    if (room.materials > material_have) {
        make_new_block(kept.materials, room.materials);
        make_new_block(kept.material_matrices, room.materials);
        make_new_block(kept.reflection_stages, room.materials);
        kept.material_room = room.materials;
    }
    // The level and shadow copies, made again on this copy's nodes: a
    // waiting one for each a look has, with its nodes and materials.
    for (i32 sub = 0; sub <= kLodLevels; sub++) {
        if (room.sub_nodes[sub] <= 0) continue;
        Plane*& waiting = sub < kLodLevels ? kept.levels[sub] : kept.shadow_mesh;
        Plane* copy = sub < kLodLevels ? lods[sub] : shadow_mesh;
        if (!copy && !waiting) {
            waiting = mem_new<Plane>();
            waiting->init(kind, 0);
            waiting->kept.keeping = 1;
        }
        if (!copy) copy = waiting;
        PlaneRoom sub_room{};
        sub_room.nodes = room.sub_nodes[sub];
        sub_room.materials = room.sub_materials[sub];
        copy->kept.least.take_in(sub_room);
        copy->stock_kept(false);
    }
    if (!own_arrays) return;
    // What restoring the copy's arrays, sorting them by material and
    // drawing them by runs take.
    const bool holds_arrays = !shared;
    for (i32 slot = 0; slot < kVertexSlots; slot++) {
        const VertexFormatInfo* format = vertex_format_info(u8(slot + 1));
        const i32 held = holds_arrays && kind == slot + 1 && vertices[slot] ? vertex_capacity : 0;
        if (!format || room.vertices[slot] <= larger(held, kept.vertex_rooms[slot])) continue;
        if (kept.vertices[slot]) MEM_DEL(kept.vertices[slot]);
        kept.vertices[slot] = MEM_ALLOC(i32(room.vertices[slot] * format->size));
        kept.vertex_rooms[slot] = room.vertices[slot];
    }
    i32 sets_with_room = holds_arrays && indices && triangle_capacity >= room.triangles ? 1 : 0;
    for (const KeptIndexSet& set : kept.index_sets) sets_with_room += set.indices && set.room >= room.triangles;
    while (sets_with_room < 2) {
        KeptIndexSet* smallest = nullptr;
        for (KeptIndexSet& set : kept.index_sets)
            if (!smallest || !set.indices || (smallest->indices && set.room < smallest->room)) smallest = &set;
        make_new_block(smallest->indices, room.triangles * 3);
        make_new_block(smallest->materials, room.triangles);
        smallest->room = room.triangles;
        sets_with_room++;
    }
    const i32 table_have = kept.material_ends ? kept.table_room
                           : holds_arrays && material_ends && material_vertex_ranges
                               ? table_room(material_ends, material_vertex_ranges)
                               : 0;
    if (room.materials > table_have) {
        make_new_block(kept.material_ends, room.materials);
        make_new_block(kept.vertex_ranges, room.materials);
        kept.table_room = room.materials;
    }
    auto block_room = [](u16* block) { return block ? mem.get_mem_size(block) / i32(sizeof(u16)) : 0; };
    if (room.strip_indices > 0 &&
        room.materials > larger(holds_arrays ? block_room(strip_lengths) : 0, block_room(kept.strip_lengths)))
        make_new_block(kept.strip_lengths, room.materials);
    if (room.strip_indices > larger(holds_arrays ? block_room(strip_indices) : 0, block_room(kept.strip_indices)))
        make_new_block(kept.strip_indices, room.strip_indices);
}

void Plane::keep_room_for(const PlaneRoom& least) {
    kept.least.take_in(least);
    kept.keeping = 1;
    stock_kept(!shared);
    stock_kept_buffers();
}

void Plane::park_nodes() {
    if (kept.nodes && kept.node_room >= node_room) {
        delete_bone_nodes(nodes, scale_nodes, unscale_nodes, node_room);
    } else {
        if (kept.nodes) delete_bone_nodes(kept.nodes, kept.scale_nodes, kept.unscale_nodes, kept.node_room);
        for (TransformNode* array : {nodes, scale_nodes, unscale_nodes}) renew_nodes(array, node_room);
        kept.nodes = nodes;
        kept.scale_nodes = scale_nodes;
        kept.unscale_nodes = unscale_nodes;
        kept.node_room = node_room;
    }
    nodes = scale_nodes = unscale_nodes = nullptr;
    owns_nodes = 0;
    nodes_split = 0;
}

Plane* Plane::copy_on_nodes(Plane* from, Plane*& waiting) {
    Plane* copy = waiting;
    waiting = nullptr;
    if (copy) {
        copy->recopy_from(from, 1);
    } else {
        copy = mem_new<Plane>();
        copy->copy_from(from, 1);
        copy->kept.keeping = kept.keeping;
    }
    copy->share_nodes(this);
    return copy;
}

i64 Plane::recopy_misfit(const Plane* other) const {
    const Plane* p = other->source ? other->source : other;
    const i32 node_have = owns_nodes && nodes ? node_room : kept.node_room;
    const i32 material_have = materials ? material_capacity : kept.material_room;
    const bool own_vertices = !shared && kind >= 1 && kind <= kVertexSlots && vertices[kind - 1];
    const bool kind_known = p->kind >= 1 && p->kind <= kVertexSlots;
    const i32 vertex_have = own_vertices && kind == p->kind ? vertex_capacity
                            : kind_known                    ? kept.vertex_rooms[p->kind - 1]
                                                            : 0;
    i32 triangle_have[2] = {kept.index_sets[0].room, kept.index_sets[1].room};
    if (!shared && indices) {
        // The held set and the larger kept one: what a rebuild keeps.
        const i32 larger = triangle_have[0] > triangle_have[1] ? triangle_have[0] : triangle_have[1];
        triangle_have[0] = triangle_capacity;
        triangle_have[1] = larger;
    }
    const i32 triangle_most = triangle_have[0] > triangle_have[1] ? triangle_have[0] : triangle_have[1];
    const i32 triangle_least = triangle_have[0] < triangle_have[1] ? triangle_have[0] : triangle_have[1];
    i64 misfits = 0;
    misfits += node_have < p->node_count;
    misfits += material_have < (other->material_count > p->material_count ? other->material_count : p->material_count);
    misfits += vertex_have < p->vertex_count;
    // Own primitives and the sort's second set.
    misfits += triangle_most < p->triangle_count;
    misfits += triangle_least < p->triangle_count;
    const i64 spare_room = i64(vertex_have > p->vertex_count ? vertex_have - p->vertex_count : 0) +
                           (triangle_most > p->triangle_count ? triangle_most - p->triangle_count : 0);
    return (misfits << 32) + spare_room;
}

void Plane::release_kept() {
    if (kept.nodes) delete_bone_nodes(kept.nodes, kept.scale_nodes, kept.unscale_nodes, kept.node_room);
    free_block(kept.materials);
    free_block(kept.material_matrices);
    free_block(kept.reflection_stages);
    for (void*& array : kept.vertices) free_block(array);
    for (KeptIndexSet& set : kept.index_sets) {
        free_block(set.indices);
        free_block(set.materials);
    }
    free_block(kept.material_ends);
    free_block(kept.vertex_ranges);
    free_block(kept.strip_lengths);
    free_block(kept.strip_indices);
    for (IDirect3DVertexBuffer9*& buffer : kept.vertex_buffers) release_buffer(buffer);
    release_buffer(kept.index_buffer);
    for (Plane*& level : kept.levels) delete_mesh(level);
    delete_mesh(kept.shadow_mesh);
    kept = KeptStorage{};
}

void Plane::make_material_tables(i32 n) {
    if (!material_ends && !material_vertex_ranges && kept.material_ends) {
        material_ends = kept.material_ends;
        material_vertex_ranges = kept.vertex_ranges;
        const bool fits = kept.table_room >= n;
        kept.material_ends = nullptr;
        kept.vertex_ranges = nullptr;
        kept.table_room = 0;
        if (fits) return;
    } else if (kept.keeping && material_ends && material_vertex_ranges &&
               table_room(material_ends, material_vertex_ranges) >= n) {
        return;
    }
    const i32 room = room_for(n, kept.least.materials);
    material_ends = static_cast<u16*>(MEM_RESIZE(material_ends, room * i32(sizeof(u16))));
    material_vertex_ranges =
        static_cast<PlaneVertexRange*>(MEM_RESIZE(material_vertex_ranges, room * i32(sizeof(PlaneVertexRange))));
}

void Plane::drop_material_tables() {
    if (kept.keeping && park_material_tables(*this)) return;
    free_block(material_ends);
    free_block(material_vertex_ranges);
}

void Plane::make_strip_block(u16*& block, u16*& waiting, i32 n, i32 least) {
    if (!block && waiting) std::swap(block, waiting);
    if (kept.keeping && block && mem.get_mem_size(block) >= n * i32(sizeof(u16))) return;
    block = static_cast<u16*>(MEM_RESIZE(block, room_for(n, least) * i32(sizeof(u16))));
}

Plane::KeptIndexSet* Plane::kept_index_set(i32 n) {
    KeptIndexSet* best = nullptr;
    for (KeptIndexSet& set : kept.index_sets) {
        if (!set.indices) continue;
        // n == 0 asks for the largest set; otherwise the smallest that holds n.
        const bool better = n == 0 ? !best || set.room > best->room : set.room >= n && (!best || set.room < best->room);
        if (better) best = &set;
    }
    return best;
}

bool Plane::park_index_set(u16* set_indices, u16* set_materials, i32 room) {
    if (!kept.keeping) return false;
    for (KeptIndexSet& set : kept.index_sets)
        if (!set.indices) {
            refill(set_indices, room * 3);
            refill(set_materials, room);
            set = KeptIndexSet{set_indices, set_materials, room};
            return true;
        }
    return false;
}

IDirect3DVertexBuffer9* Plane::take_kept_vertex_buffer(DWORD usage, DWORD fvf) {
    if (kind < 1 || kind > kVertexSlots) return nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    std::swap(buffer, kept.vertex_buffers[kind - 1]);
    if (!buffer) return nullptr;
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    if (desc.Usage == usage && desc.FVF == fvf && desc.Format == D3DFMT_VERTEXDATA) return buffer;
    buffer->Release();
    return nullptr;
}

IDirect3DIndexBuffer9* Plane::take_kept_index_buffer(DWORD usage) {
    IDirect3DIndexBuffer9* buffer = nullptr;
    std::swap(buffer, kept.index_buffer);
    if (!buffer) return nullptr;
    D3DINDEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    if (desc.Usage == usage && desc.Format == D3DFMT_INDEX16) return buffer;
    buffer->Release();
    return nullptr;
}
