#include "engine/scene/scene_group.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/merged_statics.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"

namespace {

// A group's mesh read from a record (the city's ground) comes without its
// run table, and each frame's draw would then find a material's run
// triangle by triangle. Triangles that already lie grouped by material get
// the table, which reorders nothing; interleaved ones are drawn as they lie.
void table_grouped_runs(Plane* mesh) {
    if (mesh->material_ends || mesh->shared || mesh->material_count < 2 || mesh->triangle_count < 2 ||
        !mesh->triangle_materials)
        return;
    std::vector<u8> seen(size_t(mesh->material_count), 0);
    for (i32 t = 0; t < mesh->triangle_count; ++t) {
        const i32 m = mesh->triangle_materials[t];
        if (m >= mesh->material_count) return;
        if (t > 0 && m == mesh->triangle_materials[t - 1]) continue;
        if (seen[size_t(m)]) return;
        seen[size_t(m)] = 1;
    }
    mesh->sort_triangles_by_material(0);
}

}  // namespace

static_assert(std::is_trivially_copyable_v<SceneGroup>, "SceneGroup is cleared byte by byte");
void SceneGroup::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void SceneGroup::init(const Box3* box) {
    free();
    bounds = *box;
    mesh = nullptr;
    detail_mesh = nullptr;
    group_actor = nullptr;
    light_set = 0;
    shown = 1;
}

void SceneGroup::free() {
    portal_plane_count = 0;
    // A portal shared with another group leaves that group's list too.
    remove_portals();
    clear_actors();
    if (merged_statics) {
        merged_statics->free();
        mem_delete(merged_statics);
        merged_statics = nullptr;
    }
    statics_dirty = 0;
    statics_left_out = 0;
    clear_lights();
    if (lights) MEM_DEL(lights);
    lights = nullptr;
    light_capacity = 0;
    delete_mesh(mesh);
    delete_mesh(detail_mesh);
    if (group_actor) {
        if (ActorDef* def = group_actor->def) {
            def->destroy();
            delete def;
            group_actor->def = nullptr;
        }
        group_actor->free();
        delete group_actor;
    }
    group_actor = nullptr;
    if (reflectors) MEM_DEL(reflectors);
    reflectors = nullptr;
    num_reflectors = reflector_capacity = 0;
    if (later_tiers) MEM_DEL(later_tiers);
    later_tiers = nullptr;
    later_tier_count = later_tier_capacity = 0;
}

void SceneGroup::destroy() { free(); }

void SceneGroup::set_mesh(Plane* new_mesh, const Sphere* sphere) {
    if (new_mesh == mesh) return;
    delete_mesh(mesh);
    mesh = new_mesh;
    if (mesh) table_grouped_runs(mesh);
    bounding_sphere = *sphere;
    if (mesh) mesh->set_reflector_group(this);
}

// ---- actor chain ------------------------------------------------------------
// The chain links live in the actors, oldest to newest.

namespace {

void unlink_actor(SceneGroup* g, Actor* actor) {
    if (actor->group_older)
        actor->group_older->group_newer = actor->group_newer;
    else if (g->oldest_actor == actor)
        g->oldest_actor = actor->group_newer;
    if (actor->group_newer)
        actor->group_newer->group_older = actor->group_older;
    else if (g->newest_actor == actor)
        g->newest_actor = actor->group_older;
    actor->group_older = actor->group_newer = nullptr;
}

}  // namespace

void SceneGroup::add_actor(Actor* actor) {
    if (actor->group) {
        actor->group->later_tiers_valid = 0;
        unlink_actor(actor->group, actor);
    }
    later_tiers_valid = 0;
    actor->group_older = newest_actor;
    actor->group_newer = nullptr;
    if (newest_actor)
        newest_actor->group_newer = actor;
    else
        oldest_actor = actor;
    newest_actor = actor;
    actor->set_group(this);
}

void SceneGroup::remove_actor(Actor* actor) {
    if (!actor->group) return;
    actor->group->later_tiers_valid = 0;
    unlink_actor(actor->group, actor);
    actor->set_group(nullptr);
}

void SceneGroup::clear_actors() {
    later_tiers_valid = 0;
    while (Actor* actor = newest_actor) {
        newest_actor = actor->group_older;
        actor->group_older = actor->group_newer = nullptr;
        actor->set_group(nullptr);
    }
    oldest_actor = nullptr;
    newest_actor = nullptr;
}

// ---- lights -----------------------------------------------------------------

void SceneGroup::clear_lights() {
    if (wanted_group_lights() == this) drop_wanted_lights();
    while (num_lights > 0) {
        SceneLight* light = lights[--num_lights];
        light->detach_from_device();
        light->free();
        delete light;
    }
}

SceneLight* SceneGroup::add_light() { return light_list_add(&lights, &num_lights, &light_capacity); }

void SceneGroup::remove_light(SceneLight* light) { light_list_remove(lights, &num_lights, light); }

SceneLight* SceneGroup::get_light(i32 n) const {
    if (n < 0 || n >= num_lights) return nullptr;
    return lights[n];
}

void SceneGroup::lights_on() {
    AmbientBatch batch;
    for (i32 i = 0; i < num_lights; ++i)
        if (lights[i]->is_enabled()) lights[i]->attach_to_device();
}

void SceneGroup::lights_off() {
    // Wanted but never put on: nothing drawn needed them.
    if (wanted_group_lights() == this) drop_wanted_lights();
    AmbientBatch batch;
    // Only lights on the device are taken off. The wishes an off light's
    // detach would make first (another group's lights, a scene's) hold none
    // of this group's lights, so made now or at the next draw they leave the
    // same lights on.
    for (i32 i = num_lights - 1; i >= 0; --i)
        if (lights[i]->on_device && lights[i]->is_enabled()) lights[i]->detach_from_device();
}

void SceneGroup::reset_tier_counts() {
    for (i32 tier = 1; tier < kTiers; ++tier) tier_counts[tier] = 0;
    later_tiers_valid = 0;
}

// ---- reflectors -------------------------------------------------------------

void SceneGroup::add_reflector(Plane* reflector) {
    if (num_reflectors >= reflector_capacity) {
        reflector_capacity += 4;
        reflectors = static_cast<Plane**>(MEM_RESIZE(reflectors, reflector_capacity * i32(sizeof(Plane*))));
    }
    reflectors[num_reflectors++] = reflector;
}

void SceneGroup::remove_reflector(Plane* reflector) {
    for (i32 i = num_reflectors - 1; i >= 0; --i) {
        if (reflectors[i] != reflector) continue;
        reflectors[i] = reflectors[num_reflectors - 1];
        --num_reflectors;
        return;
    }
}
