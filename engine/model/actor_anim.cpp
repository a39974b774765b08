// Actor animation. Starting an animation only records which one, from when
// and how; the pose is computed when the actor is next drawn, at most once
// per clock value and detail level, so several views and passes in one tick
// share it and an actor that is not drawn costs nothing. Skinned models are
// posed through their animation definition and deformed through their skin,
// sprites pick a direction and frames, and morphs change the shape on top.
#include <strings.h>

#include <cmath>

#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/texfx/tex_anim.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/model/morph.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"

namespace {

// The morph list grows two slots at a time: the first morph takes the capacity from 0 to 2, and
// the third takes it from 2 to 4.
constexpr i16 kMorphListStep = 2;
constexpr float kTwoPi = 6.2831853f;

}  // namespace

// Only an actor whose owner has the kind OWNER_NONE runs on the time of the last tick; one with no
// owner at all runs on the game time. A start time handed to the functions below has to be on this
// same clock, because it is subtracted from it.
i32 Actor::clock_now() const {
    if (owner && owner->kind == OWNER_NONE) return i32(sys.last_tick_time);
    return i32(sys.game_time_ms);
}

// For an actor with several parts, one part with a sprite is enough to make the whole actor count
// as a sprite, even when other parts have none.
bool Actor::is_sprite() const {
    if (!multi_part) return def && def->model && def->model->sprite;
    for (const ActorDef* part : part_defs)
        if (part && part->model && part->model->sprite) return true;
    return false;
}

namespace {

// Switches the texture animation of `mesh` to the one its definition's
// entry gives for the animation `name`, or off when it has none.
void start_texture_animation(Plane* mesh, const ActorDef* d, const char* name, i32 now) {
    // A definition without a texture animation file leaves the mesh's present effect as it is,
    // unlike an unknown name, which resets it to 0.
    if (!mesh || !d || d->texanim_index <= 0) return;
    const TexAnim* found = tex_anim_res.anim_of_file(tex_anim_res.file(d->texanim_index), d->model->kind, name);
    mesh->effect_index = found ? found->number : 0;
    mesh->effect_value = found ? u32(now) : 0;
    // A changed mesh is refused by ActorDef::queue_batched, so from here on the actor is drawn by
    // itself and not in a shared batch.
    mesh->changed = 1;
}

}  // namespace

// ---- starting ----------------------------------------------------------------

void Actor::play_animation(AnimDef* anim_def, const char* name, i32 start, u8 loop, u8 blend, float blend_time_) {
    // The kind of actor decides where the name is looked up: a skinned model asks the given
    // definition, a single sprite its own sprite, and a sprite body each part's sprite. The
    // definition is stored only for skinned models; sprites ignore it except to pass it on to the
    // callback.
    const bool sprite = is_sprite();
    i32 number = 0;
    i32 part = 0;
    if (!sprite) {
        anim = anim_def;
        AnimDef::Found found =
            anim_def ? anim_def->find_animation(name, u8(owner ? owner->kind : 0), this) : AnimDef::Found{0, 0};
        // The found numbers are narrowed to a signed 16-bit index and a signed 8-bit part. The
        // callback at the end gets both as unsigned 16-bit values, so an index of -1 arrives there
        // as 65535.
        anim_index = i32(i16(found.number));
        anim_part = i32(i8(found.part));
        number = anim_index;
        part = anim_part;
    } else if (!multi_part) {
        const i32 found = def->model->sprite->find_animation(name);
        // A sprite that does not know the name falls back to its animation 0 and does not keep the
        // old one.
        anim_index = found < 0 ? 0 : found;
        number = anim_index;
    } else {
        // Each part searches its own sprite, since the same name can have a different index in
        // each. Parts without a sprite get index 0.
        for (i32 n = 0; n < kMaxParts; n++) {
            const SpriteDef* s = part_defs[n] && part_defs[n]->model ? part_defs[n]->model->sprite : nullptr;
            const i32 found = s ? s->find_animation(name) : 0;
            part_anim_index[n] = found < 0 ? 0 : found;
        }
    }

    // A name the model's script does not know switches the texture animation
    // off. Texture effects run on the game clock whatever the actor's own.
    const i32 started = i32(sys.game_time_ms);
    if (!multi_part) {
        start_texture_animation(mesh, def, name, started);
    } else {
        for (i32 n = 0; n < kMaxParts; n++) start_texture_animation(part_mesh[n], part_defs[n], name, started);
    }

    anim_start = start;
    anim_clock = clock_now();
    // A start in the past skips ahead into the animation: with the clock at 5000 and a start of
    // 4800, it begins 200 into its time. The animation speed is not applied to this first stretch,
    // only to what advance_time adds later.
    anim_time = u32(anim_clock) - u32(anim_start);
    loop_mode = loop;
    // A new animation shows even while the clock stands still.
    pose_due = shadow_pose_due = 1;

    if (!sprite && blend && blend_keys) {
        // The bones still hold the last computed pose here, and their local matrices are saved as
        // the keys to blend from. This has to happen before the next pose overwrites the nodes.
        // Without allocated blend_keys the animation starts with no blending.
        const TransformNode* bones = multi_part ? skeleton_nodes : mesh->nodes;
        const i32 bone_total = multi_part ? bone_count : mesh->node_count;
        for (i32 i = 0; i < bone_total; i++) blend_keys[i].set_from_matrix(0.0f, &bones[i].local);
        blend_on = blend;
        blend_time = blend_time_;
    } else {
        blend_on = 0;
    }
    // The callback comes last, so it sees the new animation's complete state and may itself change
    // it. For a sprite body the number and part it receives are both 0, as the indexes are kept
    // per part.
    if (anim_callback) anim_callback(this, anim_def, i32(u16(number)), i32(u16(part)));
}

// Restarts the timing for a caller that has set the index itself. Blending is dropped and the
// definition's part goes back to 0, while the texture animation is left alone and the callback is
// not run.
void Actor::restart_animation(i32 start, u8 loop) {
    anim_part = 0;
    anim_start = start;
    anim_clock = clock_now();
    anim_time = u32(anim_clock) - u32(start);
    loop_mode = loop;
    blend_on = 0;
    pose_due = shadow_pose_due = 1;
}

// The index is stored unchecked, so it must suit the definition or sprite the actor already uses.
void Actor::set_animation(i32 index, i32 start, u8 loop) {
    anim_index = index;
    restart_animation(start, loop);
}

// A part number out of range changes nothing. All parts share one start and one running time, so
// giving one part a new animation also sends the others back to the given start.
void Actor::set_part_animation(i32 index, i32 part, i32 start, u8 loop) {
    if (part < 0 || part >= kMaxParts) return;
    part_anim_index[part] = index;
    restart_animation(start, loop);
}

void Actor::set_animation_speed(float s) {
    // Zero is allowed and holds the animation still; a negative speed is ignored and the old one
    // kept. The time already run stays as it is, because the speed scales only later steps.
    if (s >= 0.0f) anim_speed = s;
}

// ---- at draw time ----------------------------------------------------------------

void Actor::advance_time(i32 now) {
    // Before its start the animation is held at time 0. Only the clock is noted, so waiting time
    // is not added later.
    if (u32(now) < u32(anim_start)) {
        anim_time = 0;
    } else {
        // Time is added up step by step, so a change of speed does not make the animation jump.
        // With 500 run, the clock going from 2000 to 2040 and a speed of 1.5, the result is 560.
        // The difference is signed, so a clock that steps back subtracts time, down to 0 at the
        // lowest. A second call with the same clock adds nothing.
        const double t = double(anim_time) + double(i32(u32(now) - u32(anim_clock))) * double(anim_speed);
        anim_time = t <= 0.0 ? 0u : u32(t);
    }
    anim_clock = now;
}

// Detail levels have skins of their own, reached through the model's main skin. The result can be
// null, and callers have to test for it.
Skin* Actor::level_skin(i32 level) const {
    Skin* skin = def->model->skin;
    if (!skin || level == 0) return skin;
    return skin->get_level_skin(level);
}

void Actor::pose(View* view, Plane* level_mesh, i32 level, i32 now) {
    if (posed_for(now, level)) return;
    // The callback runs only when a new pose is really computed, and before it, so it can still
    // influence the bones or the animation state.
    if (pose_callback) pose_callback(this, view);
    pose_now(level_mesh, level, now, true);
}

// Poses the bones and then, if asked, deforms the skin. Batched drawing of software-skinned models
// passes false, as it deforms into its own merged array instead. The order matters: the skin is
// deformed from the bones just posed.
void Actor::pose_now(Plane* level_mesh, i32 level, i32 now, bool deform) {
    pose_mesh(def, level_mesh, now);
    if (deform)
        if (Skin* skin = level_skin(level)) skin->deform(level_mesh, device_blend_ok());
    // These three fields record what the mesh now shows, so that a later view or pass with the
    // same clock and level can skip the work.
    posed_at = now;
    posed_level = u8(level);
    pose_due = 0;
}

// Brings the bones up to date outside drawing, for a single skinned mesh at level 0. The skin is
// not deformed and the pose is not recorded as done, so the next draw still poses and deforms the
// mesh in full.
void Actor::pose_bones_now() {
    if (!anim || multi_part || !def || !mesh || !mesh->nodes || is_sprite()) return;
    const i32 now = clock_now();
    if (!posed_for(now, 0)) pose_mesh(def, mesh, now);
    // The world matrices are refreshed even when the pose itself was current, because the actor
    // may have moved since.
    TransformNode::update_array(mesh->nodes, mesh->node_count);
}

// Rounds the angle between camera and actor to the nearest of the evenly spaced directions. With 8
// directions, a difference of 1.0 radian gives 1.27, which rounds to direction 1; a difference of
// -1.0 gives -1, which wraps to 7. Fewer than one direction counts as one, which avoids dividing
// by zero in the remainder.
i32 Actor::sprite_direction(float camera_heading, float heading_, i32 directions) {
    if (directions < 1) directions = 1;
    i32 direction = i32(std::floor((camera_heading - heading_) / kTwoPi * float(directions) + 0.5f));
    direction %= directions;
    return direction < 0 ? direction + directions : direction;
}

void Actor::build_sprite(View* view, i32 now, i32 part) {
    // A part of a sprite body shows its own sprite, animation and colours.
    const bool whole = part < 0;
    SpriteDef* sprite = (whole ? def : part_defs[part])->model->sprite;
    const i32 direction = sprite_direction(view->camera.heading, heading, sprite->sprite_dirs);
    // A sprite body comes through here once per part, but the shared time moves on only at the
    // first: for the others the clock has not changed and nothing is added.
    advance_time(now);
    u8 mirrored = 0;
    i32 count = 0;
    const i32 first =
        sprite->find_frames(whole ? anim_index : part_anim_index[part], direction, anim_time, &mirrored, &count);
    // With no frames to show, the mesh keeps the quads of its last build.
    if (first < 0) return;
    D3DMATRIX m;
    // The quads are turned by the camera's matrix so that they face the viewer. When the camera
    // rolls, a matrix is made from heading and pitch alone, so the sprites do not tilt with it.
    if (view->camera.roll == 0.0f)
        m = *view->get_camera_matrix();
    else
        matrix_orbit_camera(&m, view->camera.heading, view->camera.pitch, 0.0f, 0.0f);
    const D3DVECTOR at = get_position();
    // Only the rotation of the camera matrix is wanted; its translation is replaced by the actor's
    // position.
    matrix_set_translation(&m, &at);
    if (whole) {
        sprite->build_quads(mesh, first, count, &m, mirrored, scale);
        return;
    }
    static_assert(sizeof(SpriteDef::ColorOverride) == sizeof(u32), "a part colour is one 4-byte entry");
    sprite->build_quads_colored(part_mesh[part], first, count, &m, mirrored, scale,
                                reinterpret_cast<const SpriteDef::ColorOverride*>(part_colors[part]),
                                part_color_count[part]);
}

// The skin is handed over only for an animated actor; otherwise the morphs work on the mesh alone.
void Actor::apply_morphs(Plane* target, i32 level) {
    Skin* skin = anim ? level_skin(level) : nullptr;
    for (i32 i = 0; i < morph_count; i++) morphs[i]->apply_to_mesh(target, skin);
}

// Gives the mesh to cast the shadow with, or null if there is none, in which case draw_mesh stays
// untouched. An actor without an animation also hands out its node for placement; an animated one
// leaves the node null, as its shadow mesh is posed here.
void Actor::prepare_shadow_mesh(Plane** out_mesh, TransformNode** out_node) {
    *out_mesh = nullptr;
    *out_node = nullptr;
    // A body casts the shadow of its first part that has a shadow mesh.
    Plane* base = mesh;
    const ActorDef* base_def = def;
    if (multi_part) {
        base = nullptr;
        for (i32 n = 0; n < kMaxParts && !base; n++)
            if (part_mesh[n] && part_mesh[n]->get_shadow_mesh() && part_defs[n]) {
                base = part_mesh[n];
                base_def = part_defs[n];
            }
    }
    Plane* shadow = base ? base->get_shadow_mesh() : nullptr;
    if (!shadow) return;
    if (!anim) {
        *out_mesh = shadow;
        *out_node = node;
    } else {
        const i32 now = clock_now();
        // The shadow mesh keeps its own record of when it was posed, apart from the visible mesh.
        // That is why starting an animation sets both flags: drawing one does not bring the other
        // up to date.
        if (shadow_pose_due || now != shadow_posed_at) {
            advance_time(now);
            anim->apply_to_mesh(shadow, {.animation = anim_index,
                                         .part = anim_part,
                                         .time = float(anim_time),
                                         .loop = loop_mode != 0,
                                         .bone_map = base_def->bone_map,
                                         .blend_keys = blend_on ? blend_keys : nullptr,
                                         .blend_time = blend_time});
            Skin* skin = base_def->model->skin;
            // The shadow mesh has its own vertices, so it is deformed by the partner of the main
            // skin and not by that skin itself.
            if (skin && skin->get_partner()) skin->get_partner()->deform(shadow);
            shadow_posed_at = now;
            shadow_pose_due = 0;
        }
        *out_mesh = shadow;
    }
    draw_mesh = *out_mesh;
}

// ---- morphs --------------------------------------------------------------------

MorphData* Actor::append_morph() {
    MorphData* m = static_cast<MorphData*>(MEM_ALLOC(i32(sizeof(MorphData))));
    // The block comes without a constructor having run, so reset puts it in a defined state before
    // load or copy_from fills it.
    m->reset();
    if (morph_count >= morph_capacity) {
        morph_capacity = i16(morph_capacity + kMorphListStep);
        // Resizing may move the array, but the morphs are separate blocks, so pointers returned by
        // find_morph stay valid.
        morphs = static_cast<MorphData**>(MEM_RESIZE(morphs, morph_capacity * i32(sizeof(MorphData*))));
    }
    morphs[morph_count++] = m;
    return m;
}

// No search for an entry of the same name is made first; with duplicates, find_morph returns the
// one added earliest.
void Actor::add_morph(const char* key, const char* folder, const char* name, const D3DMATRIX* matrix) {
    append_morph()->load(key, folder, name, matrix);
}

void Actor::add_morph_copy(const MorphData* source, const D3DMATRIX* matrix) {
    append_morph()->copy_from(source, matrix);
}

// Names are compared without regard to case. The setters below quietly do nothing when this
// returns null.
MorphData* Actor::find_morph(const char* key) const {
    for (i32 i = 0; i < morph_count; i++)
        if (strcasecmp(morphs[i]->name, key) == 0) return morphs[i];
    return nullptr;
}

void Actor::set_morph_target(const char* key, const char* target) {
    if (MorphData* m = find_morph(key)) m->set_target(target);
}

void Actor::set_morph_target_over(const char* key, const char* target, i32 duration) {
    if (MorphData* m = find_morph(key)) m->set_target_over(target, duration);
}

void Actor::set_morph_target_over_at(const char* key, const char* target, i32 start, i32 duration) {
    if (MorphData* m = find_morph(key)) m->set_target_over_at(target, start, duration);
}

void Actor::play_morph_animation(const char* key, const char* folder, const char* name) {
    MorphData* m = find_morph(key);
    if (!m) return;
    // The new animation replaces an earlier one, which would otherwise leak.
    if (m->animation) {
        // What the animation holds is released first, then its own block, which is the order
        // needed because destroy works on the block.
        m->animation->destroy();
        MEM_DEL(m->animation);
    }
    m->animation = static_cast<MorphAnimation*>(MEM_ALLOC_ZERO(i32(sizeof(MorphAnimation))));
    m->animation->load(folder, name, m);
    // Morph animations are timed on the game clock, even for an actor whose clock_now follows the
    // tick time.
    m->anim_start = i32(sys.game_time_ms);
    m->animating = 1;
}

void Actor::free_morphs() {
    for (i32 i = 0; i < morph_count; i++) {
        morphs[i]->destroy();
        MEM_DEL(morphs[i]);
    }
    if (morphs) MEM_DEL(morphs);
    // The list is left empty but usable: append_morph can grow it again from zero, and a second
    // call finds nothing to free.
    morphs = nullptr;
    morph_count = morph_capacity = 0;
}

// ---- texture animation ------------------------------------------------------------

void Actor::set_texture_animation(i32 value, i32 part) {
    // The mesh is marked as changed only when the value differs from the definition's. A mesh that
    // still matches can stay in a shared batch, which is drawn with the definition's effect. The
    // part number is ignored for a single-mesh actor.
    each_mesh(multi_part ? part : kMaxParts, [value](Plane* m, const Plane* d) {
        m->effect_index = value;
        if (value != d->effect_index) m->changed = 1;
    });
}

i32 Actor::get_texture_animation(i32 part) const {
    // kMaxParts does not name a single part, so there is no one value to return; this holds for a
    // single-mesh actor too.
    if (part == kMaxParts) return 0;
    if (!multi_part) return mesh ? mesh->effect_index : 0;
    if (part < 0 || part >= kMaxParts || !part_mesh[part]) return 0;
    return part_mesh[part]->effect_index;
}

void Actor::reset_texture_animation() {
    // Only the effect itself goes back to the definition's; the changed mark is not cleared.
    each_mesh(kMaxParts, [](Plane* m, const Plane* d) { m->effect_index = d->effect_index; });
}
