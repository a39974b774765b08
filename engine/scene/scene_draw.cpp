// Drawing a scene into a view: the sky, the visible groups in the opaque,
// translucent and glow passes, the scene's own meshes, the per-frame
// occluder selection and the billboards after the scene.
#include <cmath>
#include <cstring>

#include <algorithm>

#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/fx/billboard.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/merged_statics.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"

namespace {

constexpr u32 kAllMaterials = 0x3000001;
constexpr i32 kOccluderShadeMode = 14;
constexpr float kFadeStart = 1450.0f;
constexpr float kFadeEnd = 3072.0f;
// The actor sort buffer grows by this many entries and stays allocated.
constexpr i32 kSortListStep = 128;
constexpr i32 kDefaultTier = 1;

void draw_scene_mesh(Plane* mesh, View* view, i32 pass) {
    if (mesh && mesh->is_ready()) mesh->draw(view, pass, 0, nullptr);
}

i32 tier_of(Actor* actor) { return actor->owner ? actor->owner->kind_tier() : kDefaultTier; }

// By sort key, then nearer first.
bool opaque_entry_before(const ActorSortEntry& a, const ActorSortEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.depth < b.depth;
}

// Sorts a group's listed actors. A list already in strict order (no two
// entries alike) is left as it is: the sort would keep it so. Otherwise
// std::sort runs on the chain's order as it always has, so that actors of
// equal keys keep the order it gives them (it decides what is drawn over
// what). The comparison is inlined and reads the copied keys.
template <typename Before>
void sort_actor_entries(ActorSortEntry* keys, i32 count, Before before) {
    i32 i = 1;
    while (i < count && before(keys[i - 1], keys[i])) ++i;
    if (i < count) std::sort(keys, keys + count, before);
}

// By tier, then farther first.
bool translucent_before(Actor* a, Actor* b) {
    const i32 ta = tier_of(a);
    const i32 tb = tier_of(b);
    if (ta != tb) return ta < tb;
    return a->depth > b->depth;
}

// The scene's free actors that are drawable and pass the cull of `pass`.
void draw_listed_actors(Scene* scene, View* view, i32 pass) {
    for (i32 n = 1; n <= scene->actor_count(); ++n) {
        Actor* actor = scene->get_actor(n);
        if (actor && actor->is_drawable() && actor->cull(view, pass)) actor->draw(view, pass);
    }
}

}  // namespace

bool compare_translucent_actors(Actor* a, Actor* b) { return translucent_before(a, b); }

// ---- the entry ---------------------------------------------------------------

void Scene::draw(View* view) {
    view->update_matrices();
    view->frustum_held = view->frustum_stamp == view->drawn_frustum_stamp ? 1 : 0;
    view->drawn_frustum_stamp = view->frustum_stamp;
    draw_sky(view);
    draw_sky_billboards(view);
    view->arm_user_clip_planes();
    select_occluders(view);
    lights_on();
    current_light_set = 0;
    if (needs_visibility(view)) collect_visible(view);

    if (stencil_marks_on() && sys3d.stencil_bits >= 4) {
        // The render paths set the reference value per mesh.
        sys3d.set_stencilenable(1);
        IDirect3DDevice9* device = sys3d.device;
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    }

    if (hdr_pass == 2) {
        // The glow pass draws the visible list of the pass before it again.
        draw_pass(view, 3);
    } else {
        draw_counter = 1;
        draw_pass(view, 1);
        draw_scene_mesh(shadow_mesh, view, 1);
        draw_listed_actors(this, view, 1);
        draw_scene_mesh(extra_mesh, view, 1);
        if (occluder_debug) draw_scene_mesh(occluder_mesh, view, 1);
        draw_scene_mesh(shadow_mesh, view, 2);
        draw_pass(view, 2);
        draw_listed_actors(this, view, 2);
        draw_scene_mesh(extra_mesh, view, 2);
    }

    // Portal planes hold for one frame.
    if (view->use_portals)
        for (i32 i = visible_count - 1; i >= 0; --i) visible[i]->portal_plane_count = 0;
    // A last group with a light set of its own left the scene lights off.
    if (current_light_set == 0)
        lights_off();
    else
        settle_wanted_lights();
    end_occluders();
    view->disarm_user_clip_planes();
}

bool Scene::needs_visibility(View* view) const {
    (void)view;
    return hdr_pass != 2;
}

// ---- sky --------------------------------------------------------------------

void Scene::draw_sky(View* view) {
    if (!sky_switch || view->shadow_pass) return;
    if (sky_mesh) draw_sky_mesh(view, sky_mesh);
    if (sky_layer_mesh) draw_sky_mesh(view, sky_layer_mesh);
}

void Scene::draw_sky_mesh(View* view, Plane* mesh) {
    if (view->camera.projection != 0) return;
    if (!mesh->is_ready()) return;
    if (view->billboard_flag && !mesh->passes_detail_filter(view)) return;
    if (hdr_pass == 2 && !mesh->is_glow()) return;
    TransformNode* camera = view->get_camera_node();
    camera->update_world(1);
    // The sky follows the camera horizontally and stays below it.
    if (mesh->nodes) {
        TransformNode* node = &mesh->nodes[0];
        node->local._41 = camera->world._41;
        node->local._42 = camera->world._42;
        node->local._43 = view->sky_height_set ? view->sky_height : 0.9f * camera->world._43;
        node->touch();
    }
    mesh->draw(view, 1, 0, nullptr);
}

namespace {

// Orients the billboard and draws its quad in pass 1 when its sphere is in view.
void draw_billboard(Billboard* billboard, View* view) {
    billboard->orient(view);
    const Sphere sphere{billboard->cull_center(view), billboard->cull_radius()};
    if (view->test_sphere(&sphere, 0.0f) != 0) billboard->plane()->draw(view, 1, 0, nullptr);
}

}  // namespace

void Scene::draw_sky_billboards(View* view) {
    if (!sky_switch || view->shadow_pass || hdr_pass == 2) return;
    const i32 fog = view->get_fog_enabled();
    const u8 shadow_use = view->get_shadow_use();
    view->set_fog_enabled(0);
    view->set_shadow_use(0);
    for (i32 i = 0; i < billboard_count; ++i) {
        Billboard* billboard = billboards[i];
        if (!billboard->is_created() || billboard->layer != Billboard::kSkyLayer) continue;
        // A reflection shows only what stands above its mirror.
        if (view->billboard_flag && billboard->cull_center(view).z <= view->mirror_height) continue;
        draw_billboard(billboard, view);
    }
    view->set_shadow_use(shadow_use);
    view->set_fog_enabled(fog);
}

void Scene::draw_billboards(View* view) {
    if (view->shadow_pass) return;
    for (i32 i = 0; i < billboard_count; ++i) {
        Billboard* billboard = billboards[i];
        if (!billboard->is_created() || billboard->layer == Billboard::kSkyLayer) continue;
        if (billboard->plane()->owner_kind == MESH_OWNER_BILLBOARD_HEIGHT_CLIP && !view->billboard_flag)
            billboard->orient(view);
        else
            draw_billboard(billboard, view);
    }
    // The queue is drawn as it stands and emptied for the next frame.
    if (!billboard_queue) return;
    for (BillboardQueueNode* node = billboard_queue->next; node; node = node->next)
        if (Plane* mesh = node->billboard->plane()) mesh->draw(view, 1, 0, nullptr);
    billboard_queue->destroy();
}

void Scene::queue_billboard(Billboard* billboard) {
    if (!billboard_queue || !billboard) return;
    BillboardQueueNode* at = billboard_queue;
    while (at->next && at->next->billboard->sort_value >= billboard->sort_value) at = at->next;
    at->next = new BillboardQueueNode{billboard, at->next};
}

// ---- occluders --------------------------------------------------------------

void Scene::select_occluders(View* view) {
    if (!occluders_enabled) {
        selected_occluders = 0;
        return;
    }
    view->update_matrices();
    selected_occluders = 0;
    // Each accepted record moves to the front; the record swapped into its
    // place has not been tested yet, so the same position is tested again.
    i32 i = num_occluders - 1;
    while (i >= selected_occluders) {
        if (!view->build_occluder(&occluders[i])) {
            --i;
            continue;
        }
        if (i != selected_occluders) {
            Occluder t = occluders[i];
            occluders[i] = occluders[selected_occluders];
            occluders[selected_occluders] = t;
        }
        ++selected_occluders;
    }
    if (occluder_debug) build_occluder_mesh();
}

void Scene::build_occluder_mesh() {
    if (occluder_mesh) occluder_mesh->clear();
    if (selected_occluders == 0) return;
    if (!occluder_mesh) {
        occluder_mesh = mem_new<Plane>(4, 1);
        occluder_mesh->alloc(0, 0, 0, 1);
        occluder_mesh->owner_kind = MESH_OWNER_OCCLUDER_DEBUG;
    }
    Plane* m = occluder_mesh;
    // Emptying the mesh drops its material; the one material is made again.
    if (m->material_count == 0) {
        i32 k = m->reserve_materials(1);
        m->materials[k].shade_mode = kOccluderShadeMode;
        m->materials[k].set_ambient(ColorBGRA{0, 0, 0, 255});
    }
    for (i32 o = 0; o < selected_occluders; ++o) {
        i32 v = m->reserve_vertices(4, 16);
        i32 size = 0;
        u8* bytes = static_cast<u8*>(m->get_vertices(&size));
        for (i32 c = 0; c < 4; ++c) {
            u8* vertex = bytes + i64(v + c) * size;
            std::memcpy(vertex, &occluders[o].corners[c], sizeof(D3DVECTOR));
            std::memcpy(vertex + 12, &default_material_color, sizeof(ColorBGRA));
            std::memset(vertex + 16, 0, 8);
        }
        // Both faces of the quad.
        i32 t = m->reserve_triangles(4, 8);
        u16 a = u16(v), b = u16(v + 1), c = u16(v + 2), d = u16(v + 3);
        m->set_triangle(t, 0, b, a, c);
        m->set_triangle(t + 1, 0, c, a, d);
        m->set_triangle(t + 2, 0, b, c, a);
        m->set_triangle(t + 3, 0, a, c, d);
    }
    m->invalidate(Plane::CHANGE_ALL);
    m->sort_triangles_by_material(1);
}

// ---- passes and groups ------------------------------------------------------

void Scene::draw_pass(View* view, i32 pass) {
    switch (pass) {
    case 1:
        draw_groups(view, 1, 1, 0);
        draw_groups(view, 1, 0, 0);
        break;
    case 2:
        draw_groups(view, 2, 0, 0);
        if (!tier_passes) {
            draw_groups(view, 2, 1, 0);
        } else {
            reset_tier_counts();
            draw_groups(view, 2, 1, 1);
            draw_groups(view, 2, 2, 2);
            draw_groups(view, 2, 3, 2);
        }
        break;
    case 3: draw_groups(view, 3, 1, 0); break;
    default: break;
    }
}

bool Scene::lights_when_drawn = true;

void Scene::draw_groups(View* view, i32 pass, i32 tier, i32 mode) {
    // Translucent groups are drawn farthest first: the list is in draw order.
    bool backwards = pass == 2;
    for (i32 k = 0; k < visible_count; ++k) {
        SceneGroup* group = visible[backwards ? visible_count - 1 - k : k];
        if (mode == 2 && group->tier_counts[tier] == 0) continue;
        pass_sun_light_index();
        const bool portal_planes = view->use_portals && view->portal_start_group;
        if (portal_planes)
            for (i32 i = 0; i < group->portal_plane_count; ++i) view->add_clip_plane(&group->portal_planes[i]);
        // A shader set reads the sun's slot at each visit (above), as the
        // visit before left it: the switch is made at once for it.
        if (lights_when_drawn && !sys3d.vertex_shader_set)
            want_light_set(group->light_set);
        else
            use_light_set(group->light_set);
        // A group without lights of its own has none to put on or take off.
        if (group->num_lights > 0 && lights_when_drawn)
            want_group_lights(group);
        else if (group->num_lights > 0)
            group->lights_on();
        if (tier == 0) {
            group->draw(view, pass, 0, kAllMaterials, mode == 1);
            group->draw(view, pass, 0, 0, mode == 1);
        } else {
            group->draw(view, pass, tier, 0, mode == 1);
        }
        if (group->num_lights > 0) group->lights_off();
        if (portal_planes) view->clear_clip_planes();
    }
}

void Scene::use_light_set(u8 light_set) {
    if (light_set == current_light_set) return;
    if (light_set)
        lights_off();
    else
        lights_on();
    current_light_set = light_set;
}

void Scene::want_light_set(u8 light_set) {
    if (light_set == current_light_set) return;
    want_scene_lights(this, light_set == 0);
    current_light_set = light_set;
}

void Scene::reset_tier_counts() {
    for (i32 i = 0; i < visible_count; ++i) visible[i]->reset_tier_counts();
}

// ---- one group --------------------------------------------------------------

void SceneGroup::draw(View* view, i32 pass, i32 tier, u32 filter, bool count_tiers) {
    // What a view's sorter took in pass 1 is not drawn again here.
    const bool sorted = pass == 1 && view->sorter;
    if (tier == 0) {
        if (sorted && sort_group_meshes) return;
        if (filter != 0) {
            if (mesh_visible(view)) mesh->draw_filtered(view, pass, i32(filter), 0);
            return;
        }
        if (detail_mesh && detail_mesh->is_ready() && fade_detail_mesh(view)) detail_mesh->draw(view, pass, 0, nullptr);
        if (group_actor && group_actor->is_drawable() && fade_group_actor(view)) group_actor->draw(view, pass);
        return;
    }
    if (sorted && sort_actor_chains) return;
    draw_actor_chain(view, pass, tier, count_tiers);
}

i32 SceneGroup::count_unmerged_statics(i32* waiting) const {
    i32 could_join = 0;
    *waiting = 0;
    for (const Actor* actor = oldest_actor; actor; actor = actor->group_newer) {
        if (!actor->stays_put || actor->merge_slot) continue;
        if (MergedStatics::mergeable(actor))
            ++could_join;
        else if (!actor->mesh || !actor->mesh->is_ready())
            ++*waiting;
    }
    return could_join;
}

MergedStatics* SceneGroup::merged_statics_for(View* view, i32 pass) {
    // The copy stands for its members where each would draw alone with the
    // group's own lights: not in a shadow map, not in a view that sorts its
    // actors itself, not while nothing is drawn, and not where each actor
    // picks its own best lights of the group (a group with fewer lights than
    // an actor may pick lights every actor with all of them).
    if (pass != 1 || view->shadow_pass || View::picture_off || view->actor_sort_callback ||
        (light_actors && num_lights >= Actor::kLightSlots))
        return nullptr;
    if (statics_dirty) {
        // A joined actor first takes the place of a member that left, where
        // that member's copy is its own to the bit, else is added to the copy
        // as it stands (which keeps the left places: a busy room's places all
        // held after a while, its cutlery laid again adopts). The copy is
        // made anew when it cannot take them, and when more could join it
        // than were left out when it was last made (no room), so that what
        // never fits does not remake it every frame; looked at until every
        // flagged actor's model is ready.
        if (merged_statics && merged_statics->member_count() > 0)
            for (Actor* actor = oldest_actor; actor; actor = actor->group_newer)
                if (actor->stays_put && !actor->merge_slot) merged_statics->adopt(actor);
        i32 waiting = 0;
        const i32 could_join = count_unmerged_statics(&waiting);
        if (could_join > statics_left_out) {
            if (!merged_statics) merged_statics = mem_new<MergedStatics>();
            if (statics_left_out > 0 || !merged_statics->append(this)) merged_statics->build(this);
            statics_left_out = count_unmerged_statics(&waiting);
        }
        if (waiting == 0) statics_dirty = 0;
    }
    if (merged_statics && merged_statics->edits_unseen()) merged_statics->follow_edits();
    return merged_statics && merged_statics->member_count() > 0 ? merged_statics : nullptr;
}

namespace {

// A place in the scene's sort list for one more actor of the group being
// drawn; the list grows by steps and stays allocated.
void make_sort_room(Scene* scene, i32 count) {
    if (count < scene->actor_sort_capacity) return;
    scene->actor_sort_capacity += kSortListStep;
    scene->actor_sort_list =
        static_cast<Actor**>(MEM_RESIZE(scene->actor_sort_list, scene->actor_sort_capacity * i32(sizeof(Actor*))));
    scene->actor_sort_keys = static_cast<ActorSortEntry*>(
        MEM_RESIZE(scene->actor_sort_keys, scene->actor_sort_capacity * i32(sizeof(ActorSortEntry))));
}

// Whether the translucent pass skips the actor: its mesh has nothing for it.
bool without_translucent_parts(const Actor* actor) { return actor->mesh && !actor->mesh->has_pass(2); }

}  // namespace

void SceneGroup::draw_actor_chain(View* view, i32 pass, i32 tier, bool count_tiers) {
    if (pass == 2) {
        draw_translucent_tier(view, tier, count_tiers);
        return;
    }
    // Pass 1 and the glow pass draw tier 1 only.
    if (tier != 1) return;
    // What the translucent pass kept of the chain holds until it is culled again.
    if (pass == 1) later_tiers_valid = 0;
    MergedStatics* merged = merged_statics_for(view, pass);
    if (merged) merged->clear_marks();
    i32 count = 0;
    for (Actor* actor = oldest_actor; actor; actor = actor->group_newer) {
        if (!actor->cull(view, pass)) {
            if (pass == 1) actor->draw_stamp = 0;
            if (merged && actor->merge_slot) merged->bridge(actor);
            continue;
        }
        if (merged && actor->merge_slot && merged->take(actor, view)) {
            actor->draw_stamp = scene->draw_counter++;
            continue;
        }
        make_sort_room(scene, count);
        scene->actor_sort_list[count] = actor;
        scene->actor_sort_keys[count] = ActorSortEntry{actor->sort_key, actor->depth, actor};
        ++count;
    }
    if (merged) merged->draw(view, pass);
    if (count == 0) return;
    Actor** list = scene->actor_sort_list;
    ActorSortEntry* keys = scene->actor_sort_keys;
    const bool by_callback = view->actor_sort_callback != nullptr;
    if (by_callback)
        view->actor_sort_callback(pass, view, list, count);
    else
        sort_actor_entries(keys, count,
                           [](const ActorSortEntry& a, const ActorSortEntry& b) { return opaque_entry_before(a, b); });

    // The opaque runs are drawn by state at the chain's end where every actor
    // is drawn with the group's lights: an actor that picks its own would
    // leave its lights to the runs held after it.
    RunQueue* queue =
        pass == 1 && !by_callback && !view->shadow_pass && !(light_actors && num_lights >= Actor::kLightSlots)
            ? &scene->run_queue
            : nullptr;
    ActorDef::BatchList pending{nullptr, nullptr};
    for (i32 i = 0; i < count; ++i) {
        Actor* actor = by_callback ? list[i] : keys[i].actor;
        const bool taken = !actor->multi_part && actor->def && actor->def->queue_batched(actor, view, pass, &pending);
        if (!taken) actor->draw(view, pass, queue);
        if (pass != 3) actor->draw_stamp = scene->draw_counter++;
    }
    while (ActorDef* def = pending.first) def->flush_batches(view, pass, -1);
    if (queue) queue->draw(view);
}

void SceneGroup::draw_translucent_tier(View* view, i32 tier, bool count_tiers) {
    // The drawn actors of the tier in chain order, handed to `f`: from the
    // chain, or from what the walk of tier 1 kept of it this pass. That walk
    // (`counting`) counts every actor's tier and keeps the drawn ones of the
    // other tiers.
    const bool from_kept = !count_tiers && tier != 1 && later_tiers_valid;
    auto each_of_tier = [&](bool counting, auto&& f) {
        if (from_kept) {
            for (i32 i = 0; i < later_tier_count; ++i)
                if (later_tiers[i].tier == tier) f(later_tiers[i].actor);
            return;
        }
        const bool keep = counting && tier == 1;
        if (keep) later_tier_count = 0;
        for (Actor* actor = oldest_actor; actor; actor = actor->group_newer) {
            if (!counting) {
                // An actor culled is not asked its tier.
                if (actor->drawn && tier_of(actor) == tier) f(actor);
                continue;
            }
            const i32 own_tier = tier_of(actor);
            if (own_tier >= 0 && own_tier < kTiers) tier_counts[own_tier]++;
            if (!actor->drawn) continue;
            if (own_tier == tier) {
                f(actor);
            } else if (keep) {
                if (later_tier_count >= later_tier_capacity) {
                    later_tier_capacity += kSortListStep;
                    later_tiers =
                        static_cast<TierEntry*>(MEM_RESIZE(later_tiers, later_tier_capacity * i32(sizeof(TierEntry))));
                }
                later_tiers[later_tier_count++] = TierEntry{actor, own_tier};
            }
        }
        if (keep) later_tiers_valid = 1;
    };
    // Only the actors with translucent parts are listed and sorted, farther
    // first as translucent_before orders. The order std::sort makes of the
    // tier's whole list decides the order of equal depths, so where two
    // listed actors stand at one depth the whole list is listed and sorted
    // as the draw has always done; without such ties the order is the
    // depths' own, whatever else the list held. A view's own sort is given
    // the whole list.
    const bool by_callback = view->actor_sort_callback != nullptr;
    const auto farther = [](const ActorSortEntry& a, const ActorSortEntry& b) { return a.depth > b.depth; };
    ActorSortEntry* keys = scene->actor_sort_keys;
    i32 count = 0;
    bool whole = by_callback;
    for (bool counting = count_tiers;; counting = false) {
        count = 0;
        i32 skipped = 0;
        each_of_tier(counting, [&](Actor* actor) {
            if (!whole && without_translucent_parts(actor)) {
                ++skipped;
                return;
            }
            make_sort_room(scene, count);
            scene->actor_sort_list[count] = actor;
            scene->actor_sort_keys[count] = ActorSortEntry{actor->sort_key, actor->depth, actor};
            ++count;
        });
        if (count == 0) return;
        keys = scene->actor_sort_keys;
        if (by_callback) break;
        sort_actor_entries(keys, count, farther);
        if (whole || skipped == 0) break;
        bool strict = true;
        for (i32 i = 1; i < count && strict; ++i) strict = farther(keys[i - 1], keys[i]);
        if (strict) break;
        whole = true;
    }
    Actor** list = scene->actor_sort_list;
    if (by_callback) view->actor_sort_callback(2, view, list, count);
    ActorDef::BatchList pending{nullptr, nullptr};
    for (i32 i = 0; i < count; ++i) {
        Actor* actor = by_callback ? list[i] : keys[i].actor;
        if (without_translucent_parts(actor)) continue;
        const bool taken = !actor->multi_part && actor->def && actor->def->queue_batched(actor, view, 2, &pending);
        if (!taken) actor->draw(view, 2, nullptr);
        actor->draw_stamp = scene->draw_counter++;
    }
    while (ActorDef* def = pending.first) def->flush_batches(view, 2, -1);
}

bool SceneGroup::mesh_visible(View* view) const {
    if (!mesh || !mesh->is_ready()) return false;
    if (mesh->owner_kind == MESH_OWNER_SWITCHED_10 && !owner_kind10_switch) return false;
    if (mesh->owner_kind == MESH_OWNER_SWITCHED_3 && !owner_kind3_switch) return false;
    if (view->billboard_flag && !mesh->passes_detail_filter(view)) return false;
    if (bounding_sphere.radius == 0.0f) return true;
    return view->test_sphere(&bounding_sphere, 0.0f) != 0 && !view->sphere_occluded(&bounding_sphere, 0.0f);
}

namespace {

float ground_distance(const View* view, const Box3& bounds) {
    D3DVECTOR centre;
    bounds.center(&centre);
    float dx = view->camera.target.x - centre.x;
    float dy = view->camera.target.y - centre.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool fade_mesh_by_distance(Plane* mesh, float d) {
    if (d <= kFadeStart) {
        if (mesh) mesh->flags_a &= u8(~Plane::FLAG_A_TINT);
        return true;
    }
    if (d > kFadeEnd) return false;
    if (!mesh) return true;
    mesh->flags_a |= Plane::FLAG_A_TINT;
    i32 alpha = i32((d - kFadeStart) / (kFadeEnd - kFadeStart) * -255.0f + 255.0f);
    ColorRGBA tint = {255, 255, 255, u8(alpha)};
    mesh->color.copy_color_swap_rb(tint);
    for (i32 i = 0; i < mesh->material_count; ++i) mesh->materials[i].flags &= ~0xF00u;
    return true;
}

bool SceneGroup::fade_detail_mesh(View* view) {
    return fade_mesh_by_distance(detail_mesh, ground_distance(view, bounds));
}

bool SceneGroup::fade_group_actor(View* view) {
    return fade_mesh_by_distance(group_actor ? group_actor->mesh : nullptr, ground_distance(view, bounds));
}
