// Which scene group of the current city each city actor joins (the sector
// of the city map, else a free-standing group that holds it or grows least
// to take it, else a new one), the refresh through which the rest of the
// game asks the city view to rebuild parts of its scene, and the per-frame
// terrain checks.
#include <algorithm>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/fx/water.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "game/city/city.h"
#include "game/city/city_map.h"
#include "game/cityview/city_view.h"

namespace {

// A merged free-standing group stays within this length in x and in y.
constexpr float kMaxGroupSide = 3635.2f;
// The old terrain's sectors are squares of this many cells.
constexpr i32 kSectorCells = 14;

float volume(const Box3& b) { return (b.max.x - b.min.x) * (b.max.y - b.min.y) * (b.max.z - b.min.z); }

Box3 union_of(const Box3& a, const Box3& b) {
    Box3 u = a;
    u.merge(&b);
    return u;
}

// Whether the actor's box lies inside the group's (the bottom is not compared).
bool holds(const Box3& group, const Box3& actor) {
    return actor.min.x > group.min.x && actor.min.y > group.min.y && actor.max.x < group.max.x &&
           actor.max.y < group.max.y && actor.max.z < group.max.z;
}

// The cell of a world coordinate, `extra` cells further, within 0..hi. The
// coordinate comes from model data: one that is not a number counts as 0 and
// one beyond the city as its last cell, where the conversion to an integer
// would be undefined.
i32 clamp_cell(float world, i32 extra, i32 hi) {
    const float limit = float(hi + 1) * float(CITY_CELL_SIZE);
    if (!(world == world)) world = 0.0f;
    world = std::clamp(world, -limit, limit);
    const i32 v = i32(world) / CITY_CELL_SIZE + extra;
    return v < 0 ? 0 : (v > hi ? hi : v);
}

// The lowest terrain height over the cells under a world rectangle, `extra`
// cells beyond its upper corner; the box's bottom is left alone when the
// rectangle is empty, or the city has no cells (a damaged city file).
void settle_bottom(City* city, Box3* box, i32 extra) {
    if (city->width <= 0 || city->height <= 0) return;
    const i32 x0 = clamp_cell(box->min.x, 0, city->width - 1);
    const i32 y0 = clamp_cell(box->min.y, 0, city->height - 1);
    const i32 x1 = clamp_cell(box->max.x, extra, city->width - 1);
    const i32 y1 = clamp_cell(box->max.y, extra, city->height - 1);
    if (x1 < x0 || y1 < y0) return;
    box->min.z = city->min_height(x0, y0, x1, y1);
}

}  // namespace

Scene* CityView::city_scene(City* city) { return city ? city->get_scene() : nullptr; }

SceneGroup* CityView::find_actor_group(City* city, Actor* actor, bool moving, bool* from_map) {
    if (from_map) *from_map = false;
    float point[4];
    actor->get_world_point(point, true);
    if (moving) {
        const D3DVECTOR p = actor->get_position();
        point[0] = p.x;
        point[1] = p.y;
        point[2] = p.z;
    }
    if (city->has_new_terrain()) {
        if (SceneGroup* group = find_map_group(city, D3DVECTOR{point[0], point[1], point[2]})) {
            if (from_map) *from_map = true;
            return group;
        }
    } else if (moving && city->terrain_blocks && city->width > 0) {
        const i32 sector = i32(point[0]) / CITY_CELL_SIZE / kSectorCells +
                           i32(point[1]) / CITY_CELL_SIZE / kSectorCells * ((city->width - 1) / kSectorCells + 1);
        if (sector >= 0 && sector < city->terrain_block_count) return city->terrain_blocks[sector];
    }

    const float r = point[3];
    const Box3 box{{point[0] - r, point[1] - r, point[2] - r}, {point[0] + r, point[1] + r, point[2] + r}};
    for (i32 i = 0; i < city->terrain_piece_count; ++i)
        if (holds(city->terrain_pieces[i]->bounds, box)) return city->terrain_pieces[i];

    SceneGroup* best = nullptr;
    float best_growth = 0.0f;
    for (i32 i = 0; i < city->terrain_piece_count; ++i) {
        SceneGroup* group = city->terrain_pieces[i];
        const Box3 merged = union_of(group->bounds, box);
        if (merged.max.x - merged.min.x > kMaxGroupSide || merged.max.y - merged.min.y > kMaxGroupSide) continue;
        const float growth = (volume(merged) - volume(group->bounds)) / volume(group->bounds);
        if (!best || growth < best_growth) {
            best = group;
            best_growth = growth;
        }
    }
    Scene* scene = city_scene(city);
    if (best) {
        best->bounds = union_of(best->bounds, box);
        settle_bottom(city, &best->bounds, 0);
        if (scene) scene->free_index();
        return best;
    }
    if (!scene) return nullptr;
    const i32 n = city->terrain_piece_count;
    const i32 bytes = (n + 1) * i32(sizeof(SceneGroup*));
    city->terrain_pieces =
        static_cast<SceneGroup**>(city->terrain_pieces ? MEM_RESIZE(city->terrain_pieces, bytes) : MEM_ALLOC(bytes));
    Box3 start = box;
    settle_bottom(city, &start, 1);
    SceneGroup* group = scene->add_group();
    group->init(&start);
    city->terrain_pieces[n] = group;
    city->terrain_piece_count = i16(n + 1);
    return group;
}

bool CityView::placed_as_kept(const Actor* actor, const D3DVECTOR& at, float yaw) const {
    const MovingPlacement& kept = moving_placements[u32(actor->list_index) % u32(kMovingPlacements)];
    // Setting the same place and turn again from the same angles writes the
    // same matrix.
    return kept.actor == actor && std::memcmp(&kept.at, &at, sizeof at) == 0 &&
           std::memcmp(&kept.yaw, &yaw, sizeof yaw) == 0 &&
           std::memcmp(&actor->heading, &kept.heading, sizeof kept.heading) == 0 &&
           std::memcmp(&actor->pitch, &kept.pitch, sizeof kept.pitch) == 0 &&
           std::memcmp(&actor->roll, &kept.roll, sizeof kept.roll) == 0 &&
           std::memcmp(&actor->get_node()->local, &kept.local, sizeof kept.local) == 0;
}

SceneGroup* CityView::place_moving_actor(City* city, Actor* actor, const D3DVECTOR& at, float yaw) {
    MovingPlacement& kept = moving_placements[u32(actor->list_index) % u32(kMovingPlacements)];
    // The map's answer is a matter of the point and the map alone.
    if (kept.group && kept.map == city->city_map && kept.map_changes == city_map_layout_changes() &&
        city->has_new_terrain() && placed_as_kept(actor, at, yaw)) {
        // What setting the place does besides: its lights are picked again.
        if (actor->group && actor->group->light_actors) actor->light_count = 0;
        return kept.group;
    }
    actor->set_position_xyz(at.x, at.y, at.z);
    actor->set_yaw(yaw);
    bool from_map = false;
    SceneGroup* group = find_actor_group(city, actor, true, &from_map);
    kept.actor = actor;
    kept.local = actor->get_node()->local;
    kept.at = at;
    kept.yaw = yaw;
    kept.heading = actor->heading;
    kept.pitch = actor->pitch;
    kept.roll = actor->roll;
    kept.group = from_map ? group : nullptr;
    kept.map = city->city_map;
    kept.map_changes = city_map_layout_changes();
    return group;
}

SceneGroup* CityView::find_map_group(City* city, const D3DVECTOR& point) {
    if (!city || !city->city_map) return nullptr;
    CityMapSector* sector = nullptr;
    SceneGroup* group = nullptr;
    return city->city_map->find_group_at(&sector, &group, point) ? group : nullptr;
}

void CityView::delete_scene_actors(Scene* target) {
    if (!target || !actors) return;
    for (i32 g = target->group_count(); g >= 1; --g)
        if (SceneGroup* group = target->get_group(g)) BaseView::delete_group_actors(group);
}

void CityView::clear_terrain_meshes(City* city) {
    if (!city || city->has_new_terrain()) return;
    for (i32 i = city->terrain_block_count - 1; i >= 0; --i) {
        SceneGroup* group = city->terrain_blocks[i];
        if (!group || !group->mesh) continue;
        // A water mesh's surface leaves the water list before its mesh goes.
        if (group->mesh->owner_kind == WaterSurface::kMeshKind)
            water_list.remove(water_list.index_of(group->mesh->owner));
        const Sphere none{{0, 0, 0}, 0};
        group->set_mesh(nullptr, &none);
    }
}

void CityView::free_city_groups(City* city) {
    if (!city) return;
    const bool old_terrain = !city->has_new_terrain();
    Scene* scene = city_scene(city);
    SceneGroup** lists[2] = {city->terrain_pieces, city->terrain_blocks};
    const i32 counts[2] = {city->terrain_piece_count, city->terrain_block_count};
    for (i32 l = 0; l < 2; ++l) {
        for (i32 i = 0; i < counts[l]; ++i) {
            SceneGroup* group = lists[l][i];
            if (!group) continue;
            BaseView::delete_group_actors(group);
            if (old_terrain && scene) scene->remove_group(group);
        }
        if (lists[l]) MEM_DEL(lists[l]);
    }
    city->terrain_pieces = nullptr;
    city->terrain_piece_count = 0;
    city->terrain_blocks = nullptr;
    city->terrain_block_count = 0;
}

void CityView::refresh_city(u16 flags) {
    City* city = current_city();
    if (!city) return;
    if (flags & kRefreshFloorMeshes) clear_floor_meshes();
    if (flags & kRefreshFloorLights) floor_lights_stale = 1;
    if (flags & kRefreshFloorGroups) delete_floor_groups();
    if (flags & kRefreshTerrain) clear_terrain_meshes(city);
    // Bit 0x20 has no step of its own.
    if (flags & kRefreshCityGroups) free_city_groups(city);
}

void CityView::check_terrain(City* city) {
    if (city && !city->has_new_terrain()) error.fatal("Old terrain not supported");
}

void CityView::check_terrain_groups(City* city) {
    if (city && !city->has_new_terrain()) error.fatal("OLD TERRAIN FIND");
}
