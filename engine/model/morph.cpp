// Morph data and morph animations: the ".MDA" and ".MA" readers, setting
// targets and weights, timed transitions applied in steps, and writing the
// shape into a mesh. Every read is checked: a cut or damaged file, or a
// target entry naming a vertex that is not morphable in its mesh, ends in a
// fatal report naming the file rather than in a wrong shape.
#include "engine/model/morph.h"

#include <strings.h>

#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/vertex_format.h"
#include "engine/model/skin.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "platform/vmath.h"

namespace {

constexpr i32 kPathChars = 261;
constexpr u8 kShaderSkinnedKind = 7;
// Bytes 24..35 of a shader-skinned vertex carry the direction.
constexpr i32 kShaderSkinnedNormal = 24;
// Per-target entry sizes in the ".MDA": index + two vectors (mesh list),
// index + four vectors (target lists).
constexpr i32 kBaseEntryBytes = 4 + 24;
constexpr i32 kTargetEntryBytes = 4 + 48;
// One key is a time and a weight. MorphAnimation::load skips the keys of unknown targets by this
// size, so it has to match the two reads made for each key there.
constexpr i32 kAnimKeyBytes = 8;
// The targets' arrays grow with targets x morphable vertices; a file asking
// for more than this is refused instead of exhausting memory.
constexpr i64 kMaxTargetBytes = i64(256) << 20;

D3DVECTOR* alloc_vectors(i32 n) { return static_cast<D3DVECTOR*>(MEM_ALLOC_ZERO(n * i32(sizeof(D3DVECTOR)))); }

// The block may move, so the array goes in by address and the caller's pointer is replaced.
// Callers fill the added tail themselves: grow_target from the base shape, read_file from the
// file, append from the other model.
void resize_vectors(D3DVECTOR** array, i32 n) {
    *array = static_cast<D3DVECTOR*>(MEM_RESIZE(*array, n * i32(sizeof(D3DVECTOR))));
}

// Clearing the pointer lets a later call pass over the array instead of deleting it twice.
void free_vectors(D3DVECTOR** array) {
    if (*array) MEM_DEL(*array);
    *array = nullptr;
}

// Separate statements keep the reads in the order x, y, z; as arguments of one call they could run
// in any order.
D3DVECTOR read_vector(MeshIn& in) {
    D3DVECTOR v;
    v.x = in.real();
    v.y = in.real();
    v.z = in.real();
    return v;
}

// Returns a unit-length copy and leaves the source as it is. The working normals must stay
// unscaled because later transition steps add deltas to them.
D3DVECTOR normalized(const D3DVECTOR& v) {
    D3DVECTOR out;
    vector_normalize(&out, &v);
    return out;
}

// A byte copy, since a vertex inside a raw vertex buffer is not a D3DVECTOR object and need not be
// aligned like one.
void put_vector(u8* at, const D3DVECTOR& v) { std::memcpy(at, &v, sizeof(v)); }

// The out buffer must hold kPathChars characters; a longer path is cut there. No separator is
// added, so folder has to bring its own. A null folder or name counts as empty.
void make_path(char* out, const char* folder, const char* name, const char* extension) {
    std::snprintf(out, kPathChars, "%s%s%s", folder ? folder : "", name ? name : "", extension);
}

// A target's four arrays, the range [from, to) set to the base shape with
// zero deltas.
void fill_from_base(MorphTarget* t, const MorphData* m, i32 from, i32 to) {
    for (i32 v = from; v < to; v++) {
        t->positions[v] = m->base_positions[v];
        t->normals[v] = m->base_normals[v];
        t->delta_positions[v] = D3DVECTOR{0, 0, 0};
        t->delta_normals[v] = D3DVECTOR{0, 0, 0};
    }
}

// The base arrays must already hold new_count entries, because the new range is copied from them.
// Slots below old_count keep their values. It also serves a zeroed target, with old_count 0, as
// its first allocation.
void grow_target(MorphTarget* t, const MorphData* m, i32 old_count, i32 new_count) {
    resize_vectors(&t->positions, new_count);
    resize_vectors(&t->delta_positions, new_count);
    resize_vectors(&t->normals, new_count);
    resize_vectors(&t->delta_normals, new_count);
    fill_from_base(t, m, old_count, new_count);
}

void free_target(MorphTarget* t) {
    free_vectors(&t->positions);
    free_vectors(&t->delta_positions);
    free_vectors(&t->normals);
    free_vectors(&t->delta_normals);
}

// Each target and vertex pair costs four vectors of 12 bytes, 48 in all, so the limit of 268435456
// bytes admits 5592405 pairs. 100 targets with 55924 vertices pass, with 55925 they do not. The
// product is taken in 64 bits so that large counts cannot wrap past the test.
void check_target_size(MeshIn& in, i64 targets, i64 vertices) {
    if (targets * vertices * 4 * i64(sizeof(D3DVECTOR)) > kMaxTargetBytes) in.damaged();
}

}  // namespace

// ---- life cycle --------------------------------------------------------------

i32 MorphData::now() { return i32(sys.game_time_ms); }

static_assert(std::is_trivially_copyable_v<MorphData>, "MorphData is cleared byte by byte");
// Releases nothing, so it belongs on a fresh object or one already freed; on a loaded one the
// arrays would be lost. The null pointers it leaves are what the first MEM_RESIZE calls in
// read_file and alloc_working start from.
void MorphData::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

// A loaded object ignores the call until free has run. The order matters: transform changes the
// base and target arrays, alloc_working then copies the base into the working shape, and
// set_first_target copies a target over it.
void MorphData::load(const char* key, const char* folder, const char* file_name, const D3DMATRIX* matrix) {
    if (loaded) return;
    std::snprintf(name, sizeof(name), "%s", key ? key : "");
    char path[kPathChars];
    make_path(path, folder, file_name, ".MDA");
    read_file(path, false);
    if (matrix) transform(0, matrix);
    alloc_working();
    loaded = 1;
    set_first_target();
}

// Makes a deep copy, so each object frees its own arrays. The matrix is applied to the copy only,
// on top of whatever was applied to the source. Nothing happens if this object is loaded or the
// source is not.
void MorphData::copy_from(const MorphData* other, const D3DMATRIX* matrix) {
    if (loaded || !other || !other->loaded) return;
    std::memcpy(name, other->name, sizeof(name));
    vertex_base = other->vertex_base;
    morph_vertex_count = other->morph_vertex_count;
    const i32 n = morph_vertex_count;
    morph_vertices = static_cast<i32*>(MEM_ALLOC(n * i32(sizeof(i32))));
    if (n > 0) std::memcpy(morph_vertices, other->morph_vertices, size_t(n) * sizeof(i32));
    base_positions = alloc_vectors(n);
    base_normals = alloc_vectors(n);
    const size_t bytes = size_t(n) * sizeof(D3DVECTOR);
    if (n > 0) {
        std::memcpy(base_positions, other->base_positions, bytes);
        std::memcpy(base_normals, other->base_normals, bytes);
    }
    target_count = other->target_count;
    targets = static_cast<MorphTarget*>(MEM_ALLOC_ZERO(target_count * i32(sizeof(MorphTarget))));
    for (i32 t = 0; t < target_count; t++) {
        MorphTarget& to = targets[t];
        const MorphTarget& from = other->targets[t];
        std::memcpy(to.name, from.name, sizeof(to.name));
        to.positions = alloc_vectors(n);
        to.delta_positions = alloc_vectors(n);
        to.normals = alloc_vectors(n);
        to.delta_normals = alloc_vectors(n);
        // With no morphable vertices there is nothing to copy, and memcpy is not called with a
        // size of zero on pointers that may be null.
        if (n == 0) continue;
        std::memcpy(to.positions, from.positions, bytes);
        std::memcpy(to.delta_positions, from.delta_positions, bytes);
        std::memcpy(to.normals, from.normals, bytes);
        std::memcpy(to.delta_normals, from.delta_normals, bytes);
    }
    if (matrix) transform(0, matrix);
    alloc_working();
    loaded = 1;
    // Without an animation the first target becomes the shape. With one, the working shape stays
    // at the base until apply_to_mesh asks the animation for weights, and the copy plays from its
    // own start, not from the source's current position.
    if (!other->animation) {
        set_first_target();
        return;
    }
    animation = static_cast<MorphAnimation*>(MEM_ALLOC_ZERO(i32(sizeof(MorphAnimation))));
    animation->copy(other->animation, this);
    anim_start = now();
    animating = 1;
}

void MorphData::free() {
    if (!loaded) return;
    // The targets' own arrays go first, since they are reachable only through the targets block.
    // The same holds further down, where destroy releases the tracks before the animation object
    // is deleted.
    for (i32 t = 0; t < target_count; t++) free_target(&targets[t]);
    if (targets) MEM_DEL(targets);
    targets = nullptr;
    if (morph_vertices) MEM_DEL(morph_vertices);
    morph_vertices = nullptr;
    for (D3DVECTOR** array : {&positions, &normals, &delta_positions, &delta_normals, &base_positions, &base_normals})
        free_vectors(array);
    if (animation) {
        animation->destroy();
        MEM_DEL(animation);
        animation = nullptr;
    }
    loaded = 0;
    animating = 0;
    vertex_base = 0;
    morph_vertex_count = 0;
    target_count = 0;
}

// ---- reading -----------------------------------------------------------------

void MorphData::read_file(const char* path, bool appending) {
    if (!misc.file_exists(path)) error.fatal("Error loading Morph Data : %1s", path);
    FileMem image;
    image.open(path, false, false);
    MeshIn in{image};
    // Slots from here on belong to this file. When appending, existing targets grow from this slot
    // and keep their earlier shape; on a first load it is 0.
    const i32 first_new = morph_vertex_count;
    try {
        const i32 meshes = in.count(8);
        // Each mesh's morphable slots and the base of its vertex numbering.
        std::vector<i32> slot_start(size_t(meshes) + 1);
        std::vector<i32> mesh_base(static_cast<size_t>(meshes));
        for (i32 m = 0; m < meshes; m++) {
            slot_start[size_t(m)] = morph_vertex_count;
            // Vertex numbers run on across meshes. With meshes of 10 and 20 vertices the bases are
            // 0 and 10, so index 4 of the second mesh is stored as vertex 14, and a file appended
            // later starts at 30.
            mesh_base[size_t(m)] = vertex_base;
            const i32 vertices = in.long_value();
            const i32 k = in.count(kBaseEntryBytes);
            // The negative test comes first so that the subtraction cannot overflow. The second
            // test keeps vertex_base plus vertices within 32 bits, and with it each number stored
            // in morph_vertices.
            if (vertices < 0 || vertex_base > 0x7FFFFFFF - vertices) in.damaged();
            const i32 total = morph_vertex_count + k;
            morph_vertices = static_cast<i32*>(MEM_RESIZE(morph_vertices, total * i32(sizeof(i32))));
            resize_vectors(&base_positions, total);
            resize_vectors(&base_normals, total);
            for (i32 e = 0; e < k; e++) {
                const i32 index = in.long_value();
                if (index < 0 || index >= vertices)
                    error.fatal("Morph Data %s: mesh %d lists vertex %d of %d", path, m + 1, index, vertices);
                const i32 slot = morph_vertex_count++;
                morph_vertices[slot] = vertex_base + index;
                base_positions[slot] = read_vector(in);
                base_normals[slot] = read_vector(in);
            }
            vertex_base += vertices;
        }
        // The extra closing entry lets mesh m use slots from slot_start[m] up to slot_start[m +
        // 1], the last mesh included. Two meshes with 2 and 3 morphable vertices give 0, 2, 5.
        slot_start[size_t(meshes)] = morph_vertex_count;

        const i32 count = in.count(MorphTarget::kNameChars - 2);
        if (appending) {
            check_target_size(in, target_count, morph_vertex_count);
            // Targets the appended file does not name keep the base shape there.
            for (i32 t = 0; t < target_count; t++) grow_target(&targets[t], this, first_new, morph_vertex_count);
        } else {
            // Checked before the targets are allocated. They then start as the base shape with
            // zero deltas, so a vertex that a target does not list stays at the base for that
            // target.
            check_target_size(in, count, morph_vertex_count);
            target_count = count;
            targets = static_cast<MorphTarget*>(MEM_ALLOC_ZERO(count * i32(sizeof(MorphTarget))));
            for (i32 t = 0; t < count; t++) grow_target(&targets[t], this, 0, morph_vertex_count);
        }
        for (i32 t = 0; t < count; t++) {
            char target_name[MorphTarget::kNameChars] = {};
            in.bytes(target_name, kFileNameChars);
            MorphTarget* target = nullptr;
            if (!appending) {
                target = &targets[t];
                std::memcpy(target->name, target_name, sizeof(target_name));
            } else if (i32 n = find_target(target_name)) {
                target = &targets[n - 1];
            }
            for (i32 m = 0; m < meshes; m++) {
                const i32 entries = in.count(kTargetEntryBytes);
                const i32 end = slot_start[size_t(m) + 1];
                // The search only moves forward within a mesh, so a target must list its vertices
                // in the same order as the mesh's own list. For a mesh list of 3, 7, 9 the entries
                // 7, 9 are found, while 9, 7 runs to the end and is fatal. The slot is not
                // advanced after a match, so a repeated vertex overwrites its first entry.
                i32 slot = slot_start[size_t(m)];
                for (i32 e = 0; e < entries; e++) {
                    const i32 index = in.long_value();
                    const D3DVECTOR position = read_vector(in);
                    const D3DVECTOR normal = read_vector(in);
                    const D3DVECTOR delta_position = read_vector(in);
                    const D3DVECTOR delta_normal = read_vector(in);
                    // An appended file may name a target this model lacks. Its entries are still
                    // read in full, which keeps the reader in place for the next target, and are
                    // then dropped.
                    if (!target) continue;
                    // The index comes unchecked from the file, so the sum is formed in 64 bits; a
                    // wild value then matches no slot instead of wrapping onto a real one.
                    const i64 wanted = i64(mesh_base[size_t(m)]) + index;
                    while (slot < end && morph_vertices[slot] != wanted) slot++;
                    if (slot == end)
                        error.fatal("Morph Data %s: target \"%s\" names vertex %d of mesh %d, which is not morphable",
                                    path, target_name, index, m + 1);
                    target->positions[slot] = position;
                    target->normals[slot] = normal;
                    target->delta_positions[slot] = delta_position;
                    target->delta_normals[slot] = delta_normal;
                }
            }
        }
    } catch (const FileDamaged&) {
        error.fatal("Error loading Morph Data : %1s (damaged or cut short)", path);
    }
}

// Starts at slot from so that appended vertices can be moved without moving the earlier ones a
// second time. Targets are transformed along with the base, which keeps base plus weighted deltas
// consistent.
void MorphData::transform(i32 from, const D3DMATRIX* matrix) {
    if (!matrix) return;
    auto points = [&](D3DVECTOR* a) {
        for (i32 v = from; v < morph_vertex_count; v++) point_transform(&a[v], &a[v], matrix);
    };
    auto directions = [&](D3DVECTOR* a) {
        for (i32 v = from; v < morph_vertex_count; v++) vector_transform(&a[v], &a[v], matrix);
    };
    points(base_positions);
    directions(base_normals);
    for (i32 t = 0; t < target_count; t++) {
        points(targets[t].positions);
        directions(targets[t].normals);
        // A delta is the difference of two points, so it is treated as a direction. A translation
        // added here would be counted again for each weighted target.
        directions(targets[t].delta_positions);
        directions(targets[t].delta_normals);
    }
}

// Resizes the working arrays to the current vertex count and overwrites them whole, so it must
// follow any change to the base arrays or to morph_vertex_count. A shape in mid-transition is
// lost.
void MorphData::alloc_working() {
    const i32 n = morph_vertex_count;
    resize_vectors(&positions, n);
    resize_vectors(&normals, n);
    resize_vectors(&delta_positions, n);
    resize_vectors(&delta_normals, n);
    // A new or appended shape starts at the base with no transition running.
    for (i32 v = 0; v < n; v++) {
        positions[v] = base_positions[v];
        normals[v] = base_normals[v];
        delta_positions[v] = D3DVECTOR{0, 0, 0};
        delta_normals[v] = D3DVECTOR{0, 0, 0};
    }
}

void MorphData::set_first_target() {
    if (target_count <= 0) return;
    // The shape is copied even when the first target was current before.
    current_target = 0;
    set_target(targets[0].name);
}

// The vertices of the file are numbered after those already present. Its matrix touches only the
// new slots, and the working shape is rebuilt for the enlarged model.
void MorphData::append_file(const char* folder, const char* file_name, const D3DMATRIX* matrix) {
    char path[kPathChars];
    make_path(path, folder, file_name, ".MDA");
    const i32 from = morph_vertex_count;
    read_file(path, true);
    transform(from, matrix);
    alloc_working();
    if (!animation) set_first_target();
}

void MorphData::append(const MorphData* other, const D3DMATRIX* matrix) {
    if (!other || !other->loaded) return;
    const i32 from = morph_vertex_count;
    const i32 total = from + other->morph_vertex_count;
    morph_vertices = static_cast<i32*>(MEM_RESIZE(morph_vertices, total * i32(sizeof(i32))));
    resize_vectors(&base_positions, total);
    resize_vectors(&base_normals, total);
    for (i32 v = 0; v < other->morph_vertex_count; v++) {
        // Uses vertex_base before it grows below: with 30 vertices here, vertex 4 of the other
        // model becomes 34. Raising it earlier would shift these numbers by the other model's
        // size.
        morph_vertices[from + v] = other->morph_vertices[v] + vertex_base;
        base_positions[from + v] = other->base_positions[v];
        base_normals[from + v] = other->base_normals[v];
    }
    vertex_base += other->vertex_base;
    morph_vertex_count = total;
    for (i32 t = 0; t < target_count; t++) {
        MorphTarget* target = &targets[t];
        // Gives the new slots the base shape first, so a target that the other model lacks stays
        // neutral there. Targets found only in the other model are not added.
        grow_target(target, this, from, total);
        const i32 n = other->find_target(target->name);
        if (n == 0) continue;
        const MorphTarget& source = other->targets[n - 1];
        for (i32 v = 0; v < other->morph_vertex_count; v++) {
            target->positions[from + v] = source.positions[v];
            target->normals[from + v] = source.normals[v];
            target->delta_positions[from + v] = source.delta_positions[v];
            target->delta_normals[from + v] = source.delta_normals[v];
        }
    }
    transform(from, matrix);
    alloc_working();
    if (!other->animation) set_first_target();
}

// ---- targets, weights and transitions -----------------------------------------

i32 MorphData::find_target(const char* wanted) const {
    // The result is the index plus one, leaving 0 for a null or unknown name. Case is ignored, and
    // the first of several equal names wins.
    if (!wanted) return 0;
    for (i32 t = 0; t < target_count; t++)
        if (strcasecmp(targets[t].name, wanted) == 0) return t + 1;
    return 0;
}

// Takes the number from find_target, so 0 must not be passed. The working deltas are left alone.
void MorphData::copy_shape(i32 target) {
    const MorphTarget& t = targets[target - 1];
    const size_t bytes = size_t(morph_vertex_count) * sizeof(D3DVECTOR);
    if (bytes == 0) return;
    std::memcpy(positions, t.positions, bytes);
    std::memcpy(normals, t.normals, bytes);
}

void MorphData::set_target(const char* target) {
    // An unknown name changes nothing, not even a running transition. A known one ends the
    // transition by putting start and end at the present and duration at 0, which also makes
    // catch_up return at once.
    const i32 n = find_target(target);
    if (n == 0) return;
    if (n != current_target) {
        current_target = n;
        copy_shape(n);
    }
    start_time = end_time = now();
    duration = 0;
}

// The array must hold target_count weights. They are added up, not scaled to a sum of one: a base
// x of 2 with deltas 1 and -4 at weights 0.5 and 0.25 gives 2 + 0.5 - 1 = 1.5. All zeros give the
// base shape.
void MorphData::set_weights(const float* weights) {
    current_target = 0;
    for (i32 v = 0; v < morph_vertex_count; v++) {
        D3DVECTOR p = base_positions[v];
        D3DVECTOR n = base_normals[v];
        for (i32 t = 0; t < target_count; t++) {
            const float w = weights[t];
            if (w == 0.0f) continue;
            const D3DVECTOR& dp = targets[t].delta_positions[v];
            const D3DVECTOR& dn = targets[t].delta_normals[v];
            p.x += w * dp.x;
            p.y += w * dp.y;
            p.z += w * dp.z;
            n.x += w * dn.x;
            n.y += w * dn.y;
            n.z += w * dn.z;
        }
        positions[v] = p;
        normals[v] = n;
    }
    start_time = end_time = now();
    duration = 0;
}

// Adds a share of the full change, so the fractions of one transition must not add up to more than
// 1. A negative fraction moves the shape back.
void MorphData::step(float fraction) {
    for (i32 v = 0; v < morph_vertex_count; v++) {
        positions[v].x += delta_positions[v].x * fraction;
        positions[v].y += delta_positions[v].y * fraction;
        positions[v].z += delta_positions[v].z * fraction;
        normals[v].x += delta_normals[v].x * fraction;
        normals[v].y += delta_normals[v].y * fraction;
        normals[v].z += delta_normals[v].z * fraction;
    }
}

// Brings the shape to where the running transition stands at the new start, so the next deltas are
// measured from there. With a 1000 ms transition from 0, applied up to 400 and a new start of 600,
// it steps 0.2; applied up to 700, it steps back 0.1.
void MorphData::catch_up(i32 start, i32 new_duration) {
    (void)new_duration;
    if (duration == 0 || applied_time >= end_time || start_time >= start) return;
    const i32 upto = start < end_time ? start : end_time;
    const i32 from = applied_time > start_time ? applied_time : start_time;
    // The old deltas span the old transition, so the part not yet applied is
    // measured in its own duration; measuring it in the new one would move
    // the shape by the wrong amount whenever the two durations differ.
    step(float(upto - from) / float(duration));
}

// Setting current_target to 0 marks the shape as matching no single target, which is what makes
// apply_to_mesh step it. The deltas must already be in place, and pending_target is the target to
// settle on at the end.
void MorphData::begin_transition(i32 start, i32 duration_ms, i32 target) {
    current_target = 0;
    pending_target = target;
    start_time = start;
    end_time = start + duration_ms;
    duration = duration_ms;
}

void MorphData::set_target_over(const char* target, i32 duration_ms) {
    if (duration_ms == 0) {
        set_target(target);
        return;
    }
    const i32 n = find_target(target);
    if (n == 0 || n == current_target) return;
    const i32 t = now();
    // Repeating the same call within one clock value keeps the transition as it is. At a later
    // time the same call starts afresh, with deltas from the shape reached so far and the full
    // duration ahead.
    if (current_target == 0 && start_time == t && duration == duration_ms && pending_target == n) return;
    const MorphTarget& goal = targets[n - 1];
    for (i32 v = 0; v < morph_vertex_count; v++) {
        vec3_sub(&delta_positions[v], &goal.positions[v], &positions[v]);
        vec3_sub(&delta_normals[v], &goal.normals[v], &normals[v]);
    }
    begin_transition(t, duration_ms, n);
}

// The start may lie in the past: the next apply_to_mesh then makes up the elapsed part in one
// step. If the whole span is already over, the target is set at once.
void MorphData::set_target_over_at(const char* target, i32 start, i32 duration_ms) {
    const i32 t = now();
    if (duration_ms == 0 || t >= start + duration_ms) {
        set_target(target);
        return;
    }
    const i32 n = find_target(target);
    if (n == 0 || n == current_target) return;
    if (current_target == 0 && pending_target == n && start_time == start && duration == duration_ms) return;
    catch_up(start, duration_ms);
    // For a past start, stepping must resume from that start. Otherwise t - 1 is used, because an
    // applied_time equal to the present would make apply_to_mesh return without writing.
    applied_time = start < t ? start : t - 1;
    const MorphTarget& goal = targets[n - 1];
    for (i32 v = 0; v < morph_vertex_count; v++) {
        vec3_sub(&delta_positions[v], &goal.positions[v], &positions[v]);
        vec3_sub(&delta_normals[v], &goal.normals[v], &normals[v]);
    }
    begin_transition(start, duration_ms, n);
}

void MorphData::set_weights_over_at(const float* weights, i32 start, i32 duration_ms) {
    const i32 t = now();
    if (duration_ms == 0 || t >= start + duration_ms) {
        set_weights(weights);
        return;
    }
    catch_up(start, duration_ms);
    for (i32 v = 0; v < morph_vertex_count; v++) {
        D3DVECTOR dp, dn;
        // The deltas lead from the present shape to base plus weighted target deltas. With base 2,
        // present 3 and one target delta of 4 at weight 0.5, the result is 2 - 3 + 2 = 1, which
        // leads to 4.
        vec3_sub(&dp, &base_positions[v], &positions[v]);
        vec3_sub(&dn, &base_normals[v], &normals[v]);
        for (i32 j = 0; j < target_count; j++) {
            const float w = weights[j];
            if (w == 0.0f) continue;
            dp.x += w * targets[j].delta_positions[v].x;
            dp.y += w * targets[j].delta_positions[v].y;
            dp.z += w * targets[j].delta_positions[v].z;
            dn.x += w * targets[j].delta_normals[v].x;
            dn.y += w * targets[j].delta_normals[v].y;
            dn.z += w * targets[j].delta_normals[v].z;
        }
        delta_positions[v] = dp;
        delta_normals[v] = dn;
    }
    applied_time = start < t ? start : t - 1;
    begin_transition(start, duration_ms, 0);
}

// ---- into the mesh -------------------------------------------------------------

void MorphData::apply_to_mesh(Plane* mesh, Skin* skin) {
    if (mesh->shared && mesh->source) mesh->restore_arrays();
    const i32 t = now();
    // The shape advances and is written at most once per clock value; a second call at the same
    // time leaves its mesh untouched.
    if (applied_time == t) return;
    // Must come before the test of current_target, since the animation ends in set_weights, which
    // rewrites current_target and the transition times.
    if (animating && animation) animation->apply(this, t - anim_start, true);
    if (current_target == 0) {
        if (t >= end_time) {
            // The transition had ended by the last write, so the mesh already holds the final
            // shape and needs neither writing nor invalidating.
            if (applied_time >= end_time) return;
            current_target = pending_target;
            // Copying the target replaces the stepped shape, so neither rounding from many small
            // steps nor a part not yet stepped remains.
            if (current_target != 0) copy_shape(current_target);
        } else if (t >= start_time && duration != 0) {
            // Only the time since the last write is added. In a transition of 1000 ms, last
            // applied at 400 and now at 600, the step is 0.2 of the deltas.
            const i32 from = applied_time > start_time ? applied_time : start_time;
            step(float(t - from) / float(duration));
        }
    }

    i32 size = 0;
    u8* bytes = static_cast<u8*>(mesh->get_vertices(&size));
    const VertexFormatInfo* info = vertex_format_info(mesh->kind);
    if (bytes && size > 0) {
        for (i32 v = 0; v < morph_vertex_count; v++) {
            const i32 x = morph_vertices[v];
            // Morph data of another model must not write past this mesh.
            if (x < 0 || x >= mesh->vertex_count) continue;
            u8* vertex = bytes + i64(x) * size;
            if (mesh->kind == kShaderSkinnedKind) {
                put_vector(vertex, positions[v]);
                put_vector(vertex + kShaderSkinnedNormal, normalized(positions[v]));
            } else if (skin) {
                D3DVECTOR p = positions[v];
                // Only the first influence moves the vertex. One beyond the skin's records,
                // without influences or with a bone outside the mesh's nodes keeps its unskinned
                // position.
                if (x < skin->main.count && skin->main.records[x].count > 0) {
                    const i32 bone = skin->main.records[x].influences[0].bone;
                    if (bone >= 0 && bone < mesh->node_count && mesh->nodes) {
                        TransformNode* node = &mesh->nodes[bone];
                        // The world matrix is brought up to date before the next line reads it.
                        node->update_world(1);
                        point_transform(&p, &positions[v], &node->world);
                    }
                }
                put_vector(vertex, p);
                if (info && !info->no_normal) put_vector(vertex + info->normal_offset, normalized(p));
            } else {
                put_vector(vertex, positions[v]);
                if (info && !info->no_normal) put_vector(vertex + info->normal_offset, normalized(normals[v]));
            }
        }
    }
    applied_time = t;
    mesh->invalidate(Plane::CHANGE_VERTICES);
}

// ---- morph animations ----------------------------------------------------------

void MorphAnimation::load(const char* folder, const char* file_name, MorphData* morph) {
    if (loaded) return;
    loaded = 1;
    char path[kPathChars];
    make_path(path, folder, file_name, ".MA");
    if (!misc.file_exists(path)) error.fatal("Error loading Morph Animation : %1s", path);
    FileMem image;
    image.open(path, false, false);
    MeshIn in{image};
    // Tracks stand in the order of the morph's targets, one each, so the morph data must be loaded
    // first. A target that the file does not name keeps an empty track, which weighs 0.
    track_count = morph->target_count;
    tracks = static_cast<Track*>(MEM_ALLOC_ZERO(track_count * i32(sizeof(Track))));
    try {
        const i32 count = in.count(MorphData::kFileNameChars + 4);
        duration = in.real();
        for (i32 i = 0; i < count; i++) {
            char target_name[MorphTarget::kNameChars] = {};
            in.bytes(target_name, MorphData::kFileNameChars);
            const i32 keys = in.count(kAnimKeyBytes);
            const i32 n = morph->find_target(target_name);
            if (n == 0) {
                in.skip(i64(keys) * kAnimKeyBytes);
                continue;
            }
            Track& track = tracks[n - 1];
            // If the file names a target twice, the later keys replace the earlier ones, whose
            // block is released here.
            if (track.keys) MEM_DEL(track.keys);
            track.keys = static_cast<Key*>(MEM_ALLOC(keys * i32(sizeof(Key))));
            track.key_count = keys;
            for (i32 k = 0; k < keys; k++) {
                // Keys are stored in file order without sorting, while weight_at expects their
                // times to ascend.
                track.keys[k].time = in.real();
                track.keys[k].weight = in.real();
            }
        }
    } catch (const FileDamaged&) {
        error.fatal("Error loading Morph Animation : %1s (damaged or cut short)", path);
    }
}

void MorphAnimation::copy(const MorphAnimation* other, const MorphData* morph) {
    if (loaded || !other) return;
    duration = other->duration;
    track_count = morph->target_count;
    tracks = static_cast<Track*>(MEM_ALLOC_ZERO(track_count * i32(sizeof(Track))));
    // Tracks are matched by position and not by name, so both models need the same target order,
    // as copy_from provides. Tracks beyond the shorter list stay empty.
    const i32 shared = track_count < other->track_count ? track_count : other->track_count;
    for (i32 i = 0; i < shared; i++) {
        const Track& from = other->tracks[i];
        tracks[i].key_count = from.key_count;
        tracks[i].keys = static_cast<Key*>(MEM_ALLOC(from.key_count * i32(sizeof(Key))));
        if (from.key_count > 0) std::memcpy(tracks[i].keys, from.keys, size_t(from.key_count) * sizeof(Key));
    }
    loaded = 1;
}

// The weight is 0 before the first key and for an empty track, and stays at the last key's weight
// after it. Between keys it is linear: with keys (0, 0) and (100, 1), time 25 gives e = 0.75 and a
// weight of 0.25.
float MorphAnimation::weight_at(const Track& track, float t) {
    i32 d = -1;
    for (i32 k = 0; k < track.key_count && track.keys[k].time <= t; k++) d = k;
    if (d < 0) return 0.0f;
    if (d == track.key_count - 1) return track.keys[d].weight;
    const Key& a = track.keys[d];
    const Key& b = track.keys[d + 1];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.weight;
    const float e = (b.time - t) / span;
    return a.weight * e + b.weight * (1.0f - e);
}

void MorphAnimation::apply(MorphData* morph, i32 t, bool loop) {
    // The same test as in apply_to_mesh: once the shape is written for this clock value, new
    // weights could not reach the mesh until the next.
    if (morph->applied_time == MorphData::now()) return;
    float stack_weights[MorphData::kStackWeights];
    float* weights = stack_weights;
    const i32 n = morph->target_count;
    // The heap block is needed only when the targets outnumber the stack array, and the pointer
    // comparison at the end tells which one was used.
    if (n > MorphData::kStackWeights) weights = static_cast<float*>(MEM_ALLOC(n * i32(sizeof(float))));
    for (i32 j = 0; j < n; j++) weights[j] = 0.0f;
    float time = float(t);
    const bool past_end = time >= duration;
    // Looping wraps the time: 2300 with a duration of 1000 plays at 300, and exactly 1000 plays at
    // 0. A duration of zero stays at time 0, which keeps fmod from dividing by zero.
    if (past_end && loop) time = duration > 0.0f ? std::fmod(time, duration) : 0.0f;
    for (i32 j = 0; j < n && j < track_count; j++) {
        const Track& track = tracks[j];
        if (past_end && !loop)
            weights[j] = track.key_count > 0 ? track.keys[track.key_count - 1].weight : 0.0f;
        else
            weights[j] = weight_at(track, time);
    }
    morph->set_weights(weights);
    if (weights != stack_weights) MEM_DEL(weights);
}

// Releases the keys and tracks but not the object itself, which MorphData::free deletes
// afterwards. Clearing loaded allows load or copy to fill it again.
void MorphAnimation::destroy() {
    for (i32 i = 0; i < track_count; i++)
        if (tracks[i].keys) MEM_DEL(tracks[i].keys);
    if (tracks) MEM_DEL(tracks);
    tracks = nullptr;
    track_count = 0;
    duration = 0.0f;
    loaded = 0;
}
