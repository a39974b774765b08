#include "engine/scene/scene.h"

#include <cstring>
#include <type_traits>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/fx/billboard.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_index.h"
#include "engine/scene/scene_light.h"

namespace {

// Billboards added beyond the room there is grow it by this many.
constexpr i32 kBillboardGrowStep = 16;

// Grows a tracked array of pointers to `capacity` entries.
template <typename T>
T** grow_pointers(T** array, i32 capacity, const char* file, int line) {
    return static_cast<T**>(mem.resize(array, capacity * i32(sizeof(T*)), file, line));
}

// Frees a tracked block when there is one and clears the reference.
template <typename T>
void free_block(T*& block) {
    if (block) MEM_DEL(block);
    block = nullptr;
}

// Removes entry n of an array of `count` entries, closing the gap.
template <typename T>
void close_gap(T* array, i32 n, i32 count) {
    std::memmove(&array[n], &array[n + 1], size_t(count - n - 1) * sizeof(T));
}

}  // namespace

SkyPlane::~SkyPlane() {
    release_data();
    free();
}

void BillboardQueueNode::destroy() {
    if (!next) return;
    next->destroy();
    delete next;
    next = nullptr;
}

// ---- lifetime ---------------------------------------------------------------

static_assert(std::is_trivially_copyable_v<Scene>, "Scene is cleared byte by byte");
void Scene::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void Scene::init() {
    free();
    num_groups = 0;
    num_lights = 0;
    flags = 0;
    billboard_queue = new BillboardQueueNode{};
}

void Scene::reserve_actor_sort(i32 n) {
    if (n <= actor_sort_capacity) return;
    actor_sort_list = static_cast<Actor**>(MEM_RESIZE(actor_sort_list, n * i32(sizeof(Actor*))));
    actor_sort_keys = static_cast<ActorSortEntry*>(MEM_RESIZE(actor_sort_keys, n * i32(sizeof(ActorSortEntry))));
    actor_sort_capacity = n;
}

void Scene::free() {
    clear(nullptr);
    free_block(occluders);
    num_occluders = occluder_capacity = 0;
    selected_occluders = 0;
    free_block(actor_sort_list);
    free_block(actor_sort_keys);
    actor_sort_capacity = 0;
    run_queue.release();
    free_block(visible);
    visible_count = visible_capacity = 0;
    free_block(groups);
    num_groups = group_capacity = 0;
    free_block(lights);
    num_lights = light_capacity = 0;
    free_block(actors);
    num_actors = actor_capacity = 0;
    delete_mesh(occluder_mesh);
    occluder_debug = 0;
    occluders_enabled = 1;
    free_billboards();
    if (billboard_queue) {
        billboard_queue->destroy();
        delete billboard_queue;
        billboard_queue = nullptr;
    }
    free_block(query_list);
}

void Scene::destroy() { free(); }

void Scene::clear(const Box3* box) {
    free_index();
    while (num_occluders > 0) remove_occluder(num_occluders - 1);
    while (num_groups > 0) {
        SceneGroup* group = groups[--num_groups];
        group->destroy();
        delete group;
    }
    clear_lights();
    set_mesh(nullptr);
    set_sky_layer(nullptr);
    set_aux_mesh(nullptr);
    if (box) bounds = *box;
    free_extra_mesh();
    clear_actors();
    free_shadow_mesh();
}

// ---- scene meshes -----------------------------------------------------------

void Scene::set_mesh(Plane* mesh) {
    if (mesh == sky_mesh) return;
    mem_delete(static_cast<SkyPlane*>(sky_mesh));
    sky_mesh = mesh;
}

void Scene::set_sky_layer(Plane* mesh) {
    if (mesh == sky_layer_mesh) return;
    mem_delete(static_cast<SkyPlane*>(sky_layer_mesh));
    sky_layer_mesh = mesh;
}

void Scene::set_extra_mesh(Plane* mesh) {
    if (mesh == extra_mesh) return;
    free_extra_mesh();
    extra_mesh = mesh;
}

void Scene::free_extra_mesh() { delete_mesh(extra_mesh); }

void Scene::set_shadow_mesh(Plane* mesh) {
    if (mesh == shadow_mesh) return;
    free_shadow_mesh();
    shadow_mesh = mesh;
}

void Scene::free_shadow_mesh() { delete_mesh(shadow_mesh); }

void Scene::set_aux_mesh(Plane* mesh) {
    delete_mesh(aux_mesh);
    aux_mesh = mesh;
}

// ---- groups -----------------------------------------------------------------

SceneGroup* Scene::add_group() {
    if (num_groups >= group_capacity) {
        group_capacity = num_groups + 8;
        groups = grow_pointers(groups, group_capacity, __FILE__, __LINE__);
        query_list = grow_pointers(query_list, group_capacity, __FILE__, __LINE__);
    }
    free_index();
    SceneGroup* group = new SceneGroup;
    group->reset();
    group->scene = this;
    groups[num_groups++] = group;
    return group;
}

void Scene::remove_group(SceneGroup* group) {
    for (i32 i = 0; i < num_groups; ++i) {
        if (groups[i] != group) continue;
        free_index();
        group->destroy();
        delete group;
        close_gap(groups, i, num_groups);
        --num_groups;
        return;
    }
}

SceneGroup* Scene::get_group(i32 n) const {
    if (n < 1 || n > num_groups) return nullptr;
    return groups[n - 1];
}

void Scene::set_all_groups_shown(u8 flag) {
    for (i32 i = 0; i < num_groups; ++i) groups[i]->set_shown(flag);
}

// ---- lights -----------------------------------------------------------------

void Scene::clear_lights() {
    // A wanted switch is made over the whole list first, as it would have been.
    settle_wanted_lights();
    while (num_lights > 0) {
        SceneLight* light = lights[--num_lights];
        light->detach_from_device();
        light->free();
        delete light;
    }
}

SceneLight* Scene::add_light() {
    settle_wanted_lights();
    return light_list_add(&lights, &num_lights, &light_capacity);
}

void Scene::remove_light(SceneLight* light) {
    settle_wanted_lights();
    light_list_remove(lights, &num_lights, light);
}

SceneLight* Scene::get_light(i32 n) const {
    if (n < 0 || n >= num_lights) return nullptr;
    return lights[n];
}

void Scene::lights_on() {
    // The saved states are read before any light goes on or off.
    settle_wanted_lights();
    AmbientBatch batch;
    for (i32 i = 0; i < num_lights && i < kMaxLights; ++i) {
        SceneLight* light = lights[i];
        saved_light_on[i] = light->on_device;
        light->detach_from_device();
        if (light->is_enabled()) light->attach_to_device();
    }
}

void Scene::lights_off() {
    // The saved states are read before any light goes on or off.
    settle_wanted_lights();
    AmbientBatch batch;
    for (i32 i = 0; i < num_lights && i < kMaxLights; ++i) {
        saved_light_on[i] = lights[i]->on_device;
        lights[i]->detach_from_device();
    }
}

void Scene::restore_lights() {
    // The saved states are read before any light goes on or off.
    settle_wanted_lights();
    AmbientBatch batch;
    for (i32 i = 0; i < num_lights && i < kMaxLights; ++i) {
        SceneLight* light = lights[i];
        light->detach_from_device();
        if (light->is_enabled() && saved_light_on[i]) light->attach_to_device();
    }
}

void Scene::lights_on_level(i32 unused, i32 level) {
    (void)unused;
    // At level 0, or above the shadow receivers' detail setting, the lights
    // that are not enabled light the scene too.
    const bool all = level == 0 || level > game_config.shadow_detail_threshold;
    settle_wanted_lights();
    AmbientBatch batch;
    for (i32 i = 0; i < num_lights && i < kMaxLights; ++i) {
        SceneLight* light = lights[i];
        saved_light_on[i] = light->on_device;
        light->detach_from_device();
        if (all || light->is_enabled()) light->attach_to_device();
    }
}

bool Scene::switched_back_as_they_stand(bool first_on) {
    // The saved states are left: every reader (restore_lights) follows a
    // lights_off or lights_on_level that writes them first.
    const i32 n = num_lights < kMaxLights ? num_lights : kMaxLights;
    u32 kinds = 0;
    bool ambient = false;
    if (first_on) {
        // Off as lights_off left them: on and off again, every enabled light
        // would take a slot and leave it and join the ambient list and leave
        // it, with its block as update() finds it.
        for (i32 i = 0; i < n; ++i) {
            const SceneLight* l = lights[i];
            if (l->on_device) return false;
            if (!l->is_enabled()) continue;
            if (l->changed || l->node) return false;
            kinds |= vertex_shader_change_of_light(l->kind);
            ambient |= l->kind == SceneLight::KIND_AMBIENT;
        }
    } else {
        // On as lights_on left them: off and on again, each enabled light
        // takes the lowest slot free of the others' in list order, and the
        // ambient ones join the end of the ambient list in list order.
        u32 taken = 0;
        for (u32 s = 0; s < sys3d.light_count; ++s)
            if (sys3d.light_slots[s]) taken |= 1u << s;
        i32 ambient_on = 0;
        for (i32 i = 0; i < n; ++i) {
            const SceneLight* l = lights[i];
            if (l->on_device != u8(l->is_enabled()) || (l->on_device && (l->changed || l->node))) return false;
            if (!l->on_device) continue;
            if (l->kind == SceneLight::KIND_AMBIENT)
                ++ambient_on;
            else if (l->device_index >= 0)
                taken &= ~(1u << l->device_index);
        }
        i32 tail = ambient_lights.count - ambient_on;
        if (tail < 0 || !sys3d.device) return false;
        for (i32 i = 0; i < n; ++i) {
            const SceneLight* l = lights[i];
            if (!l->on_device) continue;
            kinds |= vertex_shader_change_of_light(l->kind);
            if (l->kind == SceneLight::KIND_AMBIENT) {
                if (ambient_lights.lights[tail++] != l) return false;
                ambient = true;
                continue;
            }
            u32 slot = 0;
            while (slot < sys3d.light_count && (taken & (1u << slot))) ++slot;
            if (slot >= sys3d.light_count || i32(slot) != l->device_index) return false;
            taken |= 1u << slot;
            D3DLIGHT9 sent;
            if (sys3d.device->GetLight(DWORD(slot), &sent) != D3D_OK ||
                std::memcmp(&sent, &l->d3d_light, sizeof sent) != 0)
                return false;
        }
    }
    // The colour either pair of switches sends last.
    if (ambient && sys3d.device) {
        DWORD colour = 0;
        if (sys3d.device->GetRenderState(D3DRS_AMBIENT, &colour) != D3D_OK ||
            colour != ambient_colour_of(ambient_lights))
            return false;
    }
    if (kinds) sys3d.mark_vertex_shader_changes(kinds);
    return true;
}

// ---- actors -----------------------------------------------------------------

void Scene::add_actor(Actor* actor) {
    for (i32 i = 0; i < num_actors; ++i)
        if (actors[i] == actor) return;
    if (num_actors >= actor_capacity) {
        actor_capacity = num_actors + 16;
        actors = grow_pointers(actors, actor_capacity, __FILE__, __LINE__);
    }
    actors[num_actors++] = actor;
    actor->set_scene(this);
}

void Scene::remove_actor(Actor* actor) {
    actor->set_scene(nullptr);
    for (i32 i = 0; i < num_actors; ++i) {
        if (actors[i] != actor) continue;
        close_gap(actors, i, num_actors);
        --num_actors;
        return;
    }
}

void Scene::clear_actors() {
    while (num_actors > 0) actors[--num_actors]->set_scene(nullptr);
}

Actor* Scene::get_actor(i32 n) const {
    if (n < 1 || n > num_actors) return nullptr;
    return actors[n - 1];
}

// ---- billboards -------------------------------------------------------------

i32 Scene::add_billboard(Billboard* billboard) {
    for (i32 i = 0; i < billboard_count; ++i)
        if (billboards[i] == billboard) return i + 1;
    // The block's room is kept when billboards go: the street lights' come
    // every evening and go every morning.
    const i32 room = billboards ? mem.get_mem_size(billboards) / i32(sizeof(Billboard*)) : 0;
    if (billboard_count >= room)
        billboards = grow_pointers(billboards, billboard_count + kBillboardGrowStep, __FILE__, __LINE__);
    billboards[billboard_count++] = billboard;
    return billboard_count;
}

void Scene::remove_billboard(Billboard* billboard) {
    for (i32 i = 0; i < billboard_count; ++i) {
        if (billboards[i] != billboard) continue;
        close_gap(billboards, i, billboard_count);
        --billboard_count;
        return;
    }
}

void Scene::free_billboards() {
    for (i32 i = 0; i < billboard_count; ++i) {
        billboards[i]->release(false);
        delete billboards[i];
    }
    free_block(billboards);
    billboard_count = 0;
}

// ---- occluders --------------------------------------------------------------

i32 Scene::add_occluder() {
    if (num_occluders >= occluder_capacity) {
        occluder_capacity = num_occluders + 8;
        occluders = static_cast<Occluder*>(MEM_RESIZE(occluders, occluder_capacity * i32(sizeof(Occluder))));
    }
    occluders[num_occluders] = Occluder{};
    return num_occluders++;
}

void Scene::remove_occluder(i32 n) {
    if (n < 0 || n >= num_occluders) return;
    close_gap(occluders, n, num_occluders);
    --num_occluders;
    if (n < selected_occluders) --selected_occluders;
}

// ---- other ------------------------------------------------------------------

void Scene::set_sun_light(SceneLight* light) {
    // Only a device with a vertex-shader set keeps a sun light.
    if (!sys3d.vertex_shader_set) return;
    sun_light = light;
    sys3d.vertex_shader_set->sun_light_index = light ? light->device_index : -1;
}

void Scene::pass_sun_light_index() const {
    if (sys3d.vertex_shader_set && sun_light) sys3d.vertex_shader_set->sun_light_index = sun_light->device_index;
}

void Scene::set_stencil_marks(bool on) {
    if (on)
        flags |= 0x10;
    else
        flags &= ~0x10u;
}
