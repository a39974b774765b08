// Bodies of parts: an actor built from up to ten definitions whose meshes
// hang on one skeleton. The first part's node arrays become the actor's
// skeleton (the actor frees them), every other part mesh gives up its own
// bones and moves with those, so posing the skeleton once poses the whole
// body. The parts are drawn material by material, equal materials one after
// another so that the device state is set once for them.
#include <cmath>
#include <initializer_list>

#include "engine/model/actor.h"
#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/model/skin.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr i32 kGlowPass = 2;
// One past the last valid part index, so it can never be mistaken for a single part when meshes_of
// tests it.
constexpr i32 kAllParts = Actor::kMaxParts;
constexpr i32 kShaderSkinnedKind = 7;

// Level 0 is the main mesh and takes the model's own skin; other levels ask that skin for theirs.
// The result is null for a model without a skin, so the caller tests it. The definition and its
// model must exist.
Skin* skin_at_level(const ActorDef* d, i32 level) {
    Skin* skin = d->model->skin;
    if (!skin || level == 0) return skin;
    return skin->get_level_skin(level);
}

bool has_model_mesh(const ActorDef* d) { return d && d->model && d->model->mesh; }

}  // namespace

// ---- building and freeing ------------------------------------------------------------

Plane* Actor::new_part_mesh(ActorDef* part) {
    // The definition's mesh is read without a test, so callers check has_model_mesh first. The
    // copy still has bones of its own; the caller then either takes them over as the skeleton or
    // has share_bones replace them.
    Plane* m = mem_new<Plane>();
    m->copy_from(part->model->mesh, 1);
    m->owner_kind = MESH_OWNER_ACTOR;
    m->set_owner(this);
    m->changed = 0;
    return m;
}

// Only nodes without a parent are tied to the actor's node; the others already follow through
// their parents. Either array may be null.
void Actor::hang_under_root(Plane* m) {
    for (TransformNode* array : {m->nodes, m->scale_nodes}) {
        if (!array) continue;
        for (i32 i = 0; i < m->node_count; i++)
            if (!array[i].parent) array[i].set_parent(node);
    }
}

// The skeleton comes from the lowest-numbered part that has a mesh, which need not be part 0.
// Slots without one are passed over and can be filled later by set_part.
void Actor::build_parts() {
    for (i32 n = 0; n < kMaxParts; n++) {
        ActorDef* part = part_defs[n];
        if (!has_model_mesh(part)) continue;
        Plane* m = new_part_mesh(part);
        part_mesh[n] = m;
        if (!skeleton_nodes) {
            // The actor takes the first part's bones over as the skeleton,
            // with the arrays that let a bone be scaled.
            m->make_split_nodes();
            skeleton_nodes = m->nodes;
            bone_override_nodes = m->scale_nodes;
            bone_inverse_nodes = m->unscale_nodes;
            // Ownership of the arrays passes to the actor here: free_parts deletes them, so the
            // mesh must no longer count them as its own.
            m->owns_nodes = 0;
            // The count is narrowed to a signed byte, so a skeleton has to stay within 127 nodes.
            bone_count = i8(m->node_count);
            model_kind = u8(part->model->kind);
            bounds = part->model->box;
            hang_under_root(m);
            continue;
        }
        m->share_bones(skeleton_nodes, bone_override_nodes, bone_inverse_nodes, bone_count);
        bounds.add_point(&part->model->box.min);
        bounds.add_point(&part->model->box.max);
        const Plane* from = part->model->mesh;
        // Each further part overwrites these, so the last part with a mesh decides. Bit 1 of
        // flags_b is the brightness switch and bit 0 the alpha switch: a value of 2 gives
        // brightness on and alpha off.
        brightness_on = (from->flags_b >> 1) & 1;
        alpha_on = from->flags_b & 1;
        brightness = alpha = from->color.a;
    }
    recompute_sphere();
}

// The meshes go first, while the bone arrays they hang on still exist. Clearing the skeleton
// pointer also lets a later build_parts choose a new skeleton; the part definitions stay in place.
void Actor::free_parts() {
    for (Plane*& m : part_mesh) delete_mesh(m);
    Plane::delete_bone_nodes(skeleton_nodes, bone_override_nodes, bone_inverse_nodes, skeleton_nodes ? bone_count : 0);
    skeleton_nodes = bone_override_nodes = bone_inverse_nodes = nullptr;
    bone_overrides_on = 0;
}

// Before the skeleton exists only the definition is noted, and build_parts makes the mesh.
// Afterwards the new mesh moves with the present skeleton, even in the slot that first supplied
// it. A null part empties the slot.
void Actor::set_part(i32 n, ActorDef* part) {
    if (n < 0 || n >= kMaxParts) return;
    delete_mesh(part_mesh[n]);
    part_defs[n] = part;
    if (skeleton_nodes && has_model_mesh(part)) {
        Plane* m = new_part_mesh(part);
        m->share_bones(skeleton_nodes, bone_override_nodes, bone_inverse_nodes, bone_count);
        part_mesh[n] = m;
    }
    recompute_sphere();
}

void Actor::remove_part(i32 n) {
    if (n < 0 || n >= kMaxParts) return;
    part_defs[n] = nullptr;
    delete_mesh(part_mesh[n]);
    recompute_sphere();
}

// Takes the mean of the part centres, then the radius that reaches round every part's own sphere.
// Centres at x = 0 and x = 4 with radii 1 and 2 give centre 2 and radius 4, the larger of 2 + 1
// and 2 + 2.
void Actor::recompute_sphere() {
    forget_world_point();
    D3DVECTOR at[kMaxParts];
    float reach[kMaxParts];
    i32 count = 0;
    D3DVECTOR sum{0.0f, 0.0f, 0.0f};
    for (i32 n = 0; n < kMaxParts; n++) {
        const ActorDef* part = part_defs[n];
        if (!part || !part->model) continue;
        D3DVECTOR c = part->model->center;
        const Plane* m = part_mesh[n];
        if (m && m->owns_nodes && m->nodes) {
            // A mesh on bones of its own is placed by them, not by the body.
            m->nodes[0].update_world(1);
            D3DVECTOR placed;
            // The mesh's first bone takes the centre into the world, and the inverse of the
            // actor's matrix brings it back into the actor's space, where the other centres
            // already are.
            point_transform(&placed, &c, &m->nodes[0].world);
            D3DMATRIX root, inverse;
            get_world_matrix(&root);
            if (!matrix_inverse(&inverse, &root)) inverse = root;
            point_transform(&c, &placed, &inverse);
        }
        at[count] = c;
        reach[count] = part->model->radius;
        sum.x += c.x;
        sum.y += c.y;
        sum.z += c.z;
        count++;
    }
    // A body with no loaded model keeps this empty sphere; returning early also avoids dividing by
    // zero.
    centre = D3DVECTOR{0.0f, 0.0f, 0.0f};
    radius = 0.0f;
    if (count == 0) return;
    centre = D3DVECTOR{sum.x / float(count), sum.y / float(count), sum.z / float(count)};
    for (i32 i = 0; i < count; i++) {
        const float dx = at[i].x - centre.x, dy = at[i].y - centre.y, dz = at[i].z - centre.z;
        const float r = std::sqrt(dx * dx + dy * dy + dz * dz) + reach[i];
        if (r > radius) radius = r;
    }
}

// ---- drawing ------------------------------------------------------------------------

void Actor::pose_mesh(const ActorDef* d, Plane* level_mesh, i32 now) {
    // Must come before the call below, which reads the animation time.
    advance_time(now);
    anim->apply_to_mesh(level_mesh, {.animation = anim_index,
                                     .part = anim_part,
                                     .time = float(anim_time),
                                     .loop = loop_mode != 0,
                                     .bone_map = d->bone_map,
                                     .blend_keys = blend_on ? blend_keys : nullptr,
                                     .blend_time = blend_time,
                                     .hint_owner = &hint_owner,
                                     .hints = key_hints,
                                     .memo = &pose_memo});
}

// Fills the list without gaps and returns its length; the list needs room for kMaxParts meshes.
i32 Actor::prepare_parts(View* view, Plane** list, i32 now) {
    i32 count = 0;
    if (is_sprite()) {
        for (i32 n = 0; n < kMaxParts; n++) {
            if (!part_mesh[n] || !part_defs[n]) continue;
            if (part_defs[n]->model->sprite) build_sprite(view, now, n);
            list[count++] = part_mesh[n];
        }
        return count;
    }
    // List positions and part numbers differ once a slot is skipped: with only parts 0 and 3
    // present, part_of holds 0 and 3. The posing below needs both to find the right definition and
    // skin.
    i32 part_of[kMaxParts];
    i32 level_of[kMaxParts];
    i32 level = 0;
    for (i32 n = 0; n < kMaxParts; n++) {
        Plane* m = part_mesh[n];
        if (!m || !part_defs[n]) continue;
        if (hdr_pass == kGlowPass && !m->is_glow()) continue;
        Plane* chosen = m;
        // The first listed part chooses the detail level from the view, and the later parts follow
        // it instead of choosing their own.
        if (count == 0) {
            chosen = level_mesh(m, view, &level);
        } else if (level > 0) {
            // A part without this level lowers it for the parts after it.
            Plane* lower = m->get_lod(&level, true);
            if (lower)
                chosen = lower;
            else
                level = 0;
        }
        part_of[count] = n;
        level_of[count] = level;
        list[count++] = chosen;
    }
    if (!anim || count == 0) return count;
    // A further pass at the same time and level reuses the pose; the stamps set at the end of this
    // method record it.
    if (posed_for(now, level_of[0])) return count;
    if (pose_callback) pose_callback(this, view);
    // The parts share the skeleton: posing the first poses them all.
    pose_mesh(part_defs[part_of[0]], list[0], now);
    for (i32 i = 0; i < count; i++) {
        if (i > 0 && list[i]->kind == kShaderSkinnedKind) continue;
        // The skin has to be the one of the level chosen for this very mesh, which may be lower
        // than the first part's.
        if (Skin* skin = skin_at_level(part_defs[part_of[i]], level_of[i])) skin->deform(list[i]);
    }
    posed_at = now;
    posed_level = u8(level_of[0]);
    pose_due = 0;
    return count;
}

void Actor::draw_parts(View* view, i32 pass, Plane** list, i32 count) {
    struct Entry {
        Plane* mesh;
        i32 material;
        Material look;  // the material without its textures
        bool drawn;
    };
    // A full table ends both loops below, so at most kMaxPartEntries materials are drawn in a
    // pass.
    Entry entries[kMaxPartEntries];
    i32 total = 0;
    for (i32 k = 0; k < count && total < kMaxPartEntries; k++) {
        Plane* m = list[parts_reversed ? count - 1 - k : k];
        if (!m) continue;
        for (i32 i = 0; i < m->material_count && total < kMaxPartEntries; i++) {
            const Material& mat = m->materials[i];
            // Pass 3 also takes translucent materials that are assigned to another pass.
            if (mat.pass != pass && !(pass == 3 && mat.is_translucent())) continue;
            Entry& e = entries[total++];
            e.mesh = m;
            e.material = i;
            e.look = mat;
            // With the textures cleared, two materials that differ in nothing else compare equal
            // and share one state setup.
            for (TextureBase*& t : e.look.textures) t = nullptr;
            e.drawn = false;
        }
    }
    // Set for the first material drawn in this call only, then 0 for each later draw_material.
    i32 first = 1;
    for (i32 a = 0; a < total; a++) {
        if (entries[a].drawn) continue;
        set_mesh_shadow(view, entries[a].mesh);
        entries[a].mesh->draw_material(view, pass, entries[a].material, nullptr, first);
        first = 0;
        entries[a].drawn = true;
        const Plane* previous = entries[a].mesh;
        // Looking forward is enough, as an equal entry further back would already have drawn this
        // one. Looks A, B, A, C, B are drawn in the order 0, 2, 1, 4, 3.
        for (i32 b = a + 1; b < total; b++) {
            if (entries[b].drawn || !entries[b].look.equals(&entries[a].look)) continue;
            set_mesh_shadow(view, entries[b].mesh);
            // The last argument is 1 when the mesh differs from the one drawn just before, and 0
            // when another material of the same mesh follows.
            entries[b].mesh->draw_material_same_state(view, pass, entries[b].material,
                                                      entries[b].mesh != previous ? 1 : 0);
            previous = entries[b].mesh;
            entries[b].drawn = true;
        }
    }
}

// ---- overrides ----------------------------------------------------------------------

i32 Actor::meshes_of(i32 part, Plane** meshes, const Plane** definitions) const {
    // A single-mesh actor ignores the part number. Both arrays are filled in step, so each mesh
    // sits beside the definition's mesh it was copied from.
    if (!multi_part) {
        if (!mesh || !def || !def->model) return 0;
        meshes[0] = mesh;
        definitions[0] = def->model->mesh;
        return 1;
    }
    i32 count = 0;
    for (i32 n = 0; n < kMaxParts; n++) {
        // A number outside the parts, other than kAllParts, matches nothing and gives a count of
        // 0.
        if (part != kAllParts && part != n) continue;
        if (!part_mesh[n] || !has_model_mesh(part_defs[n])) continue;
        meshes[count] = part_mesh[n];
        definitions[count] = part_defs[n]->model->mesh;
        count++;
    }
    return count;
}
