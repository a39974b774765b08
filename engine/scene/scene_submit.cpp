// Scene submission to the draw order: how a view gets and loses its
// draw-order sorter, and how the scene hands the opaque content of its
// visible groups to the sorter every frame (group lights, light sets, group
// meshes and, with the switch on, the actor chains) and draws the rest
// directly. No view of the game has a sorter: the city view switches it off.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_shader_set.h"
#include "engine/model/actor.h"
#include "engine/scene/draw_order_sorter.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"

namespace {

constexpr u32 kAllMaterials = 0x3000001;
constexpr i32 kSortListStep = 128;
// A run of a triangle list stays below these many vertices and indices.
constexpr i32 kRunVertices = 12288;
constexpr i32 kRunIndices = 16383;

// While the view has portal planes for the group, its visibility tests use them.
void add_portal_planes(View* view, const SceneGroup* group) {
    if (!view->use_portals || !view->portal_start_group) return;
    for (i32 i = 0; i < group->portal_plane_count; ++i) view->add_clip_plane(&group->portal_planes[i]);
}

void clear_portal_planes(View* view) {
    if (view->use_portals && view->portal_start_group) view->clear_clip_planes();
}

}  // namespace

// ---- the view's sorter ------------------------------------------------------------

void View::enable_sorter(i32 on) {
    if (on && !sorter) {
        sorter = new (MEM_ALLOC(sizeof(DrawOrderSorter))) DrawOrderSorter();
        sorter->init();
        sorter->attach_pools();
    } else if (!on && sorter) {
        sorter->destroy();
        sorter->~DrawOrderSorter();
        MEM_DEL(sorter);
        sorter = nullptr;
    }
}

bool View::box_reaches_near_plane(const Box3* box) {
    Sphere sphere;
    box->center(&sphere.centre);
    const D3DVECTOR diagonal = {box->max.x - box->min.x, box->max.y - box->min.y, box->max.z - box->min.z};
    sphere.radius = 0.5f * std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z);
    return sphere_reaches_near_plane(&sphere);
}

// ---- the scene's sorted frame -------------------------------------------------------

void Scene::render(View* view) {
    DrawOrderSorter* s = view->sorter;
    if (!s) return;
    s->begin();
    if (sort_group_meshes || sort_actor_chains) {
        for (i32 i = 0; i < visible_count; ++i) {
            add_portal_planes(view, visible[i]);
            visible[i]->submit(s, view, 1);
            clear_portal_planes(view);
        }
    }
    s->flush();
    s->draw(this, view, 1);
    if (sort_group_meshes && sort_actor_chains) return;
    // What did not go to the sorter is drawn as the scene draws its groups;
    // the groups leave out what the sorter took.
    for (i32 i = 0; i < visible_count; ++i) {
        SceneGroup* group = visible[i];
        add_portal_planes(view, group);
        pass_sun_light_index();
        use_light_set(group->light_set);
        group->lights_on();
        group->draw(view, 1, 0, kAllMaterials, false);
        group->draw(view, 1, 0, 0, false);
        group->draw(view, 1, 1, 0, false);
        group->lights_off();
        clear_portal_planes(view);
    }
}

// ---- one group ------------------------------------------------------------------------

void SceneGroup::submit(DrawOrderSorter* s, View* view, i32 pass) {
    for (i32 i = 0; i < num_lights; ++i)
        lights[i]->sorter_light_id = s->find_light(lights[i]->sorter_light_id, lights[i]);
    sorter_light_set_id = s->find_light_set(sorter_light_set_id, this);
    s->entry_key()->light_set_id = sorter_light_set_id;

    if (sort_group_meshes) {
        if (mesh_visible(view)) mesh->submit_to_sorter(s, view, pass);
        if (detail_mesh && detail_mesh->is_ready()) detail_mesh->submit_to_sorter(s, view, pass);
        if (group_actor && group_actor->is_drawable()) group_actor->queue_sorted(s, view, pass);
    }
    if (!sort_actor_chains) return;
    if (view->near_groups_only && !view->box_reaches_near_plane(&bounds)) return;
    if (pass == 1) {
        for (Actor* actor = oldest_actor; actor; actor = actor->group_newer)
            if (actor->cull(view, 1)) actor->queue_sorted(s, view, 1);
    } else if (pass == 2) {
        i32 count = 0;
        for (Actor* actor = oldest_actor; actor; actor = actor->group_newer) {
            if (!actor->cull(view, 2)) continue;
            if (count >= scene->actor_sort_capacity) {
                scene->actor_sort_capacity += kSortListStep;
                scene->actor_sort_list = static_cast<Actor**>(
                    MEM_RESIZE(scene->actor_sort_list, scene->actor_sort_capacity * i32(sizeof(Actor*))));
            }
            scene->actor_sort_list[count++] = actor;
        }
        std::sort(scene->actor_sort_list, scene->actor_sort_list + count, compare_translucent_actors);
        for (i32 i = 0; i < count; ++i) scene->actor_sort_list[i]->queue_sorted(s, view, 2);
    }
}

void SceneGroup::draw_lit(View* view, i32 pass) {
    for (i32 i = 0; i < num_lights; ++i)
        if (lights[i]->is_enabled()) lights[i]->attach_to_device();
    if (pass == 1 && !(view->sorter && sort_group_meshes)) {
        if (mesh_visible(view)) mesh->draw(view, pass, 0, nullptr);
        if (detail_mesh && detail_mesh->is_ready()) detail_mesh->draw(view, pass, 0, nullptr);
        if (group_actor && group_actor->is_drawable()) group_actor->draw(view, pass);
    }
    for (i32 i = num_lights - 1; i >= 0; --i)
        if (lights[i]->is_enabled()) lights[i]->detach_from_device();
}

void SceneGroup::submit_triangles(DrawOrderSorter* s, TransformNode* nodes, i32 node_count, const void* vertices,
                                  const u16* indices, i32 v, i32 n) {
    if (!vertices || !indices || v <= 0 || n <= 0) return;
    if (v < kRunVertices && n < kRunIndices) {
        s->add_indexed(vertices, indices, {v, 0, v, 0, n, n / 3, nodes, node_count});
        return;
    }
    if (v < kRunVertices) {
        for (i32 start = 0; start < n; start += kRunIndices) {
            const i32 length = std::min(kRunIndices, n - start);
            s->add_indexed(vertices, indices, {v, 0, v, start, start + length, length / 3, nodes, node_count});
        }
        return;
    }
    // Whole triangles, each run as long as its index range stays below the
    // vertex limit; a triangle that alone spans the limit is left out.
    for (i32 start = 0; start + 3 <= n;) {
        i32 low = kRunVertices * 8, high = -1, end = start;
        while (end + 3 <= n) {
            i32 lo = low, hi = high;
            for (i32 k = 0; k < 3; ++k) {
                lo = std::min(lo, i32(indices[end + k]));
                hi = std::max(hi, i32(indices[end + k]));
            }
            if (hi - lo + 1 >= kRunVertices) break;
            low = lo;
            high = hi;
            end += 3;
        }
        if (end == start) {
            start += 3;
            continue;
        }
        const i32 length = end - start;
        s->add_indexed(vertices, indices, {v, low, high + 1, start, end, length / 3, nodes, node_count});
        start = end;
    }
}
