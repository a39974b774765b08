// Actor culling and drawing. Each frame the scene asks every actor of a view
// whether it is drawn (pass 1 runs the tests; the other passes reuse the
// answer), then has it draw itself per pass. The cull fades an actor in and
// out at its owner's draw distance, once per tick and after ten culls of
// grace, so that walking past the limit does not make things pop. A drawn
// actor poses its mesh, applies its morphs and, in groups that light actors
// individually, switches on its eight best lights of the group.
#include <cmath>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

constexpr i32 kGlowPass = 2;
// The mesh layout a processor-skinned body is drawn from (and blended by the
// device from).
constexpr u8 kProcessorLayout = 1;
constexpr i32 kDistanceFactor = 2;
constexpr u8 kFullAlpha = 255;
// light_count is a signed byte: a larger group saturates at its limit.
constexpr i32 kMaxCountedLights = 127;

// Whether light choice `a` comes before `b`: enabled lights first; among
// them ambient, then directional, then the rest nearest first.
bool light_before(const LightChoice& a, const LightChoice& b) {
    if (a.enabled != b.enabled) return a.enabled > b.enabled;
    if (!a.enabled) return false;
    auto rank = [](u8 kind) {
        return kind == SceneLight::KIND_AMBIENT ? 0 : kind == SceneLight::KIND_DIRECTIONAL ? 1 : 2;
    };
    if (rank(a.kind) != rank(b.kind)) return rank(a.kind) < rank(b.kind);
    if (rank(a.kind) < 2) return false;
    return a.distance_sq < b.distance_sq;
}

// Inline in the cull: every actor of every chain asks for it each frame.
[[gnu::always_inline]] inline Sphere world_sphere(const Actor* actor) {
    float p[4];
    actor->get_world_point(p, true);
    return Sphere{D3DVECTOR{p[0], p[1], p[2]}, p[3]};
}

ObjectDistances object_distances(const View* view) {
    return ObjectDistances{view->adaptive_limit_max, view->adaptive_limit_spare, view->adaptive_limit,
                           view->adaptive_enabled};
}

// The same four floats, bit for bit.
static_assert(sizeof(Sphere) == 16, "a sphere is a centre and a radius");
bool same_bits(const Sphere& a, const Sphere& b) {
    u64 x[2];
    u64 y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return x[0] == y[0] && x[1] == y[1];
}

// Whether the view's scene has chosen occluders that may hide what its
// frustum holds: a sphere test made with them is not kept.
bool occluders_chosen(const View* view) {
    const Scene* shown = view->scene;
    return shown && shown->occluders && shown->selected_occluders > 0;
}

float ground_distance_sq(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- tests -----------------------------------------------------------------------

namespace {

// Actor::is_drawable, inline in the cull, which asks it of every actor it
// takes.
[[gnu::always_inline]] inline bool drawable(const Actor* actor) {
    if (actor->owner && !actor->owner->is_visible()) return false;
    if (!actor->visible) return false;
    if (!actor->multi_part) return actor->mesh && actor->mesh->is_ready();
    for (const Plane* m : actor->part_mesh)
        if (m && m->is_ready()) return true;
    return false;
}

}  // namespace

bool Actor::is_drawable() const { return drawable(this); }

// The mesh whose detail levels speak for the actor: part 0's for a body.
static Plane* level_owner(const Actor* actor) { return actor->multi_part ? actor->part_mesh[0] : actor->mesh; }

bool Actor::passes_levels(const View* view) const {
    const Plane* m = level_owner(this);
    return m && m->passes_detail_filter(view);
}

void Actor::set_mesh_level(i32 i, i32 value, bool clear) {
    if (Plane* m = level_owner(this)) m->set_detail_level(i, value, clear);
}

bool Actor::has_glow(const View* view) const {
    (void)view;
    if (!multi_part) return mesh && mesh->is_glow();
    for (const Plane* m : part_mesh)
        if (m && m->is_glow()) return true;
    return false;
}

i32 Actor::report_drawn(i32 outcome) { return owner ? owner->set_drawn(outcome) : outcome; }

bool Actor::fade_step_due() {
    const i32 now = i32(sys.last_tick_time);
    if (fade_stamp == now) return false;
    fade_stamp = now;
    return true;
}

bool Actor::sphere_in_view(View* view, const Sphere& sphere) {
    view->update_matrices();
    const bool keyed = view->clip_plane_count == 0 && !occluders_chosen(view);
    if (keyed && cull_view == view && cull_frustum == view->frustum_stamp && same_bits(cull_sphere, sphere))
        return cull_in_view != 0;
    const bool in = view->test_sphere(&sphere, 0.0f) != 0 && !view->sphere_occluded(&sphere, 0.0f);
    if (keyed) {
        cull_view = view;
        cull_frustum = view->frustum_stamp;
        cull_sphere = sphere;
        cull_in_view = in ? 1 : 0;
    }
    return in;
}

i32 Actor::cull_in_pass(View* view, i32 pass) {
    if (pass != 1) {
        if (pass == 3 && hdr_pass == kGlowPass && !has_glow(view)) return 0;
        return drawn;
    }
    drawn = 0;
    const bool shadow_view = view->shadow_pass != 0;
    // Refused again as it stands: the view's last kept sphere test (made by
    // the six frustum planes alone) found the actor out of view, the view
    // still holds that frustum and the sphere has the bits it was tested
    // with, so the test would refuse it again (extra clip planes or chosen
    // occluders only refuse more), and the checks made before it (hidden,
    // detail levels, the owner's pass) could only refuse it as well.
    // Whichever refuses, the outcome is the same while the fade is one the
    // refusal leaves as it is (not started, or a shadow view, which leaves
    // it alone): an actor standing out of a still camera's view is refused
    // without the owner's call or the test's.
    Sphere sphere;
    bool sphere_made = false;
    if (view->frustum_held && cull_view == view && !cull_in_view && (shadow_view || !fade_started)) {
        view->update_matrices();
        if (cull_frustum == view->frustum_stamp) {
            sphere = world_sphere(this);
            sphere_made = true;
            if (same_bits(cull_sphere, sphere)) return report_drawn(0);
        }
    }
    if (!visible) {
        if (!shadow_view) fade_started = 0;
        return report_drawn(0);
    }
    if (view->billboard_flag && !passes_levels(view)) return report_drawn(0);
    if (owner && !owner->draw_in_pass(view, 1)) return report_drawn(0);

    if (!sphere_made) sphere = world_sphere(this);
    // In view as it stood: the kept test found it in, the view holds that
    // frustum, the sphere has the bits it was tested with, and no extra clip
    // plane or chosen occluder could refuse it now. The answer sphere_in_view
    // would give from its keep, without the call.
    bool in_view;
    if (view->frustum_held) {
        view->update_matrices();
        const bool in_as_kept = cull_view == view && cull_in_view && view->clip_plane_count == 0 &&
                                !occluders_chosen(view) && cull_frustum == view->frustum_stamp &&
                                same_bits(cull_sphere, sphere);
        in_view = in_as_kept || sphere_in_view(view, sphere);
    } else {
        in_view = view->test_sphere(&sphere, 0.0f) != 0 && !view->sphere_occluded(&sphere, 0.0f);
    }
    if (!in_view) {
        if (!shadow_view) fade_started = 0;
        return report_drawn(0);
    }
    if (shadow_view) {
        const float reach = view->shadow_distance;
        const bool casts =
            reach > 0.0f && shadow_level >= 1 && game_config.shadow_detail_threshold >= shadow_level &&
            ground_distance_sq(sphere.centre, view->camera.target) - sphere.radius * sphere.radius < reach * reach;
        if (!casts) return 0;
    }

    float limit = 0.0f;
    const bool has_limit = owner ? owner->get_draw_distance(object_distances(view), &limit) : false;
    if (!has_limit && view->far_test && !view->sphere_before_far(&sphere)) return report_drawn(0);
    if (!drawable(this)) {
        if (!shadow_view) fade_started = 0;
        return report_drawn(0);
    }
    // The sphere test brought the view's matrices up to date, and nothing
    // asked since (the owner's getters, the mesh's readiness) moves them.
    depth = plane_dot_coord(&view->frustum_planes[0], &sphere.centre);

    if (has_limit) {
        // The length of the way to the camera's target, worked out here as
        // the maths module's length() does (a call a culled actor saves).
        const float dx = sphere.centre.x - view->camera.target.x;
        const float dy = sphere.centre.y - view->camera.target.y;
        const float dz = sphere.centre.z - view->camera.target.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz) + view->distance_offset - sphere.radius;
        const u8 fade = alpha_factor[factor_slot(kDistanceFactor)];
        if (d <= limit) {
            grace = kGraceCulls;
            if (!shadow_view && fade_step_due()) {
                if (!fade_started) {
                    fade_started = 1;
                    set_alpha_factor(kFullAlpha, kDistanceFactor);
                } else if (fade < kFullAlpha) {
                    set_alpha_factor(u8(fade + kFadeStep > kFullAlpha ? kFullAlpha : fade + kFadeStep),
                                     kDistanceFactor);
                }
            }
        } else if (grace > 0) {
            grace--;
        } else {
            if (shadow_view) return report_drawn(0);
            if (fade_step_due()) {
                if (!fade_started) {
                    fade_started = 1;
                    set_alpha_factor(0, kDistanceFactor);
                } else {
                    set_alpha_factor(u8(fade < kFadeStep ? 0 : fade - kFadeStep), kDistanceFactor);
                }
            }
            if (alpha_factor[factor_slot(kDistanceFactor)] == 0) return report_drawn(0);
        }
    }
    drawn = 1;
    return report_drawn(1);
}

// ---- drawing ----------------------------------------------------------------------

Plane* Actor::level_mesh(Plane* m, const View* view, i32* level) {
    i32 n = 0;
    if (view->lod_mode == 0)
        n = m->select_lod(view);
    else if (view->lod_mode == 1)
        n = view->lod_level;
    Plane* chosen = n > 0 ? m->get_lod(&n, true) : nullptr;
    *level = chosen ? n : 0;
    return chosen ? chosen : m;
}

void Actor::prepare_draw(View* view, i32 pass, Plane** list, i32* count, TransformNode** out_node) {
    const i32 now = clock_now();
    *out_node = nullptr;
    if (multi_part) {
        // A body applies no morphs and leaves `draw_mesh` as it was.
        *count = prepare_parts(view, list, now);
    } else {
        i32 level = 0;
        Plane* chosen = mesh;
        if (is_sprite()) {
            build_sprite(view, now, -1);
        } else {
            chosen = level_mesh(mesh, view, &level);
            if (anim) pose(view, chosen, level, now);
        }
        list[0] = chosen;
        *count = 1;
        apply_morphs(chosen, level);
        draw_mesh = chosen;
    }
    if (draw_callback) draw_callback(this, view, pass, list, count, out_node);
    *out_node = nullptr;
}

void Actor::draw(View* view, i32 pass, RunQueue* queue) {
    if (!multi_part && pass == 2 && !mesh->has_pass(2)) return;
    if (pass == 1 && owner && owner->kind == OWNER_UNIT && grace == kGraceCulls) view->actors_drawn_in_range++;
    if (fade_rate != 0.0f) advance_timed_fade();
    if (View::picture_off) {
        draw_unpictured(view, pass, true);
        return;
    }
    // A rider whose turn came first left its drawing to this turn.
    Plane* riding = rider_due && rider && rider->carrier == this ? rider->mesh : nullptr;
    rider_due = 0;
    i32 count = 0;
    TransformNode* unused = nullptr;
    prepare_draw(view, pass, draw_list, &count, &unused);
    if (owner) owner->update_night_light();
    choose_lights();
    if (multi_part) {
        draw_parts(view, pass, draw_list, count);
    } else if (count >= 1 && draw_list[0] && !(pass == 2 && !draw_list[0]->has_pass(2))) {
        Plane* listed = draw_list[0];
        set_mesh_shadow(view, listed);
        if (!riding && carrier && listed == mesh && leaves_drawing_to_carrier(view, pass, queue)) {
            carrier->rider_due = 1;
            return;
        }
        Plane::rider = riding;
        Plane::rider_carrier = listed;
        if (queue)
            listed->draw_queued(view, pass, queue);
        else
            listed->draw(view, pass, texfx_id, nullptr);
        // Taken into the blended call, or left to be drawn here.
        riding = Plane::rider;
        Plane::rider = nullptr;
        Plane::rider_carrier = nullptr;
    }
    // As the rider's own turn would have drawn it (its lights are the
    // group's, its shadow levels set at its turn).
    if (riding) riding->draw_queued(view, pass, queue);
}

bool Actor::leaves_drawing_to_carrier(const View* view, i32 pass, const RunQueue* queue) const {
    const Actor* c = carrier;
    if (!c || c->rider != this || pass != 1 || !queue || view->shadow_pass || !group || c->group != group || !c->drawn)
        return false;
    // The walk hands the carrier to `draw`: not drawn from a merged copy, not
    // taken by its definition's batches (a processor-layout skinned body
    // shown in its own colours never is).
    if (c->multi_part || c->merge_slot || c->color_override || c->fade_mode || !c->mesh ||
        c->model_kind != KIND_SKINNED || c->mesh->kind != kProcessorLayout)
        return false;
    // Its turn comes after this one: the order the walk sorted its opaque
    // actors in, strictly (a tie may fall either way).
    if (!(sort_key < c->sort_key || (sort_key == c->sort_key && depth < c->depth))) return false;
    return !multi_part && model_kind == KIND_STATIC && !anim && morph_count == 0 && mesh && mesh->lod_count == 0 &&
           PlaneBlend::can_ride(mesh);
}

void Actor::draw_unpictured(View* view, i32 pass, bool night_light) {
    if (anim) {
        posed_at = clock_now();
        pose_due = 0;
    }
    i32 count = 0;
    TransformNode* unused = nullptr;
    if (draw_callback) draw_callback(this, view, pass, draw_list, &count, &unused);
    if (night_light && owner) owner->update_night_light();
}

void Actor::queue_sorted(DrawOrderSorter* sorter, View* view, i32 pass) {
    if (!multi_part && pass == 2 && mesh && mesh->all_opaque == 1) return;
    if (View::picture_off) {
        draw_unpictured(view, pass, false);
        return;
    }
    i32 count = 0;
    TransformNode* unused = nullptr;
    prepare_draw(view, pass, draw_list, &count, &unused);
    for (i32 i = 0; i < count; ++i)
        if (draw_list[i]) draw_list[i]->submit_to_sorter(sorter, view, pass);
}

void Actor::set_mesh_shadow(View* view, Plane* target) {
    // Without a shadow reach nothing is near, wherever the actor stands: its
    // sphere is asked only when there is one.
    const float reach = view->shadow_distance;
    bool near = false;
    if (reach > 0.0f) {
        const Sphere sphere = world_sphere(this);
        near = std::sqrt(ground_distance_sq(sphere.centre, view->camera.target)) - sphere.radius < reach;
    }
    target->caster_level = near ? shadow_level : 0;
    target->receiver_level = near ? i8(shadow_style) : 0;
}

// ---- lights --------------------------------------------------------------------

void Actor::choose_lights() {
    if (!group || !group->light_actors) return;
    const i32 lights = group->num_lights;
    if (lights < kLightSlots) {
        light_count = 0;
        return;
    }
    if (!light_slots) light_slots = static_cast<LightChoice*>(MEM_ALLOC_ZERO(kLightSlots * i32(sizeof(LightChoice))));
    const i8 counted = i8(lights < kMaxCountedLights ? lights : kMaxCountedLights);
    if (lights_dirty || light_count != counted) {
        light_count = counted;
        const Sphere sphere = world_sphere(this);
        // The best eight, kept in order by insertion: linear in the lights.
        i32 kept = 0;
        for (i32 n = 0; n < lights; n++) {
            SceneLight* light = group->get_light(n);
            LightChoice c{n, 0.0f, u8(light->is_enabled() ? 1 : 0), u8(light->kind)};
            if (TransformNode* at = light->get_node()) {
                at->update_world(1);
                const float dx = at->world._41 - sphere.centre.x;
                const float dy = at->world._42 - sphere.centre.y;
                const float dz = at->world._43 - sphere.centre.z;
                c.distance_sq = dx * dx + dy * dy + dz * dz;
            }
            if (kept == kLightSlots && !light_before(c, light_slots[kLightSlots - 1])) continue;
            i32 i = kept < kLightSlots ? kept++ : kLightSlots - 1;
            for (; i > 0 && light_before(c, light_slots[i - 1]); i--) light_slots[i] = light_slots[i - 1];
            light_slots[i] = c;
        }
        lights_dirty = 0;
    }
    group->lights_off();
    for (i32 i = 0; i < kLightSlots; i++) {
        if (!light_slots[i].enabled) continue;
        SceneLight* light = group->get_light(light_slots[i].number);
        if (light && light->is_enabled()) light->attach_to_device();
    }
}
