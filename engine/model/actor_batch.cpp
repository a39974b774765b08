// Batched drawing of actors that share a definition. The scene offers each
// culled single-mesh actor to its definition's batch; a batch collects up
// to 16 actors per detail level and draws them in one go with the material
// state set up once. Static models keep a world matrix per actor and draw
// the shared mesh again and again; shader-skinned models swap each actor's
// bone nodes into one mesh; software-skinned models would deform every
// actor into one merged vertex array, but that kind is switched off.
#include <cstring>

#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/model/skin.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/scene/view.h"

namespace {

// Which kinds of model are batched.
constexpr bool kBatchStatic = true;
// While this is false, queue_batched returns before build_batches for such models, so no merged
// mesh is made and the software branches below are not reached.
constexpr bool kBatchSoftwareSkinned = false;
constexpr bool kBatchShaderSkinned = true;
// Compared with a mesh's kind. It tells the two skinned kinds apart and also keeps such meshes out
// of static batches.
constexpr u8 kShaderSkinnedKind = 7;
// A merged software-skinned batch holds at most this many vertices and
// triangle indices.
constexpr i32 kMergedVertices = 12288;
constexpr i32 kMergedIndices = 16384;
constexpr i32 kFadeFactor = 2;

enum class BatchKind { None, Static, SoftwareSkinned, ShaderSkinned };

// A skinned model is sorted by its main mesh alone, so all its detail levels are batched in the
// same way.
BatchKind batch_kind(const Model3d* model) {
    switch (model->kind) {
    case Model3d::KIND_STATIC: return BatchKind::Static;
    case Model3d::KIND_SKINNED:
        return model->mesh->kind == kShaderSkinnedKind ? BatchKind::ShaderSkinned : BatchKind::SoftwareSkinned;
    default: return BatchKind::None;
    }
}

bool batching_on(BatchKind kind) {
    switch (kind) {
    case BatchKind::Static: return kBatchStatic;
    case BatchKind::SoftwareSkinned: return kBatchSoftwareSkinned;
    case BatchKind::ShaderSkinned: return kBatchShaderSkinned;
    default: return false;
    }
}

// Level n of `mesh` without fallback; level 0 is the mesh itself.
Plane* level_of(const Plane* mesh, i32 n) {
    if (n == 0) return const_cast<Plane*>(mesh);
    // The level number is passed by address, but n is this function's own copy, so the caller's
    // number cannot change. The result is null when the level does not exist.
    return mesh->get_lod(&n, false);
}

// The batch gets a mesh of its own, so flushing can swap its nodes, owner and lighting without
// disturbing the definition's mesh.
Plane* data_copy(Plane* from) {
    Plane* copy = mem_new<Plane>();
    copy->copy_from(from, 1);
    copy->owner_kind = MESH_OWNER_ACTOR;
    return copy;
}

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

void count_drawn(View* view, i32 pass, const Actor* actor) {
    // Only pass 1 counts, so a unit drawn in several passes is counted once.
    if (pass == 1 && actor->owner && actor->owner->kind == OWNER_UNIT && actor->grace == Actor::kGraceCulls)
        view->actors_drawn_in_range++;
}

// An actor's mesh may have fewer materials than the batch; null then stands for the missing one.
Material* material_of(Plane* mesh, i32 m) { return m < mesh->material_count ? &mesh->materials[m] : nullptr; }

}  // namespace

// The tighter of the vertex and index limits decides, up to kBatchSize. With 1000 vertices and 800
// triangles, 12288 / 1000 gives 12 and 16384 / 2400 gives 6, so 6 actors fit. A count below 1 sets
// no limit, and a mesh too big for the array gives 0.
i32 ActorDef::software_batch_capacity(i32 vertices, i32 triangles) {
    const i32 by_vertices = vertices < 1 ? kBatchSize : kMergedVertices / vertices;
    const i32 by_indices = triangles < 1 ? kBatchSize : kMergedIndices / (3 * triangles);
    i32 c = by_vertices < by_indices ? by_vertices : by_indices;
    return c < kBatchSize ? c : kBatchSize;
}

void ActorDef::build_batches() {
    // The batches are built at the first actor that can use them and then kept until free_batches
    // clears the flag.
    if (batch_ready) return;
    batch_ready = 1;
    // All levels are cleared first, because the loop below skips some. A level left with a null
    // mesh is one that queue_batched refuses.
    for (i32 n = 0; n < kBatchLevels; n++) {
        batch_mesh[n] = nullptr;
        batch_capacity[n] = batch_prepared[n] = batch_count[n] = 0;
    }
    batch_matrices = nullptr;
    Plane* main = model->mesh;
    const BatchKind kind = batch_kind(model);
    for (i32 n = 0; n < kBatchLevels; n++) {
        Plane* level = level_of(main, n);
        if (!level) continue;
        if (kind == BatchKind::SoftwareSkinned) {
            const i32 c = software_batch_capacity(level->vertex_count, level->triangle_count);
            // A batch of one gains nothing. The merged mesh is also drawn in a single go, so it
            // takes only levels with exactly one material, and that in pass 1.
            if (c <= 1 || level->material_count != 1 || level->materials[0].pass != 1 ||
                level->kind == kShaderSkinnedKind)
                continue;
            Plane* merged = mem_new<Plane>(main->kind, 1);
            // The merged mesh starts with bone nodes but no geometry; queue_batched appends a copy
            // of the level for each slot when it is first needed.
            merged->alloc(0, 0, 0, main->node_count);
            merged->owner_kind = MESH_OWNER_ACTOR;
            merged->flags_a = u8(main->flags_a & 0x28) | ((main->flags_b & Plane::FLAG_B_GLOW) ? 0x10 : 0);
            merged->flags_b = u8(merged->flags_b | (main->flags_b & Plane::FLAG_B_GLOW));
            merged->effect_index = main->effect_index;
            batch_mesh[n] = merged;
            batch_capacity[n] = c;
        } else if (kind == BatchKind::ShaderSkinned) {
            batch_mesh[n] = data_copy(level);
            // The shared mesh is drawn again for each actor, so no slot needs geometry of its own
            // and all count as prepared at once.
            batch_capacity[n] = batch_prepared[n] = kBatchSize;
        } else if (kind == BatchKind::Static && level->kind != kShaderSkinnedKind) {
            batch_mesh[n] = data_copy(level);
            batch_capacity[n] = batch_prepared[n] = kBatchSize;
        }
    }
    // One block serves all levels, with kBatchSize matrices for each. With 16 per level, actor 3
    // of level 2 is at 16 * 2 + 3 = 35.
    if (kind == BatchKind::Static)
        batch_matrices = static_cast<D3DMATRIX*>(MEM_ALLOC(kBatchLevels * kBatchSize * i32(sizeof(D3DMATRIX))));
}

// Returns 1 when the actor is dealt with and 0 when the caller has to draw it by itself. Nothing
// records the pass or view an actor was queued for, so waiting batches must be flushed before
// either changes. Actors and their nodes are held by pointer and have to live until then.
i32 ActorDef::queue_batched(Actor* actor, View* view, i32 pass, BatchList* list) {
    // A coloured or fading actor cannot share the batch's material state. If its fade factor is 0
    // there is nothing to see, and it counts as dealt with.
    if (actor->color_override || actor->fade_mode)
        return actor->alpha_factor[Actor::factor_slot(kFadeFactor)] == 0 ? 1 : 0;
    const BatchKind kind = batch_kind(model);
    // Each of these gives the actor a look or shape of its own, which the shared mesh could not
    // show.
    if (actor->outline_mode || !batching_on(kind) || actor->mesh->changed || actor->fade_rate != 0.0f ||
        actor->morph_count > 0)
        return 0;
    build_batches();

    // Mode 0 picks the level for this view, mode 1 takes the view's fixed level, and any other
    // mode stays at level 0.
    i32 n = 0;
    if (view->lod_mode == 0)
        n = actor->mesh->select_lod(view);
    else if (view->lod_mode == 1)
        n = view->lod_level;
    // Here a fallback is allowed, and n is updated to the level really found. If there is none,
    // the full mesh is used.
    if (n > 0 && !actor->mesh->get_lod(&n, true)) n = 0;
    if (n < 0 || n >= kBatchLevels || !batch_mesh[n] || batch_capacity[n] == 0) return 0;

    // The actor's own mesh supplies the nodes and pose, the definition's mesh the geometry.
    Plane* own = level_of(actor->mesh, n);
    Plane* data = level_of(model->source_mesh(), n);
    if (!own || !data) return 0;
    // A static level with no material in this pass has nothing to draw, so the actor is reported
    // as dealt with and takes no slot.
    if (kind == BatchKind::Static && !own->has_pass(pass)) {
        if (own->has_pass(3)) view->batch_skipped++;
        return 1;
    }
    if (View::picture_off) {
        // Taken, as drawn; a posed shader-skinned actor's callback runs.
        const i32 now = actor->clock_now();
        if (kind == BatchKind::ShaderSkinned && pass == 1 && (actor->pose_due || now != actor->posed_at) &&
            actor->anim) {
            // The pose is marked as done without being computed, so the callback runs once per
            // clock value, just as it does when drawing.
            actor->posed_at = now;
            actor->pose_due = 0;
            i32 none = 0;
            TransformNode* no_node = nullptr;
            if (actor->draw_callback) actor->draw_callback(actor, view, 1, nullptr, &none, &no_node);
        }
        return 1;
    }
    if (batch_count[n] >= batch_capacity[n]) flush_batches(view, pass, n);
    Plane* batch = batch_mesh[n];
    // Appended geometry stays in the merged mesh after a flush, so a slot is filled only the first
    // time it is used. The new triangles have to be sorted by material before the next draw, which
    // the level's bit in batch_resort requests.
    if (kind == BatchKind::SoftwareSkinned && batch_prepared[n] <= batch_count[n]) {
        batch->append(data, 1, 2);
        batch_resort |= 1u << n;
        batch_prepared[n]++;
    }

    const i32 i = batch_count[n];
    const i32 now = actor->clock_now();
    if (kind == BatchKind::SoftwareSkinned) {
        if (pass == 1) {
            // Only the bones are posed here; the actor's own vertices are left alone because the
            // deformed ones go into the merged array.
            if ((actor->pose_due || now != actor->posed_at) && actor->anim) actor->pose_now(own, n, now, false);
            // Deform this actor's pose into its slot of the merged array.
            i32 size = 0;
            batch->get_vertices(&size);
            void* const whole = batch->vertices[batch->kind - 1];
            const i32 saved_count = batch->vertex_count;
            // The merged mesh borrows the actor's nodes and a vertex pointer moved to slot i, so
            // that the skin writes only there. For slot 3 with 500 vertices of 32 bytes, the
            // offset is 48000 bytes. Everything is put back afterwards, or the flush would draw
            // from the middle of the array.
            TransformNode* saved[3] = {batch->nodes, batch->scale_nodes, batch->unscale_nodes};
            const u8 saved_bones = batch->node_count;
            batch->nodes = own->nodes;
            batch->scale_nodes = own->scale_nodes;
            batch->unscale_nodes = own->unscale_nodes;
            batch->node_count = own->node_count;
            batch->vertices[batch->kind - 1] = static_cast<u8*>(whole) + i64(i) * data->vertex_count * size;
            batch->vertex_count = data->vertex_count;
            Skin* skin = n == 0 ? model->skin : (model->skin ? model->skin->get_level_skin(n) : nullptr);
            if (skin) skin->deform(batch);
            batch->vertices[batch->kind - 1] = whole;
            batch->vertex_count = saved_count;
            batch->nodes = saved[0];
            batch->scale_nodes = saved[1];
            batch->unscale_nodes = saved[2];
            batch->node_count = saved_bones;
        }
    } else if (kind == BatchKind::ShaderSkinned) {
        // Posing is done in pass 1 alone; later passes reuse the nodes as they are.
        if (pass == 1 && (actor->pose_due || now != actor->posed_at) && actor->anim) {
            actor->pose_now(own, n, now, true);
            i32 none = 0;
            TransformNode* no_node = nullptr;
            if (actor->draw_callback) actor->draw_callback(actor, view, 1, nullptr, &none, &no_node);
        }
        // Only pointers are stored, so a pose changed before the flush would show in the batch.
        batch_bone_nodes[n][i] = own->nodes;
        batch_override_nodes[n][i] = own->scale_nodes;
        batch_inverse_nodes[n][i] = own->unscale_nodes;
    } else {
        D3DMATRIX& placed = batch_matrices[kBatchSize * n + i];
        if (own->nodes) {
            own->nodes[0].update_world(1);
            // The world matrix is copied, unlike the bone nodes, so later movement of the actor
            // does not alter what has been queued.
            placed = own->nodes[0].world;
        } else {
            placed = identity();
        }
        i32 none = 0;
        TransformNode* no_node = nullptr;
        if (actor->draw_callback) actor->draw_callback(actor, view, pass, nullptr, &none, &no_node);
    }
    batch_actor[n][i] = actor;
    // The batch is drawn with its own mesh's state: outdoor models keep the daylight.
    batch->daylit = own->daylit;
    batch_count[n]++;

    // A definition is in one list at a time. It joins the end of the new list with its first actor
    // and stays in place for the following ones; a null list only takes it out of the old one.
    if (batch_list != list) {
        leave_batch_list();
        if (list) {
            batch_prev = list->last;
            batch_next = nullptr;
            if (list->last)
                list->last->batch_next = this;
            else
                list->first = this;
            list->last = this;
            batch_list = list;
        }
    }
    // A full batch is drawn at once, which frees its slots for the next actor. The definition
    // stays in the list, since only a flush of all levels removes it.
    if (batch_count[n] >= batch_capacity[n]) flush_batches(view, pass, n);
    actor->draw_mesh = batch;
    if (actor->owner) actor->owner->update_night_light();
    return 1;
}

// A negative level flushes every level and takes the definition off its list; any other flushes
// that level alone. The view and pass must be those the actors were queued with.
void ActorDef::flush_batches(View* view, i32 pass, i32 level) {
    const BatchKind kind = batch_kind(model);
    const i32 from = level < 0 ? 0 : level;
    const i32 to = level < 0 ? kBatchLevels - 1 : level;
    for (i32 n = from; n <= to && n < kBatchLevels; n++) {
        Plane* batch = batch_mesh[n];
        if (!batch) continue;
        // Sorting waits until here so that several appended slots cost one sort instead of one
        // each.
        if (batch_resort & (1u << n)) {
            batch->sort_triangles_by_material(1);
            batch_resort &= ~(1u << n);
        }
        const i32 k = batch_count[n];
        if (k <= 0) continue;
        Actor* first = batch_actor[n][0];
        if (kind == BatchKind::SoftwareSkinned) {
            const Plane* data = level_of(model->source_mesh(), n);
            const i32 vertices = batch->vertex_count;
            const i32 triangles = batch->triangle_count;
            // Slots left from a fuller batch still hold geometry, so the counts are cut to the k
            // in use and restored after drawing. With 6 slots prepared and 2 queued, only the
            // first 2 are drawn. The whole batch takes the lights and shadow of its first actor.
            batch->vertex_count = k * data->vertex_count;
            batch->triangle_count = k * data->triangle_count;
            first->choose_lights();
            batch->set_owner(first);
            first->set_mesh_shadow(view, batch);
            batch->draw(view, pass, 0, nullptr);
            batch->set_owner(nullptr);
            batch->vertex_count = vertices;
            batch->triangle_count = triangles;
            count_drawn(view, pass, first);
        } else if (kind == BatchKind::ShaderSkinned) {
            TransformNode* saved[3] = {batch->nodes, batch->scale_nodes, batch->unscale_nodes};
            for (i32 i = 0; i < k; i++) {
                Actor* a = batch_actor[n][i];
                a->choose_lights();
                batch->set_owner(a);
                batch->nodes = batch_bone_nodes[n][i];
                batch->scale_nodes = batch_override_nodes[n][i];
                batch->unscale_nodes = batch_inverse_nodes[n][i];
                a->set_mesh_shadow(view, batch);
                // Redrawing relies on the material state left by the draw before it. That holds
                // with one material; with several, each actor needs the full draw.
                if (i == 0 || batch->material_count > 1)
                    batch->draw(view, pass, 0, level_of(a->mesh, n)->materials);
                else
                    batch->redraw(view, pass, 0);
                count_drawn(view, pass, a);
            }
            batch->set_owner(nullptr);
            batch->nodes = saved[0];
            batch->scale_nodes = saved[1];
            batch->unscale_nodes = saved[2];
        } else {
            // Materials form the outer loop so that each is set up once for all actors: 3
            // materials and 16 actors need 3 set-ups and 48 draws, not 48 set-ups.
            for (i32 m = 0; m < batch->material_count; m++) {
                for (i32 i = 0; i < k; i++) {
                    Actor* a = batch_actor[n][i];
                    a->choose_lights();
                    batch->set_owner(a);
                    if (batch->nodes) {
                        // The stored world matrix is placed in the root node's local one, and
                        // touch makes the node take up the change for each actor.
                        batch->nodes[0].local = batch_matrices[kBatchSize * n + i];
                        batch->nodes[0].touch();
                    }
                    a->set_mesh_shadow(view, batch);
                    if (i == 0)
                        batch->draw_material(view, pass, m, material_of(level_of(a->mesh, n), m), 1);
                    else
                        batch->redraw_material(view, pass, m, material_of(a->mesh, m), 0);
                    // The actor comes round once per material but is counted only with the first.
                    if (m == 0) count_drawn(view, pass, a);
                }
            }
            batch->set_owner(nullptr);
        }
        // Emptying the batch resets only the count; the mesh and its prepared slots are kept for
        // the next actors.
        batch_count[n] = 0;
    }
    if (level < 0) leave_batch_list();
}

// Unlinks the definition from both neighbours, or moves the list's ends when it was first or last.
// Without a list it does nothing, so it can be called at any time. A loop over the list must fetch
// the next entry beforehand, as batch_next is cleared.
void ActorDef::leave_batch_list() {
    if (!batch_list) return;
    if (batch_prev)
        batch_prev->batch_next = batch_next;
    else
        batch_list->first = batch_next;
    if (batch_next)
        batch_next->batch_prev = batch_prev;
    else
        batch_list->last = batch_prev;
    batch_list = nullptr;
    batch_next = batch_prev = nullptr;
}

void ActorDef::free_batches() {
    // The list must not keep pointing at a definition without batches. Actors still queued are
    // dropped without being drawn.
    leave_batch_list();
    for (i32 n = 0; n < kBatchLevels; n++) {
        delete_mesh(batch_mesh[n]);
        batch_capacity[n] = batch_prepared[n] = batch_count[n] = 0;
    }
    if (batch_matrices) MEM_DEL(batch_matrices);
    batch_matrices = nullptr;
    batch_resort = 0;
    // With the flag cleared, the next actor offered builds the batches afresh.
    batch_ready = 0;
}
