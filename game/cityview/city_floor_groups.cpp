// The scene groups of the restaurant floor the city view shows cut open: a
// floor group and one group per walled room, each with its own four lights,
// and a unit group for the people. They are made lazily by the frame that
// first needs them and go again when a refresh deletes them, with every
// actor they hold.
#include <iterator>

#include "engine/device/texture_manager.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/room.h"

namespace {

// Groups reach this far beyond the floor's cells, and from below the floor
// to above a storey.
constexpr float kGroupMargin = 20.0f;
constexpr float kGroupBottom = -20.0f;
constexpr float kGroupTop = 180.0f;
constexpr i32 kFloorDrawKey = -1;
constexpr i32 kRoomDrawKey = -2;

// One light of the floor lighting tables.
struct FloorLight {
    u32 kind;
    float floor_intensity;
    float room_intensity;
    float heading;
    float pitch;
    // The light is baked into the floor meshes' vertex colours.
    bool baked;
};
constexpr float kPi = 3.14159265358979f;
constexpr FloorLight kFloorLights[] = {
    {SceneLight::KIND_AMBIENT, 0.6f, 0.6f, 0.0f, 0.0f, true},
    {SceneLight::KIND_AMBIENT, 0.6f, 0.6f, 0.0f, 0.0f, false},
    {SceneLight::KIND_DIRECTIONAL, 0.5f, 0.8f, kPi / 4, kPi / 6, true},
    {SceneLight::KIND_DIRECTIONAL, 0.5f, 0.8f, kPi / 4, kPi / 6, false},
};

// The table's four lights into the group; an ambient light takes the firm's
// interior light level as its intensity.
void add_floor_lights(SceneGroup* group, bool room, const Firm* firm) {
    for (const FloorLight& entry : kFloorLights) {
        SceneLight* light = group->add_light();
        light->set_kind(entry.kind);
        const float intensity = room ? entry.room_intensity : entry.floor_intensity;
        const u8 grey = u8(intensity * 255.0f);
        light->color = ColorRGBA{grey, grey, grey, grey};
        light->heading = entry.heading;
        light->pitch = entry.pitch;
        light->intensity = entry.kind == SceneLight::KIND_AMBIENT && firm ? firm->light_level : intensity;
        light->on = 1;
        light->mark_changed();
    }
}

SceneGroup* new_floor_group(Scene* scene, const Floor& floor, const Box3& local, i32 draw_key) {
    Box3 world;
    floor.box_to_world(&world, &local);
    SceneGroup* group = scene->add_group();
    group->init(&world);
    group->light_set = 1;
    group->draw_priority = draw_key;
    return group;
}

// Detaches the group's actors from their parents, deletes them, and then
// the group; the pointer is cleared.
void delete_group(SceneGroup*& group) {
    if (!group) return;
    for (Actor* a = group->oldest_actor; a; a = a->group_newer)
        if (a->get_node()) a->get_node()->set_parent(nullptr);
    while (Actor* a = group->oldest_actor) {
        BaseView::delete_actor(a);
        if (group->oldest_actor == a) group->remove_actor(a);
    }
    if (group->scene)
        group->scene->remove_group(group);
    else
        group->destroy();
    group = nullptr;
}

void drop_mesh(SceneGroup* group) {
    if (!group || !group->mesh) return;
    group->remove_reflector(group->mesh);
    const Sphere none{{0, 0, 0}, 0};
    group->set_mesh(nullptr, &none);
}

}  // namespace

// The table says so for its own lights; the lamps' lights that follow them
// are all baked, being there to light the floor.
bool CityView::floor_light_baked(i32 n) {
    return n >= i32(std::size(kFloorLights)) || (n >= 0 && kFloorLights[n].baked);
}

SceneGroup* CityView::get_room_group(i32 room) {
    if (Room* r = room >= 1 ? room_array.get(room) : nullptr)
        if (r->group) return r->group;
    Floor* floor = shown_floor();
    return floor ? floor->floor_group : nullptr;
}

void CityView::build_floor_groups() {
    Floor* floor = shown_floor();
    Scene* scene = current_scene();
    if (!floor || !scene) return;
    const Firm* firm = floor->get_firm();
    const float half_w = 8.0f * float(floor->width) + kGroupMargin;
    const float half_h = 8.0f * float(floor->height) + kGroupMargin;
    if (!floor->floor_group) {
        const Box3 local{{-half_w, -half_h, kGroupBottom}, {half_w, half_h, kGroupTop}};
        floor->floor_group = new_floor_group(scene, *floor, local, kFloorDrawKey);
        floor->floor_group->light_actors = 1;
        add_floor_lights(floor->floor_group, false, firm);
    }
    for (i32 i = floor->rooms.count; i >= 1; --i) {
        Room* room = room_array.get(*static_cast<i16*>(floor->rooms.get(i)));
        if (!room || room->group) continue;
        if (room->room_type == Room::kWithoutWalls) {
            room->group = floor->floor_group;
            continue;
        }
        const float left = 8.0f * float(floor->width) - kGroupMargin;
        const float top = 8.0f * float(floor->height) - kGroupMargin;
        const Box3 local{{16.0f * float(room->x1 - 1) - left, 16.0f * float(room->y1 - 1) - top, kGroupBottom},
                         {16.0f * float(room->x2) - left, 16.0f * float(room->y2) - top, kGroupTop}};
        room->group = new_floor_group(scene, *floor, local, kRoomDrawKey);
        add_floor_lights(room->group, true, firm);
    }
    build_unit_group(floor);
}

namespace {

void relight_group(SceneGroup* group, float level) {
    if (!group) return;
    for (i32 n = 0; n < group->num_lights; ++n) {
        SceneLight* light = group->get_light(n);
        if (!light || (light->kind != SceneLight::KIND_AMBIENT && light->kind != SceneLight::KIND_DIRECTIONAL))
            continue;
        light->intensity = level;
        light->mark_changed();
    }
}

}  // namespace

void CityView::relight_floor(const Floor& floor, float level) {
    relight_group(floor.floor_group, level);
    for (i32 i = floor.rooms.count; i >= 1; --i) {
        const Room* room = room_array.get(*static_cast<const i16*>(floor.rooms.get(i)));
        // A room without walls lights with the floor's group.
        if (room && room->group != floor.floor_group) relight_group(room->group, level);
    }
}

void CityView::build_unit_group(Floor* floor) {
    if (!floor || floor->unit_group || !floor->floor_group) return;
    Scene* scene = current_scene();
    if (!scene) return;
    SceneGroup* group = scene->add_group();
    group->init(&floor->floor_group->bounds);
    group->light_actors = 1;
    group->draw_priority = kFloorDrawKey;
    for (i32 n = 0; n < floor->floor_group->num_lights; ++n)
        group->add_light()->copy(*floor->floor_group->get_light(n));
    floor->unit_group = group;
}

void CityView::delete_floor_groups() {
    for (i32 i = 1; i <= floor_array.count(); ++i)
        if (Floor* floor = floor_array.get(i)) delete_group(floor->floor_group);
    for (i32 i = 1; i <= room_array.count(); ++i) {
        Room* room = room_array.get(i);
        if (!room) continue;
        // A room without walls only borrowed its floor's group.
        if (room->room_type == Room::kWithoutWalls)
            room->group = nullptr;
        else
            delete_group(room->group);
    }
    delete_unit_groups();
}

void CityView::delete_unit_groups() {
    for (i32 i = 1; i <= floor_array.count(); ++i)
        if (Floor* floor = floor_array.get(i)) delete_group(floor->unit_group);
}

void CityView::clear_floor_meshes() {
    for (i32 i = 1; i <= floor_array.count(); ++i) {
        Floor* floor = floor_array.get(i);
        if (!floor) continue;
        if (floor->reflection_target) {
            texture_manager.release(floor->reflection_target);
            floor->reflection_target = nullptr;
        }
        drop_mesh(floor->floor_group);
    }
    for (i32 i = 1; i <= room_array.count(); ++i) {
        Room* room = room_array.get(i);
        if (room && room->room_type != Room::kWithoutWalls) drop_mesh(room->group);
    }
}
