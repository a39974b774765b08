// A scene group's still actors merged into world-space copies of their
// meshes (see merged_statics.h). Made when the group's flagged actors
// change, then drawn each frame by runs of neighbouring members: a member's
// triangles of one merged material follow the member before it's, so the
// members the chain walk took in a row make one call per material.
#include "engine/model/merged_statics.h"

#include <cstddef>
#include <cstring>

#include <algorithm>

#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/device/vertex_format.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/vertex_move.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr i32 kMaxIndex = 0xFFFF;
// The widest vertex a mergeable kind has, with room to spare.
constexpr i32 kMaxVertexBytes = 256;
// Vertex kinds whose copies need only their position and normal moved:
// no bones, blend weights, tangents or pre-transformed positions.
bool kind_moves_plainly(u8 kind) {
    const VertexFormatInfo* info = vertex_format_info(kind);
    return info && !info->pretransformed && kind != 5 && kind != 7 && kind != 8;
}

const Plane* data_mesh(const Plane* mesh) { return mesh->shared && mesh->source ? mesh->source : mesh; }

// What the draw of a material reads, its texture-frame stamps aside.
bool same_look(const Material& a, const Material& b) {
    return std::memcmp(&a, &b, offsetof(Material, frame_stamps)) == 0 && a.effect_control == b.effect_control &&
           a.material_param == b.material_param && a.material_flags == b.material_flags;
}

bool material_mergeable(const Material& m) {
    const bool effect_mode = (u32(m.stage_mode) >> 24) == 1;
    return m.pass == 1 && !m.is_translucent() && !(m.reflection_amount > 0) && !effect_mode;
}

u32 color_bits(ColorBGRA c) { return u32(c.b) | u32(c.g) << 8 | u32(c.r) << 16 | u32(c.a) << 24; }

// A copied vertex into the world: its position and normal by `world`.
void move_vertex(u8* vertex, const D3DMATRIX& world, const VertexFormatInfo* format) {
    transform_vector_at(vertex, world, true);
    if (!format->no_normal) transform_vector_at(vertex + format->normal_offset, world, false);
}

// `count` vertices copied from `from` to `to` and moved into the world: what
// placing a member writes, and what writing it again in place writes.
void copy_moved(u8* to, const u8* from, i32 count, i32 stride, const D3DMATRIX& world, const VertexFormatInfo* format) {
    std::memcpy(to, from, size_t(count) * stride);
    for (i32 v = 0; v < count; ++v) move_vertex(to + size_t(v) * stride, world, format);
}

const D3DMATRIX& root_world(const Plane* mesh) {
    mesh->nodes[0].update_world(1);
    return mesh->nodes[0].world;
}

}  // namespace

bool MergedStatics::mergeable(const Actor* a) {
    if (!a->stays_put || a->multi_part || a->anim || a->is_sprite() || a->morph_count > 0) return false;
    const Plane* mesh = a->mesh;
    if (!mesh || !mesh->is_ready() || !mesh->nodes || mesh->baked || mesh->dynamic || mesh->blend) return false;
    if (mesh->surface_mode != 0 || mesh->effect_index > 0 || mesh->has_lines) return false;
    if (mesh->is_glow() || (mesh->flags_a & (Plane::FLAG_A_TANGENTS | Plane::FLAG_A_TANGENT_LIGHTING))) return false;
    if (!kind_moves_plainly(mesh->kind) || mesh->material_count < 1 || mesh->material_count > kMaxSlots) return false;
    for (i32 i = 0; i < mesh->material_count; ++i)
        if (!material_mergeable(mesh->materials[i])) return false;
    const Plane* data = data_mesh(mesh);
    if (data->vertex_count < 1 || data->triangle_count < 1 || !data->indices || !data->triangle_materials) return false;
    // A piece holds 16-bit indices: one mesh must fit one alone.
    if (data->vertex_count >= kMaxIndex || data->triangle_count > kMaxIndex) return false;
    for (i32 t = 0; t < data->triangle_count; ++t)
        if (data->triangle_materials[t] >= mesh->material_count) return false;
    return true;
}

void MergedStatics::free() {
    for (i32 n = 0; n < pieces; ++n) delete_mesh(meshes[n]);
    for (i32 i = 0; i < count; ++i)
        if (members[i].actor) members[i].actor->merge_slot = 0;
    pieces = count = capacity = 0;
    if (members) MEM_DEL(members);
    if (spans) MEM_DEL(spans);
    if (marks) MEM_DEL(marks);
    if (entries) MEM_DEL(entries);
    entries = nullptr;
    slot_list_count = 0;
    members = nullptr;
    spans = nullptr;
    marks = nullptr;
    any_marked = 0;
}

void MergedStatics::reserve_members(i32 wanted) {
    if (wanted <= capacity) return;
    const i32 room = std::min(std::max(wanted, capacity * 2), i32(kMaxMembers));
    members = static_cast<Member*>(MEM_RESIZE(members, room * i32(sizeof(Member))));
    spans = static_cast<Span*>(MEM_RESIZE(spans, room * kMaxSlots * i32(sizeof(Span))));
    marks = static_cast<i8*>(MEM_RESIZE(marks, room));
    entries = static_cast<u16*>(MEM_RESIZE(entries, room * kMaxSlots * i32(sizeof(u16))));
    std::memset(marks + capacity, 0, size_t(room - capacity));
    capacity = room;
}

i32 MergedStatics::build(SceneGroup* group) {
    free();
    i32 wanted = 0;
    for (Actor* a = group->oldest_actor; a; a = a->group_newer)
        if (mergeable(a)) ++wanted;
    if (wanted < 2) return 0;
    reserve_members(wanted < kMaxMembers ? wanted : kMaxMembers);
    for (Actor* a = group->oldest_actor; a && count < capacity; a = a->group_newer)
        if (mergeable(a)) place(a);
    for (i32 n = 0; n < pieces; ++n) settle_piece(n);
    list_slots();
    seen_edits = Plane::merged_geometry_edits;
    return count;
}

bool MergedStatics::append(SceneGroup* group) {
    if (count == 0) return false;
    i32 wanted = 0;
    for (Actor* a = group->oldest_actor; a; a = a->group_newer)
        if (a->stays_put && !a->merge_slot && mergeable(a)) ++wanted;
    if (wanted == 0) return true;
    i32 left = 0;
    for (i32 i = 0; i < count; ++i)
        if (!members[i].actor) ++left;
    // A kept place costs its vertices and a break in its material's runs:
    // no more of them than there are members, so that places laid once and
    // never again do not pile up.
    if (count + wanted > kMaxMembers || left > count - left) return false;
    reserve_members(count + wanted);
    const i32 first_piece = pieces - 1;
    for (Actor* a = group->oldest_actor; a; a = a->group_newer)
        if (a->stays_put && !a->merge_slot && mergeable(a) && !place(a)) return false;
    // The new members' triangles follow the piece's sorted ones: a stable
    // sort puts each after the older members' of its material.
    for (i32 n = first_piece; n < pieces; ++n) settle_piece(n);
    list_slots();
    return true;
}

void MergedStatics::settle_piece(i32 n) {
    Plane* piece = meshes[n];
    i32 before[kMaxSlots] = {};
    piece->sort_triangles_by_material(1);
    // The stable sort keeps the members' order inside each material: the
    // spans (a placed member's hold its count from 0) become offsets from
    // its run's start.
    i32 start[kMaxSlots] = {};
    for (i32 m = 0; m < piece->material_count; ++m)
        start[m] = piece->material_ends ? (m == 0 ? 0 : piece->material_ends[m - 1]) : 0;
    for (i32 i = 0; i < count; ++i) {
        if (members[i].piece != n) continue;
        for (i32 m = 0; m < piece->material_count; ++m) {
            Span& s = spans[i * kMaxSlots + m];
            const i32 length = s.end - s.first;
            s.first = u16(start[m] + before[m]);
            s.end = u16(s.first + length);
            before[m] += length;
        }
    }
    piece->invalidate(Plane::CHANGE_ALL);
}

void MergedStatics::list_slots() {
    slot_list_count = 0;
    i32 used = 0;
    for (i32 n = 0; n < pieces; ++n) {
        for (i32 slot = 0; slot < meshes[n]->material_count; ++slot) {
            SlotList& list = slot_lists[slot_list_count++];
            list.piece = u8(n);
            list.slot = u8(slot);
            list.first = used;
            for (i32 i = 0; i < count; ++i) {
                const Span& s = spans[i * kMaxSlots + slot];
                if (members[i].piece == n && s.end > s.first) entries[used++] = u16(i);
            }
            list.count = used - list.first;
        }
    }
    // Materials of one state in a row: the device's commit then finds most
    // of it applied already. Opaque draws of one group, so the order is free.
    std::sort(slot_lists, slot_lists + slot_list_count, [this](const SlotList& a, const SlotList& b) {
        const Material& x = meshes[a.piece]->materials[a.slot];
        const Material& y = meshes[b.piece]->materials[b.slot];
        if (x.stage_mode != y.stage_mode) return x.stage_mode < y.stage_mode;
        if (x.shade_mode != y.shade_mode) return x.shade_mode < y.shade_mode;
        if (x.filter_mode != y.filter_mode) return x.filter_mode < y.filter_mode;
        if (x.flags != y.flags) return x.flags < y.flags;
        if (a.piece != b.piece) return a.piece < b.piece;
        return a.slot < b.slot;
    });
}

i32 MergedStatics::map_materials(const Plane* piece, i32 n, const Plane* mesh, i32* map) const {
    const Plane* data = data_mesh(mesh);
    // The merged material each of the actor's goes to: the one that holds
    // the same material of the same model (whatever its colour now: a
    // traffic light's lamps differ by state), else an equal one that none
    // of its other materials took (two lamps alike when the copy is made
    // still need a merged material each, to be drawn each with its own),
    // else a new one (-1). Its triangles there are drawn with its own
    // material, so the grouping decides only which members can share a call.
    bool taken[kMaxSlots] = {};
    i32 fresh = 0;
    for (i32 i = 0; i < mesh->material_count; ++i) {
        map[i] = -1;
        for (i32 j = 0; j < piece->material_count; ++j)
            if (slot_data[n][j] == data && slot_local[n][j] == i) map[i] = j;
        if (map[i] >= 0) taken[map[i]] = true;
    }
    for (i32 i = 0; i < mesh->material_count; ++i) {
        if (map[i] >= 0) continue;
        for (i32 j = 0; j < piece->material_count && map[i] < 0; ++j)
            if (!taken[j] && piece->materials[j].equals(&mesh->materials[i])) map[i] = j;
        if (map[i] >= 0)
            taken[map[i]] = true;
        else
            ++fresh;
    }
    return fresh;
}

bool MergedStatics::place(Actor* a) {
    const Plane* mesh = a->mesh;
    const Plane* data = data_mesh(mesh);
    i32 map[kMaxSlots];
    auto fits = [&](const Plane* p, i32 n) {
        if (p->kind != mesh->kind || p->flags_a != mesh->flags_a || p->flags_b != mesh->flags_b ||
            p->daylit != mesh->daylit)
            return false;
        if (p->vertex_count + data->vertex_count > kMaxIndex - 1) return false;
        if (p->triangle_count + data->triangle_count > kMaxIndex) return false;
        return p->material_count + map_materials(p, n, mesh, map) <= kMaxSlots;
    };
    i32 n = pieces - 1;
    Plane* piece = n >= 0 ? meshes[n] : nullptr;
    if (!piece || !fits(piece, n)) {
        if (pieces >= kMaxPieces) return false;
        piece = mem_new<Plane>(mesh->kind, u8(0));
        // One node, at the origin: the copies are in world space.
        piece->alloc(0, 0, 0, 1);
        piece->flags_a = mesh->flags_a;
        piece->flags_b = mesh->flags_b;
        piece->daylit = mesh->daylit;
        piece->color = mesh->color;
        n = pieces;
        meshes[pieces++] = piece;
        map_materials(piece, n, mesh, map);
    }
    for (i32 i = 0; i < mesh->material_count; ++i) {
        if (map[i] >= 0) continue;
        map[i] = piece->reserve_materials(1);
        piece->materials[map[i]].copy(&mesh->materials[i]);
        slot_data[n][map[i]] = data;
        slot_local[n][map[i]] = i8(i);
    }

    // The vertices, moved into the world by the actor's root.
    const D3DMATRIX& world = root_world(mesh);
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    i32 stride = 0;
    const u8* from = static_cast<const u8*>(const_cast<Plane*>(mesh)->get_vertices(&stride));
    if (!from || u32(stride) != format->size) return false;
    const i32 base = piece->reserve_vertices(data->vertex_count, 0);
    u8* to = static_cast<u8*>(piece->get_vertices(&stride)) + size_t(base) * stride;
    copy_moved(to, from, data->vertex_count, stride, world, format);
    const i32 first = piece->reserve_triangles(data->triangle_count, 0);
    for (i32 t = 0; t < data->triangle_count; ++t)
        piece->set_triangle(first + t, map[data->triangle_materials[t]], u16(base + data->indices[t * 3]),
                            u16(base + data->indices[t * 3 + 1]), u16(base + data->indices[t * 3 + 2]));

    Member& m = members[count];
    m.actor = a;
    m.def = a->def;
    m.mesh = mesh;
    m.world = world;
    m.piece = u8(n);
    m.flags_a = mesh->flags_a;
    m.flags_b = mesh->flags_b;
    m.daylit = mesh->daylit;
    m.color = color_bits(mesh->color);
    m.stencil_mark = mesh->stencil_mark;
    m.first_vertex = u16(base);
    m.vertex_count = u16(data->vertex_count);
    m.geometry_edits = data->geometry_edits;
    note_copied(a->mesh);
    Span* own = &spans[count * kMaxSlots];
    for (i32 s = 0; s < kMaxSlots; ++s) own[s] = Span{0, 0, -1};
    // Until the piece is settled a span holds the member's triangle count.
    for (i32 t = 0; t < data->triangle_count; ++t) {
        const i32 local = data->triangle_materials[t];
        Span& s = own[map[local]];
        s.local = i8(local);
        ++s.end;
    }
    ++count;
    a->merge_slot = u16(count);
    return true;
}

void MergedStatics::forget(i32 slot) {
    if (slot < 1 || slot > count) return;
    members[slot - 1].actor = nullptr;
    marks[slot - 1] = 0;
}

bool MergedStatics::holds_triangles_of(i32 k, const Actor* actor) const {
    const Member& m = members[k];
    const Plane* mesh = actor->mesh;
    const Plane* data = data_mesh(mesh);
    const Plane* piece = meshes[m.piece];
    // The piece's own state and the member's recorded one, as placing it
    // would have checked and recorded them.
    if (mesh->kind != piece->kind || mesh->flags_a != m.flags_a || mesh->flags_b != m.flags_b ||
        mesh->daylit != m.daylit || mesh->stencil_mark != m.stencil_mark || color_bits(mesh->color) != m.color)
        return false;
    if (data->vertex_count != m.vertex_count || !piece->indices) return false;
    // Which merged material each of the actor's materials went to, from the
    // member's spans; the triangles of each are then its, in order.
    i32 slot_of[kMaxSlots];
    i32 cursor[kMaxSlots];
    for (i32 l = 0; l < kMaxSlots; ++l) slot_of[l] = -1;
    const Span* own = &spans[k * kMaxSlots];
    for (i32 s = 0; s < kMaxSlots; ++s) {
        cursor[s] = own[s].first;
        if (own[s].end > own[s].first) slot_of[i32(own[s].local)] = s;
    }
    for (i32 t = 0; t < data->triangle_count; ++t) {
        const i32 local = data->triangle_materials[t];
        const i32 s = local < kMaxSlots ? slot_of[local] : -1;
        if (s < 0 || cursor[s] >= own[s].end) return false;
        const u16* at = piece->indices + size_t(cursor[s]) * 3;
        for (i32 c = 0; c < 3; ++c)
            if (at[c] != m.first_vertex + data->indices[t * 3 + c]) return false;
        ++cursor[s];
    }
    for (i32 s = 0; s < kMaxSlots; ++s)
        if (cursor[s] != own[s].end) return false;
    return true;
}

bool MergedStatics::holds_copy_of(i32 k, const Actor* actor) const {
    if (!holds_triangles_of(k, actor)) return false;
    const Member& m = members[k];
    const Plane* mesh = actor->mesh;
    const Plane* data = data_mesh(mesh);
    const Plane* piece = meshes[m.piece];
    // Every byte of every vertex, moved as placing moves it.
    const D3DMATRIX& world = root_world(mesh);
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    i32 stride = 0, piece_stride = 0;
    const u8* from = static_cast<const u8*>(const_cast<Plane*>(mesh)->get_vertices(&stride));
    const u8* held = static_cast<const u8*>(const_cast<Plane*>(piece)->get_vertices(&piece_stride));
    u8 moved[kMaxVertexBytes];
    if (!from || !held || u32(stride) != format->size || stride != piece_stride || stride > kMaxVertexBytes)
        return false;
    held += size_t(m.first_vertex) * stride;
    for (i32 v = 0; v < data->vertex_count; ++v) {
        std::memcpy(moved, from + size_t(v) * stride, size_t(stride));
        move_vertex(moved, world, format);
        if (std::memcmp(moved, held + size_t(v) * stride, size_t(stride)) != 0) return false;
    }
    return true;
}

bool MergedStatics::copy_again(i32 k) {
    Member& m = members[k];
    Plane* mesh = m.actor->mesh;
    Plane* piece = meshes[m.piece];
    if (!holds_triangles_of(k, m.actor)) return false;
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    i32 stride = 0, piece_stride = 0;
    const u8* from = static_cast<const u8*>(mesh->get_vertices(&stride));
    u8* to = static_cast<u8*>(piece->get_vertices(&piece_stride));
    if (!from || !to || u32(stride) != format->size || stride != piece_stride) return false;
    to += size_t(m.first_vertex) * stride;
    // The member's world is its root's to the bit (the caller checked): the
    // copy is what placing it now would make.
    copy_moved(to, from, m.vertex_count, stride, m.world, format);
    m.geometry_edits = data_mesh(mesh)->geometry_edits;
    piece->invalidate(Plane::CHANGE_VERTICES);
    return true;
}

bool MergedStatics::adopt(Actor* actor) {
    if (actor->merge_slot || !mergeable(actor)) return false;
    // A left place whose copy is the actor's own to the bit is taken as it
    // is; else one of its kind whose triangles are its own, its vertices
    // written again where the actor stands: a copy then keeps a place for
    // each piece of a kind laid at once, wherever each is laid.
    i32 like = -1;
    for (i32 k = 0; k < count; ++k) {
        const Member& m = members[k];
        if (m.actor || m.def != actor->def) continue;
        if (holds_copy_of(k, actor)) {
            take_place(k, actor);
            return true;
        }
        if (like < 0 && holds_triangles_of(k, actor)) like = k;
    }
    if (like < 0) return false;
    take_place(like, actor);
    if (copy_again(like)) return true;
    forget(like + 1);
    actor->merge_slot = 0;
    return false;
}

void MergedStatics::take_place(i32 k, Actor* actor) {
    Member& m = members[k];
    m.actor = actor;
    m.mesh = actor->mesh;
    m.world = root_world(actor->mesh);
    m.geometry_edits = data_mesh(actor->mesh)->geometry_edits;
    note_copied(actor->mesh);
    actor->merge_slot = u16(k + 1);
}

bool MergedStatics::edits_unseen() const { return seen_edits != Plane::merged_geometry_edits; }

void MergedStatics::follow_edits() {
    seen_edits = Plane::merged_geometry_edits;
    for (i32 k = 0; k < count; ++k) {
        Member& m = members[k];
        Actor* actor = m.actor;
        if (!actor || data_mesh(actor->mesh)->geometry_edits == m.geometry_edits) continue;
        if (still_as_merged(m) && copy_again(k)) continue;
        // Its geometry was written since it was copied (an item lit again)
        // and its place cannot be written again as it stands: it leaves the
        // copy, the place kept, and joins again as it is now.
        forget(k + 1);
        actor->merge_slot = 0;
        if (actor->group) actor->group->statics_dirty = 1;
    }
}

void MergedStatics::note_copied(Plane* mesh) {
    mesh->in_merged_copy = 1;
    const_cast<Plane*>(data_mesh(mesh))->in_merged_copy = 1;
}

void MergedStatics::clear_marks() {
    if (!any_marked) return;
    std::memset(marks, 0, size_t(count));
    any_marked = 0;
}

bool MergedStatics::still_as_merged(const Member& m) const {
    const Actor* a = m.actor;
    const Plane* mesh = a->mesh;
    if (mesh != m.mesh || a->def != m.def || a->color_override || a->fade_mode || a->outline_mode ||
        a->fade_rate != 0.0f || a->morph_count > 0 || a->anim)
        return false;
    if (mesh->flags_a != m.flags_a || mesh->flags_b != m.flags_b || mesh->daylit != m.daylit ||
        mesh->stencil_mark != m.stencil_mark)
        return false;
    if ((mesh->flags_a & Plane::FLAG_A_TINT) && color_bits(mesh->color) != m.color) return false;
    // The same bits either way, compared in place rather than by a call.
    return matrix_bits_equal(&root_world(mesh), &m.world);
}

bool MergedStatics::take(Actor* actor, View* view) {
    const i32 slot = actor->merge_slot;
    if (slot < 1 || slot > count || members[slot - 1].actor != actor) return false;
    const Member& m = members[slot - 1];
    if (!still_as_merged(m)) return false;
    // The copy is of the full mesh: a member far enough for a lower level
    // of detail draws that level itself.
    if (actor->mesh->lod_count > 0) {
        i32 level = 0;
        if (view->lod_mode == 0)
            level = actor->mesh->select_lod(view);
        else if (view->lod_mode == 1)
            level = view->lod_level;
        if (level > 0 && actor->mesh->get_lod(&level, true)) return false;
    }
    Plane* piece = meshes[m.piece];
    // What a drawn actor tells its owner, as a batched one does: the owner
    // may switch its lit parts, which the draw then reads from its own
    // materials.
    if (actor->draw_callback) {
        i32 none = 0;
        TransformNode* no_node = nullptr;
        actor->draw_callback(actor, view, 1, nullptr, &none, &no_node);
    }
    actor->draw_mesh = actor->mesh;
    actor->set_mesh_shadow(view, piece);
    // The receiver level decides the draw's shadow features: runs break where it changes.
    marks[slot - 1] = i8(piece->receiver_level + 1);
    any_marked = 1;
    if (actor->owner) actor->owner->update_night_light();
    return true;
}

bool MergedStatics::bridge(Actor* actor) {
    const i32 slot = actor->merge_slot;
    if (slot < 1 || slot > count || members[slot - 1].actor != actor) return false;
    marks[slot - 1] = kLeftOut;
    any_marked = 1;
    return true;
}

bool MergedStatics::outside_sides(i32 k, View* view) const {
    const Member& m = members[k];
    Actor* actor = m.actor;
    if (!actor || !still_as_merged(m)) return false;
    // Wholly outside one of the four side planes (through the eye, normals
    // inside) the copy makes no pixel, whatever the depth range or the
    // clip planes: it may fill a gap in a run.
    float p[4];
    actor->get_world_point(p, true);
    const D3DVECTOR centre{p[0], p[1], p[2]};
    view->update_matrices();
    for (i32 i = 2; i < 6; ++i)
        if (plane_dot_coord(&view->frustum_planes[i], &centre) < -p[3]) return true;
    return false;
}

// Out of line: the draw's loop over the runs stays as lean as it was.
[[gnu::noinline]] bool MergedStatics::passes_over(const u16* in, i32 from, i32 to, View* view) {
    for (i32 x = from; x < to; ++x) {
        const i32 k = in[x];
        if (marks[k] == kLeftOut) marks[k] = outside_sides(k, view) ? kBridge : 0;
        if (marks[k] != kBridge) return false;
    }
    return true;
}

void MergedStatics::draw(View* view, i32 pass) {
    if (!any_marked) return;
    Plane* open = nullptr;
    Scene* lights_off = nullptr;
    for (i32 l = 0; l < slot_list_count; ++l) {
        const SlotList& list = slot_lists[l];
        Plane* piece = meshes[list.piece];
        const u16* in = entries + list.first;
        i32 i = 0;
        while (i < list.count) {
            const i32 k = in[i];
            if (marks[k] <= 0) {
                ++i;
                continue;
            }
            const Span& first = spans[k * kMaxSlots + list.slot];
            const Material& look = members[k].mesh->materials[first.local];
            const i8 mark = marks[k];
            // A run ends with a taken member; bridges past it are left out.
            // The left-out members it would pass over are asked only when a
            // taken one alike follows them: the first that is not a bridge
            // ends the run where asking each in turn would have.
            u16 end = first.end, reach = first.end;
            i32 resume = i + 1;
            for (i32 j = i + 1; j < list.count; ++j) {
                const i32 next_member = in[j];
                const Span& next = spans[next_member * kMaxSlots + list.slot];
                if (next.first != reach) break;
                if (marks[next_member] < 0) {  // a bridge, or left out and not asked yet
                    reach = next.end;
                    continue;
                }
                if (marks[next_member] != mark || !same_look(members[next_member].mesh->materials[next.local], look))
                    break;
                if (j > resume && !passes_over(in, resume, j, view)) break;
                end = reach = next.end;
                resume = j + 1;
            }
            if (open != piece) {
                if (open) open->end_spans(lights_off);
                open = piece->begin_spans(view, pass, &lights_off) ? piece : nullptr;
            }
            if (open) {
                piece->receiver_level = i8(mark - 1);
                piece->draw_span(view, &look, list.slot, first.first, end);
            }
            i = resume;
        }
    }
    if (open) open->end_spans(lights_off);
}
