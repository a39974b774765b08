// One sector of a city map: its named scene groups, its ground, the lights
// its stage file places in the groups it reaches, and the map items it holds
// in a list of its own, oldest first.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/fx/water.h"
#include "engine/nav/path_nodes.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "game/city/city_map.h"
#include "game/city/ground_mesh.h"
#include "game/city/map_text.h"
#include "game/res/map_item_res.h"

namespace {

// Added to a group's own z limits, so a stage sector from z 0 to 10 gets a region from -5000 to
// 10010.
constexpr float kGroupLowZ = -5000.0f, kGroupHighZ = 10000.0f;
constexpr float kEnlarge = 1.414f;
constexpr const char* kMainSceneLight = "Main scene";
constexpr const char* kWaterGroup = "Water";

// The sector's stage file, both passes.
class SectorScript : public MapTextHandler {
public:
    explicit SectorScript(CityMapSector* sector_) : sector(sector_), map(sector_->owner) {}

    // Gives each stage sector a scene group with two boxes: the exact region in world coordinates,
    // and wider bounds for culling. The region is kept because enlarge_group() uses it to tell
    // which group an object really stands in.
    void on_scene_sector(const MapSceneSector& s) override {
        const i32 i = sector->add_group();
        SceneGroup* g = sector->group(i);
        const float ox = float(sector->origin_x), oy = float(sector->origin_y);
        const Box3 region{{float(s.x0) + ox, float(s.y0) + oy, float(s.z0) + kGroupLowZ},
                          {float(s.x1) + ox, float(s.y1) + oy, float(s.z1) + kGroupHighZ}};
        // Two cells on each side, in x and y only. With a cell size of 10, a region from x 0 to
        // 100 gets culling bounds from -20 to 120.
        const float margin = 2.0f * float(map->cell_size);
        Box3 culling = region;
        culling.min.x -= margin;
        culling.min.y -= margin;
        culling.max.x += margin;
        culling.max.y += margin;
        g->init(&culling);
        g->region = region;
        sector->set_group_name(i, s.name);
    }

    // Builds the light once in the scene as a template, copies it into the groups found around it,
    // then removes the template. Without a scene the light is ignored.
    void on_light(const MapLight& l) override {
        Scene* scene = map->scene;
        if (!scene) return;
        SceneLight* light = scene->add_light();
        // File codes 0 to 3 become kinds 1 to 4; with another code the light keeps the kind it was
        // created with.
        if (l.kind_code >= 0 && l.kind_code <= 3) light->set_kind(u32(l.kind_code + 1));
        light->color = ColorRGBA{l.color[0], l.color[1], l.color[2], l.color[3]};
        light->heading = l.angle1;
        light->pitch = l.angle2;
        light->position = {l.position.x + float(sector->origin_x), l.position.y + float(sector->origin_y),
                           l.position.z};
        for (i32 i = 0; i < 3; ++i) light->attenuation[i] = l.attenuation[i];
        light->range = light->saved_range = l.range;
        light->mark_changed();
        // The light with this name is not copied into a group, so it is gone once the template is
        // removed.
        if (std::strcmp(l.name, kMainSceneLight) != 0) {
            const D3DVECTOR& p = light->position;
            // The box spreads by the range in x and y but is flat at the light's own z. A light at
            // x 100 with range 30 asks for groups between 70 and 130.
            const Box3 reach{{p.x - l.range, p.y - l.range, p.z}, {p.x + l.range, p.y + l.range, p.z}};
            i32 n = 0;
            SceneGroup** groups = scene->query_box(&reach, &n);
            for (i32 i = 0; i < n; ++i) groups[i]->add_light()->copy(*light);
        }
        // Every light lives only in the groups it reaches.
        scene->remove_light(light);
    }

    // Turns a stage object into a map item: the folder and name together find the type, the item
    // joins this sector's list, and its position is shifted from sector to world coordinates. An
    // unknown type is reported and skipped, so the rest of the stage still loads.
    void on_object(const MapObject& o) override {
        char path[sizeof o.folder + sizeof o.name];
        std::snprintf(path, sizeof path, "%s%s", o.folder, o.name);
        const i32 type = map_item_res.find(path);
        if (type == 0) {
            // A type-0 item would be looked up as a record that does not exist.
            error.message("object %1s not found!", path);
            return;
        }
        MapItem* item = map_item_array.get(map_item_array.add(type));
        if (!item) return;
        item->set_owner(map->city_id);
        CityMapSector::link_object(sector, item);
        MapItemInfo* info = map_item_res.item(type);
        const D3DVECTOR position{o.position.x + float(sector->origin_x), o.position.y + float(sector->origin_y),
                                 o.position.z};
        item->set_angle_x(o.angles[0]);
        item->set_angle_y(o.angles[1]);
        item->set_angle_z(o.angles[2]);
        item->set_position(position.x, position.y, position.z);
        if (o.scaled) {
            item->set_scale(o.scale);
            item->set_angle_x(item->get_angle_x());
        }
        // Runs last because it needs the item's final scale as well as its world position.
        enlarge_group(info, o, position, item->get_scale());
    }

    // The position in the file is the centre of the surface. Width 40 at x 100 in a sector with
    // origin 500 gives a local box from 80 to 120 and a group box from 580 to 620; the water list
    // gets the local box with the origin beside it.
    void on_water(const MapWater& w) override {
        const float ox = float(sector->origin_x), oy = float(sector->origin_y);
        const D3DVECTOR& p = w.position;
        const Box3 local{{p.x - w.width / 2, p.y - w.length / 2, p.z}, {p.x + w.width / 2, p.y + w.length / 2, p.z}};
        const Box3 surface{{local.min.x + ox, local.min.y + oy, p.z}, {local.max.x + ox, local.max.y + oy, p.z}};
        const i32 i = sector->add_group();
        SceneGroup* g = sector->group(i);
        // Without a scene add_group() returns 0 and group(0) is null, so no water is made.
        if (!g) return;
        g->init(&surface);
        sector->set_group_name(i, kWaterGroup);
        // The water's second name dresses it, its name bumps it, and its
        // grid size is the texture's repeat both ways.
        const i32 n = water_list.add({local, g, ox, oy, w.second_name, w.name, w.grid_size, w.grid_size});
        WaterSurface* water = water_list.get(n);
        // release_content() finds the surfaces of this sector by this pointer; one without it
        // would outlive its group.
        water->owner = sector;
        for (const char* effect : w.effects) water->add_particles(effect);
    }

private:
    // Widens the one group under a large object so that culling keeps it.
    void enlarge_group(const MapItemInfo* info, const MapObject& o, const D3DVECTOR& p, float scale) {
        if (!info || !map->scene) return;
        // The radius is cut to a whole number after each step. Extent 100 at scale 2 goes 50, 70,
        // 140, and with enlarge_sector set it ends at 197.
        i32 r = o.extent / 2;
        r = i32(float(r) * kEnlarge);
        r = i32(float(r) * scale);
        if (info->enlarge_sector) r = i32(float(r) * kEnlarge);
        if (r <= 0) return;
        const Box3 at{p, p};
        i32 n = 0;
        SceneGroup** groups = map->scene->query_box(&at, &n);
        for (i32 i = 0; i < n; ++i) {
            SceneGroup* g = groups[i];
            const Box3& region = g->region;
            // Tested against the region, not the bounds: the bounds of neighbours overlap by their
            // culling margin, so the query can return several groups around one point. The first
            // group whose region holds the point is widened and the search ends.
            if (p.x < region.min.x || p.x > region.max.x || p.y < region.min.y || p.y > region.max.y ||
                p.z < region.min.z || p.z > region.max.z)
                continue;
            // The minimum and maximum let the bounds grow but not shrink, so several large objects
            // in one group add up. Height is left alone.
            g->bounds.min.x = std::fmin(g->bounds.min.x, p.x - float(r));
            g->bounds.min.y = std::fmin(g->bounds.min.y, p.y - float(r));
            g->bounds.max.x = std::fmax(g->bounds.max.x, p.x + float(r));
            g->bounds.max.y = std::fmax(g->bounds.max.y, p.y + float(r));
            // The bounds have just changed, so the scene's index is dropped. The groups came from
            // a query on that scene and are not touched after this.
            map->scene->free_index();
            return;
        }
    }

    CityMapSector* sector;
    CityMap* map;
};

}  // namespace

CityMapSector::~CityMapSector() { deinit(); }

// For map "Town" and sector "A1" this gives MAP\Town\Town_A1.res. The owner's name is read at each
// call, so it must be set before init() or load().
void CityMapSector::container_path(char* out, i32 size) const {
    std::snprintf(out, size_t(size), "MAP\\%s\\%s_%s.res", owner->name, owner->name, name);
}

// Records the name, box and origin only; groups, items and water arrive with load(). A null name
// becomes empty, and one too long for the field is cut.
void CityMapSector::init(const char* name_, const Box3& box_, i32 origin_x_, i32 origin_y_) {
    note_city_map_layout_change();
    std::snprintf(name, sizeof name, "%s", name_ ? name_ : "");
    box = box_;
    origin_x = origin_x_;
    origin_y = origin_y_;
    // A missing container ends the load here rather than halfway through.
    char path[300];
    container_path(path, sizeof path);
    ResLX res;
    res.open(path, false, false);
    res.close();
}

void CityMapSector::deinit() {
    note_city_map_layout_change();
    unload();
    // unload() returns early for a sector that was never loaded, so content added without load()
    // is released here. After a real unload this pass finds nothing left.
    release_content();
    free_groups();
    if (material_names) MEM_DEL(material_names);
    material_names = nullptr;
    material_count = 0;
}

// The box and the number passed in are ignored; only the flags decide what is read. A second call
// does nothing until unload(), even if it asks for other flags.
void CityMapSector::load(const Box3*, i32, i32 flags) {
    if (loaded) return;
    loaded = 1;
    read_files(flags);
}

void CityMapSector::unload() {
    // Takes items newest first. The loop ends only because removing an item is expected to unlink
    // it from this sector, which moves last_object back; a removal that left it linked would loop
    // forever.
    if (!loaded) return;
    while (last_object) map_item_array.remove(last_object->id);
    release_content();
    loaded = 0;
}

void CityMapSector::release_content() {
    note_city_map_layout_change();
    // Water goes before the groups because each surface was given a pointer to its group. The list
    // is shared, so only surfaces owned by this sector are removed.
    for (i32 n = water_list.count(); n >= 1; --n)
        if (const WaterSurface* water = water_list.get(n); water && water->owner == this) water_list.remove(n);
    // From the top down, so that removing a group never shifts one still to be visited.
    for (i32 i = group_count; i >= 1; --i) remove_group(i);
    mem_delete(path_graph);
    path_graph = nullptr;
}

// Reads the stage text in two passes through one handler. Groups are always read; the ground and
// the stage commands depend on their flags. A stage that can't be opened leaves the sector loaded
// with an empty path graph.
void CityMapSector::read_files(i32 flags) {
    note_city_map_layout_change();
    char path[300];
    container_path(path, sizeof path);
    ResLX res;
    res.open(path, false, false);
    char entry[kNameSize + 8];
    std::snprintf(entry, sizeof entry, "%s.stg", name);
    FileTxt text;
    // Road pieces, walkers and saved games take the sector's graph, so a
    // read sector has one even when its files describe nothing.
    if (!open_map_text(res, path, entry, &text)) {
        make_path_graph();
        res.close();
        return;
    }
    SectorScript script(this);
    // Must come before the commands: lights and objects look for the groups around them, and would
    // find none of this sector's if these did not exist yet.
    read_stage_groups(text, &grid_columns, &grid_rows, script);
    if (flags & SECTOR_GROUND) build_sector_ground(this, res);
    if (flags & SECTOR_SCRIPT) read_stage_commands(text, flags, script);
    make_path_graph();
    text.close();
    res.close();
}

// Keeps a graph that is already there, so it can close both paths through read_files() without
// losing nodes.
void CityMapSector::make_path_graph() {
    if (path_graph) return;
    path_graph = mem_new<PathNodes>();
    path_graph->init();
}

// Returns the new group's 1-based index, or 0 without a scene group. The pointer and name arrays
// run in parallel and grow together, so one index serves both.
i32 CityMapSector::add_group() {
    note_city_map_layout_change();
    SceneGroup* g = owner->scene ? owner->scene->add_group() : nullptr;
    if (!g) return 0;
    if (group_count >= group_capacity) {
        group_capacity += kGroupGrowStep;
        groups = static_cast<SceneGroup**>(MEM_RESIZE(groups, group_capacity * i32(sizeof(SceneGroup*))));
        group_names = static_cast<char(*)[kNameSize + 1]>(MEM_RESIZE(group_names, group_capacity * (kNameSize + 1)));
    }
    groups[group_count] = g;
    // Resized memory holds no valid string, and find_group() compares every name, so the name
    // starts empty.
    group_names[group_count][0] = 0;
    return ++group_count;
}

SceneGroup* CityMapSector::group(i32 i) const { return i >= 1 && i <= group_count ? groups[i - 1] : nullptr; }

const char* CityMapSector::group_name(i32 i) const { return i >= 1 && i <= group_count ? group_names[i - 1] : nullptr; }

// Names longer than kNameSize are cut, and null is stored as an empty name.
void CityMapSector::set_group_name(i32 i, const char* group_name_) {
    if (i < 1 || i > group_count) return;
    std::snprintf(group_names[i - 1], kNameSize + 1, "%s", group_name_ ? group_name_ : "");
}

// Ignores case and returns the lowest match. All water groups share one name, so asking for it
// gives the oldest one left.
SceneGroup* CityMapSector::find_group(const char* group_name_) const {
    for (i32 i = 0; i < group_count; ++i)
        if (strcasecmp(group_names[i], group_name_) == 0) return groups[i];
    return nullptr;
}

i32 CityMapSector::group_index(const SceneGroup* g) const {
    for (i32 i = group_count; i >= 1; --i)
        if (groups[i - 1] == g) return i;
    return 0;
}

// Takes the group out of the scene, then closes the gap in both arrays. Removing group 2 of 5
// moves three entries down, so old indices above 2 now mean the next group along.
void CityMapSector::remove_group(i32 i) {
    note_city_map_layout_change();
    SceneGroup* g = group(i);
    if (!g) return;
    if (owner->scene) owner->scene->remove_group(g);
    std::memmove(&groups[i - 1], &groups[i], size_t(group_count - i) * sizeof(SceneGroup*));
    std::memmove(&group_names[i - 1], &group_names[i], size_t(group_count - i) * (kNameSize + 1));
    --group_count;
}

// Frees only the two arrays, not the scene groups they point to; release_content() has to take
// those out of the scene first.
void CityMapSector::free_groups() {
    note_city_map_layout_change();
    if (groups) MEM_DEL(groups);
    if (group_names) MEM_DEL(group_names);
    groups = nullptr;
    group_names = nullptr;
    group_capacity = group_count = 0;
}

// Appends at the tail, which keeps the list oldest first. An item held by another sector is
// unlinked there first, one already in this sector keeps its place, and a null sector just unlinks
// it.
void CityMapSector::link_object(CityMapSector* sector, MapItem* item) {
    if (item->sector && item->sector != sector) unlink_object(item);
    if (!sector || item->sector == sector) return;
    item->sector = sector;
    item->previous = sector->last_object;
    item->next = nullptr;
    if (sector->last_object)
        sector->last_object->next = item;
    else
        sector->first_object = item;
    sector->last_object = item;
}

// An item without a neighbour on one side is that end of the list, so the sector's first or last
// pointer moves instead. An only item leaves both null.
void CityMapSector::unlink_object(MapItem* item) {
    auto* sector = static_cast<CityMapSector*>(item->sector);
    if (sector) {
        if (item->previous)
            item->previous->next = item->next;
        else
            sector->first_object = item->next;
        if (item->next)
            item->next->previous = item->previous;
        else
            sector->last_object = item->previous;
    }
    item->sector = nullptr;
    item->next = item->previous = nullptr;
}

// The map's query of its sectors' graphs lives beside the sectors that own them.
PathNode* CityMap::find_path_node(i32 kind, const D3DVECTOR& point) {
    CityMapSector* sector = nullptr;
    SceneGroup* group = nullptr;
    // The group is needed only for the call; the sector found decides which graph is searched, so
    // a node just across a sector border is not considered.
    find_group_at(&sector, &group, point);
    if (!sector || !sector->path_graph) return nullptr;
    // Graphs hold positions relative to their sector's origin.
    const D3DVECTOR at{point.x - float(sector->origin_x), point.y - float(sector->origin_y), point.z};
    // The search starts with no node, so its first candidate is taken
    // wherever it lies: the reach is held to afterwards.
    float distance_sq = kPathNodeReach * kPathNodeReach, clearance = kPathNodeClearance;
    PathNode* node = nullptr;
    sector->path_graph->nearest_keyed_point(kind, &at, &distance_sq, &clearance, &node, nullptr);
    if (!node) return nullptr;
    // Only the distance on the ground counts here, not height. A node exactly at the reach is
    // still accepted.
    const float dx = node->position.x - at.x, dy = node->position.y - at.y;
    return dx * dx + dy * dy <= kPathNodeReach * kPathNodeReach ? node : nullptr;
}
